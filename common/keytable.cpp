/*
 * Decides which action a key press stands for and lists the same shortcuts as help, both from one
 * constant table, so a row added there reaches the two together. KeyActionFor walks the rows from
 * the top and asks Matches whether modifiers, mouse buttons and focus allow a row. KeyTableHelp
 * walks the same rows and words them through KeyName and Does. Nothing is kept between calls, so
 * the caller passes the whole input state each time.
 */
#include "common/keytable.h"

namespace {
// FreeFocus: no Ctrl or Alt, and no text box, list or slider holding the focus.
enum class TNeeds { Any, NoModifiersNoButtons, Ctrl, FreeFocus };

// The rows below are filled by position, so the order of these fields must stay as it is.
struct TKeyRow {
    int Key;
    TNeeds Needs;
    TKeyAction Action;
};

// Each key has one row here, so the order shapes only the help list. A second row for the same key
// would act only when the needs of the earlier one fail.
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
    {vk::P, TNeeds::FreeFocus, TKeyAction::PreviousItem},
    {vk::N, TNeeds::FreeFocus, TKeyAction::NextItem},
};

const char *Does(TKeyAction action)
{
    // Without a default label a compiler can warn about an action that has no wording; the return
    // after the switch covers values outside the enumeration.
    switch (action) {
    case TKeyAction::None: return "";
    case TKeyAction::Screenshot: return "Screenshot";
    case TKeyAction::EscapeKey: return "Leave fullscreen, or close the window";
    case TKeyAction::ToggleFullscreen: return "Fullscreen on and off";
    case TKeyAction::PlayPause: return "Play or pause";
    case TKeyAction::FrameBack: return "One frame back";
    case TKeyAction::FrameForward: return "One frame forward";
    case TKeyAction::Paste: return "Play the file or address on the clipboard";
    case TKeyAction::PreviousChapter: return "Previous chapter";
    case TKeyAction::NextChapter: return "Next chapter";
    case TKeyAction::SeekBack: return "Back 5 seconds";
    case TKeyAction::SeekForward: return "Forward 5 seconds";
    case TKeyAction::VolumeUp: return "Volume up";
    case TKeyAction::VolumeDown: return "Volume down";
    case TKeyAction::Mute: return "Mute on and off";
    case TKeyAction::SpeedDown: return "Slower";
    case TKeyAction::SpeedUp: return "Faster";
    case TKeyAction::SpeedNormal: return "Normal speed";
    case TKeyAction::PreviousItem: return "Previous item of the playlist";
    case TKeyAction::NextItem: return "Next item of the playlist";
    }
    return "";
}

QString KeyName(int key)
{
    switch (key) {
    case vk::Escape: return QStringLiteral("Esc");
    case vk::Space: return QStringLiteral("Space");
    case vk::Comma: return QStringLiteral(",");
    case vk::Period: return QStringLiteral(".");
    case vk::PageUp: return QStringLiteral("Page Up");
    case vk::PageDown: return QStringLiteral("Page Down");
    case vk::Left: return QStringLiteral("Left");
    case vk::Right: return QStringLiteral("Right");
    case vk::Up: return QStringLiteral("Up");
    case vk::Down: return QStringLiteral("Down");
    case vk::Backspace: return QStringLiteral("Backspace");
    case vk::BracketLeft: return QStringLiteral("[");
    case vk::BracketRight: return QStringLiteral("]");
    // A letter's key code equals its capital, so 77 gives "M". Punctuation and control keys need a
    // case above: 188, the comma key, would otherwise come out as "¼".
    default: return QString(QChar(key));
    }
}

bool Matches(TNeeds needs, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool focusTakesKeys)
{
    // Other modifier bits, such as the keypad flag or Meta, are dropped first; left in, they would
    // make the comparison with NoModifier fail.
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (needs) {
    case TNeeds::Any:
        return true;
    case TNeeds::NoModifiersNoButtons:
        return relevant == Qt::NoModifier && buttons == Qt::NoButton;
    case TNeeds::Ctrl:
        // Ctrl must be down but need not be alone: Ctrl+Shift+V matches too.
        return relevant.testFlag(Qt::ControlModifier);
    case TNeeds::FreeFocus:
        // Shift is let through, so Shift+Right still seeks, and held mouse buttons play no part.
        return !focusTakesKeys && !(relevant & (Qt::ControlModifier | Qt::AltModifier));
    }
    return false;
}
} // namespace

TKeyAction KeyActionFor(int virtualKey, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool focusTakesKeys)
{
    // A row with the right key but unmet needs does not end the search; a plain V falls through to
    // None.
    for (const TKeyRow &row : kRows)
        if (row.Key == virtualKey && Matches(row.Needs, modifiers, buttons, focusTakesKeys))
            return row.Action;
    return TKeyAction::None;
}

QVector<TKeyHelp> KeyTableHelp()
{
    QVector<TKeyHelp> help;
    for (const TKeyRow &row : kRows)
        help.append({(row.Needs == TNeeds::Ctrl ? QStringLiteral("Ctrl+") : QString()) + KeyName(row.Key),
                     QString::fromLatin1(Does(row.Action))});
    return help;
}
