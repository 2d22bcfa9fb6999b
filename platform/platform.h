#pragma once
// The small platform layer: everything that differs between the Linux and the
// Windows build sits behind these functions, one implementation file per platform.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// libmpv's file name; the loader's normal search finds it.
inline constexpr char kDefaultMPVLibrary[] = "libmpv.so.2";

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

// Full path of config.ini: beside the program when config.ini is there or the program
// folder is writable (portable use), else in the user's configuration folder.
QString ConfigFilePath();
// The folder choice of ConfigFilePath for a given program folder and user folder.
QString ChooseConfigFolder(const QString &programFolder, const QString &userFolder);

// libmpv options this platform needs so the video stays in our window and input
// over the video reaches our handlers.
QStringList PlayerOptions();

QPoint PointerPosition();
void SetPointerPosition(const QPoint &pos);

struct ScreenMetrics {
    QSize PrimarySize;      // whole primary screen
    int WorkAreaHeight = 0; // primary screen minus panels
    double LogicalDpi = 96; // pixels per inch as the desktop reports them
};
ScreenMetrics GetScreenMetrics();

// Opens a folder or web address with the desktop's default handler.
bool OpenAddress(const QString &address);

// The user's Pictures folder, created if missing.
QString PicturesFolder();
QString TemporaryFolder();

// Playlist identity follows the file system's name rule: two item texts are the same
// item exactly when their keys are equal (case-sensitive on Linux).
QString FileNameKey(const QString &name);
// The path of an entry inside a folder, with the platform's folder separator.
QString JoinFileName(const QString &folder, const QString &name);

} // namespace platform
