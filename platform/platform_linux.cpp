#include "platform/platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// The X server's vendor, release and extensions; empty without X.
QString XServerDescription();
} // namespace

void ReserveStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        // The lowest free number is taken, which is fd itself.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != -1 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

namespace {
void OnBrokenPipe(int) {}
} // namespace

void KeepBrokenPipesFromEndingTheProgram()
{
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return; // ignored by whoever started us: already harmless
    // A handler rather than SIG_IGN: programs started from here (yt-dlp, a file manager)
    // get the default action back at exec, as they expect.
    struct sigaction quiet {};
    quiet.sa_handler = OnBrokenPipe;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &quiet, nullptr);
}

void PrepareApplication(std::optional<TVideoOutput> asked)
{
    // Embedding a foreign video window needs X11: on Wayland, when embedding is asked
    // for, go through XWayland; otherwise Wayland stays native and the video goes
    // through OpenGL.
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (session == "wayland" && asked == TVideoOutput::Embedded && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

TVideoOutput DefaultVideoOutput()
{
    // X11 (also XWayland) embeds libmpv's window; a native Wayland window cannot.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? TVideoOutput::OpenGL
                                                                               : TVideoOutput::Embedded;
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
    QStringList options{
        // Without a usable GPU libmpv's own probe would open a separate window.
        QStringLiteral("vo=gpu,xv,x11"),
        QStringLiteral("input-default-bindings=no"),
        QStringLiteral("input-vo-keyboard=no"),
        QStringLiteral("input-cursor=no"),
        // libmpv's statistics page and console answer only its own key bindings, which
        // are off: not loading their scripts saves start-up time and memory.
        QStringLiteral("load-stats-overlay=no"),
        QStringLiteral("load-osd-console=no"),
    };
    // Only the window system's own GPU contexts. libmpv's automatic probe goes on to
    // the console (DRM) and Vulkan contexts, and the DRM one in libmpv 0.35 closes
    // descriptor 0 when it fails: that closed our stdin, and later one of libmpv's
    // own X connections that had been given number 0. A libmpv that takes one
    // name only gets the first (the player falls back).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        options << QStringLiteral("gpu-context=x11egl,x11");
    return options;
}

QString OutputMemoryFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("outputs.json"));
}

QString OutputEnvironment()
{
    QStringList parts{QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                      qEnvironmentVariable("WAYLAND_DISPLAY"), XServerDescription()};
    // A graphics device that appears or goes changes what the GPU output can do.
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    parts << entries(QStringLiteral("/dev/dri"));
    // Likewise a sound card or a sound server: a machine where no audio output worked
    // is remembered as such only until one of them appears.
    parts << entries(QStringLiteral("/dev/snd"));
    parts << qEnvironmentVariable("PULSE_SERVER");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const char *socket : {"pulse/native", "pipewire-0"})
        parts << QString::number(!runtime.isEmpty() && QFileInfo::exists(runtime + QLatin1Char('/') + QLatin1String(socket)));
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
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

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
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

// Xlib's macros (None, Bool, ...) would clash with Qt's names above.
#ifdef CORVENA_HAVE_XSS
#include <X11/Xlib.h>
#endif

namespace platform {
namespace {

QString XServerDescription()
{
#ifdef CORVENA_HAVE_XSS
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    QStringList parts{QString::fromLocal8Bit(ServerVendor(display)), QString::number(VendorRelease(display))};
    int count = 0;
    if (char **names = XListExtensions(display, &count)) {
        QStringList extensions;
        for (int i = 0; i < count; ++i)
            extensions << QString::fromLatin1(names[i]);
        XFreeExtensionList(names);
        extensions.sort();
        parts << extensions;
    }
    return parts.join(QLatin1Char(' '));
#else
    return {};
#endif
}

} // namespace
} // namespace platform
