#include "net/ytdlp.h"

#include <QDir>
#include <QEventLoop>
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
    return {QStringLiteral("--get-url"), QStringLiteral("-f best/bestvideo+bestaudio"), pageAddress};
}

QString JoinOutputLines(const QByteArray &output)
{
    QString text = QString::fromUtf8(output);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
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

TYtDlpResult RunYtDlp(const QString &pageAddress, const TYtDlpSettings &settings)
{
    TYtDlpResult result;
    const QString tool = YtDlpToolPath(settings);
    result.Missing = tool.isEmpty();
    if (tool.isEmpty() || pageAddress.startsWith(QLatin1Char('-')))
        return result;

    QProcess process;
    process.setProgram(tool);
    process.setArguments(YtDlpArguments(pageAddress));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { result.TimedOut = true; loop.quit(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });

    process.start();
    if (!process.waitForStarted(-1) && process.error() == QProcess::FailedToStart) {
        result.StartError = process.errorString();
        return result;
    }
    result.Ran = true;
    limit.start(settings.TimeoutMs);
    // QProcess keeps reading the pipe while we wait, so a long answer cannot block the tool.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (result.TimedOut) {
        process.kill();
        process.waitForFinished(-1);
        return result;
    }
    result.Text = JoinOutputLines(process.readAllStandardOutput());
    return result;
}

TYtDlpStreams SplitYtDlpAnswer(const QString &answer)
{
    const QStringList lines = answer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    TYtDlpStreams streams;
    if (!lines.isEmpty())
        streams.Media = lines.at(0);
    if (lines.size() > 1)
        streams.Audio = lines.at(1);
    return streams;
}
