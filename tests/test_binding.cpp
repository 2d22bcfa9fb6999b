// The run-time binding: which libraries are accepted, that a probe never leaves a
// handle behind that it made itself, and that an accepted library stays loaded.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/dynlib.h"
#include "player/mpvclient.h"
#include "testsupport.h"

namespace {

// Both tables are process-wide, so a library left bound by one case would be seen by the next.
// Teardown runs whatever the case did, so both unload calls must also cope with nothing being
// loaded.
struct BindingTest : ::testing::Test {
    void TearDown() override
    {
        UnloadClientLibrary();
        UnloadRenderLibrary();
    }
};

bool StillMapped(const QString &path)
{
    // RTLD_NOLOAD makes dlopen return a handle only if the library is already in the process, so
    // asking never loads it.
    void *h = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the
    // question itself would keep the library mapped and spoil later answers.
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

TEST_F(BindingTest, EmptyPathLoadsTheDefaultLibrary)
{
    EXPECT_STREQ(DefaultMPVLibraryName, "libmpv.so.2");
    // This needs a real libmpv.so.2 that the dynamic loader can find, not one of the fakes.
    ASSERT_EQ(LoadClientLibrary(QString()), 0);
    EXPECT_TRUE(IsClientLibraryLoaded());
    EXPECT_NE(MPVClient.mpv_create, nullptr);
    EXPECT_TRUE(StillMapped(QStringLiteral("libmpv.so.2")));
}

TEST_F(BindingTest, WhichLibrariesAreAccepted)
{
    struct Case {
        const char *variant;
        int expected;
    } cases[] = {
        {"fakempv", 0},
        {"fakempv_no_create_client", 0}, // the one optional entry
        {"fakempv_no_wakeup_pipe", MPV_ERROR_UNSUPPORTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(LoadClientLibrary(FakeLibraryPath(QString::fromLatin1(c.variant))), c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(IsClientLibraryLoaded());
            EXPECT_NE(MPVClient.mpv_get_wakeup_pipe, nullptr);
        } else {
            // A rejected library leaves an empty table and no handle.
            EXPECT_FALSE(IsClientLibraryLoaded());
            EXPECT_EQ(MPVClient.mpv_create, nullptr);
            EXPECT_EQ(MPVClient.mpv_free, nullptr);
            EXPECT_EQ(MPVClient.mpv_hook_continue, nullptr);
        }
        // Runs after rejected variants too, where nothing is loaded, and gives the next variant an
        // empty table to start from.
        UnloadClientLibrary();
        EXPECT_EQ(MPVClient.mpv_create, nullptr);
    }
    LoadClientLibrary(FakeLibraryPath(QStringLiteral("fakempv_no_create_client")));
    // Loading succeeds without this entry and leaves it null, so code that uses it has to check
    // the pointer first.
    EXPECT_EQ(MPVClient.mpv_create_client, nullptr);
}

TEST_F(BindingTest, MissingFileIsAGenericError)
{
    const QString missing = QStringLiteral("/nonexistent/libmpv-missing.so");
    // A file that cannot be opened gives GENERIC, while one that opens but lacks a required entry
    // gives UNSUPPORTED.
    EXPECT_EQ(LoadClientLibrary(missing), MPV_ERROR_GENERIC);
    EXPECT_FALSE(IsClientLibraryLoaded());
    EXPECT_EQ(ProbeEngine(missing), MPV_ERROR_GENERIC);
}

TEST_F(BindingTest, ProbeOfALoadedLibraryCreatesNoHandle)
{
    TFakeMpv fake;
    ASSERT_EQ(LoadClientLibrary(fake.Path()), 0);
    // Drops whatever was recorded so far, so that the list checked below holds only what the probe
    // itself called.
    fake.ClearCalls();
    EXPECT_EQ(ProbeEngine(fake.Path()), 0);
    EXPECT_TRUE(fake.Calls().isEmpty());
    EXPECT_TRUE(IsClientLibraryLoaded()); // not the probe's to unload
}

TEST_F(BindingTest, ProbeAlwaysUnloadsWhatItLoaded)
{
    {
        TFakeMpv fake;
        EXPECT_EQ(ProbeEngine(fake.Path()), 0);
        EXPECT_EQ(fake.Calls(), (QStringList{"mpv_create", "mpv_initialize", "mpv_terminate_destroy"}));
        EXPECT_FALSE(IsClientLibraryLoaded());
        EXPECT_EQ(fake.LiveHandles(), 0);

        fake.SetCreateFails(true);
        // No handle comes out of a failed create, and the library loaded for the probe must still
        // be let go.
        EXPECT_EQ(ProbeEngine(fake.Path()), MPV_ERROR_UNSUPPORTED);
        EXPECT_FALSE(IsClientLibraryLoaded());
    }
    {
        TFakeMpv failing(QStringLiteral("fakempv_init_fails"));
        EXPECT_EQ(ProbeEngine(failing.Path()), MPV_ERROR_UNINITIALIZED);
        EXPECT_FALSE(IsClientLibraryLoaded());
        // Initialization fails after the handle was created, so the probe has to destroy it on
        // this path as well.
        EXPECT_EQ(failing.LiveHandles(), 0);
    }
    // A library lacking a required name is reported as missing altogether.
    EXPECT_EQ(ProbeEngine(FakeLibraryPath(QStringLiteral("fakempv_no_wakeup_pipe"))), MPV_ERROR_GENERIC);
    EXPECT_FALSE(IsClientLibraryLoaded());
}

TEST_F(BindingTest, AnAcceptedLibraryStaysLoadedARejectedOneDoesNot)
{
    // Unloading libmpv at the end would take the libraries it loaded with it, and with
    // them every trace of what they still hold.
    const QString accepted = FakeLibraryPath(QStringLiteral("fakempv_no_create_client"));
    ASSERT_EQ(LoadClientLibrary(accepted), 0);
    UnloadClientLibrary();
    EXPECT_FALSE(IsClientLibraryLoaded());
    EXPECT_EQ(MPVClient.mpv_create, nullptr);
    // Unloading clears the table but not the mapping: IsClientLibraryLoaded is false while the
    // loader still holds the file.
    EXPECT_TRUE(StillMapped(accepted));

    const QString rejected = FakeLibraryPath(QStringLiteral("fakempv_no_wakeup_pipe"));
    EXPECT_EQ(LoadClientLibrary(rejected), MPV_ERROR_UNSUPPORTED);
    // This can hold only while nothing else in the process keeps this variant mapped.
    EXPECT_FALSE(StillMapped(rejected));
}

TEST_F(BindingTest, RenderLibraryLoadsOnceAndStays)
{
    const QString path = FakeLibraryPath(QStringLiteral("fakempv_no_create_client"));
    EXPECT_TRUE(LoadRenderLibrary(path));
    platform::LibraryHandle first = MPVRender.Handle;
    EXPECT_TRUE(LoadRenderLibrary(path));
    // A second load without an unload between succeeds and leaves the same handle in place.
    EXPECT_EQ(MPVRender.Handle, first);
    EXPECT_TRUE(IsRenderLibraryLoaded());
    UnloadRenderLibrary();
    EXPECT_FALSE(IsRenderLibraryLoaded());
    EXPECT_EQ(MPVRender.Handle, nullptr);
    EXPECT_TRUE(StillMapped(path));

    EXPECT_FALSE(LoadRenderLibrary(FakeLibraryPath(QStringLiteral("fakempv_no_render"))));
    EXPECT_FALSE(IsRenderLibraryLoaded());
    // The handle was already null after the unload above, so this shows that a failed load stores
    // nothing.
    EXPECT_EQ(MPVRender.Handle, nullptr);
    EXPECT_FALSE(LoadRenderLibrary(QStringLiteral("/nonexistent/lib.so")));
}

TEST(LibraryPreload, LeavesTheLibraryLoadedWhenItEnds)
{
    // A library no other case here loads.
    const QString path = FakeLibraryPath(QStringLiteral("fakempv_no_render"));
    {
        // The inner block destroys the preload object before the check, so a mapping found
        // afterwards has outlived it.
        const platform::TLibraryPreload preload(path);
    }
    EXPECT_TRUE(StillMapped(path));
}
