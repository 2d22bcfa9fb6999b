/*
 * Converts between pixels, milliseconds and percentages for the transport controls, and steps
 * volume and speed. The functions keep no state. Those that divide by a width or duration return 0
 * when it is zero, and results are limited before they are narrowed to an integer.
 */
#include "common/transportmath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
qint32 ToInt32(double v)
{
    // Out-of-range values would be undefined behaviour on conversion.
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::clamp(std::nearbyint(v), lo, hi));
}
} // namespace

int SliderVolume(int x, int sliderWidth)
{
    if (sliderWidth <= 0)
        return 0;
    // On a slider 80 wide, x = 10 is 12.5 and becomes 12, while x = 30 is 37.5 and becomes 38.
    return std::clamp(ToInt32(x * 100.0 / sliderWidth), 0, 100);
}

int SliderFill(int x, int sliderWidth)
{
    return std::clamp(x, 0, std::max(sliderWidth, 0));
}

qint32 SeekBarPosition(int x, qint64 durationMs, int barWidth)
{
    if (barWidth <= 0)
        return 0;
    // The product is formed in floating point, since x times the duration could overflow an
    // integer.
    return ToInt32(static_cast<double>(x) * static_cast<double>(durationMs) / barWidth);
}

int SeekBarFill(int barWidth, qint64 positionMs, qint64 durationMs)
{
    if (durationMs == 0)
        return 0;
    return std::max(0, ToInt32(static_cast<double>(barWidth) * static_cast<double>(positionMs) / static_cast<double>(durationMs)));
}

qint32 JumpTarget(qint32 positionMs, qint32 deltaMs)
{
    // Widened before adding, so the sum cannot wrap. A forward jump is limited only by the qint32
    // range, not by the item's length.
    const qint64 target = static_cast<qint64>(positionMs) + deltaMs;
    if (deltaMs < 0)
        return static_cast<qint32>(std::max<qint64>(target, 0));
    return static_cast<qint32>(std::min<qint64>(target, std::numeric_limits<qint32>::max()));
}

int SteppedVolume(int volume, int delta)
{
    return std::clamp(volume + delta, 0, 100);
}

QString SpeedCaption(int percent)
{
    return QString::number(percent / 100.0) + QLatin1Char('x');
}

std::optional<int> SpeedPercentForRate(double rate)
{
    // NaN must go first: clamp would pass it through, and rounding it has no defined result.
    if (std::isnan(rate) || rate <= 0)
        return std::nullopt;
    return static_cast<int>(std::lround(std::clamp(rate, 0.25, 4.0) * 100));
}

std::optional<int> VolumePercentForLevel(double level)
{
    if (std::isnan(level))
        return std::nullopt;
    return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 100));
}

int SteppedSpeed(const QList<int> &steps, int current, int direction)
{
    if (direction > 0) {
        for (const int step : steps)
            if (step > current)
                return step;
    } else if (direction < 0) {
        // Walking from the end finds the nearest lower step: from 120 in 50, 100, 150 it returns
        // 100. This relies on ascending order.
        for (auto it = steps.crbegin(); it != steps.crend(); ++it)
            if (*it < current)
                return *it;
    }
    return current;
}
