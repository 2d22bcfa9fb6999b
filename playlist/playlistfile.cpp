/*
 * Reads and writes the program's own playlist: a header line, then one item per line, written as
 * UTF-8 with CR LF endings. ReadPlaylistFile tests the header on the first bytes, reads the file
 * within a size limit, decodes it and takes out the entries MayOpenFromList refuses.
 * WritePlaylistFile sets aside the items that cannot be one line and saves the others. The line
 * splitting, the message texts and the entry filter also serve the M3U and PLS code.
 */
#include "playlist/playlistfile.h"

#include <QDir>
#include <QFile>

#include "platform/savefile.h"
#include "platform/textfile.h"
#include "playlist/itemaddress.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString Quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

QString PlaylistReadError(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not read the playlist %1: %2").arg(Quoted(path), reason);
}

QString PlaylistWriteError(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not save the playlist %1: %2").arg(Quoted(path), reason);
}

QString PlaylistSkippedMessage(const QString &path, const QStringList &skipped, const QString &why)
{
    QStringList names;
    // Each item is a copy because replace changes it. Line breaks show as a return sign, so a name
    // keeps to one line of the message.
    for (QString item : skipped)
        names << Quoted(item.replace(QLatin1Char('\r'), QChar(0x23CE)).replace(QLatin1Char('\n'), QChar(0x23CE)));
    return QStringLiteral("The playlist %1 was saved without these items, %2:\n%3")
        .arg(Quoted(path), why, names.join(QLatin1Char('\n')));
}

namespace {

// Enough bytes for a byte-order mark and the header in any of the accepted encodings.
constexpr qint64 kHeadBytes = 64;

} // namespace

// Expects items that PlaylistFileCanHold has passed: a line break inside one would read back as
// two entries.
QByteArray EncodePlaylist(const QStringList &items)
{
    QByteArray out;
    out.reserve(qsizetype(sizeof PlaylistHeader) + 2);
    out.append(PlaylistHeader);
    out.append(kLineEnd);
    for (const QString &item : items) {
        out.append(item.toUtf8());
        out.append(kLineEnd);
    }
    return out;
}

QString DecodePlaylistText(const QByteArray &bytes)
{
    return platform::DecodeMarkedText(bytes);
}

QStringList SplitPlaylistLines(const QString &text)
{
    QStringList lines;
    // The views are copied, since callers pass a temporary text that is gone by the time they use
    // the list.
    platform::ForEachLine(text, [&lines](QStringView line, QStringView) { lines.append(line.toString()); });
    return lines;
}

std::optional<QStringList> DecodePlaylist(const QByteArray &bytes)
{
    QStringList lines = SplitPlaylistLines(DecodePlaylistText(bytes));
    // No header gives nullopt, which ReadPlaylistFile reports as a wrong format; a header alone
    // gives an empty but valid list. The whole line must match, where the test on the file's head
    // only asks for the start.
    if (lines.isEmpty() || lines.first() != QLatin1String(PlaylistHeader))
        return std::nullopt;
    lines.removeFirst();
    return lines;
}

QString PlaylistTooLargeReason()
{
    return QStringLiteral("it is larger than %1 MB").arg(kMaxPlaylistFileBytes / (1024 * 1024));
}

// Keeps Items and LengthsMs in step: with items a, b, c of 10, 20, 30 ms and b refused, a, c and
// 10, 30 remain and b goes to LeftOut. ReadPlaylistFile sets no lengths, so that list may be
// empty.
void LeaveOutUnsafeEntries(TPlaylistReadResult &read)
{
    QStringList kept;
    QVector<qint64> keptLengths;
    for (qsizetype i = 0; i < read.Items.size(); ++i) {
        if (!MayOpenFromList(read.Items[i])) {
            read.LeftOut << read.Items[i];
            continue;
        }
        kept << read.Items[i];
        if (i < read.LengthsMs.size())
            keptLengths << read.LengthsMs[i];
    }
    if (read.LeftOut.isEmpty())
        return;
    read.Items = std::move(kept);
    if (!read.LengthsMs.isEmpty())
        read.LengthsMs = std::move(keptLengths);
}

TPlaylistReadResult ReadPlaylistFile(const QString &path)
{
    TPlaylistReadResult result;
    QFile file(path);
    const auto fail = [&](const QString &reason) {
        result.Error = PlaylistReadError(path, reason);
        return result;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // peek leaves the read position at the start, so the full read further down still gets the
    // header.
    const QByteArray head = file.peek(kHeadBytes);
    if (!DecodePlaylistText(head).startsWith(QLatin1String(PlaylistHeader))) {
        // A failed read also yields a head without the header, and must be told apart from a file
        // of another format.
        if (file.error() != QFileDevice::NoError)
            return fail(file.errorString());
        result.Status = TPlaylistReadResult::InvalidFormat;
        return result;
    }
    // Comes after the header test, so a large file of another kind is reported as a wrong format,
    // not as too large.
    if (file.size() > kMaxPlaylistFileBytes)
        return fail(PlaylistTooLargeReason());
    // Bounded also where the size says nothing (a pipe, a file still growing).
    const QByteArray bytes = file.read(kMaxPlaylistFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kMaxPlaylistFileBytes)
        return fail(PlaylistTooLargeReason());
    std::optional<QStringList> items = DecodePlaylist(bytes);
    if (!items) {
        result.Status = TPlaylistReadResult::InvalidFormat;
        return result;
    }
    result.Status = TPlaylistReadResult::Ok;
    result.Items = std::move(*items);
    LeaveOutUnsafeEntries(result);
    return result;
}

bool PlaylistFileCanHold(const QString &item)
{
    // Half a surrogate pair has no UTF-8 form, so such a text would read back changed.
    return !item.contains(QLatin1Char('\r')) && !item.contains(QLatin1Char('\n')) && QStringView(item).isValidUtf16();
}

TPlaylistWriteResult WritePlaylistFile(const QString &path, const QStringList &items)
{
    TPlaylistWriteResult result;
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items)
        (PlaylistFileCanHold(item) ? lines : result.Skipped) << item;
    QString error;
    // A playlist may be rewritten in place, as config.ini is; its folder is the user's choice.
    if (!platform::WriteWholeFile(path, EncodePlaylist(lines), &error, platform::TSaveOptions{false, true})) {
        result.Message = PlaylistWriteError(path, error);
        return result;
    }
    // From here on Message is a note about skipped items, not a failure; Saved tells the two
    // apart.
    result.Saved = true;
    if (!result.Skipped.isEmpty())
        result.Message = PlaylistSkippedMessage(path, result.Skipped, QStringLiteral("which cannot be written as one line each"));
    return result;
}
