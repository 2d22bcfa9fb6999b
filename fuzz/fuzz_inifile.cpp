// The INI codec on any bytes: a read-then-save round trip keeps every section, key and
// value, and writing one key changes no other key. (Bytes are not compared: a stray CR
// before the break in a file of LF lines is dropped by each save, which no value sees.)
#include <cstdlib>

#include "store/inifile.h"

namespace {

struct TEntry {
    QString Section, Key;
    std::optional<QString> Value;
};

QVector<TEntry> Entries(const TIniFile &ini)
{
    QVector<TEntry> out;
    for (const QString &section : ini.Sections())
        for (const QString &key : ini.Keys(section))
            out.append({section, key, ini.Value(section, key)});
    return out;
}

bool operator==(const TEntry &a, const TEntry &b) { return a.Section == b.Section && a.Key == b.Key && a.Value == b.Value; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes up to a NUL are a value to write, the rest is the file.
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QString value = nul < 0 ? QString() : QString::fromUtf8(input.left(nul));
    const QByteArray file = nul < 0 ? input : input.mid(nul + 1);

    // Bytes that are not text are refused, never parsed into something to save.
    const std::optional<TIniFile> readIn = TIniFile::FromBytes(file);
    if (!readIn)
        return 0;
    const TIniFile &read = *readIn;
    const QByteArray saved = read.ToBytes();
    const std::optional<TIniFile> rereadIn = TIniFile::FromBytes(saved);
    if (!rereadIn)
        std::abort();
    const TIniFile &reread = *rereadIn;
    const QVector<TEntry> before = Entries(read);
    if (Entries(reread) != before)
        std::abort();

    TIniFile written = reread;
    written.WriteString(QStringLiteral("Settings"), QStringLiteral("Volume"), value);
    const std::optional<TIniFile> afterIn = TIniFile::FromBytes(written.ToBytes());
    if (!afterIn)
        std::abort();
    const TIniFile &after = *afterIn;
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (after.Value(QStringLiteral("settings"), QStringLiteral("VOLUME")) != expected.trimmed())
        std::abort();
    for (const TEntry &e : before) {
        if (e.Section.compare(QLatin1String("Settings"), Qt::CaseInsensitive) == 0
            && e.Key.compare(QLatin1String("Volume"), Qt::CaseInsensitive) == 0)
            continue;
        if (after.Value(e.Section, e.Key) != read.Value(e.Section, e.Key))
            std::abort();
    }
    return 0;
}
