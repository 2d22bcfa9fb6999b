// The OpenGL output on its render thread: real libmpv drawing through Mesa's software
// OpenGL into a window on the X server, and the fake libmpv for the render loop's
// bookkeeping and teardown order.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

#include "player/mpvplayer.h"
#include "player/mpvplayer_gl.h"
#include "testsupport.h"

// Without an X server the program still starts (offscreen) and the tests skip.
[[maybe_unused]] static const bool kPlatformChosen = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// The narrow way in for tests: the render thread's counts and the control.
struct TMPVPlayerGLTestAccess {
    static TMPVPlayerRenderCounts Counts(const TMPVPlayer &p)
    {
        const TMPVPlayerRenderGL *gl = p.FRenderGL.get();
        return gl && gl->FThread ? gl->FThread->Counts() : TMPVPlayerRenderCounts{};
    }
    static bool HasOutput(const TMPVPlayer &p) { return p.FRenderGL || p.FGLControl; }
    static bool ThreadRunning(const TMPVPlayer &p)
    {
        const TMPVPlayerRenderGL *gl = p.FRenderGL.get();
        return gl && gl->FThread && gl->FThread->isRunning();
    }
};

namespace {

using Access = TMPVPlayerGLTestAccess;

// A shown top-level window with the player filling it.
struct GLHost {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<TMPVPlayer> mpv;
    int failed = 0;

    explicit GLHost(const QString &library)
    {
        mpv = std::make_unique<TMPVPlayer>(nullptr, library);
        mpv->SetRendererMode(rmOpenGL);
        mpv->AddOption(QStringLiteral("ao=null"));
        mpv->OnRenderFailed = [this](QObject *) { ++failed; };
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mpv.get());
        window->resize(400, 300);
        window->show();
        WaitFor([this] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    }
    ~GLHost()
    {
        mpv.reset(); // the player goes before its host window
    }

    TMPVPlayerRenderCounts Counts() const { return Access::Counts(*mpv); }

    // Waits until the render thread has done nothing for quietMs.
    TMPVPlayerRenderCounts Quiet(int quietMs = 600)
    {
        TMPVPlayerRenderCounts last = Counts();
        QElapsedTimer still;
        still.start();
        QElapsedTimer total;
        total.start();
        while (still.elapsed() < quietMs && total.elapsed() < 20000) {
            WaitFor([] { return false; }, 50);
            const TMPVPlayerRenderCounts now = Counts();
            if (now.Passes != last.Passes || now.Renders != last.Renders) {
                last = now;
                still.restart();
            }
        }
        return last;
    }

    // The host window's pixels as the X server shows them.
    QImage Grab() const
    {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
            .toImage();
    }
};

// Share of pixels with a clearly saturated colour (testsrc's bars), in percent.
int ColourfulPercent(const QImage &image)
{
    if (image.isNull())
        return 0;
    int colourful = 0;
    int total = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            if (c.saturation() > 100 && c.value() > 100)
                ++colourful;
        }
    }
    return total ? colourful * 100 / total : 0;
}

bool HaveDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

struct PlayerGLReal : ::testing::Test {
    QString clip;
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "needs the X server of the test command";
        clip = Fixture(QStringLiteral("clip.mkv"));
        if (clip.isEmpty())
            GTEST_SKIP() << "fixtures missing: run scripts/make-fixtures";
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
    const TMPVPlayerRenderCounts still = host.Quiet();
    host.window->resize(480, 340);
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders > still.Renders; }, 10000));
    const TMPVPlayerRenderCounts afterResize = host.Quiet();
    EXPECT_EQ(afterResize.Renders, still.Renders + 1);
    EXPECT_EQ(afterResize.Forced, still.Forced + 1);

    // Playing: the next frames come at the new size anyway, nothing is forced.
    host.mpv->TogglePause();
    ASSERT_TRUE(WaitFor([&] { return host.Counts().Renders >= afterResize.Renders + 3; }, 10000));
    const int forced = host.Counts().Forced;
    host.window->resize(420, 320);
    const int renders = host.Counts().Renders;
    EXPECT_TRUE(WaitFor([&] { return host.Counts().Renders >= renders + 5; }, 10000));
    EXPECT_EQ(host.Counts().Forced, forced);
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

// ---- Against the fake libmpv ---------------------------------------------------------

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
            EXPECT_FALSE(Access::ThreadRunning(*host.mpv));
            host.window->resize(300, 200); // a resize finds nothing to wake
            host.mpv->Uninitialize();
            EXPECT_FALSE(Access::HasOutput(*host.mpv));
        }
        EXPECT_EQ(render.Count(), 0);
        EXPECT_EQ(fake.LiveHandles(), 0);
        render.SetCreateFails(0);
    }
}
