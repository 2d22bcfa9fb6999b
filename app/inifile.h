#pragma once
// A small INI codec that edits a file in place: sections, keys, comments and lines it
// does not understand are kept byte for byte and in their order; only the lines of the
// keys that are written change. Text is UTF-8; a byte-order mark is tolerated and kept.
// Section and key names match without regard to letter case, as the INI readers of the
// platform that made these files do; the first of duplicate sections or keys wins.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TIniFile {
public:
    TIniFile() = default;
    static TIniFile FromBytes(const QByteArray &bytes);
    QByteArray ToBytes() const;

    // The value with surrounding blanks removed; nullopt when the key is missing.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // The value, or def when the key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Replaces the key's line, or adds it after the section's last key, or adds the
    // section at the end of the file.
    void WriteString(const QString &section, const QString &key, const QString &value);

    QStringList Sections() const;
    QStringList Keys(const QString &section) const;

private:
    struct TLine {
        QByteArray Raw;   // as read, without its line break; rebuilt when written
        QString Section;  // [name] lines
        QString Key;      // key=value lines
        QString Value;
        enum Kind { Other, SectionHeader, Entry } Type = Other;
    };
    static TLine ParseLine(const QByteArray &raw);
    qsizetype FindSection(const QString &section) const;       // index of the header line or -1
    qsizetype FindKey(qsizetype header, const QString &key) const; // index of the entry line or -1

    QVector<TLine> FLines;
    bool FBom = false;
    QByteArray FLineBreak = "\n";
    bool FFinalBreak = true;
};

// Reads an INI file. A missing file reads as an empty document; a file that exists but
// cannot be read gives nullopt and its reason in *error.
std::optional<TIniFile> LoadIniFile(const QString &path, QString *error = nullptr);
// Writes the document atomically: a failed write leaves the old file in place.
bool SaveIniFile(const TIniFile &ini, const QString &path, QString *error = nullptr);
