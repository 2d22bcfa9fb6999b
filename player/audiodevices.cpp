/*
 * Copies libmpv's device list out of its node into Qt strings and checks names against the result.
 * At each level the node's format is tested before its union is read, so an unexpected shape is
 * skipped.
 */
#include "player/audiodevices.h"

#include <algorithm>

namespace {
QString StringOf(const mpv_node &node)
{
    return node.format == MPV_FORMAT_STRING && node.u.string ? QString::fromUtf8(node.u.string) : QString();
}
} // namespace

QVector<TAudioDevice> ReadAudioDeviceList(const mpv_node &node)
{
    QVector<TAudioDevice> devices;
    if (node.format != MPV_FORMAT_NODE_ARRAY || !node.u.list)
        return devices;
    for (int i = 0; i < node.u.list->num; ++i) {
        const mpv_node &entry = node.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list || !entry.u.list->keys)
            continue;
        TAudioDevice device;
        // Keys may come in any order; unknown ones are passed over.
        for (int k = 0; k < entry.u.list->num; ++k) {
            const char *key = entry.u.list->keys[k];
            if (!key)
                continue;
            if (qstrcmp(key, "name") == 0)
                device.Name = StringOf(entry.u.list->values[k]);
            else if (qstrcmp(key, "description") == 0)
                device.Description = StringOf(entry.u.list->values[k]);
        }
        // The name is what selects a device, so an entry without one is useless.
        if (device.Name.isEmpty())
            continue;
        if (device.Description.isEmpty())
            device.Description = device.Name;
        devices << device;
    }
    return devices;
}

bool AudioDeviceAvailable(const QVector<TAudioDevice> &devices, const QString &name)
{
    // The default passes even when the list is empty.
    return name == QLatin1String(kDefaultAudioDevice)
           || std::any_of(devices.cbegin(), devices.cend(), [&](const TAudioDevice &d) { return d.Name == name; });
}
