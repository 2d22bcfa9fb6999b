#include "platform/platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <clocale>
#include <cstdlib>

#include <sys/stat.h>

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

QString ChooseConfigFolder(const QString &programFolder, const QString &userFolder)
{
    const QFileInfo folder(programFolder);
    if (QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("config.ini")))
        || (folder.isDir() && folder.isWritable()))
        return programFolder;
    return userFolder;
}

QString ConfigFilePath()
{
    const QString folder = ChooseConfigFolder(
        ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    return QDir(folder).filePath(QStringLiteral("config.ini"));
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

bool OpenFolder(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool IsPathDelimiter(QChar c)
{
    return c == QLatin1Char('/');
}

bool SameFile(const QString &a, const QString &b)
{
    // Device and inode: links, hard links and other spellings of one file all agree.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
