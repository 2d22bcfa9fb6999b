/*
 * Computes positions and sizes for the main window and its control panel from plain numbers,
 * touching no widget. FitToVideo scales the picture first, adds the height of the bars, and only
 * then asks CentredFramePosition where the frame goes. UsableWindowBounds settles the size before
 * the position, because the position check depends on the size.
 */
#include "common/windowmath.h"

#include <algorithm>
#include <cmath>

TControlPanelLayout LayoutControlPanel(int cw, const TControlPanelSizes &s)
{
    constexpr int kGap = 8;
    TControlPanelLayout l;
    l.SeekLeft = s.TimeLabelWidth + 16;
    l.SeekWidth = cw - 2 * (s.TimeLabelWidth + 16);
    // From here each left edge is derived from the control to its right, so these lines must keep
    // their order. With the default sizes SliderLeft ends up at cw - 288.
    l.FullscreenLeft = cw - s.FullscreenWidth - kGap;
    l.SpeedLeft = l.FullscreenLeft - s.SpeedWidth - kGap;
    l.LoopLeft = l.SpeedLeft - s.LoopWidth - kGap;
    l.PlaylistLeft = l.LoopLeft - s.PlaylistWidth - kGap;
    l.SoundLeft = l.PlaylistLeft - s.SoundWidth - kGap;
    l.SliderLeft = l.SoundLeft - s.SliderWidth - kGap;
    l.TotalTimeLeft = cw - s.TimeLabelWidth - kGap;
    // After the forward button.
    constexpr int kSkipButtonsLeft = 168;
    l.PreviousLeft = kSkipButtonsLeft;
    // With the default sizes the slider must start at 248 or later, so the previous button appears
    // from a width of 536.
    l.PreviousShown = l.SliderLeft >= kSkipButtonsLeft + s.PreviousWidth + kGap + s.NextWidth + kGap;
    l.NextLeft = l.PreviousShown ? kSkipButtonsLeft + s.PreviousWidth + kGap : kSkipButtonsLeft;
    return l;
}

TWindowPlacement FitToVideo(const TFitInput &in)
{
    const int chrome = in.PanelHeight + in.StatusHeight + in.MenuBarHeight;
    const double roomW = std::max(0, in.Available.width() - in.FrameWidth);
    const double roomH = std::max(0, in.Available.height() - in.FrameHeight - chrome);
    qint64 w = 0, h = 0;
    // An unknown video size skips the division and leaves a window of width 0 that is only as high
    // as its bars.
    if (in.VideoWidth > 0 && in.VideoHeight > 0) {
        // The 1.0 keeps small videos from being enlarged. A 3840x2160 video in a room of 1920x1000
        // takes the height's factor, about 0.463, and becomes 1778x1000.
        const double scale = std::min({1.0, roomW / double(in.VideoWidth), roomH / double(in.VideoHeight)});
        w = std::llround(double(in.VideoWidth) * scale);
        h = std::llround(double(in.VideoHeight) * scale);
    }
    TWindowPlacement p;
    p.Width = static_cast<int>(w);
    p.Height = static_cast<int>(h) + chrome;
    const QPoint at = CentredFramePosition(in.Available, QSize(p.Width, p.Height), in.FrameWidth, in.FrameHeight);
    p.Left = at.x();
    p.Top = at.y();
    return p;
}

QPoint CentredFramePosition(const QRect &available, QSize windowSize, int frameWidth, int frameHeight)
{
    // A window larger than the area gets a negative offset and overhangs both sides about equally.
    return {available.x() + (available.width() - windowSize.width() - frameWidth) / 2,
            available.y() + (available.height() - windowSize.height() - frameHeight) / 2};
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
    // With no screens in the list none_of is true, here and below, so both size and position
    // become the defaults.
    if (b.Width < 1 || b.Height < 1 || std::none_of(screens.begin(), screens.end(), fitsOn)) {
        b.Width = defaults.Width;
        b.Height = defaults.Height;
    }
    // In 64 bits: a saved edge plus a size may lie beyond the int range.
    const auto overlaps = [&b](const QRect &s) {
        const qint64 left = b.Left, top = b.Top;
        // Strict comparisons: a window that only touches a screen's edge counts as off it.
        return left < qint64(s.x()) + s.width() && left + b.Width > s.x() && top < qint64(s.y()) + s.height() &&
               top + b.Height > s.y();
    };
    if (std::none_of(screens.begin(), screens.end(), overlaps)) {
        b.Left = defaults.Left;
        b.Top = defaults.Top;
    }
    return b;
}

bool ShowPanelAtPointer(int windowHeight, int panelHeight, int pointerY)
{
    // With a height of 1080 and a panel of 87, the panel shows from y = 994 down.
    return windowHeight - panelHeight < pointerY;
}
