#pragma once
// Physical keys. The main window's key table names keys by their Windows virtual-key
// codes (S is 83, the comma key 188), which stand for keys on the keyboard, not for
// the characters a layout or Shift makes of them.
class QKeyEvent;

namespace platform {

// The virtual-key code of the physical key a key event comes from, whatever the layout
// and the modifiers held; 0 for a key the program has no code for.
int VirtualKeyOf(const QKeyEvent &event);

} // namespace platform
