// The OpenGL output's render loop and teardown against the fake libmpv (with a real
// OpenGL context on the X server): coalesced updates, update after every callback, frames
// that cannot be drawn, forced redraws, the order of teardown, and a missing render
// library or context.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "gltestsupport.h"

namespace {

struct FakeRenderControls {
    void (*SetCreateFails)(int) = nullptr;
    void (*Hold)(int) = nullptr;
    void (*Frames)(int, int) = nullptr;
    int (*Count)() = nullptr;
    int (*InRender)() = nullptr;
    void (*QueueWork)() = nullptr;
    int (*WorkPending)() = nullptr;
    int (*Updates)() = nullptr;
    int (*Swaps)() = nullptr;

    explicit FakeRenderControls(const QString &path)
    {
        void *lib = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        SetCreateFails = reinterpret_cast<void (*)(int)>(dlsym(lib, "fake_render_set_create_fails"));
        Hold = reinterpret_cast<void (*)(int)>(dlsym(lib, "fake_render_hold"));
        Frames = reinterpret_cast<void (*)(int, int)>(dlsym(lib, "fake_render_frames"));
        Count = reinterpret_cast<int (*)()>(dlsym(lib, "fake_render_count"));
        InRender = reinterpret_cast<int (*)()>(dlsym(lib, "fake_render_in_render"));
        QueueWork = reinterpret_cast<void (*)()>(dlsym(lib, "fake_render_queue_work"));
        WorkPending = reinterpret_cast<int (*)()>(dlsym(lib, "fake_render_work_pending"));
        Updates = reinterpret_cast<int (*)()>(dlsym(lib, "fake_render_updates"));
        Swaps = reinterpret_cast<int (*)()>(dlsym(lib, "fake_render_swaps"));
        dlclose(lib);
    }
};

// Waits for pred without running the event loop, which would deliver what the test
// holds back (the control's first size, say).
bool WaitOffTheEventLoop(const std::function<bool()> &pred, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct PlayerGLFake : ::testing::Test {
    void SetUp() override
    {
        if (!HaveDisplay())
            SKIP_UNLESS_FULL_RUN() << "needs the X server of the test command";
    }
};

} // namespace

TEST_F(PlayerGLFake, UpdatesBeforeTheWakeUpCoalesceIntoOnePassThatDrawsEveryReadyFrame)
{
    TFakeMpv fake;
    FakeRenderControls render(fake.Path());
    ASSERT_TRUE(render.Hold && render.Frames);
    render.SetCreateFails(0);
    GLHost host{fake.Path()};
    host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    ASSERT_EQ(host.failed, 0);
    const QStringList created = fake.CallsStartingWith(QStringLiteral("mpv_render_context_create"));
    ASSERT_EQ(created, QStringList{QStringLiteral("mpv_render_context_create(opengl,advanced=1,gl=1)")});
    EXPECT_TRUE(fake.Calls().contains(QStringLiteral("mpv_set_option_string(vo,libmpv)")));
    const TMPVPlayerRenderCounts start = host.Quiet(300);

    // Hold the render thread inside its first frame, then announce three more frames
    // with five callbacks while it is busy.
    render.Hold(1);
    render.Frames(1, 1);
    ASSERT_TRUE(WaitFor([&] { return render.InRender() == 1; }));
    render.Frames(3, 5);
    render.Hold(0);
    const TMPVPlayerRenderCounts end = host.Quiet(300);
    EXPECT_EQ(end.Renders - start.Renders, 4);
    // The pass that was busy drew all four; the callbacks behind it cost one pass more.
    EXPECT_EQ(end.Passes - start.Passes, 2);
    EXPECT_FALSE(fake.Calls().contains(QStringLiteral("mpv_render_context_render(bad target)")));
}

// The render context runs with advanced control: work the core hands to the render thread
// (a screenshot) runs only inside update, so update must follow every update callback.
// A callback that lands in the same pass as a forced redraw (a resize while paused, then
// S) was dropped, and the core, with the window's screenshot call, waited for ever.
TEST_F(PlayerGLFake, UpdateCallbackMergedIntoAForcedRedrawStillReachesUpdate)
{
    TFakeMpv fake;
    FakeRenderControls render(fake.Path());
    ASSERT_TRUE(render.Hold && render.QueueWork && render.WorkPending && render.Swaps);
    render.SetCreateFails(0);
    GLHost host{fake.Path()};
    host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    ASSERT_EQ(host.failed, 0);
    const TMPVPlayerRenderCounts start = host.Quiet(300);
    const int swaps = render.Swaps();

    // Hold the thread inside a forced redraw; behind it a screenshot's callback and a
    // second forced redraw wait for the next pass together.
    render.Hold(1);
    Access::Redraw(*host.mpv, true);
    ASSERT_TRUE(WaitFor([&] { return render.InRender() == 1; }));
    render.QueueWork();
    Access::Redraw(*host.mpv, true);
    render.Hold(0);
    EXPECT_TRUE(WaitFor([&] { return render.WorkPending() == 0; })) << "update never ran after the callback";
    // A forced redraw counts once its swap is done, which on a busy X server can take a while.
    EXPECT_TRUE(WaitFor([&] { return host.Counts().Forced - start.Forced >= 2; }));
    const TMPVPlayerRenderCounts end = host.Quiet(300);
    EXPECT_EQ(end.Forced - start.Forced, 2);
    // No new frame was announced: no swap is reported for the redraws.
    EXPECT_EQ(render.Swaps(), swaps);
}

// Before its first layout the control has no size, and a frame announced then cannot be
// drawn. It is not reported as swapped, and the thread does not ask libmpv for it again
// and again; the first expose draws it.
TEST_F(PlayerGLFake, FrameThatCannotBeDrawnIsNotSwappedAndNotAskedForAgain)
{
    TFakeMpv fake;
    FakeRenderControls render(fake.Path());
    ASSERT_TRUE(render.Frames && render.Updates && render.Swaps);
    render.SetCreateFails(0);
    GLHost host{fake.Path()};
    // The control is made here; its size arrives with the events, which nothing runs
    // until the wait below.
    host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    ASSERT_EQ(host.failed, 0);
    const int passes = host.Counts().Passes;
    const int updates = render.Updates();
    render.Frames(1, 1);
    ASSERT_TRUE(WaitOffTheEventLoop([&] { return host.Counts().Passes > passes && render.Updates() > updates; }))
        << "the render thread did not look at the announced frame";
    // One more wake-up: a thread still asking libmpv for the frame it cannot draw never
    // gets to the next pass.
    render.Frames(0, 1);
    ASSERT_TRUE(WaitOffTheEventLoop([&] { return host.Counts().Passes > passes + 1; }))
        << "the render thread keeps asking for a frame it cannot draw";
    ASSERT_EQ(render.Count(), 0) << "the control had a size already: nothing here cannot be drawn";
    EXPECT_EQ(render.Updates() - updates, 2) << "one update a pass";
    EXPECT_EQ(render.Swaps(), 0);

    EXPECT_TRUE(WaitFor([&] { return render.Count() >= 1; })) << "the frame was not drawn once laid out";
    EXPECT_FALSE(fake.Calls().contains(QStringLiteral("mpv_render_context_render(bad target)")));
}

// libmpv draws nothing by itself when its video output closes (the next item has no
// video, the video track is switched off) or when the surface is uncovered while no
// frame is coming: the last picture would stay. Each gets one forced redraw, in which
// libmpv draws the background; while video plays its next frame does that anyway.
TEST_F(PlayerGLFake, VideoOutputClosingAndExposeWithoutComingFramesRedraw)
{
    TFakeMpv fake;
    FakeRenderControls render(fake.Path());
    render.SetCreateFails(0);
    GLHost host{fake.Path()};
    host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    ASSERT_EQ(host.failed, 0);
    EXPECT_TRUE(fake.Calls().contains(QStringLiteral("mpv_observe_property(0,vo-configured,3)")));

    const auto videoOutput = [&](int configured) {
        return [&fake, configured] {
            fake.QueueFlag("vo-configured", configured);
            fake.Deliver();
        };
    };
    const auto expose = [&] {
        host.window->hide();
        ASSERT_TRUE(WaitFor([&] { return !host.window->windowHandle()->isExposed(); }));
        host.window->show();
        ASSERT_TRUE(WaitFor([&] { return host.window->windowHandle()->isExposed(); }));
    };
    // An expose can come in pieces, each asking for a redraw; they mostly merge.
    enum TRedraws { None, One, Some };
    struct Step {
        const char *what;
        const char *pause;
        std::function<void()> act;
        TRedraws redraws;
    } steps[] = {
        {"video comes", "no", videoOutput(1), None},
        {"expose while video plays", "no", expose, None},
        {"video output closes", "no", videoOutput(0), One},
        {"expose while playing without video", "no", expose, Some},
        {"video comes back", "no", videoOutput(1), None},
        {"expose while paused", "yes", expose, Some},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        fake.SetProperty("pause", step.pause);
        const int before = host.Quiet(300).Forced;
        step.act();
        // A forced redraw counts once its swap is done, which on a busy X server can take a while.
        if (step.redraws != None) {
            EXPECT_TRUE(WaitFor([&] { return host.Counts().Forced > before; }));
        }
        const int forced = host.Quiet(300).Forced - before;
        if (step.redraws == Some)
            EXPECT_GE(forced, 1);
        else
            EXPECT_EQ(forced, step.redraws == One ? 1 : 0);
    }
    EXPECT_FALSE(fake.Calls().contains(QStringLiteral("mpv_render_context_render(bad target)")));
}

TEST_F(PlayerGLFake, TeardownOrderThreadThenContextThenHandle)
{
    TFakeMpv fake;
    FakeRenderControls render(fake.Path());
    render.SetCreateFails(0);
    GLHost host{fake.Path()};
    for (int round = 0; round < 5; ++round) {
        host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
        render.Frames(50, 50); // frames in flight while the player stops
        fake.ClearCalls();
        host.mpv->Uninitialize();
        QStringList order;
        for (const QString &call : fake.Calls())
            if (call.startsWith(QLatin1String("mpv_render_context")) || call == QLatin1String("mpv_terminate_destroy"))
                order << call;
        EXPECT_EQ(order, (QStringList{
                             "mpv_render_context_set_update_callback(clear)",
                             "mpv_render_context_free(render thread,gl=1,callback=clear)",
                             "mpv_terminate_destroy",
                         }))
            << "round " << round;
        EXPECT_FALSE(Access::HasOutput(*host.mpv));
    }
}

// No render library, or no render context: no picture, the item still plays, and
// closing neither hangs nor leaves a thread behind.
TEST_F(PlayerGLFake, MissingRenderLibraryOrFailingContextLeavesPlaybackGoing)
{
    struct Case {
        const char *variant;
        int createFails;
    } cases[] = {{"fakempv_no_render", 0}, {"fakempv", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        TFakeMpv fake{QString::fromLatin1(c.variant)};
        FakeRenderControls render(fake.Path());
        ASSERT_TRUE(render.SetCreateFails);
        render.SetCreateFails(c.createFails);
        {
            GLHost host{fake.Path()};
            host.mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
            ASSERT_TRUE(host.mpv->IsInitialized());
            EXPECT_EQ(host.failed, 1);
            EXPECT_TRUE(fake.Calls().contains(QStringLiteral("mpv_command(loadfile,/media/a.mkv)")));
            // A thread whose context failed ends by itself and is freed below.
            EXPECT_TRUE(WaitFor([&] { return !Access::ThreadRunning(*host.mpv); }));
            host.window->resize(300, 200); // a resize finds nothing to wake
            host.mpv->Uninitialize();
            EXPECT_FALSE(Access::HasOutput(*host.mpv));
        }
        EXPECT_EQ(render.Count(), 0);
        EXPECT_EQ(fake.LiveHandles(), 0);
        render.SetCreateFails(0);
    }
}
