#pragma once
// Rules of the playback adjustments a user makes while watching: subtitle and audio
// delays, the A-B loop, aspect ratio, rotation and the picture equalizer. The window
// sends their values to libmpv's own properties; nothing here knows of either.
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// One press of a delay key moves the delay this far.
inline constexpr qint32 kDelayStepMs = 100;
// A delay as the menus and the status bar show it: "0 ms", "+100 ms", "-1200 ms".
QString DelayText(qint32 ms);
// libmpv's seconds for a delay in milliseconds, and back (rounded to the millisecond).
double DelaySeconds(qint32 ms);
qint32 DelayMsFromSeconds(double seconds);

// The aspect-ratio choices: what the menu says and libmpv's "video-aspect-override".
struct TAspectChoice {
    const char *Caption;
    const char *Value;
};
inline constexpr std::array<TAspectChoice, 5> kAspectChoices{{
    {"Auto", "-1"}, {"4:3", "4:3"}, {"16:9", "16:9"}, {"1.85:1", "1.85"}, {"2.35:1", "2.35"}}};
// The index of a choice by its value; 0 (Auto) for anything unknown.
int AspectIndexOf(const QString &value);

// Rotation after turning by stepDegrees (a multiple of 90), in 0..270.
int TurnedBy(int degrees, int stepDegrees);
// A stored rotation, or 0 when it is not a quarter turn.
int ValidRotation(int degrees);

// The A-B loop as one key walks it: the first press sets A, the second B, the third clears.
struct TABLoop {
    std::optional<qint32> AMs;
    std::optional<qint32> BMs;

    bool Active() const { return AMs && BMs; }
    // The loop after a press at positionMs. B before A swaps the two, so the loop always
    // runs forward; B at A is no loop and keeps only A.
    TABLoop Pressed(qint32 positionMs) const;
    bool operator==(const TABLoop &) const = default;
};
// What the status bar and the loop button's hint say of a loop: "A-B loop: A at 00:01:05",
// "A-B loop: 00:01:05 to 00:01:20", "A-B loop off".
QString ABLoopText(const TABLoop &loop);

// The equalizer's controls: libmpv's property and the dialog's label. Each runs -100..100.
struct TEqualizerControl {
    const char *Property;
    const char *Caption;
};
inline constexpr std::array<TEqualizerControl, 5> kEqualizerControls{{{"brightness", "&Brightness"},
                                                                      {"contrast", "&Contrast"},
                                                                      {"saturation", "&Saturation"},
                                                                      {"gamma", "&Gamma"},
                                                                      {"hue", "&Hue"}}};
using TEqualizerValues = std::array<int, kEqualizerControls.size()>;

// What a user adjusted on the playing item; all back to these defaults for the next one
// unless its remembered values come back.
struct TItemAdjustments {
    qint32 SubtitleDelayMs = 0;
    qint32 AudioDelayMs = 0;
    int AspectIndex = 0;     // of kAspectChoices
    int RotationDegrees = 0; // 0, 90, 180 or 270, on top of the file's own
    TEqualizerValues Equalizer{};
    TABLoop Loop;

    bool operator==(const TItemAdjustments &) const = default;
};
