#include "app/keytable.h"

namespace {
// FreeFocus: no Ctrl or Alt, and no text box, list or slider holding the focus.
enum class TNeeds { Any, NoModifiersNoButtons, Ctrl, FreeFocus };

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
    {Qt::Key_Left, TNeeds::FreeFocus, TKeyAction::SeekBack},
    {Qt::Key_Right, TNeeds::FreeFocus, TKeyAction::SeekForward},
    {Qt::Key_Up, TNeeds::FreeFocus, TKeyAction::VolumeUp},
    {Qt::Key_Down, TNeeds::FreeFocus, TKeyAction::VolumeDown},
    {Qt::Key_M, TNeeds::FreeFocus, TKeyAction::Mute},
};

bool Matches(TNeeds needs, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool focusTakesKeys)
{
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (needs) {
    case TNeeds::Any:
        return true;
    case TNeeds::NoModifiersNoButtons:
        return relevant == Qt::NoModifier && buttons == Qt::NoButton;
    case TNeeds::Ctrl:
        return relevant.testFlag(Qt::ControlModifier);
    case TNeeds::FreeFocus:
        return !focusTakesKeys && !(relevant & (Qt::ControlModifier | Qt::AltModifier));
    }
    return false;
}
} // namespace

TKeyAction KeyActionFor(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool focusTakesKeys)
{
    for (const TKeyRow &row : kRows)
        if (row.Key == key && Matches(row.Needs, modifiers, buttons, focusTakesKeys))
            return row.Action;
    return TKeyAction::None;
}
