/*
 * Pure arithmetic for placing the window and its control panel: sizes go in, positions come out,
 * and no widget is touched. Every function depends only on its arguments, so the caller must
 * measure first and apply the result itself.
 */
#include "app/windowmath.h"

#include <algorithm>

TControlPanelLayout LayoutControlPanel(int cw, const TControlPanelSizes &s)
{
    constexpr int kGap = 8;
    TControlPanelLayout l;
    l.SeekLeft = s.TimeLabelWidth + 16;
    // The same space is left free on both sides: with cw 800 and labels 60 wide, the bar starts at
    // 76 and is 648 wide.
    l.SeekWidth = cw - 2 * (s.TimeLabelWidth + 16);
    // From here to SliderLeft each control is placed left of the one before, so the order of these
    // lines matters. With cw 800 and a fullscreen button 30 wide, it starts at 762.
    l.FullscreenLeft = cw - s.FullscreenWidth - kGap;
    l.SpeedLeft = l.FullscreenLeft - s.SpeedWidth - kGap;
    l.LoopLeft = l.SpeedLeft - s.LoopWidth - kGap;
    l.PlaylistLeft = l.LoopLeft - s.PlaylistWidth - kGap;
    l.SoundLeft = l.PlaylistLeft - s.SoundWidth - kGap;
    l.SliderLeft = l.SoundLeft - s.SliderWidth - kGap;
    l.TotalTimeLeft = cw - s.TimeLabelWidth - kGap;
    return l;
}

int ClientHeightFor(int outerHeight, int captionHeight, int menuBarHeight)
{
    return outerHeight - captionHeight - menuBarHeight;
}

TWindowPlacement FitToVideo(const TFitInput &in)
{
    const qint64 w = std::min<qint64>(in.VideoWidth, in.ScreenWidth);
    const qint64 h = std::min<qint64>(
        in.VideoHeight + in.PanelHeight + in.StatusHeight + in.MenuBarHeight, in.WorkAreaHeight);
    TWindowPlacement p;
    p.Left = static_cast<int>((in.ScreenWidth - w) / 2);
    p.Top = static_cast<int>((in.WorkAreaHeight - h) / 2);
    p.Width = static_cast<int>(w);
    p.Height = static_cast<int>(h);
    return p;
}

TWindowPlacement CentreWindow(int screenWidth, int workAreaHeight, int width, int height)
{
    return {(screenWidth - width) / 2, (workAreaHeight - height) / 2, width, height};
}

TWindowBounds UsableWindowBounds(const TWindowBounds &saved, const TWindowBounds &defaults,
                                 const QList<QRect> &screens)
{
    TWindowBounds b = saved;
    const auto fitsOn = [&b](const QRect &s) { return b.Width <= s.width() && b.Height <= s.height(); };
    // Size is settled before position, because overlaps below reads b with the size chosen here.
    // An empty screen list makes both tests fail and yields the defaults throughout.
    if (b.Width < 1 || b.Height < 1 || std::none_of(screens.begin(), screens.end(), fitsOn)) {
        b.Width = defaults.Width;
        b.Height = defaults.Height;
    }
    // In 64 bits: a saved edge plus a size may lie beyond the int range.
    const auto overlaps = [&b](const QRect &s) {
        const qint64 left = b.Left, top = b.Top;
        return left < qint64(s.x()) + s.width() && left + b.Width > s.x() && top < qint64(s.y()) + s.height() &&
               top + b.Height > s.y();
    };
    // One shared pixel is enough to keep the saved position; merely touching an edge is not.
    if (std::none_of(screens.begin(), screens.end(), overlaps)) {
        b.Left = defaults.Left;
        b.Top = defaults.Top;
    }
    return b;
}

bool ShowPanelAtPointer(int windowHeight, int panelHeight, int pointerY)
{
    // Strictly below the panel's top edge: with height 600 and a panel of 80, from 521 on.
    return windowHeight - panelHeight < pointerY;
}
