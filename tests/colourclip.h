#pragma once
// The colours.mkv fixture: black for the first 16 s, then one colour per whole second.
#include <QColor>

#include <cstdlib>

#include <gtest/gtest.h>

// The fixture's colour for second s (black before 16 s).
inline QColor SecondColour(int s)
{
    if (s < 16)
        return Qt::black;
    return QColor(40 + s * 53 % 200, 40 + s * 97 % 200, 40 + s * 151 % 200);
}

// Video coding (and scaling) moves colours a little.
inline ::testing::AssertionResult ColourNear(const QColor &got, const QColor &want)
{
    const int tolerance = 12;
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name().toStdString() << ", want "
                                         << want.name().toStdString();
}
