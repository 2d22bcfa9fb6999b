#pragma once
// What the pointer means on the video and on the seek bar: a single click told from a
// double click, and a drag along the seek bar turned into seeks. Plain state machines
// with explicit times and positions, driven by the main window.
#include <QtGlobal>

#include <optional>

// A click on the video toggles pause and a double click toggles fullscreen. The first
// click of a double click must not pause, so a click's action waits for the double-click
// interval and a double click in that time drops it.
class TClickSorter {
public:
    explicit TClickSorter(int intervalMs) : FIntervalMs(intervalMs) {}
    // A single click at nowMs; returns the delay until its action is due.
    int Click(qint64 nowMs);
    // A double click: the waiting click is dropped.
    void DoubleClick() { FDueAtMs.reset(); }
    // At nowMs: true once for a waiting click whose interval has passed.
    bool TakeDue(qint64 nowMs);
    bool Waiting() const { return FDueAtMs.has_value(); }
    // Time left until the waiting click is due, 0 when none waits or it is due.
    int RemainingMs(qint64 nowMs) const;

private:
    int FIntervalMs;
    std::optional<qint64> FDueAtMs;
};

// Dragging on the seek bar. The press seeks exactly where it lands; while the button is
// held each new pointer position seeks fast to a keyframe; the release seeks exactly,
// unless the pointer never moved. Positions follow the pointer limited to the bar.
struct TScrubSeek {
    qint32 PositionMs = 0;
    bool Exact = true;
};

class TSeekScrub {
public:
    // Press at x on a bar of barWidth pixels showing durationMs: the exact seek.
    TScrubSeek Press(int x, qint64 durationMs, int barWidth);
    // Pointer at x: a keyframe seek while the button is held and the target changed.
    std::optional<TScrubSeek> Move(int x);
    // Release at x: the exact seek at the end of a drag; nothing after a plain click.
    std::optional<TScrubSeek> Release(int x);
    // The button is held: the position shown is the drag's, not the player's.
    bool Active() const { return FActive; }
    qint32 TargetMs() const { return FTargetMs; }

private:
    qint32 PositionAt(int x) const;

    bool FActive = false;
    bool FMoved = false;
    qint64 FDurationMs = 0;
    int FBarWidth = 0;
    qint32 FTargetMs = 0;
};
