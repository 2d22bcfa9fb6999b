/*
 * Reads, edits and writes INI files while keeping the lines it does not change. FromBytes cuts the
 * data into lines, and ParseLine stores each line's raw bytes beside the section, key and value
 * found in it. Lookups use the parsed fields and ToBytes writes the raw bytes, so comments and
 * unreadable lines survive a round trip. WriteString changes only the lines in memory; the disk is
 * touched by LoadIniFile and SaveIniFile.
 */
#include "app/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

static const QByteArray kBom("\xEF\xBB\xBF");

TIniFile::TLine TIniFile::ParseLine(const QByteArray &raw)
{
    // Blank lines, comments and lines that fit no form return with only Raw filled in, which is
    // enough to write them back.
    TLine line;
    line.Raw = raw;
    const QString text = QString::fromUtf8(raw).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // Text after the bracket is ignored: in "[ Main ] x" close is 7, so six characters are
        // taken and trimmed to "Main".
        if (close > 0) {
            line.Type = TLine::SectionHeader;
            line.Section = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Needs at least one character before the "=". Only the first one splits, so "url=a=b" has the
    // value "a=b".
    if (eq > 0) {
        line.Key = text.left(eq).trimmed();
        if (!line.Key.isEmpty()) {
            line.Type = TLine::Entry;
            line.Value = text.mid(eq + 1).trimmed();
        }
    }
    return line;
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes)
{
    TIniFile ini;
    QByteArray data = bytes;
    // The mark is cut off so that it does not end up in the first line's Raw; FBom makes ToBytes
    // put it back.
    if (data.startsWith(kBom)) {
        ini.FBom = true;
        data.remove(0, kBom.size());
    }
    // The first break decides for the whole file, so a file with mixed breaks is written back with
    // one kind.
    const qsizetype firstBreak = data.indexOf('\n');
    if (firstBreak > 0 && data.at(firstBreak - 1) == '\r')
        ini.FLineBreak = "\r\n";
    if (data.isEmpty())
        return ini;
    QList<QByteArray> rows = data.split('\n');
    if (data.endsWith('\n'))
        rows.removeLast(); // the empty piece after the final break is not a line
    for (QByteArray &row : rows) {
        if (row.endsWith('\r'))
            row.chop(1);
        ini.FLines.append(ParseLine(row));
    }
    return ini;
}

QByteArray TIniFile::ToBytes() const
{
    QByteArray out;
    if (FBom)
        out += kBom;
    // Each line gets a break, so a last line that had none gains one.
    for (const TLine &line : FLines) {
        out += line.Raw;
        out += FLineBreak;
    }
    return out;
}

// When a section header is repeated, the first one is used, and keys under the later ones are not
// found.
qsizetype TIniFile::FindSection(const QString &section) const
{
    for (qsizetype i = 0; i < FLines.size(); ++i)
        if (FLines[i].Type == TLine::SectionHeader && FLines[i].Section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Stops at the next header, so a key of the same name in another section does not match. Callers
// check that header is not -1 first.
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
    return FLines[at].Value;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    // The default stands in only for a missing key; a key with nothing after its "=" gives an
    // empty string.
    return Value(section, key).value_or(def);
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break inside a value would start new keys or sections in the file.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Using the parser keeps memory equal to what a reload would give: a value with outer spaces
    // reads back trimmed at once.
    const TLine entry = ParseLine((key + QLatin1Char('=') + clean).toUtf8());

    qsizetype header = FindSection(section);
    if (header < 0) {
        FLines.append(ParseLine((QLatin1Char('[') + section + QLatin1Char(']')).toUtf8()));
        FLines.append(entry);
        return;
    }
    // An existing key is replaced where it stands, so the order of the file does not change.
    const qsizetype at = FindKey(header, key);
    if (at >= 0) {
        FLines[at] = entry;
        return;
    }
    // After the section's last key, so comments that introduce the next section stay with it.
    qsizetype insertAt = header + 1;
    // With "[A]", "x=1", a blank line, a comment and "[B]", insertAt ends at 2 and the new key
    // goes right below "x=1". A section without keys gets it directly under its header.
    for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Type != TLine::SectionHeader; ++i)
        if (FLines[i].Type == TLine::Entry)
            insertAt = i + 1;
    FLines.insert(insertAt, entry);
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
    for (qsizetype i = header + 1; i < FLines.size() && FLines[i].Type != TLine::SectionHeader; ++i)
        if (FLines[i].Type == TLine::Entry)
            out << FLines[i].Key;
    return out;
}

std::optional<TIniFile> LoadIniFile(const QString &path, QString *error)
{
    QFile file(path);
    // A missing file counts as an empty one, not as an error; nullopt is kept for a path that
    // exists but cannot be read.
    if (!file.exists())
        return TIniFile();
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : file.errorString();
        return std::nullopt;
    }
    return TIniFile::FromBytes(file.readAll());
}

bool SaveIniFile(const TIniFile &ini, const QString &path, QString *error)
{
    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writes go to a temporary file that replaces the target only on commit, so a failed save
    // leaves the old settings in place.
    QSaveFile file(path);
    const QByteArray bytes = ini.ToBytes();
    // commit() misses a failure of its own final flush and would put a cut-off file in
    // place, so the buffer is flushed first; without a commit the temporary is dropped.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
