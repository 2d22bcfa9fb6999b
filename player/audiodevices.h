#pragma once
// The sound outputs libmpv can play on ("audio-device-list").
#include <QString>
#include <QVector>

#include <mpv/client.h>

struct TAudioDevice {
    QString Name;        // libmpv's "audio-device" value; "auto" is the system's default
    QString Description; // what the user is shown

    bool operator==(const TAudioDevice &) const = default;
};

// libmpv's name of the default device.
inline constexpr char kDefaultAudioDevice[] = "auto";

// The devices of an "audio-device-list" node: an array of maps with "name" and
// "description". Entries without a name are left out; anything else reads as none.
QVector<TAudioDevice> ReadAudioDeviceList(const mpv_node &node);
// Whether name is the default or one of devices.
bool AudioDeviceAvailable(const QVector<TAudioDevice> &devices, const QString &name);
