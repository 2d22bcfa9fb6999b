#pragma once
// How far an item got when libmpv holds it at its end: a file cut short (an unfinished
// download) reaches its end long before its stated duration, or before anything of it
// was shown or heard.
#include <QtGlobal>

struct TItemEnd {
    qint64 PositionMs = 0;
    qint64 DurationMs = 0; // 0: unknown (a live stream)
    bool TrackSelected = false; // a video or audio track was chosen to play
    bool PictureOut = false; // a frame of it reached the video output
    bool SoundOut = false; // its sound reached the audio output
};

// A chosen track, and not one frame or sample of the item came out.
bool NothingPlayed(const TItemEnd &end);
// Nothing played, or the end came short of the duration by more than the last frame
// and a container's rounding can explain.
bool EndedEarly(const TItemEnd &end);
