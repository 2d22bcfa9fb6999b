#pragma once
// The facts of the file-details dialog, as texts for its seven boxes.
#include <QString>

#include "player/mpvplayer.h"

struct TVideoInfoInput {
    bool StillImage = false; // no resolution is shown for a still picture or sound only
    qint64 Width = 0;
    qint64 Height = 0;
    qint64 DurationMs = 0;
    double Fps = 0;
    qint64 FrameCount = 0;
    QString FileFormat;
    TMPVPlayerTrackList Tracks;
};

struct TVideoInfoTexts {
    QString Resolution; // "1920x1080", empty for a still image
    QString Duration;   // "hh:nn:ss"
    QString Fps;        // three decimals with the user's decimal separator
    QString Frames;
    QString VideoCodec; // of the first video track
    QString AudioCodec; // of the first audio track
    QString Container;
};

TVideoInfoTexts VideoInfoTexts(const TVideoInfoInput &in);
