#pragma once
// The main window's keyboard shortcuts as a table: the first matching row acts. Keys
// are physical keys, named by their virtual-key codes (platform/keys.h).
#include <QString>
#include <QVector>
#include <Qt>

enum class TKeyAction {
    None, Screenshot, EscapeKey, ToggleFullscreen, PlayPause, FrameBack, FrameForward, Paste, PreviousChapter, NextChapter,
    SeekBack, SeekForward, VolumeUp, VolumeDown, Mute, SpeedDown, SpeedUp, SpeedNormal, PreviousItem, NextItem
};

namespace vk {
inline constexpr int Escape = 27, Space = 32, F = 'F', S = 'S', V = 'V', M = 'M', Comma = 188, Period = 190, PageUp = 33,
                     PageDown = 34, Left = 37, Up = 38, Right = 39, Down = 40, Backspace = 8, BracketLeft = 219,
                     BracketRight = 221, N = 'N', P = 'P';
}

// Seconds of a Left/Right jump and percent of an Up/Down volume step.
inline constexpr int KeySeekMs = 5000;
inline constexpr int KeyVolumeStep = 5;

// focusTakesKeys: the focused control is a text box, list or slider, which keeps the
// arrow keys and letters for itself; the rows that need a free focus do not act then.
TKeyAction KeyActionFor(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                        bool focusTakesKeys = false);

// One line of the key list: the key as a user types it ("Ctrl+V", "Page Up") and what it does.
struct TKeyHelp {
    QString Keys;
    QString Does;

    bool operator==(const TKeyHelp &) const = default;
};
// Every row of the table, in its order: the keys this program answers besides its menus'.
QVector<TKeyHelp> KeyTableHelp();
