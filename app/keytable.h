#pragma once
// The main window's keyboard shortcuts as a table: the first matching row acts.
#include <Qt>

enum class TKeyAction {
    None, Screenshot, EscapeKey, ToggleFullscreen, PlayPause, FrameBack, FrameForward, Paste,
    SeekBack, SeekForward, VolumeUp, VolumeDown, Mute
};

// Seconds of a Left/Right jump and percent of an Up/Down volume step.
inline constexpr int KeySeekMs = 5000;
inline constexpr int KeyVolumeStep = 5;

// focusTakesKeys: the focused control is a text box, list or slider, which keeps the
// arrow keys and letters for itself; the rows that need a free focus do not act then.
TKeyAction KeyActionFor(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                        bool focusTakesKeys = false);
