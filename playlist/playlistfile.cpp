#include "playlist/playlistfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString Quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString ReadError(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not read the playlist %1: %2").arg(Quoted(path), reason);
}

QString WriteError(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not save the playlist %1: %2").arg(Quoted(path), reason);
}

// Enough bytes for a byte-order mark and the header in any of the accepted encodings.
constexpr qint64 kHeadBytes = 64;

} // namespace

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
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype bom = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        bom = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        bom = 2;
    }
    // The mark is removed here; a second one would be text and must stay. Stateless: a
    // cut-off character at the end reads as a replacement character instead of vanishing.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(bom));
    // The UTF-16 decoder passes unpaired surrogates through; they cannot be written back
    // as UTF-8, so they read as replacement characters, as bad UTF-8 does.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QStringList SplitPlaylistLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> DecodePlaylist(const QByteArray &bytes)
{
    QStringList lines = SplitPlaylistLines(DecodePlaylistText(bytes));
    if (lines.isEmpty() || lines.first() != QLatin1String(PlaylistHeader))
        return std::nullopt;
    lines.removeFirst();
    return lines;
}

TPlaylistReadResult ReadPlaylistFile(const QString &path)
{
    TPlaylistReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = ReadError(path, file.errorString());
        return result;
    }
    const QByteArray head = file.peek(kHeadBytes);
    if (!DecodePlaylistText(head).startsWith(QLatin1String(PlaylistHeader))) {
        if (file.error() != QFileDevice::NoError) {
            result.Error = ReadError(path, file.errorString());
            return result;
        }
        result.Status = TPlaylistReadResult::InvalidFormat;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.Error = ReadError(path, file.errorString());
        return result;
    }
    std::optional<QStringList> items = DecodePlaylist(bytes);
    if (!items) {
        result.Status = TPlaylistReadResult::InvalidFormat;
        return result;
    }
    result.Status = TPlaylistReadResult::Ok;
    result.Items = std::move(*items);
    return result;
}

QString WritePlaylistFile(const QString &path, const QStringList &items)
{
    for (const QString &item : items) {
        // Such an item would come back as two items; refuse rather than corrupt the list.
        if (item.contains(QLatin1Char('\r')) || item.contains(QLatin1Char('\n')))
            return WriteError(path, QStringLiteral("the item %1 holds a line break").arg(Quoted(item)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteError(path, file.errorString());
    const QByteArray bytes = EncodePlaylist(items);
    // commit() misses a failure of its own final flush and would put a cut-off file in
    // place, so the buffer is flushed first; without a commit the temporary is dropped.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return WriteError(path, file.errorString());
    return {};
}
