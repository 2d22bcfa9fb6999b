#pragma once
// The main window's keyboard shortcuts as a table: the first matching row acts.
#include <Qt>

enum class TKeyAction {
    None, Screenshot, EscapeKey, ToggleFullscreen, PlayPause, FrameBack, FrameForward, Paste, PreviousChapter, NextChapter
};

TKeyAction KeyActionFor(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
