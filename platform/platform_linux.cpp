#include "platform/platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <clocale>
#include <cstdlib>

namespace platform {

void PrepareApplication()
{
    // Embedding a foreign video window needs X11; on Wayland go through XWayland.
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (session == "wayland" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void AfterApplicationCreated()
{
    // Qt sets the user's locale; libmpv refuses to create a handle unless numbers are "C".
    std::setlocale(LC_NUMERIC, "C");
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

ConfigLocation ChooseConfigLocation(const ConfigFacts &facts, const QString &beside, const QString &own)
{
    if (facts.BesideExists) {
        if (facts.BesideWritable)
            return {beside, beside};
        // Read-only beside the program: the user's copy wins once it exists.
        return {facts.OwnExists ? own : beside, own};
    }
    if (!facts.Installed && facts.FolderWritable)
        return {beside, beside};
    return {own, own};
}

bool IsInstalledProgramFolder(const QString &programFolder)
{
    const QDir bin(programFolder);
    return bin.dirName() == QLatin1String("bin")
        && QFileInfo::exists(bin.filePath(QStringLiteral("../share/applications/") + QLatin1String(kDesktopId) + QStringLiteral(".desktop")));
}

ConfigLocation ConfigFiles()
{
    const QString program = ProgramFolder();
    const QString beside = QDir(program).filePath(QStringLiteral("config.ini"));
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                            .filePath(QStringLiteral("config.ini"));
    const QFileInfo besideInfo(beside);
    const QFileInfo folder(program);
    ConfigFacts facts;
    facts.BesideExists = besideInfo.exists();
    facts.BesideWritable = besideInfo.isWritable();
    facts.FolderWritable = folder.isDir() && folder.isWritable();
    facts.Installed = IsInstalledProgramFolder(program);
    facts.OwnExists = QFileInfo::exists(own);
    return ChooseConfigLocation(facts, beside, own);
}

QString ConfigFilePath()
{
    return ConfigFiles().WriteFile;
}

QStringList PlayerOptions()
{
    return {
        // Without a usable GPU libmpv's own probe would open a separate window.
        QStringLiteral("vo=gpu,xv,x11"),
        QStringLiteral("input-default-bindings=no"),
        QStringLiteral("input-vo-keyboard=no"),
        QStringLiteral("input-cursor=no"),
    };
}

QPoint PointerPosition()
{
    return QCursor::pos();
}

void SetPointerPosition(const QPoint &pos)
{
    QCursor::setPos(pos);
}

ScreenMetrics GetScreenMetrics()
{
    ScreenMetrics m;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        m.PrimarySize = screen->geometry().size();
        m.WorkAreaHeight = screen->availableGeometry().height();
        m.LogicalDpi = screen->logicalDotsPerInch();
    }
    return m;
}

bool OpenAddress(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return QDesktopServices::openUrl(url);
}

QString PicturesFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Pictures");
    QDir().mkpath(dir);
    return dir;
}

QString TemporaryFolder()
{
    return QDir::tempPath();
}

QString FileNameKey(const QString &name)
{
    // Linux file systems tell "A.mkv" and "a.mkv" apart, so the text is its own key.
    return name;
}

QString JoinFileName(const QString &folder, const QString &name)
{
    // "/" alone separates folders here; a folder given as "dir/" or "/" gets no second one.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace platform
