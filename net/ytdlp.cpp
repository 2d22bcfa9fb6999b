/*
 * Finds the yt-dlp tool, runs it on a page address and turns what it prints into stream addresses.
 * Start() launches the process, and its end, a failed start or the FLimit timeout leads to
 * Finish(), which calls OnFinished at most once per run. FRun numbers the runs, so calls still
 * queued for an earlier one are ignored. FLimit is also the context object of those queued calls,
 * which therefore die with the runner.
 */
#include "net/ytdlp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {
const QString kToolName = QStringLiteral("yt-dlp");
}

bool IsGoodYtDlpAnswer(const QString &answer)
{
    return answer.contains(VideoMediaHost);
}

// The program folder wins over the search paths. An empty result means the tool was found in
// neither, which Start() reports as Missing.
QString YtDlpToolPath(const TYtDlpSettings &settings)
{
    if (!settings.ProgramFolder.isEmpty()) {
        const QString local = QDir(settings.ProgramFolder).filePath(kToolName);
        // Symbolic links are followed; a broken one counts as absent.
        if (QFileInfo(local).isFile())
            return local;
    }
    return QStandardPaths::findExecutable(kToolName, settings.SearchPaths);
}

QStringList YtDlpArguments(const QString &pageAddress)
{
    // Each entry reaches the tool as one argument without a shell, so characters such as "&" in
    // the address need no quoting. When video and audio come separately, the tool prints two
    // addresses, which SplitYtDlpAnswer() takes apart.
    return {QStringLiteral("--get-url"), QStringLiteral("-f best/bestvideo+bestaudio"), pageAddress};
}

QString JoinOutputLines(const QByteArray &output)
{
    QString text = QString::fromUtf8(output);
    // Pairs go first; otherwise the next replacement would make two line ends out of one "\r\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    // Without this the split would yield an extra empty last line. "a\nb\n" and "a\nb" both become
    // "a\r\nb\r\n".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QString joined;
    for (const QString &line : text.split(QLatin1Char('\n')))
        joined += line + QLatin1String("\r\n");
    return joined;
}

QString YtDlpMissingMessage(const QString &programFolder, bool installedCopy)
{
    QString text = QStringLiteral("Could not get link to the video: yt-dlp is not installed.\n"
                                  "On Debian and Ubuntu install it with \"sudo apt install yt-dlp\"");
    if (!installedCopy && !programFolder.isEmpty())
        text += QStringLiteral(", or put yt-dlp in %1").arg(programFolder);
    return text + QLatin1Char('.');
}

TYtDlpRunner::TYtDlpRunner(const TYtDlpSettings &settings)
    : FSettings(settings)
    , FLimit(std::make_unique<QTimer>())
{
    FLimit->setSingleShot(true);
    // A tool that had to be stopped gave no answer.
    QObject::connect(FLimit.get(), &QTimer::timeout, FLimit.get(), [this] {
        FResult.TimedOut = true;
        // Stopping disconnects the process first, so its partial output never reaches
        // FResult.Text.
        StopProcess();
        Finish(FRun);
    });
}

TYtDlpRunner::~TYtDlpRunner()
{
    Cancel();
}

void TYtDlpRunner::Start(const QString &pageAddress)
{
    Cancel();
    const quint64 run = ++FRun;
    FRunning = true;
    FResult = {};
    const QString tool = YtDlpToolPath(FSettings);
    FResult.Missing = tool.isEmpty();
    // The tool would read an address with a leading dash as an option, so nothing is started;
    // Missing tells the two cases apart. The report is queued to keep OnFinished from running
    // inside Start().
    if (tool.isEmpty() || pageAddress.startsWith(QLatin1Char('-'))) {
        QMetaObject::invokeMethod(FLimit.get(), [this, run] { Finish(run); }, Qt::QueuedConnection);
        return;
    }
    // A process of an earlier run may be the sender of the call that got here.
    if (FProcess)
        FProcess.release()->deleteLater();
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(tool);
    FProcess->setArguments(YtDlpArguments(pageAddress));
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    FProcess->setStandardInputFile(QProcess::nullDevice());
    // QProcess reads the pipe as the answer comes, so a long answer cannot block the tool.
    QObject::connect(FProcess.get(), &QProcess::finished, FProcess.get(), [this, run] {
        FResult.Text = JoinOutputLines(FProcess->readAllStandardOutput());
        Finish(run);
    });
    QObject::connect(FProcess.get(), &QProcess::errorOccurred, FProcess.get(),
                     [this, run](QProcess::ProcessError error) {
                         // Only a failed start lacks a finished signal; after a crash the handler
                         // above still reports.
                         if (error != QProcess::FailedToStart)
                             return;
                         FResult.Ran = false;
                         FResult.StartError = FProcess->errorString();
                         // Reported from the event loop, as every other end is.
                         QMetaObject::invokeMethod(FLimit.get(), [this, run] { Finish(run); }, Qt::QueuedConnection);
                     });
    // Set before start(), which may signal a failure at once; set later, it would overwrite that
    // handler's false.
    FResult.Ran = true;
    FLimit->start(FSettings.TimeoutMs);
    FProcess->start();
}

void TYtDlpRunner::StopProcess()
{
    if (!FProcess)
        return;
    // Must come before the wait, which would otherwise emit finished and run the handler of the
    // run being stopped.
    FProcess->disconnect();
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(-1); // a killed child is reaped at once
    }
}

void TYtDlpRunner::Cancel()
{
    FLimit->stop();
    StopProcess();
    FRunning = false;
    // Makes a Finish() already queued for this run stale.
    ++FRun;
}

void TYtDlpRunner::Finish(quint64 run)
{
    if (run != FRun || !FRunning)
        return;
    FRunning = false;
    FLimit->stop();
    if (FProcess)
        FProcess->disconnect();
    // Copied because a Start() from the callback resets FResult.
    const TYtDlpResult result = FResult;
    // A copy: the callback may start the next run, which sets a new one.
    if (const auto onFinished = OnFinished)
        onFinished(result);
}

TYtDlpStreams SplitYtDlpAnswer(const QString &answer)
{
    // Accepts raw output as well as joined lines. "v\r\na\r\n" gives Media "v" and Audio "a"; a
    // single line leaves Audio empty, and lines past the second are ignored.
    const QStringList lines = answer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    TYtDlpStreams streams;
    if (!lines.isEmpty())
        streams.Media = lines.at(0);
    if (lines.size() > 1)
        streams.Audio = lines.at(1);
    return streams;
}
