#include "player/itemend.h"

#include <algorithm>

namespace {
// A low-frame-rate clip ends a frame before its duration; containers round.
constexpr qint64 kEndSlackMs = 2000;
constexpr qint64 kEndSlackFraction = 50; // 2 %
} // namespace

bool NothingPlayed(const TItemEnd &end)
{
    return end.TrackSelected && !end.PictureOut && !end.SoundOut;
}

bool EndedEarly(const TItemEnd &end)
{
    if (end.DurationMs <= 0)
        return false;
    if (NothingPlayed(end))
        return true;
    return end.DurationMs - end.PositionMs > std::max(kEndSlackMs, end.DurationMs / kEndSlackFraction);
}
