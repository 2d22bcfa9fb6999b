#pragma once
// The small platform layer: everything that differs between the Linux and the
// Windows build sits behind these functions, one implementation file per platform.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// libmpv's file name; the loader's normal search finds it.
inline constexpr char kDefaultMPVLibrary[] = "libmpv.so.2";
// The desktop entry's name (without ".desktop"): file associations, the desktop bus and
// the window system know the program by it.
inline constexpr char kDesktopId[] = "org.corvena.VideoPlayer";

// Must run first in main: standard input, output and error stay open (on /dev/null
// when the program was started without them), so that no connection the program or a
// library opens later can be given one of those numbers and be closed by code that
// closes a standard descriptor.
void ReserveStandardDescriptors();
// A write to a connection whose other end has gone (the display's server ended, a sound
// server or a peer on the desktop bus went away) fails with an error the writer handles,
// instead of a signal that ends the program before anything is saved.
void KeepBrokenPipesFromEndingTheProgram();
// How libmpv's video reaches the window: embedded as a native child window ("wid"),
// or drawn through its render API into an OpenGL surface of ours.
enum class TVideoOutput { Embedded, OpenGL };

// Must run before the QApplication exists: picks the platform plugin, one that can
// embed when embedding is asked for (on Wayland that is XWayland).
void PrepareApplication(std::optional<TVideoOutput> asked = std::nullopt);
// After the QApplication exists: the output when the command line names none.
// Embedding where the window system hosts foreign windows, OpenGL where it cannot.
TVideoOutput DefaultVideoOutput();
// Must run right after the QApplication exists: libmpv needs the "C" numeric locale.
void AfterApplicationCreated();

// Folder of the running executable.
QString ProgramFolder();

// Where config.ini is read from and written to. They differ only when a config.ini
// beside the program cannot be written: it is read until the first save goes to the
// user's configuration folder, so settings are never lost at close.
struct ConfigLocation {
    QString ReadFile;
    QString WriteFile;
};
// What the choice of config.ini depends on.
struct ConfigFacts {
    bool BesideExists = false;   // a config.ini beside the program
    bool BesideWritable = false; // ... that can be written
    bool FolderWritable = false; // the program folder takes new files
    bool Installed = false;      // the program folder is an installed copy's
    bool OwnExists = false;      // a config.ini in the user's configuration folder
};
// Beside the program for portable use (a writable config.ini there, or a writable folder
// that is not an installed program's), else in the user's configuration folder.
ConfigLocation ChooseConfigLocation(const ConfigFacts &facts, const QString &beside, const QString &own);
ConfigLocation ConfigFiles();
// The config.ini that is written at close.
QString ConfigFilePath();
// True for the bin folder of an installed copy (its desktop entry lies in ../share).
bool IsInstalledProgramFolder(const QString &programFolder);

// libmpv options this platform needs so the video stays in our window and input
// over the video reaches our handlers.
QStringList PlayerOptions();

// The file where the video and audio outputs that worked are remembered: in the
// user's cache folder, since it describes this machine rather than settings.
QString OutputMemoryFile();
// A fingerprint of what decides which outputs work here: the window system and its
// display, the server's extensions, the graphics and sound devices and the sound
// servers' sockets. Empty when unknown.
QString OutputEnvironment();

QPoint PointerPosition();
void SetPointerPosition(const QPoint &pos);

struct ScreenMetrics {
    QSize PrimarySize;      // whole primary screen
    int WorkAreaHeight = 0; // primary screen minus panels
    double LogicalDpi = 96; // pixels per inch as the desktop reports them
};
ScreenMetrics GetScreenMetrics();
// Every screen's area without panels, in desktop coordinates.
QList<QRect> AvailableScreenAreas();

// Opens a folder or web address with the desktop's default handler.
bool OpenAddress(const QString &address);
// Shows a local folder in the desktop's file manager; the text is always taken as a
// path, never as an address.
bool OpenFolder(const QString &folder);

// A character that separates folders in a path: "/" here; on Windows also backslash and colon.
bool IsPathDelimiter(QChar c);
// Both names reach the same file (the same path, a link, another spelling).
bool SameFile(const QString &a, const QString &b);

// The user's Pictures folder, created if missing.
QString PicturesFolder();
QString TemporaryFolder();

// Playlist identity follows the file system's name rule: two item texts are the same
// item exactly when their keys are equal (case-sensitive on Linux).
QString FileNameKey(const QString &name);
// The path of an entry inside a folder, with the platform's folder separator.
QString JoinFileName(const QString &folder, const QString &name);

} // namespace platform
