#pragma once
// The one way the program puts a file on disk: config.ini, state.json, playlists,
// sheets and Save as copies all go through it. The new content goes to a temporary
// file beside the target, every write is checked, the data is synced before the
// temporary takes the target's name, and the first error is the one reported. A
// failed or cancelled save leaves the old file whole and no temporary behind.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace platform {

struct TSaveOptions {
    // The program's own files: their folder is made when it is missing. A file the
    // user placed fails in a folder that has gone.
    bool MakeFolder = false;
    // An existing file may be rewritten in place when its folder refuses new files.
    // Only for small files written at once: the old content is kept in memory until
    // the new one is synced, and put back when a write fails.
    bool InPlaceAllowed = false;
};

class TSafeFileWriter {
public:
    explicit TSafeFileWriter(const QString &path, TSaveOptions options = {});
    ~TSafeFileWriter(); // an unfinished save is dropped
    TSafeFileWriter(const TSafeFileWriter &) = delete;
    TSafeFileWriter &operator=(const TSafeFileWriter &) = delete;

    // Makes the target's folder when asked to, finds the file the path stands for
    // (through any links) and opens the temporary file.
    bool Open();
    bool Write(QByteArrayView bytes);
    // Syncs and puts the new content in place of the old. stillWanted, when given, is
    // asked once the content is synced, just before it replaces the old one: false
    // drops the save (a cancel that came during the sync), and Cancelled() says so.
    bool Commit(const std::function<bool()> &stillWanted = {});
    // Drops what was written; the old file stays.
    void Cancel();

    // The first failure, for the user: the reason only, without the path.
    const QString &Error() const { return FError; }
    // Whether the save went in place (the folder refused a temporary file).
    bool WritesInPlace() const { return FInPlace; }
    bool Cancelled() const { return FCancelled; }
    // The file that gets the content, once opened: the path, or what its links lead to.
    const QString &Target() const { return FTarget; }
    // The temporary file while the save runs; empty before, after, and in place.
    const QString &Temporary() const { return FTemporary; }

private:
    bool Fail(int err);
    bool CommitInPlace();

    QString FPath;
    QString FTarget;
    QString FTemporary;
    TSaveOptions FOptions;
    int FFd = -1;
    bool FInPlace = false;
    bool FFailed = false;
    bool FCancelled = false;
    QByteArray FInPlaceBytes; // in place, the new content waits here for Commit
    QString FError;
};

// One write call: ::write, or ::pwrite at a base offset plus at (what went before).
using TWriteCall = std::function<ssize_t(const char *data, size_t size, qint64 at)>;
// Writes all of bytes, going on after short and interrupted writes. Returns 0, or the
// error that stopped it; a write that takes no byte and reports nothing is EIO, as
// asking again would get the same. *written says how many bytes went.
int WriteAll(const TWriteCall &write, QByteArrayView bytes, qint64 *written = nullptr);

// The whole content at once through TSafeFileWriter. On failure *error says why.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, TSaveOptions options);

// config.ini, state.json and the like: the folder is made, and the file rewritten in
// place where the folder takes no new file.
inline constexpr TSaveOptions kOwnFile{true, true};

// Whether name is one the writer gives its temporary files for a target called
// targetName (a name well within the length limit): that name, a dot and six digits.
bool IsTemporaryNameFor(const QString &name, const QString &targetName);

} // namespace platform
