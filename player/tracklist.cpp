#include "player/tracklist.h"

#include <QByteArray>

TMPVPlayerTrackList ReadTrackList(const mpv_node &node)
{
    TMPVPlayerTrackList list;
    if (node.format != MPV_FORMAT_NODE_ARRAY || !node.u.list || node.u.list->num <= 0 || !node.u.list->values)
        return list;
    const mpv_node_list *entries = node.u.list;
    list.resize(entries->num);
    for (int i = 0; i < entries->num; ++i) {
        TMPVPlayerTrackInfo &track = list[i];
        const mpv_node &entry = entries->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list || !entry.u.list->keys || !entry.u.list->values)
            continue;
        const mpv_node_list *map = entry.u.list;
        for (int k = 0; k < map->num; ++k) {
            const QByteArray key(map->keys[k]);
            const mpv_node &v = map->values[k];
            auto text = [&v] {
                return v.format == MPV_FORMAT_STRING && v.u.string ? QString::fromUtf8(v.u.string) : QString();
            };
            if (key == "id") {
                track.ID = v.format == MPV_FORMAT_INT64 ? static_cast<qint32>(v.u.int64) : 0;
            } else if (key == "type") {
                const QString type = text();
                track.TrackType = type == QLatin1String("audio")   ? 1
                                  : type == QLatin1String("video") ? 0
                                  : type == QLatin1String("sub")   ? 2
                                                                   : 3;
            } else if (key == "title") {
                track.Title = text();
            } else if (key == "lang") {
                track.Lang = text();
            } else if (key == "codec") {
                track.Codec = text();
            } else if (key == "decoder-desc") {
                track.DecoderDesc = text();
            } else if (key == "demux-channels") {
                track.DemuxChannels = text();
            } else if (key == "selected") {
                track.Selected = v.format == MPV_FORMAT_FLAG && v.u.flag == 1;
            }
        }
    }
    return list;
}
