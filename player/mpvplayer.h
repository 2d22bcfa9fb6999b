#pragma once
// TMPVPlayer: the player panel. Owns one libmpv handle, started lazily by the first
// OpenMedia, and offers playback in milliseconds, percent and track indexes.
// Every method runs on the user-interface thread unless its comment says otherwise.
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <mpv/client.h>

#include "player/audiodevices.h"
#include "player/itemend.h"
#include "player/mpvclient.h"
#include "player/tracklist.h"

class QMenu;
class TMPVPlayerThreadEvent;
class TMPVPlayerRenderGL;

enum TMPVPlayerRenderMode : int { rmEmbedding, rmOpenGL };
enum TMPVPlayerLogLevel { llNo, llFatal, llError, llWarn, llInfo, llStatus, llV, llDebug, llTrace };

struct TMPVPlayerFilterInfo {
    const char *FilterName;
    const char *FilterParams; // empty when the filter takes none
};
inline constexpr int MPVFilterCount = 17;
extern const TMPVPlayerFilterInfo MPVPlayerFilters[MPVFilterCount];

// Event types. ASender is the notifier, the component or the position timer.
using TNotifyEvent = std::function<void(QObject *ASender)>;
using TMPVPlayerNotifyEvent = std::function<void(QObject *ASender, qint32 AParam)>;
using TMPVPlayerLogEvent =
    std::function<void(QObject *ASender, const QString &APrefix, const QString &ALevel, const QString &AText)>;
using TMPVPlayerGetReplyEvent =
    std::function<void(QObject *ASender, qint32 reply_userdata, qint32 error_code, mpv_event_property *event_property)>;
using TMPVPlayerSetReplyEvent = std::function<void(QObject *ASender, qint32 reply_userdata, qint32 error_code)>;
using TMPVPlayerCommandReplyEvent =
    std::function<void(QObject *ASender, qint32 reply_userdata, qint32 error_code, mpv_event_command *event_command)>;
using TMouseMoveEvent = std::function<void(QObject *ASender, Qt::KeyboardModifiers AShift, int X, int Y)>;

// One argument of Command: text, integer (sent in decimal) or one character.
using TMPVCommandArg = std::variant<QString, qint64, QChar>;

// "%.2d:%.2d:%.2d.%.3d" of a millisecond count, as libmpv's time options take it.
QString MsToTimeText(qint32 ms);
// The "vf" chain of the filter table for a bit mask; bits 17..31 are ignored.
QString VideoFilterChain(quint32 mask);
// The picture of a "screenshot-raw" result (a map of w, h, stride, format, data),
// copied; a null image with the reason in *problem when the map is not one.
QImage ImageFromScreenshotNode(const mpv_node &node, QString *problem = nullptr);
struct TMPVClientTable;
// libmpv's "screenshot-raw" with flags ("video", "subtitles", "window") on a handle, through
// the given entries (a thread may hold its own copy); *error gets libmpv's result.
QImage ScreenshotRaw(const TMPVClientTable &api, mpv_handle *handle, const char *flags, int *error,
                     QString *problem = nullptr);
// libmpv's level text for a log level.
const char *LogLevelText(TMPVPlayerLogLevel level);

class TMPVPlayer : public QWidget {
    Q_OBJECT
public:
    // Loads the client table from libraryPath (empty: the platform's default name).
    explicit TMPVPlayer(QWidget *parent = nullptr, const QString &libraryPath = QString());
    ~TMPVPlayer() override;

    // Published settings.
    bool AutoStartPlayback = true;
    bool AutoLoadSubtitle = false;
    bool KeepAspect = true;
    TMPVPlayerLogLevel LogLevel = llStatus;
    TMPVPlayerRenderMode RendererMode() const { return FRendererMode; }
    // Ignored once initialized.
    void SetRendererMode(TMPVPlayerRenderMode mode);
    QMenu *PopupMenu = nullptr; // shown on right click; not owned

