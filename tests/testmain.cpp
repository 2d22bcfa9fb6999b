// Test programs need a QApplication; tests run on Qt's offscreen platform unless a
// display test asks for the X server.
#include <QApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/platform.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Keep libmpv mapped for the whole run, so what it allocates for itself stays
    // attributable to it (and suppressible) after the player releases it.
    void *libmpv = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    (void)libmpv;
    QApplication app(argc, argv);
    platform::AfterApplicationCreated();
    return RUN_ALL_TESTS();
}
