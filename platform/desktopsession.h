#pragma once
// The desktop's view of the player: media keys and panel widgets (MPRIS on Linux) and
// the screensaver, which is held off while a video plays. Without a session bus the
// object exists and does nothing.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

struct TMediaState {
    enum class Status { Stopped, Playing, Paused };
    Status PlaybackStatus = Status::Stopped;
    QString Title;          // shown by panel widgets
    QString Url;            // the item as opened, as a URL (a local file as file://)
    qint64 LengthMs = 0;
    qint64 PositionMs = 0;
    double Volume = 0;      // 0..1
    double Rate = 1;
    bool CanGoNext = false;
    bool ShowsVideo = false; // a moving picture, not sound alone or a still image

    bool operator==(const TMediaState &) const = default;
};

// What the desktop can ask of the player; each may be empty.
struct TMediaCommands {
    std::function<void()> Play, Pause, PlayPause, Stop, Next, Raise, Quit;
    std::function<void(qint64 offsetMs)> Seek;
    std::function<void(qint64 positionMs)> SetPosition;
    std::function<void(double volume)> SetVolume; // as the bus sent it: any double
    std::function<void(double rate)> SetRate;     // as the bus sent it: any double
    // Items another start of the program handed over, as they came: the window makes them
    // its own and opens them as its own command line.
    std::function<void(const QStringList &items)> OpenItems;
    // An address from MPRIS OpenUri, as it came: any program on the bus may send one.
    std::function<void(const QString &uri)> OpenUri;
};

// True when the screensaver must be held off in this state.
bool WantsScreensaverInhibited(const TMediaState &state);
// True when the position moved other than by playing on since the previous state,
// elapsedMs later: a seek that the desktop is told about.
bool IsPositionJump(const TMediaState &before, const TMediaState &now, qint64 elapsedMs);

// The name the program's MPRIS service is registered under (after "org.mpris.MediaPlayer2.").
inline constexpr char kMediaBusName[] = "corvena_player";

// A second start: hands items to the copy already running under busName, which plays
// the first and lists the rest. False, at once, without a session bus or a running
// copy, and after timeoutMs when the running copy does not answer: the caller then
// starts on its own.
bool HandItemsToRunningCopy(const QString &busName, const QStringList &items, int timeoutMs);

class TDesktopSession : public QObject {
    Q_OBJECT
public:
    TDesktopSession(const QString &busName, TMediaCommands commands, QObject *parent = nullptr);
    ~TDesktopSession() override;

    // The player's state now; changes are told to the desktop.
    void Update(const TMediaState &state);
    // The player jumped on the desktop's request: tell it at once.
    void NotifySeeked(qint64 positionMs);
    bool IsConnected() const;
    const TMediaState &State() const { return FState; }
    const TMediaCommands &Commands() const { return FCommands; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TMediaCommands FCommands;
    TMediaState FState;
};

} // namespace platform
