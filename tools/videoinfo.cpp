/*
 * Turns the raw numbers and track list of one media item into display strings, in one pass and
 * with no state kept.
 */
#include "tools/videoinfo.h"

#include <QLocale>

#include "common/timetext.h"

namespace {

// The first match in list order wins; with no track of that type the text is empty.
QString FirstCodec(const TMPVPlayerTrackList &tracks, qint32 type)
{
    for (const TMPVPlayerTrackInfo &track : tracks)
        if (track.TrackType == type)
            return track.Codec;
    return {};
}

} // namespace

TVideoInfoTexts VideoInfoTexts(const TVideoInfoInput &in)
{
    TVideoInfoTexts out;
    if (!in.StillImage)
        out.Resolution = QStringLiteral("%1x%2").arg(in.Width).arg(in.Height);
    out.Duration = TimeText(in.DurationMs);
    QLocale locale; // the user's, whatever the C library's numeric locale is
    // Without this, 1000 could read "1,000.000" in an English locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    out.Fps = locale.toString(in.Fps, 'f', 3);
    out.Frames = QString::number(in.FrameCount);
    out.Container = in.FileFormat;
    out.VideoCodec = FirstCodec(in.Tracks, 0);
    out.AudioCodec = FirstCodec(in.Tracks, 1);
    return out;
}
