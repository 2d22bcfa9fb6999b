/*
 * Reads M3U and PLS lists into entries with title and length, and writes M3U. ReadAnyPlaylistFile
 * picks the reader by the file name's extension and passes a bounded number of bytes to DecodeM3u
 * or DecodePls, which decode and split the text through the same two helpers; the program's own
 * format goes to ReadPlaylistFile instead. An M3U is first tested for HLS tags, and the entries of
 * other lists go through LeaveOutUnsafeEntries before they are returned. WriteM3uFile encodes the
 * whole list in memory and saves it in one call.
 */
#include "playlist/foreignplaylist.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

#include "platform/savefile.h"
#include "playlist/playlistfile.h"

namespace {

// Lengths above a year are taken as unknown: no list entry lasts that long, and the
// value must fit the arithmetic that follows.
constexpr double kLongestSeconds = 24.0 * 3600 * 365;

// Milliseconds from a number of seconds, fractions allowed: "12.5" gives 12500. Zero, negative
// numbers, text that is no number and anything too long give -1, the mark for an unknown length.
qint64 LengthFromSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestSeconds)
        return -1;
    return std::llround(seconds * 1000);
}

} // namespace

TListFormat ListFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        return TListFormat::M3u;
    if (suffix == QLatin1String("pls"))
        return TListFormat::Pls;
    return TListFormat::Own;
}

bool IsPlaylistFileName(const QString &name)
{
    return ListFormatOf(name) != TListFormat::Own || QFileInfo(name).suffix().compare(QLatin1String("cvl"), Qt::CaseInsensitive) == 0;
}

QString DecodeForeignPlaylistText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return DecodePlaylistText(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One bad sequence sends the whole file to Latin-1, where every byte is a character: a lone
    // 0xE9 before an ASCII letter then reads as é.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QVector<TListEntry> DecodeM3u(const QByteArray &bytes)
{
    QVector<TListEntry> entries;
    // Collects length and title until an item line takes them; the reset after the append keeps
    // them off the following entry. Of two #EXTINF lines in a row the later wins.
    TListEntry next;
    for (const QString &raw : SplitPlaylistLines(DecodeForeignPlaylistText(bytes))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive)) {
            // #EXTINF:<seconds>[ attributes],<title>
            const QString info = line.mid(8);
            // The length is the text before the comma, up to its first space: "123 tvg-id=x,News"
            // gives 123000 ms and the title News. Without a comma the title is empty.
            const qsizetype comma = info.indexOf(QLatin1Char(','));
            next.LengthMs = LengthFromSeconds(info.left(comma < 0 ? info.size() : comma).section(QLatin1Char(' '), 0, 0));
            next.Title = comma < 0 ? QString() : info.mid(comma + 1).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        next.Item = line;
        entries.append(next);
        next = TListEntry();
    }
    return entries;
}

bool IsHlsPlaylist(const QByteArray &bytes)
{
    const QStringList lines = SplitPlaylistLines(DecodeForeignPlaylistText(bytes));
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.trimmed().startsWith(QLatin1String("#EXT-X-"), Qt::CaseInsensitive);
    });
}

QVector<TListEntry> DecodePls(const QByteArray &bytes)
{
    // Ordered by entry number, so File2 written above File1 still comes second, and TitleN may
    // stand before its FileN. A repeated key overwrites the earlier value.
    QMap<int, TListEntry> byNumber;
    bool inPlaylist = false;
    for (const QString &raw : SplitPlaylistLines(DecodeForeignPlaylistText(bytes))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inPlaylist = line.compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first '=' splits the line, so an address with an '=' of its own stays whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inPlaylist || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // The number behind the key's name, or 0 for none: "file12" with prefix 4 gives 12, while
        // "file" and "file0" give 0.
        const auto number = [&key](int prefix) {
            bool ok = false;
            const int n = key.mid(prefix).toInt(&ok);
            return ok && n > 0 && n < 1'000'000 ? n : 0;
        };
        if (key.startsWith(QLatin1String("file")) && number(4) && !value.isEmpty())
            byNumber[number(4)].Item = value;
        else if (key.startsWith(QLatin1String("title")) && number(5))
            byNumber[number(5)].Title = value;
        else if (key.startsWith(QLatin1String("length")) && number(6))
            byNumber[number(6)].LengthMs = LengthFromSeconds(value);
    }
    QVector<TListEntry> entries;
    // A number that has only a title or a length names nothing to play and is dropped here.
    for (const TListEntry &entry : std::as_const(byNumber))
        if (!entry.Item.isEmpty())
            entries.append(entry);
    return entries;
}

