/*
 * Finds the action for a key press by going through kRows from the top, where a row counts only if
 * its key is equal and Matches accepts the modifiers and mouse buttons. A key without a fitting
 * row gives None.
 */
#include "app/keytable.h"

namespace {
enum class TNeeds { Any, NoModifiersNoButtons, Ctrl };

struct TKeyRow {
    int Key;
    TNeeds Needs;
    TKeyAction Action;
};

constexpr TKeyRow kRows[] = {
    {Qt::Key_S, TNeeds::NoModifiersNoButtons, TKeyAction::Screenshot},
    {Qt::Key_Escape, TNeeds::Any, TKeyAction::EscapeKey},
    {Qt::Key_F, TNeeds::Any, TKeyAction::ToggleFullscreen},
    {Qt::Key_Space, TNeeds::Any, TKeyAction::PlayPause},
    {Qt::Key_Comma, TNeeds::Any, TKeyAction::FrameBack},
    {Qt::Key_Period, TNeeds::Any, TKeyAction::FrameForward},
    {Qt::Key_V, TNeeds::Ctrl, TKeyAction::Paste},
    {Qt::Key_PageUp, TNeeds::Any, TKeyAction::PreviousChapter},
    {Qt::Key_PageDown, TNeeds::Any, TKeyAction::NextChapter},
};

bool Matches(TNeeds needs, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Keypad and Meta flags are dropped here, so they cannot keep S from taking a screenshot.
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (needs) {
    case TNeeds::Any:
        return true;
    case TNeeds::NoModifiersNoButtons:
        return relevant == Qt::NoModifier && buttons == Qt::NoButton;
    case TNeeds::Ctrl:
        // Ctrl must be held but need not be alone: Ctrl+Shift+V pastes too.
        return relevant.testFlag(Qt::ControlModifier);
    }
    return false;
}
} // namespace

TKeyAction KeyActionFor(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    for (const TKeyRow &row : kRows)
        if (row.Key == key && Matches(row.Needs, modifiers, buttons))
            return row.Action;
    return TKeyAction::None;
}
