#pragma once
// Window metrics and the fullscreen switch of the main window.
#include <QRect>

class QMainWindow;
class QWidget;

namespace platform {

// Height the one-line menu bar takes inside the window (0 for a menu shown elsewhere).
int MenuBarHeight(const QMainWindow &window);
// Height of the caption and top frame the window manager puts around the window.
int CaptionHeight(const QWidget &window);

// What fullscreen replaces, so leaving it restores the window exactly.
struct TNormalBounds {
    QRect Geometry;       // client geometry before fullscreen
    bool Maximized = false;
};

// The bounds to restore after fullscreen; taken before the window changes.
TNormalBounds NormalBounds(const QWidget &window);
// Keeps the window above normal windows, or lets it go back among them. A window that
// exists already keeps its native window (the video is embedded in it).
void SetStaysOnTop(QWidget &window, bool on);
// Covers the screen, on top of normal windows.
void ShowFullscreen(QWidget &window);
// Back to the saved bounds (maximised again if it was), no longer on top.
void ShowNormalAgain(QWidget &window, const TNormalBounds &bounds);

// Whether a native child widget may hold a foreign surface, so that its native siblings
// can be stacked above that surface. Not on Wayland: a native widget that draws nothing
// itself gets no buffer there, and a surface inside it would never be shown.
bool NativeContainersShowTheirSurfaces();

} // namespace platform
