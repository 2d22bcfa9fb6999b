#pragma once
// Menu captions and tooltips made from text from outside (a file name, a track title,
// a list entry).
#include <QString>

// The text as it is: every "&" doubled, so none becomes a mnemonic marker.
QString LiteralCaption(const QString &text);

// A tooltip that shows the text as it is. Qt reads a tooltip that looks like markup as
// rich text: a name holding "<img src=…>" would have it load whatever file it names (a
// device that never ends) the moment the pointer rests on it. Such text comes back
// escaped inside a paragraph that keeps its blanks and line breaks; other text as it is.
QString LiteralToolTip(const QString &text);
