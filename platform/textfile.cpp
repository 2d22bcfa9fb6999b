#include "platform/textfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LEBom("\xFF\xFE");
const QByteArray kUtf16BEBom("\xFE\xFF");

// Bytes 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined stand
// for the C1 control of the same number, so every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

std::optional<QByteArray> EncodeCp1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int b = c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? c : -1;
        for (int k = 0; b < 0 && k < 32; ++k)
            if (kCp1252High[k] == c)
                b = 0x80 + k;
        if (b < 0)
            return std::nullopt;
        out[i] = char(b);
    }
    return out;
}

QStringConverter::Encoding QtEncoding(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TTextEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

} // namespace

TByteOrderMark DetectByteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return {TTextEncoding::Utf8, kUtf8Bom.size()};
    if (bytes.startsWith(kUtf16LEBom))
        return {TTextEncoding::Utf16LE, kUtf16LEBom.size()};
    if (bytes.startsWith(kUtf16BEBom))
        return {TTextEncoding::Utf16BE, kUtf16BEBom.size()};
    return {};
}

QString DecodeMarkedText(QByteArrayView bytes)
{
    const TByteOrderMark mark = DetectByteOrderMark(bytes);
    // The mark is removed here; a second one would be text and must stay. Stateless: a
    // cut-off character at the end reads as a replacement character instead of vanishing.
    QStringDecoder decoder(QtEncoding(mark.Encoding),
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes.sliced(mark.Length));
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

std::optional<TDecodedText> DecodeTextExactly(const QByteArray &bytes)
{
    const TByteOrderMark mark = DetectByteOrderMark(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(mark.Length);
    TDecodedText decoded;
    decoded.Bom = mark.Length > 0;
    decoded.Encoding = mark.Encoding;
    if (mark.Encoding == TTextEncoding::Utf8 && body.contains('\0'))
        return std::nullopt; // UTF-16 without a mark, or not text at all
    decoded.Text = DecodeMarkedText(bytes);
    if (mark.Encoding == TTextEncoding::Utf8 && decoded.Text.toUtf8() != body.toByteArray()) {
        decoded.Encoding = TTextEncoding::Windows1252;
        decoded.Text = DecodeCp1252(body);
    }
    if (EncodeText(decoded.Text, decoded.Encoding, decoded.Bom) != bytes)
        return std::nullopt;
    return decoded;
}

std::optional<QByteArray> EncodeText(QStringView text, TTextEncoding encoding, bool bom)
{
    QByteArray out;
    if (bom)
        out = encoding == TTextEncoding::Utf16LE   ? kUtf16LEBom
              : encoding == TTextEncoding::Utf16BE ? kUtf16BEBom
                                                   : kUtf8Bom;
    if (encoding == TTextEncoding::Windows1252) {
        const std::optional<QByteArray> body = EncodeCp1252(text);
        if (!body)
            return std::nullopt;
        return out + *body;
    }
    QStringEncoder encoder(QtEncoding(encoding));
    return out + QByteArray(encoder.encode(text));
}

} // namespace platform
