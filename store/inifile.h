#pragma once
// A small INI codec that edits a file in place: sections, keys, comments and lines it
// does not understand are kept byte for byte and in their order, with their own line
// ends; only the lines of keys whose value changes are rewritten. The text may be UTF-8,
// UTF-16 with its byte-order mark, or the 8-bit code page older tools wrote, and is
// written back in the same encoding. Section and key names match without regard to
// letter case, as the INI readers of the platform that made these files do; the first
// of duplicate sections or keys wins.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "platform/textfile.h"

class TIniFile {
public:
    TIniFile() = default;
    // nullopt for bytes that are not text this codec can write back unchanged.
    static std::optional<TIniFile> FromBytes(const QByteArray &bytes);
    QByteArray ToBytes() const;

    // The value with surrounding blanks removed; nullopt when the key is missing.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // The value, or def when the key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Sets the value in the key's line, or adds the key after the section's last key, or
    // adds the section at the end of the file. A line that already holds value stays as it is.
    void WriteString(const QString &section, const QString &key, const QString &value);

    QStringList Sections() const;
    QStringList Keys(const QString &section) const;

private:
    struct TLine {
        QString Text;    // without its line end
        QString LineEnd; // as read; empty for a last line without one
        QString Section; // [name] lines
        QString Key;     // key=value lines
        QString Value;
        enum Kind { Other, SectionHeader, Entry } Type = Other;
    };
    static TLine ParseLine(const QString &text, const QString &lineEnd);
    qsizetype FindSection(const QString &section) const;           // index of the header line or -1
    qsizetype FindKey(qsizetype header, const QString &key) const; // index of the entry line or -1
    void InsertLine(qsizetype at, const QString &text);

    QVector<TLine> FLines;
    platform::TTextEncoding FEncoding = platform::TTextEncoding::Utf8;
    bool FBom = false;
    QString FLineEnd = QStringLiteral("\n"); // for added lines: the file's first line end
};

// Reads an INI file. A missing file reads as an empty document; a file that exists but
// cannot be read, or is not text this codec can keep, gives nullopt and why in *error.
std::optional<TIniFile> LoadIniFile(const QString &path, QString *error = nullptr);
// Writes the document atomically where the folder allows it; a failed write leaves the
// old file in place.
bool SaveIniFile(const TIniFile &ini, const QString &path, QString *error = nullptr);
