#pragma once
// The tracks of the playing item as libmpv's "track-list" property describes them.
#include <QSize>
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
    QString ExternalFile;  // the file a track was added from; empty for the item's own
    bool Selected = false;
    bool Image = false;    // a video track that is one picture (a photo, a cover)
    bool AlbumArt = false; // a picture that came with sound (embedded or cover file)
    int DemuxWidth = 0;    // the stream's stored size, turn and pixel aspect
    int DemuxHeight = 0;
    int DemuxRotation = 0; // degrees
    double DemuxPar = 0;   // 0: square pixels
};
using TMPVPlayerTrackList = QVector<TMPVPlayerTrackInfo>;

// What the video area shows for an item, from its video track (the selected one, else
// the first): nothing, one picture on its own, a picture with sound, or moving video.
// The container's frame rate does not tell: it is missing for sound-only files and for
// videos whose container gives none.
enum class TPictureKind { None, StillImage, AlbumArt, Moving };
TPictureKind PictureKindOf(const TMPVPlayerTrackList &tracks);
// The size that video track is shown at: its pixel aspect applied to the width, and the
// sides swapped when it is turned a quarter. Empty with no video track.
QSize DisplaySizeOf(const TMPVPlayerTrackList &tracks);

// The tracks of a "track-list" node: an array of maps. Anything else reads as no tracks;
// an entry that is not a map is a track with default fields; unknown keys and values of
// an unexpected format are ignored.
TMPVPlayerTrackList ReadTrackList(const mpv_node &node);
