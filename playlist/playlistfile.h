#pragma once
// The playlist file (".cvl"): the header line, then one item per line exactly as the
// playlist holds it. Written as UTF-8 without a byte-order mark, CR LF after every line.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

inline constexpr char PlaylistHeader[] = "**CVP Playlist**";
// The save and open dialogs' filter and default extension.
inline constexpr char PlaylistFilter[] = "Corvena Playlist .CVL|*.cvl";
inline constexpr char PlaylistDefaultExt[] = ".cvl";
inline constexpr char InvalidPlaylistMessage[] = "Invalid playlist format";

// Messages naming the file and why it could not be read or saved.
QString PlaylistReadError(const QString &path, const QString &reason);
QString PlaylistWriteError(const QString &path, const QString &reason);
// The message of a save that left items out, naming each one; why says why they could
// not be written ("which cannot be written as one line each").
QString PlaylistSkippedMessage(const QString &path, const QStringList &skipped, const QString &why);

// The file's bytes for items.
QByteArray EncodePlaylist(const QStringList &items);

// The text of a file's bytes: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE
// and is dropped; without one the bytes are UTF-8.
QString DecodePlaylistText(const QByteArray &bytes);

// Lines ending at CR LF, LF or a lone CR; a break at the very end adds no empty line.
// Nothing is trimmed.
QStringList SplitPlaylistLines(const QString &text);

// The items of a file's bytes; nothing when the first line is not exactly the header.
std::optional<QStringList> DecodePlaylist(const QByteArray &bytes);

// Far more than any list of media needs; a larger file of any format is no playlist.
inline constexpr qint64 kMaxPlaylistFileBytes = 16 * 1024 * 1024;
// Why such a file was not read, for PlaylistReadError.
QString PlaylistTooLargeReason();

struct TPlaylistReadResult {
    enum TStatus { Ok, InvalidFormat, Failed } Status = Failed;
    QStringList Items;
    QVector<qint64> LengthsMs; // beside Items where the format carries lengths (-1: unknown); else empty
    QString Error; // when Failed: names the file and the reason
    QStringList LeftOut; // entries MayOpenFromList refuses, in file order; not in Items
};

// Moves the entries MayOpenFromList refuses from Items (and their lengths) to LeftOut.
// Every reader does this: a list file comes from anywhere.
void LeaveOutUnsafeEntries(TPlaylistReadResult &read);

// Reads a playlist file. A file that does not begin with the header is rejected
// before the rest of it is read, so picking a large media file by mistake is cheap.
TPlaylistReadResult ReadPlaylistFile(const QString &path);

// Whether an item can stand as one line of the file: no line break, and no half of a
// UTF-16 pair, which UTF-8 cannot express.
bool PlaylistFileCanHold(const QString &item);

struct TPlaylistWriteResult {
    bool Saved = false;
    QStringList Skipped; // items the file cannot hold, left out of a save
    QString Message;     // for the user when not empty: why nothing was saved, or what was left out
};

// Writes the items the file can hold to path atomically where the folder allows it: on
// failure the old file stays as it was. Items it cannot hold are left out and named.
TPlaylistWriteResult WritePlaylistFile(const QString &path, const QStringList &items);
