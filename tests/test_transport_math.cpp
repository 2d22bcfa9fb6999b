// Volume slider, seek bar and jump arithmetic, and the time texts.
#include <gtest/gtest.h>

#include "common/timetext.h"
#include "common/transportmath.h"

#include <limits>

TEST(VolumeSlider, ClickAndDragAcrossBothEnds)
{
    struct Case {
        int x, wantVolume, wantFill;
    };
    // The position is taken as a share of the 80 px width, after being held within the two ends.
    // At 79 px that is 98.75 %, so 99, and at 1 px it is 1.25 %, so 1; 200 and -30 give the same
    // as 80 and 0.
    const Case cases[] = {
        {40, 50, 40}, {80, 100, 80}, {0, 0, 0}, {200, 100, 80}, {-30, 0, 0}, {1, 1, 1}, {79, 99, 79},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SliderVolume(c.x, 80), c.wantVolume) << c.x;
        EXPECT_EQ(SliderFill(c.x, 80), c.wantFill) << c.x;
    }
    // Ties go to the even neighbour, not away from zero.
    EXPECT_EQ(SliderVolume(1, 200), 0);
    // 3 of 200 px is 1.5 %, a tie that goes up to 2; the next line's 2.5 % goes down to the same
    // 2.
    EXPECT_EQ(SliderVolume(3, 200), 2);
    EXPECT_EQ(SliderVolume(5, 200), 2);
    // A slider with no width gives volume 0 instead of a division by zero.
    EXPECT_EQ(SliderVolume(10, 0), 0);
}

TEST(SeekBar, ClickMapsToPositionAndBack)
{
    const qint64 twoHours = 2 * 3600 * 1000;
    // The click's argument order is x, duration, width, while SeekBarFill takes width, position,
    // duration. All are integers, so a swapped pair still compiles. Here 230 of 460 px is half of
    // 7200000 ms.
    EXPECT_EQ(SeekBarPosition(230, twoHours, 460), 3600000);
    EXPECT_EQ(SeekBarPosition(0, twoHours, 460), 0);
    EXPECT_EQ(SeekBarPosition(100, 0, 460), 0); // nothing loaded seeks to 0
    // 1 px of 4 on a 2 ms item is 0.5 ms: ties to even.
    EXPECT_EQ(SeekBarPosition(1, 2, 4), 0);
    // 3 px of 4 on 2 ms is 1.5 ms, the tie that rounds up.
    EXPECT_EQ(SeekBarPosition(3, 2, 4), 2);
    EXPECT_EQ(SeekBarPosition(5, 0, 0), 0);

    EXPECT_EQ(SeekBarFill(460, 3600000, twoHours), 230);
    // With a duration of 0 there is no share to draw, so the fill stays 0 however far the position
    // has got.
    EXPECT_EQ(SeekBarFill(460, 123456, 0), 0);
    EXPECT_EQ(SeekBarFill(3, 1, 2), 2);  // 1.5 -> 2
    EXPECT_EQ(SeekBarFill(5, 1, 2), 2);  // 2.5 -> 2
    EXPECT_EQ(SeekBarFill(460, 100, -5), 0); // a nonsense duration draws no fill
}

TEST(Jumps, BackNeverBeforeTheStart)
{
    EXPECT_EQ(JumpTarget(25000, -10000), 15000);
    EXPECT_EQ(JumpTarget(4000, -10000), 0);
    EXPECT_EQ(JumpTarget(4000, 10000), 14000);
    // The sum would be 2147490000, past the largest 32-bit int, so the target stops at that limit
    // instead of wrapping to a negative time.
    EXPECT_EQ(JumpTarget(2147480000, 10000), 2147483647);
}

