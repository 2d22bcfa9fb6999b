// The OpenGL output on its render thread with real libmpv, drawing through Mesa's
// software OpenGL into a window on the X server.
#include <gtest/gtest.h>

#include "gltestsupport.h"

namespace {

struct PlayerGLReal : ::testing::Test {
    QString clip;
    void SetUp() override
    {
        if (!HaveDisplay())
            SKIP_UNLESS_FULL_RUN() << "needs the X server of the test command";
        clip = Fixture(QStringLiteral("clip.mkv"));
        if (clip.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    }
};

} // namespace

TEST_F(PlayerGLReal, PictureShowsInThePanelAndGoesWithUninitialize)
{
    GLHost host{QString()};
    host.mpv->OpenMedia(clip, 0);
    ASSERT_TRUE(host.mpv->IsInitialized());
    EXPECT_EQ(host.failed, 0);
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders >= 5; }, 20000)) << "no frames drawn";
    host.mpv->TogglePause();
    host.Quiet();
    EXPECT_TRUE(WaitFor([&] { return ColourfulPercent(host.Grab()) > 30; }, 10000))
        << "the clip's colours are not in the panel: " << ColourfulPercent(host.Grab()) << "%";

    host.mpv->Uninitialize();
    EXPECT_FALSE(Access::HasOutput(*host.mpv));
    EXPECT_TRUE(WaitFor([&] { return ColourfulPercent(host.Grab()) == 0; }, 10000)) << "the picture stayed";
}

TEST_F(PlayerGLReal, ResizeRedrawsOnceWhilePausedAndForcesNothingWhilePlaying)
{
    GLHost host{QString()};
    host.mpv->OpenMedia(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders >= 3; }, 20000));

    host.mpv->TogglePause();
    ASSERT_TRUE(host.mpv->IsPaused());
    // Frames decoded before the pause may still arrive on a loaded machine.
    const TMPVPlayerRenderCounts still = host.Quiet(1500);
    // A still picture costs nothing while nothing changes.
    WaitFor([] { return false; }, 1000);
    EXPECT_EQ(host.Counts().Passes, still.Passes);

    host.window->resize(480, 340);
    // A forced redraw counts once its swap is done, which on a busy X server can take a while.
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Forced > still.Forced; }, 10000));
    const TMPVPlayerRenderCounts afterResize = host.Quiet();
    // The resize and the expose of the new area share one redraw when they come in one
    // round of window-system events; on a busy X server the expose can come a round later.
    EXPECT_GE(afterResize.Forced, still.Forced + 1);
    EXPECT_LE(afterResize.Forced, still.Forced + 2);
    // libmpv answers the first frame at a new size with at most one redraw of its own.
    EXPECT_LE(afterResize.Renders - afterResize.Forced, still.Renders - still.Forced + 1);

    // Playing: the next frames come at the new size anyway, nothing is forced.
    host.mpv->TogglePause();
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders >= afterResize.Renders + 3; }, 10000));
    const int forced = host.Counts().Forced;
    host.window->resize(420, 320);
    const int renders = host.Counts().Renders;
    EXPECT_TRUE(WaitFor([&] { return host.Counts().Renders >= renders + 5; }, 10000));
    EXPECT_EQ(host.Counts().Forced, forced);
}

// libmpv draws nothing when its video output closes or when the window is uncovered: the
// surface is drawn again by force, with the background when there is no video.
TEST_F(PlayerGLReal, PictureGoesWithTheVideoAndComesBackAfterAnExposeWhilePaused)
{
    const QString audio = Fixture(QStringLiteral("audio.flac"));
    if (audio.isEmpty())
        SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    GLHost host{QString()};
    const auto picture = [&] { return ColourfulPercent(host.Grab()); };

    // The next item has no video: its output closes, and the picture must go.
    host.mpv->OpenMedia(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return picture() > 30; }, 20000)) << "no picture: " << picture() << "%";
    host.mpv->OpenMedia(audio, 0);
    EXPECT_TRUE(WaitFor([&] { return picture() == 0; }, 10000)) << "the last picture stayed: " << picture() << "%";

    // Hidden and shown again while paused: the window system kept nothing of the picture.
    host.mpv->OpenMedia(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return picture() > 30; }, 20000)) << "no picture: " << picture() << "%";
    // The sound-only item may have ended and paused already.
    if (!host.mpv->IsPaused())
        host.mpv->TogglePause();
    ASSERT_TRUE(host.mpv->IsPaused());
    host.Quiet();
    host.window->hide();
    ASSERT_TRUE(WaitFor([&] { return !host.window->windowHandle()->isExposed(); }));
    host.window->show();
    ASSERT_TRUE(WaitFor([&] { return host.window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(WaitFor([&] { return picture() > 30; }, 10000))
        << "the paused picture did not come back: " << picture() << "%";
}

TEST_F(PlayerGLReal, UninitializeWhileFramesAreDrawnRepeatedly)
{
    GLHost host{QString()};
    for (int round = 0; round < 8; ++round) {
        host.mpv->OpenMedia(clip, 0);
        ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders >= 2; }, 20000)) << "round " << round;
        host.mpv->Uninitialize();
        EXPECT_FALSE(Access::HasOutput(*host.mpv));
    }
    EXPECT_EQ(host.failed, 0);
}
