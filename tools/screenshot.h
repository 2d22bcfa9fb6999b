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
    bool IsWeb = false;
    QString FolderText;            // the settings dialog's folder field
    // The user's Pictures folder; asked only for a web item in mode 0.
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

// What the status bar says when libmpv wrote no screenshot to path.
struct TScreenshotFailure {
    bool Loaded = false;   // an item is open in the player
    bool HasVideo = false; // it has a video track
    QString LibraryText;   // libmpv's text for its result code
};
QString ScreenshotFailureMessage(const QString &path, const TScreenshotFailure &failure,
                                 const std::function<bool(const QString &)> &folderExists);