    // Published events.
    TNotifyEvent OnStartFile;
    TMPVPlayerNotifyEvent OnEndFile;
    TNotifyEvent OnFileLoaded;
    TNotifyEvent OnVideoReconfig;
    TNotifyEvent OnAudioReconfig;
    TMPVPlayerNotifyEvent OnSeek;
    TNotifyEvent OnPlaybackRestart; // a seek has finished and its frame is shown
    TNotifyEvent OnPlay;
    TNotifyEvent OnStop;
    TNotifyEvent OnPause;
    TMPVPlayerNotifyEvent OnTimeChanged;
    TMPVPlayerNotifyEvent OnBuffering;
    // The track list or a track selection changed; TrackList is already refreshed.
    TNotifyEvent OnTracksChanged;
    TMPVPlayerLogEvent OnLogMessage;
    TMPVPlayerGetReplyEvent OnGetReplyEvent;
    TMPVPlayerSetReplyEvent OnSetReplyEvent;
    TMPVPlayerCommandReplyEvent OnCommandReplyEvent;
    // In rmOpenGL: the video cannot be drawn (no render library or no OpenGL context).
    // Playback and sound go on without a picture.
    TNotifyEvent OnRenderFailed;
    // Panel mouse events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;

    // Lifecycle.
    bool LoadEngine();
    bool Initialize();
    void Uninitialize();
    bool IsInitialized() const { return FInitialized; }
    qint32 LastError() const { return FLastError; }
    const QString &FileName() const { return FFileName; }
    // While OnEndFile runs: libmpv's reason when the item it was opening ended with an
    // error before it loaded; empty for every other end.
    const QString &OpenFailure() const { return FOpenFailure; }
    // An OnEndFile reason for an item that a newer loadfile replaced, or a stop or quit
    // command ended: it did not play to its end, and nothing follows from it.
    static bool EndedByCommand(qint32 reason)
    {
        return reason == MPV_END_FILE_REASON_STOP || reason == MPV_END_FILE_REASON_QUIT ||
               reason == MPV_END_FILE_REASON_REDIRECT;
    }
    // While OnEndFile runs: the file of the item that ended, as libmpv names it.
    const QString &EndedFile() const { return FEndedFile; }
    // While OnEndFile runs for an item that libmpv holds at its end: how far it got.
    const std::optional<TItemEnd> &HeldEnd() const { return FHeldEnd; }
    const QString &LibraryPath() const { return FLibraryPath; }

    // Default options ("name=value"), kept sorted without regard to case.
    const QStringList &Options() const { return FOptions; }
    // Adds a default option before the first open; an option of the same name is
    // replaced, so a host can override a default ("vo=null").
    void AddOption(const QString &text);

    // Primitives.
    void SetOption(const QString &text);
    qint32 Command(const QVector<TMPVCommandArg> &args, qint64 replyId = 0);
    bool GetFlagProperty(const char *name, qint64 replyId = 0);
    void SetFlagProperty(const char *name, bool value, qint64 replyId = 0);
    double GetDoubleProperty(const char *name, qint64 replyId = 0);
    void SetDoubleProperty(const char *name, double value, qint64 replyId = 0);
    qint64 GetInt64Property(const char *name, qint64 replyId = 0);
    void SetInt64Property(const char *name, qint64 value, qint64 replyId = 0);

    // Playback.
    // audioFile: a separate audio stream that plays with the item.
    void OpenMedia(const QString &path, qint32 startMs = 0, const QString &audioFile = QString());
    void TogglePause();
    void Resume(bool force);
    void Stop();
    // Ends the item: libmpv goes idle and closes its outputs, so its last picture goes.
    void Unload();
    bool IsPaused();
    bool IsPlaying();
    qint64 GetDurationMs();
    qint32 GetPositionMs();
    void SetPositionMs(qint32 ms);
    void SeekMs(qint32 ms, bool absolute);
    void StepForward(qint32 frames);
    void StepBackward(qint32 frames);
    void SetSpeed(quint16 percent);
    quint8 GetVolume();
    void SetVolume(quint8 volume);
    // count 0 or less loops until the loop is cleared.
    void SetABLoop(qint32 a, qint32 b, qint32 count);
    // A line of text over the picture for a while (libmpv's on-screen display), so that
    // feedback reaches a user in fullscreen, where the status bar is hidden.
    void ShowText(const QString &text, qint32 durationMs = 2000);
    // The sound outputs libmpv offers now; empty before the first open.
    QVector<TAudioDevice> AudioDevices();
    void ScreenshotToFile(const QString &path, qint32 mode);
    // The frame in memory ("screenshot-raw"; mode as for ScreenshotToFile). A null
    // image on failure, with the reason in *problem.
    QImage ScreenshotToImage(qint32 mode, QString *problem = nullptr);
    void SetVideoFilters(quint32 mask);

