/*
 * Measures the main window's menu bar and caption, and moves the window into and out of
 * fullscreen. A caller takes NormalBounds before ShowFullscreen and later hands the result to
 * ShowNormalAgain; both switches go through SetStaysOnTop before they change the window's state.
 */
#include "platform/window.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QGuiApplication>
#include <QWindow>

namespace platform {

int MenuBarHeight(const QMainWindow &window)
{
    const QWidget *bar = window.menuWidget();
    const auto *menuBar = qobject_cast<const QMenuBar *>(bar);
    if (!bar || (menuBar && menuBar->isNativeMenuBar()))
        return 0;
    return bar->isVisible() ? bar->height() : bar->sizeHint().height();
}

int CaptionHeight(const QWidget &window)
{
    // A client area at y 130 in a frame at y 100 gives 30. With no difference to measure, the
    // style's title bar metric stands in.
    const int framed = window.geometry().top() - window.frameGeometry().top();
    if (window.isVisible() && framed > 0)
        return framed;
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
}

void SetStaysOnTop(QWidget &window, bool on)
{
    // Changed on the native window itself: QWidget::setWindowFlags would hide the
    // window and could recreate the native windows the video is drawn into.
    if (QWindow *handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        window.setWindowFlag(Qt::WindowStaysOnTopHint, on); // not created yet: nothing to recreate
}

TNormalBounds NormalBounds(const QWidget &window)
{
    TNormalBounds saved;
    saved.Maximized = window.isMaximized();
    // While maximised, geometry() is the maximised rectangle, so the normal one is asked for.
    saved.Geometry = saved.Maximized ? window.normalGeometry() : window.geometry();
    return saved;
}

void ShowFullscreen(QWidget &window)
{
    SetStaysOnTop(window, true);
    window.showFullScreen();
}

void ShowNormalAgain(QWidget &window, const TNormalBounds &bounds)
{
    SetStaysOnTop(window, false);
    if (bounds.Maximized) {
        window.setGeometry(bounds.Geometry);
        window.showMaximized();
        return;
    }
    // Leaves fullscreen first, so that the geometry applies to a normal window.
    window.showNormal();
    window.setGeometry(bounds.Geometry);
}

bool NativeContainersShowTheirSurfaces()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace platform
