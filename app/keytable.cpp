#include "app/keytable.h"

namespace {
enum class TNeeds { Any, NoModifiersNoButtons, Ctrl };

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
    {vk::PageUp, TNeeds::Any, TKeyAction::PreviousChapter},
    {vk::PageDown, TNeeds::Any, TKeyAction::NextChapter},
};

bool Matches(TNeeds needs, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (needs) {
    case TNeeds::Any:
        return true;
    case TNeeds::NoModifiersNoButtons:
        return relevant == Qt::NoModifier && buttons == Qt::NoButton;
    case TNeeds::Ctrl:
        return relevant.testFlag(Qt::ControlModifier);
    }
    return false;
}
} // namespace

TKeyAction KeyActionFor(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    for (const TKeyRow &row : kRows)
        if (row.Key == virtualKey && Matches(row.Needs, modifiers, buttons))
            return row.Action;
    return TKeyAction::None;
}