TEST(TimeText, Cases)
{
    struct Case {
        qint64 ms;
        const char *want;
    };
    // Milliseconds are cut off, not rounded: 3725400 is 1 h 2 min 5.4 s and shows 05, and 59999
    // stays at 59 s. A negative time shows without its sign.
    const Case cases[] = {
        {0, "00:00:00"},
        {3725400, "01:02:05"},
        {59999, "00:00:59"},
        {86399999, "23:59:59"},
        {86400000, "00:00:00"},                   // wraps after 24 hours
        {25LL * 3600000 + 61000, "01:01:01"},     // 25 h 1 min 1 s
        {-61000, "00:01:01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeText(c.ms).toStdString(), c.want) << c.ms;
}

TEST(SpeedKeys, StepThroughTheMenusValues)
{
    // Speeds in percent, in rising order. Stepping past either end keeps the current speed, so 10
    // stepped down stays 10 and does not jump up to 25.
    const QList<int> steps{25, 50, 75, 100, 125, 150, 200, 300, 400};
    struct Case {
        int current;
        int direction;
        int want;
    } const cases[] = {
        {100, 1, 125}, {100, -1, 75}, {400, 1, 400}, {25, -1, 25},
        // A speed the menu does not list (set from the desktop) steps to its neighbours.
        {110, 1, 125}, {110, -1, 100}, {10, -1, 10}, {500, -1, 400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SteppedSpeed(steps, c.current, c.direction), c.want) << c.current << " " << c.direction;
}

TEST(GoToTime, WhatCanBeTyped)
{
    constexpr qint64 kLength = 2 * 3600 * 1000; // two hours
    struct Case {
        const char *typed;
        // A duration of 0 means the length is unknown: 125:00 is then accepted with no end to
        // check against, but a percentage is refused. The twenty nines are refused even so, being
        // too large for a qint64.
        qint64 durationMs;
        std::optional<qint64> want;
        const char *problemStart;
    } const cases[] = {
        {"1:02:03", kLength, 3723000, ""},
        {" 12:30 ", kLength, 750000, ""},
        {"0:05", kLength, 5000, ""},
        {"90", kLength, 90000, ""},
        {"90.5", kLength, 90500, ""},
        {"90,5", kLength, 90500, ""},
        {"12:30.25", kLength, 750250, ""},
        {"25%", kLength, 1800000, ""},
        {"100 %", kLength, kLength, ""},
        {"0", 0, 0, ""},
        {"125:00", 0, 7500000, ""}, // minutes past 59 without hours: 125 minutes
        {"", kLength, std::nullopt, "Type a time such as"},
        {"abc", kLength, std::nullopt, "\"abc\" is not a time"},
        {"-5", kLength, std::nullopt, "\"-5\" is not a time"},
        {"1:2:3:4", kLength, std::nullopt, "\"1:2:3:4\" is not a time"},
        {"1:60:00", kLength, std::nullopt, "\"1:60:00\" is not a time: minutes"},
        {"10:75", kLength, std::nullopt, "\"10:75\" is not a time: minutes"},
        {"150%", kLength, std::nullopt, "A share of the length is at most 100%"},
        {"50%", 0, std::nullopt, "The length of this item is not known"},
        {"3:00:00", kLength, std::nullopt, "3:00:00 is past the end of this item (02:00:00)"},
        {"99999999999999999999", 0, std::nullopt, "99999999999999999999 is past the end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TTimeEntry entry = ParseTimeEntry(QString::fromUtf8(c.typed), c.durationMs);
        // A refused entry must hold no position at all, since 0 is a valid one.
        EXPECT_EQ(entry.PositionMs, c.want);
        if (c.want)
            EXPECT_TRUE(entry.Problem.isEmpty()) << entry.Problem.toStdString();
        else
            EXPECT_TRUE(entry.Problem.startsWith(QString::fromUtf8(c.problemStart))) << entry.Problem.toStdString();
    }
}

TEST(DesktopBusValues, RateAndVolumeAreLimitedBeforeTheyAreRounded)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        std::optional<int> speed, volume;
    };
    // Speed is held to 25 to 400 and volume to 0 to 100, so 0.1 gives 25 and 10. A rate of zero or
    // below gives no speed, while such a level is volume 0; NaN gives neither. 9.3e16 times 100
    // exceeds a 64-bit integer, so rounding it before limiting would overflow.
    const Case cases[] = {
        {1.0, 100, 100},     {0.5, 50, 50},         {2.5, 250, 100},     {0.1, 25, 10},
        {inf, 400, 100},     {9.3e16, 400, 100},    {1e300, 400, 100},   {-inf, std::nullopt, 0},
        {-1, std::nullopt, 0}, {0, std::nullopt, 0}, {nan, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SpeedPercentForRate(c.value), c.speed) << c.value;
        EXPECT_EQ(VolumePercentForLevel(c.value), c.volume) << c.value;
    }
}
