// The loaded item's tracks and media properties.
#include "player/mpvplayer.h"

#include "player/mpvclient.h"

#include <algorithm>

// FTrackList is replaced only after a successful read: when libmpv returns an error, the earlier
// list stays and FLastError holds the code.
void TMPVPlayer::RefreshTrackList()
{
    if (!CanCall(MPVClient.mpv_get_property) || !MPVClient.mpv_free_node_contents)
        return;
    mpv_node node{};
    FLastError = MPVClient.mpv_get_property(FMPVHandle.get(), "track-list", MPV_FORMAT_NODE, &node);
    if (FLastError != 0)
        return;
    // The node's strings and lists belong to libmpv and end with mpv_free_node_contents, so the
    // list is read out first.
    FTrackList = ReadTrackList(node);
    MPVClient.mpv_free_node_contents(&node);
}

QString TMPVPlayer::GetTrackTypeName(qint32 index) const
{
    if (index < 0 || index > TrackListHigh())
        return {};
    switch (FTrackList[index].TrackType) {
    case 0: return QStringLiteral("Video");
    case 1: return QStringLiteral("Audio");
    case 2: return QStringLiteral("Subtitle");
    case 3: return QStringLiteral("Unknown");
    default: return {};
    }
}

// Falls back from title to language to a fixed word, so an empty result can only mean an index out
// of range.
QString TMPVPlayer::GetTrackTitle(qint32 index) const
{
    if (index < 0 || index > TrackListHigh())
        return {};
    const TMPVPlayerTrackInfo &t = FTrackList[index];
    if (!t.Title.isEmpty())
        return t.Title;
    if (!t.Lang.isEmpty())
        return t.Lang;
    return QStringLiteral("Default");
}

// Sets the track's own ID, not its list index, because libmpv numbers video, audio and subtitle
// tracks separately: TrackType 1 with ID 2 sets "aid" to 2. Types outside 0 to 2 have no such
// property and are ignored.
void TMPVPlayer::SelectTrack(qint32 index)
{
    if (index < 0 || index > TrackListHigh())
        return;
    static const char *const properties[] = {"vid", "aid", "sid"};
    const TMPVPlayerTrackInfo &t = FTrackList[index];
    if (t.TrackType >= 0 && t.TrackType <= 2)
        SetInt64Property(properties[t.TrackType], t.ID);
}

qint32 TMPVPlayer::AddTrack(qint32 kind, const QString &path)
{
    if (path.isEmpty())
        return MPV_ERROR_INVALID_PARAMETER;
    static const char *const commands[] = {"video-add", "audio-add", "sub-add"};
    if (kind < 0 || kind > 2)
        return MPV_ERROR_INVALID_PARAMETER;
    return Command({QString::fromLatin1(commands[kind]), path});
}

// libmpv takes these arguments by position, so the flag must stand before title and lang. "auto"
// adds the subtitle without selecting it; AddTrack passes no flag and gets libmpv's default, which
// selects the new track.
qint32 TMPVPlayer::AddSubtitleFile(const QString &path, const QString &title, const QString &lang)
{
    return Command({QStringLiteral("sub-add"), path, QStringLiteral("auto"), title, lang});
}

qint64 TMPVPlayer::GetVideoWidth() { return GetInt64Property("width"); }
qint64 TMPVPlayer::GetVideoHeight() { return GetInt64Property("height"); }
// Tries three sources in turn. "dwidth" and "dheight" come first because they include the aspect
// correction: a 720x576 picture with a 16:9 aspect reports 1024x576. The last step clamps to
// 0..1'000'000, so a negative or huge value still fits the int casts.
QSize TMPVPlayer::GetDisplaySize()
{
    const qint64 w = GetInt64Property("dwidth");
    const qint64 h = GetInt64Property("dheight");
    if (w > 0 && h > 0)
        return QSize(static_cast<int>(w), static_cast<int>(h));
    if (const QSize fromTracks = DisplaySizeOf(TrackList()); !fromTracks.isEmpty())
        return fromTracks;
    // A libmpv that reports neither: the stored size.
    return QSize(static_cast<int>(std::clamp<qint64>(GetVideoWidth(), 0, 1'000'000)),
                 static_cast<int>(std::clamp<qint64>(GetVideoHeight(), 0, 1'000'000)));
}

qint64 TMPVPlayer::GetFrameCount() { return GetInt64Property("estimated-frame-count"); }
double TMPVPlayer::GetFps() { return GetDoubleProperty("container-fps"); }

// An empty result stands for a failed read as well as for an empty value. libmpv allocates the
// text, so it is copied into a QString and then given back through mpv_free.
QString TMPVPlayer::GetPropertyString(const char *name)
{
    if (!FInitialized || !CanCall(MPVClient.mpv_get_property) || !MPVClient.mpv_free)
        return {};
    char *text = nullptr;
    if (MPVClient.mpv_get_property(FMPVHandle.get(), name, MPV_FORMAT_STRING, &text) != 0 || !text)
        return {};
    const QString result = QString::fromUtf8(text);
    MPVClient.mpv_free(text);
    return result;
}
