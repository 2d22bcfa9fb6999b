#pragma once
// Menu captions made from text from outside (a file name, a track title).
#include <QString>

// The text as it is: every "&" doubled, so none becomes a mnemonic marker.
QString LiteralCaption(const QString &text);