    // Tracks and media properties.
    void RefreshTrackList();
    const TMPVPlayerTrackList &TrackList() const { return FTrackList; }
    qint32 TrackListHigh() const { return FTrackList.size() - 1; }
    QString GetTrackTypeName(qint32 index) const;
    QString GetTrackTitle(qint32 index) const;
    void SelectTrack(qint32 index);
    // Adds the file as a track of the playing item; libmpv's error, 0 when it took it.
    qint32 AddTrack(qint32 kind, const QString &path);
    // A subtitle file with the title and language it is listed under, not selected.
    qint32 AddSubtitleFile(const QString &path, const QString &title, const QString &lang);
    qint64 GetVideoWidth();
    qint64 GetVideoHeight();
    // The size the picture is shown at: turned by its rotation and with its pixel aspect.
    // From libmpv's output once it is set up, from the track list before.
    QSize GetDisplaySize();
    qint64 GetFrameCount();
    double GetFps();
    QString GetPropertyString(const char *name);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The inner state tests look at, and nothing else outside, goes through this.
    friend struct TMPVPlayerTestAccess;

    // Event dispatch (run on the user-interface thread).
    void HandleEvents(QObject *sender);
    void TimerTick();
    // Called by libmpv on any of its threads: only signals the notifier.
    static void WakeupCallback(void *context);

    void SetPause(bool value);
    void StepFrames(qint32 frames, bool forward);
    void LoadFileWithAudio(const QString &path, const QString &audioFile);
    // The handle exists and the library still offers entry (an operation checks each
    // entry it calls).
    template <typename Entry>
    bool CanCall(Entry entry) const
    {
        return FMPVHandle && entry;
    }
    // libmpv's file name of a playlist entry.
    QString PlaylistEntryFile(int64_t entryId);
    void EndFile(QObject *sender, const mpv_event_end_file *end);
    void HeldAtEnd(QObject *sender);
    TItemEnd ReadItemEnd();

    // OpenGL output (mpvplayer_gl.cpp).
    void CreateGLOutput();
    void FreeGLOutput();
    void GLControlResize();
    void GLControlExpose();
    // libmpv's "vo-configured": its video output opened or closed.
    void VideoOutputChanged(bool configured);
    // Asks the render thread for one forced redraw, soon.
    void RedrawGLOutput();
    friend struct TMPVPlayerGLTestAccess;


    // Declared before everything that depends on the handle (the notifier, the
    // OpenGL output), so that these go first whenever the player goes.
    TMPVHandle FMPVHandle;
    qint32 FLastError = 0;
    bool FInitialized = false;
    QStringList FOptions;
    std::unique_ptr<TMPVPlayerThreadEvent> FThreadEvent;
    TMPVPlayerTrackList FTrackList;
    qint32 FStartPosition = 0;
    QString FFileName;
    QString FLibraryPath;
    QTimer FTimer;
    qint32 FLastTimePos = -1;
    TMPVPlayerRenderMode FRendererMode = rmEmbedding;
    bool FPressed = false;
    // The current item's progress in libmpv's events: a loadfile was sent and its
    // start-file event has not come yet; the entry last started; it has loaded.
    bool FAwaitingStart = false;
    int64_t FStartedEntry = -1;
    bool FStartedLoaded = false;
    QString FOpenFailure;
    QString FEndedFile;
    std::optional<TItemEnd> FHeldEnd;
    // rmOpenGL only, while initialized: the container of the OpenGL control (a child
    // of this panel) and the render owner. Both go before the libmpv handle.
    std::unique_ptr<QWidget> FGLControl;
    std::unique_ptr<TMPVPlayerRenderGL> FRenderGL;
    // libmpv's video output is open (rmOpenGL only: observed there alone).
    bool FVideoConfigured = false;
    bool FGLRedrawQueued = false;
};
