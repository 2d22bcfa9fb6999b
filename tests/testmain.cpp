// Test programs need a QApplication; tests run on Qt's offscreen platform unless a
// display test asks for the X server.
#include <QApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/platform.h"

namespace {
// What a program whose tests passed but some skipped ends with.
constexpr int kSkippedStatus = 77;
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Keep libmpv mapped for the whole run, so what it allocates for itself stays
    // attributable to it (and suppressible) after the player releases it.
    void *libmpv = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    (void)libmpv;
    QApplication app(argc, argv);
    platform::AfterApplicationCreated();
    const int status = RUN_ALL_TESTS();
    // ctest counts a skip as a pass unless the program says so (SKIP_RETURN_CODE in
    // tests/CMakeLists.txt); a failure stays a failure.
    return status == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedStatus : status;
}
