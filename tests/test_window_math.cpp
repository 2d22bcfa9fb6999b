// The main window's geometry arithmetic: control-panel layout, fit to video and
// the fullscreen panel strip.
#include <gtest/gtest.h>

#include "common/windowmath.h"

TEST(ControlPanelLayout, DesignedAndMinimumWidths)
{
    const TControlPanelLayout at600 = LayoutControlPanel(600);
    EXPECT_EQ(at600.SeekLeft, 70);
    EXPECT_EQ(at600.SeekWidth, 460);
    EXPECT_EQ(at600.FullscreenLeft, 560);
    EXPECT_EQ(at600.SpeedLeft, 520);
    EXPECT_EQ(at600.LoopLeft, 480);
    EXPECT_EQ(at600.PlaylistLeft, 440);
    EXPECT_EQ(at600.SoundLeft, 400);
    EXPECT_EQ(at600.SliderLeft, 312);
    EXPECT_EQ(at600.TotalTimeLeft, 538);

    // At the minimum width the right-hand controls keep their order 8 px apart.
    const TControlPanelLayout at480 = LayoutControlPanel(480);
    EXPECT_EQ(at480.SeekWidth, 340);
    const int lefts[] = {at480.SliderLeft, at480.SoundLeft, at480.PlaylistLeft, at480.LoopLeft,
                         at480.SpeedLeft, at480.FullscreenLeft};
    const int widths[] = {80, 32, 32, 32, 32, 32};
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_EQ(lefts[i] + widths[i] + 8, lefts[i + 1]) << i;
    EXPECT_EQ(at480.FullscreenLeft + 32 + 8, 480);
    EXPECT_EQ(at480.TotalTimeLeft, 418);
}

TEST(FitToVideo, Cases)
{
    struct Case {
        const char *name;
        qint64 vw, vh;
        QRect available;
        int frameW, frameH;
        TWindowPlacement want;
    };
    // Menu bar 25, control panel 87, status bar 21: 133 around the video.
    const Case cases[] = {
        // 720p on a 768-pixel screen: the whole window with its caption fits, the video
        // keeps 16:9 (615 high, 1093 wide), centred.
        {"1280x720 on 1366x768", 1280, 720, {0, 0, 1366, 768}, 0, 20, {136, 0, 1093, 748}},
        {"1920x1080 on 1366x738 from y 30, with borders", 1920, 1080, {0, 30, 1366, 738}, 8, 28,
         {166, 30, 1026, 710}},
        // Too wide rather than too high: the width decides.
        {"3840x400 on 1366x768", 3840, 400, {0, 0, 1366, 768}, 0, 20, {0, 236, 1366, 275}},
        // A portrait clip (as shown) on a landscape screen.
        {"720x1280 on 1366x768", 720, 1280, {0, 0, 1366, 768}, 0, 20, {510, 0, 346, 748}},
        // Small: its own size, centred on the second screen.
        {"320x240 on a screen at x 1366", 320, 240, {1366, 0, 1024, 768}, 0, 20, {1718, 187, 320, 373}},
        {"nothing loaded", 0, 0, {0, 0, 1366, 768}, 0, 0, {683, 317, 0, 133}},
    };
    for (const Case &c : cases) {
        TFitInput in;
        in.VideoWidth = c.vw;
        in.VideoHeight = c.vh;
        in.MenuBarHeight = 25;
        in.Available = c.available;
        in.FrameWidth = c.frameW;
        in.FrameHeight = c.frameH;
        const TWindowPlacement p = FitToVideo(in);
        EXPECT_EQ(p.Left, c.want.Left) << c.name;
        EXPECT_EQ(p.Top, c.want.Top) << c.name;
        EXPECT_EQ(p.Width, c.want.Width) << c.name;
        EXPECT_EQ(p.Height, c.want.Height) << c.name;
    }
}

TEST(FitToVideo, StillImageWindowIsCentredInTheWorkArea)
{
    const TWindowPlacement p = CentreWindow(1366, 738, 500, 400);
    EXPECT_EQ(p.Left, 433);
    EXPECT_EQ(p.Top, 169);
    // Truncating halves, also when the window is larger than the screen.
    EXPECT_EQ(CentreWindow(1366, 300, 500, 401).Top, -50);
}

TEST(FullscreenPanel, ShowsOnlyOverTheBottomStrip)
{
    EXPECT_FALSE(ShowPanelAtPointer(768, 87, 681));
    EXPECT_TRUE(ShowPanelAtPointer(768, 87, 682));
    EXPECT_TRUE(ShowPanelAtPointer(768, 87, 767));
    EXPECT_FALSE(ShowPanelAtPointer(768, 87, 0));
}

TEST(SavedWindowBounds, KeptWhenTheyFitElseTheDefaults)
{
    constexpr int kMax = 2147483647;
    constexpr int kMin = -kMax - 1;
    const TWindowBounds defaults{100, 100, 500, 400};
    // Two screens side by side, the second smaller and lower.
    const QList<QRect> screens{QRect(0, 0, 1366, 738), QRect(1366, 200, 800, 600)};
    struct Case {
        const char *what;
        TWindowBounds saved;
        TWindowBounds expected;
    } cases[] = {
        {"fits the first screen", {10, 20, 600, 419}, {10, 20, 600, 419}},
        {"on the second screen", {1500, 300, 700, 500}, {1500, 300, 700, 500}},
        {"partly off a screen", {-200, 600, 600, 419}, {-200, 600, 600, 419}},
        {"as large as the largest screen", {0, 0, 1366, 738}, {0, 0, 1366, 738}},
        {"wider than every screen", {10, 20, 2200, 400}, {10, 20, 500, 400}},
        {"huge", {0, 0, 100000, 100000}, {0, 0, 500, 400}},
        {"no size", {10, 20, 0, 400}, {10, 20, 500, 400}},
        {"negative size", {10, 20, -300, -200}, {10, 20, 500, 400}},
        {"entirely left of the screens", {-50000, 50, 400, 300}, {100, 100, 400, 300}},
        {"in the gap below the second screen", {1400, 900, 400, 300}, {100, 100, 400, 300}},
        {"edges beyond the int range", {kMax, kMax, kMax, kMax}, {100, 100, 500, 400}},
        {"lowest ints", {kMin, kMin, kMin, kMin}, {100, 100, 500, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TWindowBounds b = UsableWindowBounds(c.saved, defaults, screens);
        EXPECT_EQ(b.Left, c.expected.Left);
        EXPECT_EQ(b.Top, c.expected.Top);
        EXPECT_EQ(b.Width, c.expected.Width);
        EXPECT_EQ(b.Height, c.expected.Height);
    }
    // No screen known: nothing fits, the defaults hold.
    EXPECT_EQ(UsableWindowBounds({10, 20, 600, 419}, defaults, {}), defaults);
}
