/*
 * Converts between the ini file's text and TSettings, and holds two small geometry helpers.
 * ReadSettings passes each number, flag and colour through a parser that returns nothing for
 * unusable text, and then takes the default from a fresh TSettings. WriteSettings stores the same
 * keys without checking ranges, so a bad number is only caught at the next read. Section and key
 * names must therefore match in both functions.
 */
#include "app/settings.h"

#include "app/inifile.h"

#include <limits>

namespace {

const QString kSubtitles = QStringLiteral("Subtitles");
const QString kScreenshot = QStringLiteral("Screenshot");
const QString kWindow = QStringLiteral("Window");
const QString kAudio = QStringLiteral("Audio");
const QString kPlayback = QStringLiteral("Playback");
const QString kPlayer = QStringLiteral("Player");

int ReadInt(const TIniFile &ini, const QString &section, const QString &key, int def, int lo, int hi)
{
    // An out-of-range value is replaced by the default, not clamped: a volume of 150 gives the
    // default volume, not 100.
    const std::optional<int> v = ParseIniInteger(ini.ReadString(section, key));
    return v && *v >= lo && *v <= hi ? *v : def;
}

int ReadInt(const TIniFile &ini, const QString &section, const QString &key, int def)
{
    return ReadInt(ini, section, key, def, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool ReadBool(const TIniFile &ini, const QString &section, const QString &key, bool def)
{
    return ParseIniBool(ini.ReadString(section, key)).value_or(def);
}

QString BoolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

std::optional<int> ParseIniInteger(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const int v = t.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> ParseIniBool(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only the first character counts, and the text is not trimmed: "1x" is true, while "true" and
    // " 1" are false. Just the empty text leaves the choice to the default.
    return text.at(0) == QLatin1Char('1');
}

std::optional<quint32> ParseIniColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toULongLong in base 16 would also accept a sign or a 0x prefix, so each character is checked
    // first.
    for (QChar c : t)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 16);
    // At most 24 bits: "FFFFFF" passes, "1000000" is refused. Short texts are fine, so "FF" is
    // 255.
    if (!ok || v > 0xFFFFFFu)
        return std::nullopt;
    return static_cast<quint32>(v);
}

QString IniColorText(quint32 color)
{
    // Padded with zeros to six digits, so 255 becomes "0000FF", which ParseIniColor reads back as
    // 255.
    return QStringLiteral("%1").arg(color, 6, 16, QLatin1Char('0')).toUpper();
}

TSettings ReadSettings(const TIniFile &ini)
{
    TSettings s;
    // Stays untouched as the source of every default, while s is filled in.
    const TSettings d;
    // A font of no size cannot be shown or stored in the preview label.
    s.SubtitleSize = ReadInt(ini, kSubtitles, QStringLiteral("Size"), d.SubtitleSize, 1, std::numeric_limits<int>::max());
    s.SubtitleName = ini.ReadString(kSubtitles, QStringLiteral("Name"), d.SubtitleName);
    s.SubtitleColor = ParseIniColor(ini.ReadString(kSubtitles, QStringLiteral("Color"))).value_or(d.SubtitleColor);
    s.ScreenshotLocation = ReadInt(ini, kScreenshot, QStringLiteral("Location"), d.ScreenshotLocation, 0, 2);
    s.ScreenshotPath = ini.ReadString(kScreenshot, QStringLiteral("Path"), d.ScreenshotPath);
    s.Left = ReadInt(ini, kWindow, QStringLiteral("Left"), d.Left);
    s.Top = ReadInt(ini, kWindow, QStringLiteral("Top"), d.Top);
    s.Width = ReadInt(ini, kWindow, QStringLiteral("Width"), d.Width);
    s.Height = ReadInt(ini, kWindow, QStringLiteral("Height"), d.Height);
    s.SaveSize = ReadBool(ini, kWindow, QStringLiteral("SaveSize"), d.SaveSize);
    // Depends on SaveSize having been read just above. With SaveSize off the result is false,
    // whatever the file holds for Fullscreen.
    s.Fullscreen = s.SaveSize && ReadBool(ini, kWindow, QStringLiteral("Fullscreen"), d.Fullscreen);
    s.FitSize = ReadBool(ini, kWindow, QStringLiteral("FitSize"), d.FitSize);
    s.Volume = ReadInt(ini, kAudio, QStringLiteral("Volume"), d.Volume, 0, 100);
    s.Loop = ReadInt(ini, kPlayback, QStringLiteral("Loop"), d.Loop, 0, 2);
    s.Resume = ReadBool(ini, kPlayer, QStringLiteral("Resume"), d.Resume);
    return s;
}

void WriteSettings(TIniFile &ini, const TSettings &s)
{
    ini.WriteString(kSubtitles, QStringLiteral("Size"), QString::number(s.SubtitleSize));
    ini.WriteString(kSubtitles, QStringLiteral("Name"), s.SubtitleName);
    ini.WriteString(kSubtitles, QStringLiteral("Color"), IniColorText(s.SubtitleColor));
    ini.WriteString(kScreenshot, QStringLiteral("Location"), QString::number(s.ScreenshotLocation));
    ini.WriteString(kScreenshot, QStringLiteral("Path"), s.ScreenshotPath);
    ini.WriteString(kWindow, QStringLiteral("Left"), QString::number(s.Left));
    ini.WriteString(kWindow, QStringLiteral("Top"), QString::number(s.Top));
    ini.WriteString(kWindow, QStringLiteral("Width"), QString::number(s.Width));
    ini.WriteString(kWindow, QStringLiteral("Height"), QString::number(s.Height));
    ini.WriteString(kWindow, QStringLiteral("SaveSize"), BoolText(s.SaveSize));
    // Written even when SaveSize is off; ReadSettings ignores it in that case.
    ini.WriteString(kWindow, QStringLiteral("Fullscreen"), BoolText(s.Fullscreen));
    ini.WriteString(kWindow, QStringLiteral("FitSize"), BoolText(s.FitSize));
    ini.WriteString(kAudio, QStringLiteral("Volume"), QString::number(s.Volume));
    ini.WriteString(kPlayback, QStringLiteral("Loop"), QString::number(s.Loop));
    ini.WriteString(kPlayer, QStringLiteral("Resume"), BoolText(s.Resume));
}

int VolumeFillWidth(int sliderWidth, int volume)
{
    // 64 bits, because the product of two ints may exceed the int range before the division.
    const qint64 n = qint64(sliderWidth) * volume;
    qint64 q = n / 100;
    const qint64 r = n % 100;
    // Rounds to the nearest pixel, with exact halves going to the even number. At a slider width
    // of 50, volume 3 gives 150, so 1.5 becomes 2; volume 5 gives 250, so 2.5 also becomes 2.
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return int(q);
}

QPoint CentredPosition(const QSize &screen, const QSize &window)
{
    // A window larger than the screen gets negative coordinates, so it overhangs on both sides. An
    // 800x600 window on 1920x1080 lands at 560, 240.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}
