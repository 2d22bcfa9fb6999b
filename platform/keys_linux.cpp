#include "platform/keys.h"

#include <QKeyEvent>

namespace platform {

namespace {

struct TKeyCode {
    unsigned Native; // xkb key code (evdev code + 8): X11 and Wayland give it as the scan code
    int Virtual;
};

// The keys of the main block, the arrows and the editing keys, as the standard Linux
// (evdev) key codes number them.
constexpr TKeyCode kXkbKeys[] = {
    {9, 27},    {10, '1'},  {11, '2'},  {12, '3'},  {13, '4'},  {14, '5'},  {15, '6'},  {16, '7'},
    {17, '8'},  {18, '9'},  {19, '0'},  {20, 189},  {21, 187},  {22, 8},    {23, 9},    {24, 'Q'},
    {25, 'W'},  {26, 'E'},  {27, 'R'},  {28, 'T'},  {29, 'Y'},  {30, 'U'},  {31, 'I'},  {32, 'O'},
    {33, 'P'},  {34, 219},  {35, 221},  {36, 13},   {38, 'A'},  {39, 'S'},  {40, 'D'},  {41, 'F'},
    {42, 'G'},  {43, 'H'},  {44, 'J'},  {45, 'K'},  {46, 'L'},  {47, 186},  {48, 222},  {49, 192},
    {51, 220},  {52, 'Z'},  {53, 'X'},  {54, 'C'},  {55, 'V'},  {56, 'B'},  {57, 'N'},  {58, 'M'},
    {59, 188},  {60, 190},  {61, 191},  {65, 32},   {67, 112},  {68, 113},  {69, 114},  {70, 115},
    {71, 116},  {72, 117},  {73, 118},  {74, 119},  {75, 120},  {76, 121},  {95, 122},  {96, 123},
    {104, 13},  {110, 36},  {111, 38},  {112, 33},  {113, 37},  {114, 39},  {115, 35},  {116, 40},
    {117, 34},  {118, 45},  {119, 46},
};

// Events that no keyboard made (sent by the program or a test) carry no key code: the
// Qt key stands for the key then.
int VirtualKeyOfQtKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // the same numbers
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Period: return 190;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Equal: return 187;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_BracketRight: return 221;
    default: return 0;
    }
}

} // namespace

int VirtualKeyOf(const QKeyEvent &event)
{
    const unsigned native = event.nativeScanCode();
    if (native == 0)
        return VirtualKeyOfQtKey(event.key());
    for (const TKeyCode &k : kXkbKeys)
        if (k.Native == native)
            return k.Virtual;
    return 0;
}

} // namespace platform
