#pragma once
// Whole text files as the program's own files (config.ini, playlists) are read and
// written: byte-order marks, the three kinds of line end, the 8-bit code page that
// older tools wrote. Saving goes through platform/savefile.h.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The encoding a leading byte-order mark selects (UTF-8 without one) and the mark's length.
struct TByteOrderMark {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    qsizetype Length = 0;
};
TByteOrderMark DetectByteOrderMark(QByteArrayView bytes);
// The text after the mark in the encoding it selects; bytes that are not valid in it
// become replacement characters.
QString DecodeMarkedText(QByteArrayView bytes);

// A file's text decoded so that EncodeText gives back the very same bytes.
struct TDecodedText {
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    bool Bom = false;
};
// A mark selects UTF-8, UTF-16 LE or UTF-16 BE; text without one that is not valid UTF-8
// is the Windows code page 1252, whose every byte maps to one character and back.
// nullopt for bytes that are not such text (NUL bytes without a UTF-16 mark, broken UTF-16).
std::optional<TDecodedText> DecodeTextExactly(const QByteArray &bytes);
// nullopt when the encoding cannot hold a character of text (only Windows-1252 can fail).
std::optional<QByteArray> EncodeText(QStringView text, TTextEncoding encoding, bool bom);

// Calls f(line, lineEnd) for each line: a line ends at CR LF, LF or a lone CR; a break at
// the very end adds no empty line, and the last line's lineEnd is empty when the text
// does not end with a break. Nothing is trimmed.
template <class F>
void ForEachLine(QStringView text, F &&f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength = c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        f(text.sliced(start, i - start), text.sliced(i, breakLength));
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < n)
        f(text.sliced(start), QStringView());
}

} // namespace platform
