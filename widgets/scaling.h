#pragma once
// Scaling of designed forms: the dialogs are laid out in pixels at 96 dpi and the main
// window scales them once, at its first showing, when the desktop asks for more.
class QWidget;

// Screen pixels per inch as a percentage of 96, rounded to the nearest, ties to even.
int ScalePercentForDpi(double dpi);

// value * m / d rounded half away from zero, as the Windows call of the same name does.
int MulDiv(int value, int m, int d);

// Multiplies the form's size, the positions and sizes of its children and every font
// size set on them by m / d. The form keeps its position; nothing happens when m == d.
void ScaleBy(QWidget *form, int m, int d);

// Gives a widget a font of the given height in pixels (a designed "font height").
void SetFontHeight(QWidget *widget, int pixels);
