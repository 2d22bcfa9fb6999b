#pragma once
// The one way the program puts a file on disk: config.ini, state.json, playlists,
// sheets and Save as copies all go through it. The new content goes to a temporary
// file beside the target, every write is checked, the data is synced before the
// temporary takes the target's name, and the first error is the one reported. A
// failed or cancelled save leaves the old file whole and no temporary behind.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

struct TSaveOptions {
    // The program's own files: their folder is made when it is missing. A file the
    // user placed fails in a folder that has gone.
    bool MakeFolder = false;
    // An existing file may be rewritten in place when its folder refuses new files.
    // Only for small files written at once: a cancelled copy could not be undone.
    bool InPlaceAllowed = false;
};

class TSafeFileWriter {
public:
    explicit TSafeFileWriter(const QString &path, TSaveOptions options = {});
    ~TSafeFileWriter(); // an unfinished save is dropped
    TSafeFileWriter(const TSafeFileWriter &) = delete;
    TSafeFileWriter &operator=(const TSafeFileWriter &) = delete;

    // Makes the target's folder when asked to and opens the temporary file.
    bool Open();
    bool Write(QByteArrayView bytes);
    // Syncs and puts the new content in place of the old.
    bool Commit();
    // Drops what was written; the old file stays.
    void Cancel();

    // The first failure, for the user: the reason only, without the path.
    const QString &Error() const { return FError; }
    // Whether the save went in place (the folder refused a temporary file).
    bool WritesInPlace() const { return FInPlace; }

private:
    bool Fail(int err);
    void CloseAndRemoveTemporary();

    QString FTarget; // where it lands: the path, or what the path links to
    QString FTemporary;
    TSaveOptions FOptions;
    int FFd = -1;
    bool FInPlace = false;
    bool FFailed = false;
    QString FError;
};

// The whole content at once through TSafeFileWriter. On failure *error says why.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, TSaveOptions options);

// config.ini, state.json and the like: the folder is made, and the file rewritten in
// place where the folder takes no new file.
inline constexpr TSaveOptions kOwnFile{true, true};

} // namespace platform
