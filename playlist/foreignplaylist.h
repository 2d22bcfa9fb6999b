#pragma once
// Playlists other players write: M3U and M3U8 (read and written) and PLS (read only).
// Entries come out as the file has them; the caller makes relative ones absolute against
// the list's folder, as for the program's own playlist file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct TListEntry {
    QString Item;
    QString Title;      // from #EXTINF or TitleN; may be empty
    qint64 LengthMs = -1; // -1: unknown

    bool operator==(const TListEntry &) const = default;
};

// The save and open dialogs' filters for the formats, to follow the program's own.
inline constexpr char kM3uFilter[] = "|M3U playlist|*.m3u8;*.m3u";
inline constexpr char kPlsFilter[] = "|PLS playlist|*.pls";

enum class TListFormat { Own, M3u, Pls };
// The format a playlist file name says (.m3u and .m3u8, .pls; anything else is ours).
TListFormat ListFormatOf(const QString &path);
// Whether a file name is a playlist of any format this program reads.
bool IsPlaylistFileName(const QString &name);

// The text of an M3U or PLS file: a byte-order mark decides; without one UTF-8, and
// Latin-1 for bytes that are no UTF-8 (older .m3u files).
QString DecodeForeignPlaylistText(const QByteArray &bytes);
// The entries of an M3U file: every line that is neither empty nor a comment; the
// #EXTINF line before an entry gives its length (seconds) and title.
QVector<TListEntry> DecodeM3u(const QByteArray &bytes);
// Whether an M3U file is an HTTP Live Streaming playlist (it has #EXT-X- tags): the
// segments or the qualities of one stream, not a list of items.
bool IsHlsPlaylist(const QByteArray &bytes);
// The entries of a PLS file, by their numbers (File1, File2, …) with TitleN and LengthN.
QVector<TListEntry> DecodePls(const QByteArray &bytes);
// An extended M3U in UTF-8: #EXTM3U, then #EXTINF and the item for each entry. An item
// that would not read back as itself (not one line, blanks around it, a leading '#') is
// left out and added to leftOut; a title that cannot be one line is left empty.
QByteArray EncodeM3u(const QVector<TListEntry> &entries, QStringList *leftOut = nullptr);

struct TPlaylistReadResult;
struct TPlaylistWriteResult;
// Reads a playlist file of any of the formats, by its name's extension. An HLS playlist
// reads as one item, the file itself; entries MayOpenFromList refuses are left out.
TPlaylistReadResult ReadAnyPlaylistFile(const QString &path);
// Writes entries as an M3U file, atomically where the folder allows it.
TPlaylistWriteResult WriteM3uFile(const QString &path, const QVector<TListEntry> &entries);
