#pragma once
// The tracks of the playing item as libmpv's "track-list" property describes them.
#include <QString>
#include <QVector>

#include <mpv/client.h>

struct TMPVPlayerTrackInfo {
    qint32 TrackType = 0; // 0 video, 1 audio, 2 subtitle, 3 other
    qint32 ID = 0;
    QString Codec;
    QString DecoderDesc;
    QString DemuxChannels;
    QString Title;
    QString Lang;
    bool Selected = false;
};
using TMPVPlayerTrackList = QVector<TMPVPlayerTrackInfo>;

// The tracks of a "track-list" node: an array of maps. Anything else reads as no tracks;
// an entry that is not a map is a track with default fields; unknown keys and values of
// an unexpected format are ignored.
TMPVPlayerTrackList ReadTrackList(const mpv_node &node);
