/*
 * Times a waiting click and turns a seek-bar drag into seeks, with clock readings and pointer
 * positions supplied by the caller. Press fixes the duration and bar width for the whole drag;
 * Move and Release reuse them and return nothing unless a press came first.
 */
#include "common/pointerrules.h"

#include <algorithm>

#include "common/transportmath.h"

int TClickSorter::Click(qint64 nowMs)
{
    FDueAtMs = nowMs + FIntervalMs;
    return FIntervalMs;
}

bool TClickSorter::TakeDue(qint64 nowMs)
{
    if (!FDueAtMs || nowMs < *FDueAtMs)
        return false;
    FDueAtMs.reset();
    return true;
}

int TClickSorter::RemainingMs(qint64 nowMs) const
{
    return FDueAtMs ? static_cast<int>(std::max<qint64>(0, *FDueAtMs - nowMs)) : 0;
}

qint32 TSeekScrub::PositionAt(int x) const
{
    return SeekBarPosition(std::clamp(x, 0, std::max(0, FBarWidth)), FDurationMs, FBarWidth);
}

TScrubSeek TSeekScrub::Press(int x, qint64 durationMs, int barWidth)
{
    FActive = true;
    FMoved = false;
    FDurationMs = durationMs;
    FBarWidth = barWidth;
    FTargetMs = PositionAt(x);
    return {FTargetMs, true};
}

std::optional<TScrubSeek> TSeekScrub::Move(int x)
{
    if (!FActive)
        return std::nullopt;
    const qint32 target = PositionAt(x);
    // Moves that map to the same millisecond also leave FMoved unset.
    if (target == FTargetMs)
        return std::nullopt;
    FMoved = true;
    FTargetMs = target;
    return TScrubSeek{target, false};
}

std::optional<TScrubSeek> TSeekScrub::Release(int x)
{
    if (!FActive)
        return std::nullopt;
    FActive = false;
    const qint32 target = PositionAt(x);
    // A drag ending on its last target still seeks, because Move asked only for an inexact one.
    if (!FMoved && target == FTargetMs)
        return std::nullopt;
    FTargetMs = target;
    return TScrubSeek{target, true};
}
