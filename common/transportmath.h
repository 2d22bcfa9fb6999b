#pragma once
// Arithmetic of the volume slider and the seek bar. Every floating-point result is
// rounded to the nearest integer with ties to even (the default rounding mode).
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Volume in percent for a click at x on a slider of the given width, 0..100.
int SliderVolume(int x, int sliderWidth);
// Width of the slider's fill for a pointer at x: x limited to the slider.
int SliderFill(int x, int sliderWidth);

// Position in milliseconds for a click at x on a seek bar of the given width.
qint32 SeekBarPosition(int x, qint64 durationMs, int barWidth);
// Width of the seek bar's fill at a position; 0 while there is no duration.
int SeekBarFill(int barWidth, qint64 positionMs, qint64 durationMs);

// Target of a relative jump; a jump back never goes before the start.
qint32 JumpTarget(qint32 positionMs, qint32 deltaMs);

// Volume after a volume key: volume + delta limited to 0..100.
int SteppedVolume(int volume, int delta);
// What a value set from the desktop bus asks for: the speed in percent (0.25x to 4x)
// for a rate, the volume in percent for a level of 0..1. Limited in floating point, so
// a huge or infinite value is the limit and not a wrapped integer. Nothing for a NaN, and
// nothing for a rate that is not above 0.
std::optional<int> SpeedPercentForRate(double rate);
std::optional<int> VolumePercentForLevel(double level);
// The speed a step key leads to: the next of steps (ascending) above the current speed,
// or below it for a negative direction; the current speed past either end.
int SteppedSpeed(const QList<int> &steps, int current, int direction);
// The speed menu's caption for a speed in percent: "0.25x", "1x", "2x".
QString SpeedCaption(int percent);
