#pragma once
// Shared by the OpenGL output's test programs: a shown window with the player in
// rmOpenGL filling it, the render thread's counts, and window grabs.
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
[[maybe_unused]] inline const bool kPlatformChosen = [] {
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
    // What a resize (force) or libmpv's update callback (no force) asks of the render thread.
    static void Redraw(TMPVPlayer &p, bool force)
    {
        if (p.FRenderGL)
            p.FRenderGL->Redraw(force);
    }
    static bool ThreadRunning(const TMPVPlayer &p)
    {
        const TMPVPlayerRenderGL *gl = p.FRenderGL.get();
        return gl && gl->FThread && gl->FThread->isRunning();
    }
};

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
inline int ColourfulPercent(const QImage &image)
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

inline bool HaveDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
