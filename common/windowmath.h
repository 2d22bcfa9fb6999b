#pragma once
// Window geometry of the main window as plain arithmetic: the control panel's
// layout on resize, the fit-to-video placement and the fullscreen panel rule.
// Heights here are client heights without the menu bar unless a name says otherwise.
#include <QList>
#include <QRect>
#include <QtGlobal>

struct TControlPanelSizes {
    int TimeLabelWidth = 54;
    int FullscreenWidth = 32;
    int SpeedWidth = 32;
    int LoopWidth = 32;
    int PlaylistWidth = 32;
    int SoundWidth = 32;
    int SliderWidth = 80;
    int PreviousWidth = 32;
    int NextWidth = 32;
};

// Left edges (and the seek bar's width) of the controls that follow the right edge.
struct TControlPanelLayout {
    int SeekLeft = 0;
    int SeekWidth = 0;
    int FullscreenLeft = 0;
    int SpeedLeft = 0;
    int LoopLeft = 0;
    int PlaylistLeft = 0;
    int SoundLeft = 0; // muteButton and unmuteButton
    int SliderLeft = 0; // volumeBar and volumeBarFill
    int TotalTimeLeft = 0;
    // The previous button takes the place before next when the row has room for both;
    // in a narrower window it is hidden (P still goes back) and next keeps its place.
    bool PreviousShown = false;
    int PreviousLeft = 0;
    int NextLeft = 0;
};

TControlPanelLayout LayoutControlPanel(int clientWidth, const TControlPanelSizes &sizes = {});

struct TWindowPlacement {
    int Left = 0;   // outer frame
    int Top = 0;
    int Width = 0;  // client area
    int Height = 0; // see the function that returns it
};

struct TFitInput {
    qint64 VideoWidth = 0; // as shown: turned and with its pixel aspect
    qint64 VideoHeight = 0;
    int PanelHeight = 87;
    int StatusHeight = 21;
    int MenuBarHeight = 0;
    QRect Available;     // the screen without its panels, in desktop coordinates
    int FrameWidth = 0;  // what the window manager adds around the window: borders
    int FrameHeight = 0; // and caption
};

// The window for a video at its own size, made smaller keeping its aspect where the
// whole window with its frame would not fit the available area, and centred there.
// Left and Top place the frame; Width and Height are the window's size (menu bar,
// video, control panel and status bar).
TWindowPlacement FitToVideo(const TFitInput &in);
// Where the frame goes for a window of the given size to sit centred in the area.
QPoint CentredFramePosition(const QRect &available, QSize windowSize, int frameWidth, int frameHeight);

// Left and top that centre a window of the given client size (still images);
// Height is that client height.
TWindowPlacement CentreWindow(int screenWidth, int workAreaHeight, int width, int height);


// Window bounds as config.ini stores them (client area), any integers at all.
struct TWindowBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TWindowBounds &) const = default;
};

// Saved bounds checked against the screens' available areas: a size that is not
// positive or larger than every screen takes the default size, and a position that
// puts the window entirely off every screen takes the default position.
TWindowBounds UsableWindowBounds(const TWindowBounds &saved, const TWindowBounds &defaults,
                                 const QList<QRect> &screens);

// In fullscreen the control panel shows while the pointer is over its strip at the bottom.
bool ShowPanelAtPointer(int windowHeight, int panelHeight, int pointerY);
