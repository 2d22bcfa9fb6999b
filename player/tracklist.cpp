/*
 * Turns libmpv's node tree for the tracks into plain Qt values, then works out from them what kind
 * of picture an item has and how large it is. ReadTrackList walks the array of maps and hands each
 * known key to its reader in a table, which looks at the value's format before taking it.
 * PictureKindOf and DisplaySizeOf need only the finished list, and both ask ShownVideoTrack for
 * the track, so kind and size describe the same one.
 */
#include "player/tracklist.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

QString Text(const mpv_node &v)
{
    return v.format == MPV_FORMAT_STRING && v.u.string ? QString::fromUtf8(v.u.string) : QString();
}

// Sizes and angles: anything out of range reads as 0.
int Int(const mpv_node &v)
{
    // The range is tested on the 64-bit value, so a huge one cannot wrap into a plausible int.
    // 1920 stays 1920; -90 and 2'000'000 both become 0.
    return v.format == MPV_FORMAT_INT64 && v.u.int64 >= 0 && v.u.int64 <= 1'000'000 ? static_cast<int>(v.u.int64) : 0;
}

qint32 TrackTypeOf(const QString &type)
{
    if (type == QLatin1String("video"))
        return 0;
    if (type == QLatin1String("audio"))
        return 1;
    if (type == QLatin1String("sub"))
        return 2;
    return 3;
}

// One row per key of a track-list entry that we keep; other keys are ignored.
struct TrackField {
    const char *Key;
    void (*Read)(TMPVPlayerTrackInfo &track, const mpv_node &value);
};

// The lambdas capture nothing, so they convert to plain function pointers. To keep another key,
// add a field to TMPVPlayerTrackInfo and a row here; the loop in ReadTrackList stays as it is.
const TrackField kTrackFields[] = {
    {"id", [](TMPVPlayerTrackInfo &t, const mpv_node &v) {
         t.ID = v.format == MPV_FORMAT_INT64 ? static_cast<qint32>(v.u.int64) : 0;
     }},
    {"type", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.TrackType = TrackTypeOf(Text(v)); }},
    {"title", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.Title = Text(v); }},
    {"lang", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.Lang = Text(v); }},
    {"external-filename", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.ExternalFile = Text(v); }},
    {"codec", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.Codec = Text(v); }},
    {"decoder-desc", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.DecoderDesc = Text(v); }},
    {"demux-channels", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.DemuxChannels = Text(v); }},
    {"selected", [](TMPVPlayerTrackInfo &t, const mpv_node &v) {
         t.Selected = v.format == MPV_FORMAT_FLAG && v.u.flag == 1;
     }},
    {"image", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.Image = v.format == MPV_FORMAT_FLAG && v.u.flag == 1; }},
    {"albumart", [](TMPVPlayerTrackInfo &t, const mpv_node &v) {
         t.AlbumArt = v.format == MPV_FORMAT_FLAG && v.u.flag == 1;
     }},
    {"demux-w", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.DemuxWidth = Int(v); }},
    {"demux-h", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.DemuxHeight = Int(v); }},
    {"demux-rotation", [](TMPVPlayerTrackInfo &t, const mpv_node &v) { t.DemuxRotation = Int(v); }},
    {"demux-par", [](TMPVPlayerTrackInfo &t, const mpv_node &v) {
         // 0 stands for no usable ratio, and DisplaySizeOf then leaves the width alone.
         t.DemuxPar = v.format == MPV_FORMAT_DOUBLE && std::isfinite(v.u.double_) ? v.u.double_ : 0;
     }},
};

} // namespace

TMPVPlayerTrackList ReadTrackList(const mpv_node &node)
{
    TMPVPlayerTrackList list;
    if (node.format != MPV_FORMAT_NODE_ARRAY || !node.u.list || node.u.list->num <= 0 || !node.u.list->values)
        return list;
    const mpv_node_list *entries = node.u.list;
    // One default track per array entry, so list[i] belongs to values[i] even when an earlier
    // entry is skipped.
    list.resize(entries->num);
    for (int i = 0; i < entries->num; ++i) {
        const mpv_node &entry = entries->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list || !entry.u.list->keys || !entry.u.list->values)
            continue;
        const mpv_node_list *map = entry.u.list;
        for (int k = 0; k < map->num; ++k) {
            if (!map->keys[k])
                continue;
            const QByteArray key(map->keys[k]);
            for (const TrackField &field : kTrackFields) {
                if (key == field.Key) {
                    field.Read(list[i], map->values[k]);
                    break;
                }
            }
        }
    }
    return list;
}

namespace {
// The selected video track, else the first one.
const TMPVPlayerTrackInfo *ShownVideoTrack(const TMPVPlayerTrackList &tracks)
{
    const TMPVPlayerTrackInfo *video = nullptr;
    for (const TMPVPlayerTrackInfo &track : tracks) {
        if (track.TrackType != 0)
            continue;
        // A selected track replaces an unselected one but not another selected one: of unselected,
        // selected, selected the second is returned. The pointer leads into the caller's list.
        if (!video || (track.Selected && !video->Selected))
            video = &track;
    }
    return video;
}
} // namespace

TPictureKind PictureKindOf(const TMPVPlayerTrackList &tracks)
{
    const TMPVPlayerTrackInfo *video = ShownVideoTrack(tracks);
    if (!video)
        return TPictureKind::None;
    // Comes before the codec test: a cover is often a PNG or JPEG and would otherwise count as a
    // still image.
    if (video->AlbumArt)
        return TPictureKind::AlbumArt;
    // An older libmpv has no image flag: a picture codec says the same.
    const QString codec = video->Codec.toLower();
    const bool pictureCodec =
        codec == QLatin1String("png") || codec == QLatin1String("jpg") || codec == QLatin1String("jpeg");
    return video->Image || pictureCodec ? TPictureKind::StillImage : TPictureKind::Moving;
}

QSize DisplaySizeOf(const TMPVPlayerTrackList &tracks)
{
    const TMPVPlayerTrackInfo *video = ShownVideoTrack(tracks);
    if (!video || video->DemuxWidth <= 0 || video->DemuxHeight <= 0)
        return {};
    int w = video->DemuxWidth;
    const int h = video->DemuxHeight;
    // 1440x1080 with a ratio of 1.3333 gives 1919.95, rounded to 1920. The clamp runs before the
    // rounding, so the result fits an int and is at least 1.
    if (video->DemuxPar > 0 && video->DemuxPar != 1.0)
        w = static_cast<int>(std::lround(std::clamp(w * video->DemuxPar, 1.0, 1'000'000.0)));
    // True for 90 and 270 degrees, so 1920x1080 comes out as 1080x1920. The swap follows the
    // scaling because the ratio belongs to the stored width.
    const bool quarterTurn = video->DemuxRotation % 180 == 90;
    return quarterTurn ? QSize(h, w) : QSize(w, h);
}