QByteArray EncodeM3u(const QVector<TListEntry> &entries, QStringList *leftOut)
{
    QString text = QStringLiteral("#EXTM3U\n");
    for (const TListEntry &entry : entries) {
        if (!PlaylistFileCanHold(entry.Item) || entry.Item.trimmed() != entry.Item || entry.Item.isEmpty()
            || entry.Item.startsWith(QLatin1Char('#'))) {
            if (leftOut)
                *leftOut << entry.Item;
            continue;
        }
        // Rounded to whole seconds: 1499 ms gives 1 and 1500 ms gives 2.
        const qint64 seconds = entry.LengthMs >= 0 ? (entry.LengthMs + 500) / 1000 : -1;
        const QString title = PlaylistFileCanHold(entry.Title) ? entry.Title : QString();
        // Title and item go in with one arg call, so a "%3" inside a title is not taken for a
        // placeholder.
        text += QStringLiteral("#EXTINF:%1,%2\n%3\n").arg(seconds).arg(title, entry.Item);
    }
    return text.toUtf8();
}

TPlaylistReadResult ReadAnyPlaylistFile(const QString &path)
{
    const TListFormat format = ListFormatOf(path);
    if (format == TListFormat::Own)
        return ReadPlaylistFile(path);
    TPlaylistReadResult result;
    QFile file(path);
    const auto fail = [&](const QString &reason) {
        result.Error = PlaylistReadError(path, reason);
        return result;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > kMaxPlaylistFileBytes)
        return fail(PlaylistTooLargeReason());
    // The extra byte tells a file of exactly the limit from a larger one, also when size()
    // reported less.
    const QByteArray bytes = file.read(kMaxPlaylistFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kMaxPlaylistFileBytes)
        return fail(PlaylistTooLargeReason());
    result.Status = TPlaylistReadResult::Ok;
    // A stream's own playlist: libmpv plays the file as one item, choosing the quality
    // and joining the segments itself.
    if (format == TListFormat::M3u && IsHlsPlaylist(bytes)) {
        result.Items << QFileInfo(path).absoluteFilePath();
        result.LengthsMs << -1;
        return result;
    }
    const QVector<TListEntry> entries = format == TListFormat::Pls ? DecodePls(bytes) : DecodeM3u(bytes);
    for (const TListEntry &entry : entries) {
        result.Items << entry.Item;
        result.LengthsMs << entry.LengthMs;
    }
    LeaveOutUnsafeEntries(result);
    return result;
}

TPlaylistWriteResult WriteM3uFile(const QString &path, const QVector<TListEntry> &entries)
{
    TPlaylistWriteResult result;
    QString error;
    if (!platform::WriteWholeFile(path, EncodeM3u(entries, &result.Skipped), &error, platform::TSaveOptions{false, true})) {
        // EncodeM3u filled Skipped before the write was tried. Nothing was saved, so no items
        // count as left out of a saved list.
        result.Skipped.clear();
        result.Message = PlaylistWriteError(path, error);
        return result;
    }
    result.Saved = true;
    if (!result.Skipped.isEmpty())
        result.Message = PlaylistSkippedMessage(path, result.Skipped,
                                                QStringLiteral("which an M3U file cannot hold as they are"));
    return result;
}
