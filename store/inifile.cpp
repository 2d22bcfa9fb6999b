/*
 * Holds an INI file as the list of its lines, so an edit replaces or inserts single lines and the
 * rest keep their comments, spacing and line ends. ParseLine classifies each line, both when read
 * and when written. Lookups find a header with FindSection and scan from it with FindKey, ignoring
 * letter case. FromBytes records the encoding and line end that ToBytes and InsertLine use later;
 * LoadIniFile and SaveIniFile connect this to the disk.
 */
#include "store/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/savefile.h"

using platform::TTextEncoding;

TIniFile::TLine TIniFile::ParseLine(const QString &text, const QString &lineEnd)
{
    TLine line;
    line.Text = text;
    line.LineEnd = lineEnd;
    const QString t = text.trimmed();
    // Blank lines, comments and lines that fit no form keep the default type: lookups pass over
    // them, while Text still carries them back to the file.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        // A header without its closing bracket stays a plain line, and is not taken for an entry
        // even if it contains '='.
        if (close > 0) {
            line.Type = TLine::SectionHeader;
            line.Section = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // The first '=' splits the line, so "url=a=b" has the value "a=b". A line starting with '='
    // has no key and is no entry.
    if (eq > 0) {
        line.Key = t.left(eq).trimmed();
        if (!line.Key.isEmpty()) {
            line.Type = TLine::Entry;
            line.Value = t.mid(eq + 1).trimmed();
        }
    }
    return line;
}

std::optional<TIniFile> TIniFile::FromBytes(const QByteArray &bytes)
{
    std::optional<platform::TDecodedText> decoded = platform::DecodeTextExactly(bytes);
    if (!decoded)
        return std::nullopt;
    TIniFile ini;
    ini.FEncoding = decoded->Encoding;
    ini.FBom = decoded->Bom;
    bool firstEnd = true;
    platform::ForEachLine(decoded->Text, [&](QStringView text, QStringView lineEnd) {
        // The first line end found becomes the one for lines added later; existing lines each keep
        // their own, even in a mixed file.
        if (firstEnd && !lineEnd.isEmpty()) {
            ini.FLineEnd = lineEnd.toString();
            firstEnd = false;
        }
        ini.FLines.append(ParseLine(text.toString(), lineEnd.toString()));
    });
    return ini;
}

QByteArray TIniFile::ToBytes() const
{
    QString text;
    for (const TLine &line : FLines)
        text += line.Text + line.LineEnd;
    // The 8-bit code page is only known by the file not being UTF-8. A new value it cannot
    // hold, or an edit that removed the last byte that made it not UTF-8 while other high
    // bytes remain, would read back as other characters: then the whole text moves to
    // UTF-8, which keeps every character of the old lines.
    if (std::optional<QByteArray> bytes = platform::EncodeText(text, FEncoding, FBom)) {
        if (FEncoding != TTextEncoding::Windows1252)
            return *bytes;
        // Reading back catches a text such as "Ã©": in Windows-1252 it is the bytes C3 A9, which
        // are also valid UTF-8 for "é". The comparison fails and the text is written as UTF-8
        // instead.
        const std::optional<platform::TDecodedText> back = platform::DecodeTextExactly(*bytes);
        if (back && back->Text == text)
            return *bytes;
    }
    return *platform::EncodeText(text, TTextEncoding::Utf8, FBom);
}

qsizetype TIniFile::FindSection(const QString &section) const
{
    // The first match wins, so entries under a repeated header further down are not found by
    // lookups.
    for (qsizetype i = 0; i < FLines.size(); ++i)
        if (FLines[i].Type == TLine::SectionHeader && FLines[i].Section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// header must be an index FindSection found. The scan ends at the next header, so a key of the
// following section is never taken for this one's.
qsizetype TIniFile::FindKey(qsizetype header, const QString &key) const
{
    for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Type != TLine::SectionHeader; ++i)
        if (FLines[i].Type == TLine::Entry && FLines[i].Key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> TIniFile::Value(const QString &section, const QString &key) const
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype at = FindKey(header, key);
    if (at < 0)
        return std::nullopt;
    // An entry written "key=" gives an empty string, not nullopt, so ReadString uses its default
    // only when the key or section is absent.
    return FLines[at].Value;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Value(section, key).value_or(def);
}

void TIniFile::InsertLine(qsizetype at, const QString &text)
{
    // A last line without a line end gets one before anything follows it.
    if (at > 0 && FLines[at - 1].LineEnd.isEmpty())
        FLines[at - 1].LineEnd = FLineEnd;
    // Parsing the new text gives it a type and key, so lookups find it at once.
    FLines.insert(at, ParseLine(text, FLineEnd));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break inside a value would start new keys or sections in the file.
    QString clean = value;
    // Each character becomes one blank, so a CR LF pair leaves two.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const qsizetype header = FindSection(section);
    if (header < 0) {
        InsertLine(FLines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        InsertLine(FLines.size(), key + QLatin1Char('=') + clean);
        return;
    }
    const qsizetype at = FindKey(header, key);
    if (at >= 0) {
        TLine &line = FLines[at];
        // Stored values are trimmed, so the new one is compared trimmed too. An unchanged value
        // leaves the line exactly as it was.
        if (line.Value == clean.trimmed())
            return;
        // The key as the file spells it, and the blanks around it, stay.
        qsizetype valueStart = line.Text.indexOf(QLatin1Char('=')) + 1;
        // For "Volume = 50" and the value 70, valueStart goes from 8 to 9, and the line becomes
        // "Volume = 70".
        while (valueStart < line.Text.size() && line.Text.at(valueStart).isSpace())
            ++valueStart;
        // Parsing again keeps Key and Value in step with Text.
        line = ParseLine(line.Text.left(valueStart) + clean, line.LineEnd);
        return;
    }
    // After the section's last key, so comments that introduce the next section stay with it.
    qsizetype insertAt = header + 1;
    // A section without entries gets the key right below its header.
    for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Type != TLine::SectionHeader; ++i)
        if (FLines[i].Type == TLine::Entry)
            insertAt = i + 1;
    InsertLine(insertAt, key + QLatin1Char('=') + clean);
}

QStringList TIniFile::Sections() const
{
    QStringList out;
    for (const TLine &line : FLines)
        if (line.Type == TLine::SectionHeader)
            out << line.Section;
    return out;
}

QStringList TIniFile::Keys(const QString &section) const
{
    QStringList out;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return out;
    // A key that occurs twice is listed twice, though FindKey returns only the first.
    for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Type != TLine::SectionHeader; ++i)
        if (FLines[i].Type == TLine::Entry)
            out << FLines[i].Key;
    return out;
}

std::optional<TIniFile> LoadIniFile(const QString &path, QString *error)
{
    QFile file(path);
    // A file that does not exist yet counts as empty settings, not as a failure, and error is left
    // alone.
    if (!file.exists())
        return TIniFile();
    const auto fail = [error](const QString &reason) -> std::optional<TIniFile> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // A folder passes the exists test above, so it is caught here with a reason of its own.
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even if reading broke off. Without this test a cut-off file
    // would load as complete, and a later save would lose the rest.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    std::optional<TIniFile> ini = TIniFile::FromBytes(bytes);
    if (!ini)
        return fail(QStringLiteral("it is not a text file the program can read"));
    return ini;
}

bool SaveIniFile(const TIniFile &ini, const QString &path, QString *error)
{
    return platform::WriteWholeFile(path, ini.ToBytes(), error, platform::kOwnFile);
}
