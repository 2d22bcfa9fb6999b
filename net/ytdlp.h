#pragma once
// The video site and the outside tool yt-dlp that turns its page addresses into
// stream addresses. The tool runs as a child process with a fixed argument list,
// never through a shell.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Host names, compared case-sensitively as substrings anywhere in a text.
inline constexpr QLatin1StringView VideoSiteHost("youtube.com");
inline constexpr QLatin1StringView VideoSiteShortHost("youtu.be");
inline constexpr QLatin1StringView VideoMediaHost("googlevideo.com");

// An answer of yt-dlp is good when it points at the site's media servers.
bool IsGoodYtDlpAnswer(const QString &answer);
// What the user is told when no good answer came.
inline QString YtDlpFailureMessage() { return QStringLiteral("Could not get link to the video. Please update yt-dlp"); }
// What the user is told when there is no yt-dlp to run at all: how to get it. The
// program folder is named only where putting the tool there helps (not an installed
// copy's bin folder).
QString YtDlpMissingMessage(const QString &programFolder, bool installedCopy);

struct TYtDlpSettings {
    QString ProgramFolder;   // looked at first for "yt-dlp"
    QStringList SearchPaths; // then these folders; empty means PATH
    int TimeoutMs = 120'000; // a tool still running then is killed
};

struct TYtDlpResult {
    QString Text;         // the printed lines, each followed by CR LF
    bool Ran = false;     // a process was started
    bool TimedOut = false;
    QString StartError;   // the tool exists but could not be started
    bool Missing = false; // no yt-dlp beside the program nor on the search path
};

// The tool to run: "yt-dlp" in the program folder, else on the search path; empty if none.
QString YtDlpToolPath(const TYtDlpSettings &settings);
// The exact argument list handed to the tool.
QStringList YtDlpArguments(const QString &pageAddress);
// Output bytes as UTF-8 lines (CR LF, LF or CR), each followed by CR LF.
QString JoinOutputLines(const QByteArray &output);

// Runs of the tool for page addresses, one at a time. Start() returns at once;
// OnFinished is called once per run, later, from the event loop, with what came of it
// (a missing tool or one that cannot start as well). A text beginning with "-" would
// read as an option, so nothing is run for it. Cancel() stops the tool and nothing is
// reported; so does destroying the runner, which OnFinished itself must not do.
class QProcess;
class QTimer;
class TYtDlpRunner {
public:
    explicit TYtDlpRunner(const TYtDlpSettings &settings = {});
    ~TYtDlpRunner();
    TYtDlpRunner(const TYtDlpRunner &) = delete;
    TYtDlpRunner &operator=(const TYtDlpRunner &) = delete;

    std::function<void(const TYtDlpResult &result)> OnFinished;
    void SetSettings(const TYtDlpSettings &settings) { FSettings = settings; }
    const TYtDlpSettings &Settings() const { return FSettings; }
    void Start(const QString &pageAddress);
    void Cancel();
    bool Running() const { return FRunning; }

private:
    void StopProcess();
    void Finish(quint64 run);

    TYtDlpSettings FSettings;
    TYtDlpResult FResult;
    bool FRunning = false;
    quint64 FRun = 0; // counts the runs: a late report of an earlier one is dropped
    std::unique_ptr<QTimer> FLimit;
    std::unique_ptr<QProcess> FProcess;
};

// The streams of a good answer: the first line is the media address, a second
// line (separate video and audio streams) is the audio.
struct TYtDlpStreams {
    QString Media;
    QString Audio;
};
TYtDlpStreams SplitYtDlpAnswer(const QString &answer);
