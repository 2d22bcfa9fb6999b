#pragma once
// Where a screenshot goes: the folder chosen by the location mode and the file name
// made from the time it is taken.
#include <QDateTime>
#include <QString>

#include <functional>

// The location modes of the settings dialog's "Screenshot location".
enum TScreenshotLocation { slSameAsVideo = 0, slAlwaysAsk = 1, slSpecifiedFolder = 2 };

struct TScreenshotPlace {
    int Location = slSameAsVideo; // the radio group's index; -1 when nothing is selected
    QString CurrentFile;           // the playing item as the user gave it
    bool IsAddress = false;        // an address: no folder of its own
    QString FolderText;            // the settings dialog's folder field
    // The user's Pictures folder; asked only for an address in mode 0.
    std::function<QString()> PicturesFolder;
};

// The folder for modes 0 and 2 (and any unknown index): empty or ending in a separator.
QString ScreenshotFolder(const TScreenshotPlace &place);

// "CVP_yyyy-mm-dd hh-nn-ss.png" for the given local time.
QString ScreenshotFileName(const QDateTime &when);

// The file for modes 0 and 2: folder + name, made absolute against currentFolder and
// moved to " (2)", " (3)" ... when a file of that name exists.
QString ScreenshotPath(const TScreenshotPlace &place, const QDateTime &when, const QString &currentFolder,
                       const std::function<bool(const QString &)> &exists);

// How whole a picture file looks from its first and last bytes, without decoding it:
// a picture too big for this program's decoders, or in a format it cannot decode, can
// still be whole. PNG: the signature, its header chunk and the end chunk last; JPEG:
// start and end markers; WebP: at least the length its RIFF header gives. Other
// formats cannot be checked. An empty file, or one with the extension of a checked
// format but not its signature, is cut off.
enum class TPictureState { Whole, CutOff, Unchecked };
TPictureState PictureFileState(const QString &path);

// Has writer (libmpv, which writes the file itself) make the picture at path so that a
// failed write never leaves a cut-off file: a file already there is replaced only by a
// complete new one, through a temporary file beside it with the same extension, and a
// new file that PictureFileState finds cut off is removed. libmpv reports success even
// when the disk filled up part way, so what it wrote is looked at.
struct TScreenshotWrite {
    int Result = 0;  // writer's result, or negative when the picture is not whole
    QString Problem; // set when the picture was written but is not whole
};
TScreenshotWrite WriteScreenshotSafely(const QString &path, const std::function<int(const QString &)> &writer);

// What the status bar says when libmpv wrote no screenshot to path.
struct TScreenshotFailure {
    bool Loaded = false;   // an item is open in the player
    bool HasVideo = false; // it has a video track
    QString LibraryText;   // libmpv's text for its result code
};
QString ScreenshotFailureMessage(const QString &path, const TScreenshotFailure &failure,
                                 const std::function<bool(const QString &)> &folderExists);

// Why screenshots cannot go into folder, or empty when they can: it must exist, be a
// folder and take a new file (tried, so read-only mounts and access rules count too).
QString ScreenshotFolderProblem(const QString &folder);
