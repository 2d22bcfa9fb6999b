/*
 * Converts playback adjustments between stored values and what is shown or applied, and replaces
 * unusable input with a neutral value. The A-B loop is an immutable step: Pressed returns the next
 * state, which ABLoopText describes.
 */
#include "common/adjustments.h"

#include <algorithm>
#include <cmath>

#include "common/timetext.h"

QString DelayText(qint32 ms)
{
    if (ms == 0)
        return QStringLiteral("0 ms");
    return (ms > 0 ? QStringLiteral("+%1 ms") : QStringLiteral("%1 ms")).arg(ms);
}

double DelaySeconds(qint32 ms)
{
    return ms / 1000.0;
}

qint32 DelayMsFromSeconds(double seconds)
{
    // libmpv takes any delay; a day either way is more than any file needs.
    constexpr double kLimit = 24 * 3600;
    if (!std::isfinite(seconds))
        return 0;
    // The limit is 86,400,000 ms, which fits in qint32, so the cast cannot overflow.
    return static_cast<qint32>(std::lround(std::clamp(seconds, -kLimit, kLimit) * 1000.0));
}

int AspectIndexOf(const QString &value)
{
    for (size_t i = 0; i < kAspectChoices.size(); ++i)
        if (value == QLatin1String(kAspectChoices[i].Value))
            return static_cast<int>(i);
    return 0;
}

int TurnedBy(int degrees, int stepDegrees)
{
    // The remainder can be negative, hence the added 360: 0 turned by -90 gives 270.
    return ((ValidRotation(degrees) + stepDegrees) % 360 + 360) % 360;
}

int ValidRotation(int degrees)
{
    return degrees >= 0 && degrees < 360 && degrees % 90 == 0 ? degrees : 0;
}

TABLoop TABLoop::Pressed(qint32 positionMs) const
{
    if (!AMs)
        return {positionMs, std::nullopt};
    if (!BMs) {
        if (positionMs == *AMs)
            return *this;
        // The earlier position becomes A: presses at 5000 and 3000 loop from 3000 to 5000. A third
        // press clears both.
        return positionMs > *AMs ? TABLoop{AMs, positionMs} : TABLoop{positionMs, AMs};
    }
    return {};
}

QString ABLoopText(const TABLoop &loop)
{
    if (loop.Active())
        return QStringLiteral("A-B loop: %1 to %2").arg(TimeText(*loop.AMs), TimeText(*loop.BMs));
    if (loop.AMs)
        return QStringLiteral("A-B loop: A at %1").arg(TimeText(*loop.AMs));
    return QStringLiteral("A-B loop off");
}
