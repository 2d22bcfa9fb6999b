/*
 * Moves TSettings to and from an INI document through one table, kKeys, which ties a section and
 * key to a member of the struct. ReadSettings and WriteSettings both walk it, and std::visit picks
 * the Parse and Format overloads by the member's type. A text that Parse refuses leaves the
 * default when reading and gets its line replaced when writing. The two functions at the end are
 * separate pixel arithmetic for the window.
 */
#include "store/settings.h"

#include "store/inifile.h"

#include <limits>
#include <variant>

namespace {

// One row per key, in the order SaveSettings writes them. The field's type says how the
// value is read and written; a value outside Lo..Hi reads as the default.
struct TKeyRow {
    const char *Section;
    const char *Key;
    // A further type here needs its own Parse and Format overloads, or the visits below do not
    // compile.
    std::variant<int TSettings::*, bool TSettings::*, QString TSettings::*, quint32 TSettings::*> Field;
    // Only the int overload of Parse looks at the bounds.
    int Lo = std::numeric_limits<int>::min();
    int Hi = std::numeric_limits<int>::max();
};

const TKeyRow kKeys[] = {
    // A font of no size cannot be shown or stored in the preview label.
    {"Subtitles", "Size", &TSettings::SubtitleSize, 1},
    {"Subtitles", "Name", &TSettings::SubtitleName},
    {"Subtitles", "Color", &TSettings::SubtitleColor},
    {"Screenshot", "Location", &TSettings::ScreenshotLocation, 0, 2},
    {"Screenshot", "Path", &TSettings::ScreenshotPath},
    {"Window", "Left", &TSettings::Left},
    {"Window", "Top", &TSettings::Top},
    {"Window", "Width", &TSettings::Width},
    {"Window", "Height", &TSettings::Height},
    {"Window", "SaveSize", &TSettings::SaveSize},
    {"Window", "Fullscreen", &TSettings::Fullscreen},
    {"Window", "FitSize", &TSettings::FitSize},
    {"Audio", "Volume", &TSettings::Volume, 0, 100},
    {"Playback", "Loop", &TSettings::Loop, 0, 2},
    {"Playback", "Shuffle", &TSettings::Shuffle},
    {"Player", "Resume", &TSettings::Resume},
    {"Player", "AlwaysOnTop", &TSettings::AlwaysOnTop},
    {"Player", "HardwareDecoding", &TSettings::HardwareDecoding},
    {"Player", "AudioDevice", &TSettings::AudioDevice},
    {"Player", "OneWindow", &TSettings::OneWindow},
};

// The value a text stands for in a row, nullopt when it reads as the default.
std::optional<int> Parse(const TKeyRow &row, const QString &text, int)
{
    const std::optional<int> v = ParseIniInteger(text);
    // Out of range is refused, not clamped: a Volume of 101 reads as 70, the default, rather than
    // 100.
    return v && *v >= row.Lo && *v <= row.Hi ? v : std::nullopt;
}
// The unnamed last argument carries no value that matters; its type selects the overload.
std::optional<bool> Parse(const TKeyRow &, const QString &text, bool) { return ParseIniBool(text); }
std::optional<QString> Parse(const TKeyRow &, const QString &text, const QString &) { return text; }
std::optional<quint32> Parse(const TKeyRow &, const QString &text, quint32) { return ParseIniColor(text); }

QString Format(int v) { return QString::number(v); }
QString Format(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString Format(const QString &v) { return v; }
QString Format(quint32 v) { return IniColorText(v); }

} // namespace

std::optional<int> ParseIniInteger(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toInt clears ok for trailing text and for overflow, so "12px" and "2147483648" both give
    // nullopt.
    const int v = t.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> ParseIniBool(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only the first character counts: "10" is true, while "true" and " 1" are false.
    // TIniFile::Value has already removed surrounding blanks.
    return text.at(0) == QLatin1Char('1');
}

std::optional<quint32> ParseIniColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The conversion below would also take a sign or a "0x" prefix; this check refuses them.
    for (QChar c : t)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 16);
    // The value is limited, not the digit count, so "00FF00FF" is accepted as FF00FF.
    if (!ok || v > 0xFFFFFFu)
        return std::nullopt;
    return static_cast<quint32>(v);
}

QString IniColorText(quint32 color)
{
    // Padding keeps leading zeros: 255 becomes "0000FF".
    return QStringLiteral("%1").arg(color, 6, 16, QLatin1Char('0')).toUpper();
}

TSettings ReadSettings(const TIniFile &ini)
{
    // Starts from the defaults, so a key that is missing or refused needs no handling of its own.
    TSettings s;
    for (const TKeyRow &row : kKeys) {
        const std::optional<QString> text = ini.Value(QLatin1String(row.Section), QLatin1String(row.Key));
        std::visit(
            [&](auto field) {
                if (text)
                    if (auto v = Parse(row, *text, s.*field))
                        s.*field = *v;
            },
            row.Field);
    }
    // The start option counts only together with the saved bounds.
    s.Fullscreen = s.Fullscreen && s.SaveSize;
    return s;
}

void WriteSettings(TIniFile &ini, const TSettings &s)
{
    for (const TKeyRow &row : kKeys) {
        const QString section = QLatin1String(row.Section);
        const QString key = QLatin1String(row.Key);
        const std::optional<QString> text = ini.Value(section, key);
        // An empty optional differs from every value, so an unreadable line is rewritten. With
        // Volume at 70, "070" stays but "abc" becomes "70".
        std::visit(
            [&](auto field) {
                // A line that already says this value, in whatever spelling, stays as the user wrote it.
                if (!text || Parse(row, *text, s.*field) != s.*field)
                    ini.WriteString(section, key, Format(s.*field));
            },
            row.Field);
    }
}

int VolumeFillWidth(int sliderWidth, int volume)
{
    // Widened first, so the product cannot overflow an int.
    const qint64 n = qint64(sliderWidth) * volume;
    qint64 q = n / 100;
    const qint64 r = n % 100;
    // The remainder is in hundredths of a pixel, and an exact half moves only an odd q: width 50
    // gives 0 at volume 1 and 2 at volume 3.
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return int(q);
}

QPoint CentredPosition(const QSize &screen, const QSize &window)
{
    // A window larger than the screen gets negative coordinates: 1080 less 1181 gives -50, as
    // division drops the fraction toward zero.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}
