#pragma once
// The settings kept in config.ini: what each key means, its default and its type, read
// from and written to an INI document. The window applies them (LoadSettings,
// SaveSettings); this file knows nothing of windows.
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class TIniFile;

struct TSettings {
    // [Subtitles]
    int SubtitleSize = 20;                     // points
    QString SubtitleName = QStringLiteral("Arial");
    quint32 SubtitleColor = 0xFFFFFF;          // 24 bits, low byte red: the digits read BBGGRR
    // [Screenshot]
    int ScreenshotLocation = 0;                // 0 same as video, 1 always ask, 2 specified folder
    QString ScreenshotPath;
    // [Window]
    int Left = 100;
    int Top = 100;
    int Width = 500;
    int Height = 400;
    bool SaveSize = false;                     // apply the bounds and Fullscreen at start
    bool Fullscreen = false;                   // the "Start in Fullscreen" option
    bool FitSize = false;
    // [Audio]
    int Volume = 70;                           // percent
    // [Playback]
    int Loop = 0;                              // 0..2
    bool Shuffle = false;                      // Next and the advance visit the items in a random order
    // [Player]
    bool Resume = true;                        // "Resume playback": reopened items go on where they were left
    bool AlwaysOnTop = false;                  // the window stays above other windows
    bool HardwareDecoding = true;              // libmpv's "auto-safe" decoders, else software only
    QString AudioDevice;                       // libmpv's device name; empty: the system's default
    bool OneWindow = true;                     // a second start hands its items to the running window

    bool operator==(const TSettings &) const = default;
};

// Reads every key, each falling back to its default when missing, malformed or out of
// range. Fullscreen is read only when SaveSize is set, as the window only applies it then.
TSettings ReadSettings(const TIniFile &ini);
// Writes every key in the file's documented order; a line that already holds a key's
// value (in any spelling that reads as it) stays as it is, and so do other keys and sections.
void WriteSettings(TIniFile &ini, const TSettings &settings);

// Value texts of the file.
std::optional<int> ParseIniInteger(const QString &text);   // decimal, 32-bit
std::optional<bool> ParseIniBool(const QString &text);     // first character "1"; empty: nullopt
std::optional<quint32> ParseIniColor(const QString &text); // hexadecimal, at most 24 bits
QString IniColorText(quint32 color);                       // upper case, at least 6 digits

// Width of the volume fill on a slider of sliderWidth pixels, rounded half to even.
int VolumeFillWidth(int sliderWidth, int volume);
// Top-left corner that centres a window on the whole screen (truncating division).
QPoint CentredPosition(const QSize &screen, const QSize &window);
