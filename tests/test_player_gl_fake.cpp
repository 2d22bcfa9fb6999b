// The OpenGL output's render loop and teardown against the fake libmpv (with a real
// OpenGL context on the X server): coalesced updates, the order of teardown, and a
// missing render library or context.
#include <gtest/gtest.h>

#include "gltestsupport.h"

namespace {

struct FakeRenderControls {
    void (*SetCreateFails)(int) = nullptr;
    void (*Hold)(int) = nullptr;
    void (*Frames)(int, int) = nullptr;
    int (*Count)() = nullptr;
    int (*InRender)() = nullptr;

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
        dlclose(lib);
    }
};

struct PlayerGLFake : ::testing::Test {
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "needs the X server of the test command";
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
