#pragma once
// The main window's keyboard shortcuts as a table: the first matching row acts. Keys
// are physical keys, named by their virtual-key codes (platform/keys.h).
#include <Qt>

enum class TKeyAction {
    None, Screenshot, EscapeKey, ToggleFullscreen, PlayPause, FrameBack, FrameForward, Paste, PreviousChapter, NextChapter
};

namespace vk {
inline constexpr int Escape = 27, Space = 32, F = 'F', S = 'S', V = 'V', Comma = 188, Period = 190, PageUp = 33, PageDown = 34;
}

TKeyAction KeyActionFor(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
