#include "common/keytable.h"

namespace {
// FreeFocus: no Ctrl or Alt, and no text box, list or slider holding the focus.
enum class TNeeds { Any, NoModifiersNoButtons, Ctrl, FreeFocus };

struct TKeyRow {
    int Key;
    TNeeds Needs;
    TKeyAction Action;
};

constexpr TKeyRow kRows[] = {
    {vk::S, TNeeds::NoModifiersNoButtons, TKeyAction::Screenshot},
    {vk::Escape, TNeeds::Any, TKeyAction::EscapeKey},
    {vk::F, TNeeds::Any, TKeyAction::ToggleFullscreen},
    {vk::Space, TNeeds::Any, TKeyAction::PlayPause},
    {vk::Comma, TNeeds::Any, TKeyAction::FrameBack},
    {vk::Period, TNeeds::Any, TKeyAction::FrameForward},
    {vk::V, TNeeds::Ctrl, TKeyAction::Paste},
    // A focused playlist or slider pages with them instead.
    {vk::PageUp, TNeeds::FreeFocus, TKeyAction::PreviousChapter},
    {vk::PageDown, TNeeds::FreeFocus, TKeyAction::NextChapter},
    {vk::Left, TNeeds::FreeFocus, TKeyAction::SeekBack},
    {vk::Right, TNeeds::FreeFocus, TKeyAction::SeekForward},
    {vk::Up, TNeeds::FreeFocus, TKeyAction::VolumeUp},
    {vk::Down, TNeeds::FreeFocus, TKeyAction::VolumeDown},
    {vk::M, TNeeds::FreeFocus, TKeyAction::Mute},
    // A text box takes Backspace for itself.
    {vk::BracketLeft, TNeeds::FreeFocus, TKeyAction::SpeedDown},
    {vk::BracketRight, TNeeds::FreeFocus, TKeyAction::SpeedUp},
    {vk::Backspace, TNeeds::FreeFocus, TKeyAction::SpeedNormal},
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

TKeyAction KeyActionFor(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool focusTakesKeys)
{
    for (const TKeyRow &row : kRows)
        if (row.Key == virtualKey && Matches(row.Needs, modifiers, buttons, focusTakesKeys))
            return row.Action;
    return TKeyAction::None;
}
