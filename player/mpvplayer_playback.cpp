// Playback control: opening, pause, position, speed, volume, loops and filters.
#include "player/mpvplayer.h"

#include <cmath>

#include "player/mpvclient.h"

namespace {

// Rounds to the nearest, ties to even (the default floating-point rounding mode).
qint64 RoundMs(double seconds)
{
    // Rounding matters because a plain cast cuts off the fraction: 1.2346 seconds gives 1235 here,
    // not 1234.
    return static_cast<qint64>(std::nearbyint(seconds * 1000.0));
}

} // namespace

void TMPVPlayer::OpenMedia(const QString &path, qint32 startMs, const QString &audioFile)
{
    // Success is read from FInitialized; on failure the stored file name and start position keep
    // their old values.
    Initialize();
    if (!FInitialized)
        return;
    FStartPosition = startMs;
    FFileName = path;
    if (audioFile.isEmpty()) {
        // A start is awaited only once libmpv has accepted the command, which it reports with 0.
        if (Command({QStringLiteral("loadfile"), FFileName}) == 0)
            FAwaitingStart = true;
    } else {
        LoadFileWithAudio(FFileName, audioFile);
    }
}

// Sends "loadfile" as a map of named arguments, with a nested options map that holds the audio
// file. The nodes only point at the local buffers and arrays below, so these must all stay alive
// until mpv_command_node returns. The outcome is left in FLastError.
void TMPVPlayer::LoadFileWithAudio(const QString &path, const QString &audioFile)
{
    if (!CanCall(MPVClient.mpv_command_node)) {
        FLastError = MPV_ERROR_UNINITIALIZED;
        return;
    }
    // By name: newer libmpv put an index where the options once stood, so positional
    // options would be taken for the index and the command would fail.
    const auto string = [](const QByteArray &text) {
        mpv_node n{};
        n.format = MPV_FORMAT_STRING;
        // The cast is needed because the node's field is a non-const pointer. The node borrows the
        // bytes, so the QByteArray passed in must outlive it.
        n.u.string = const_cast<char *>(text.constData());
        return n;
    };
    const QByteArray name("loadfile"), url = path.toUtf8(), flags("replace"), audio = audioFile.toUtf8();
    // The "-append" form takes its value as one list item, so a path that contains the list
    // separator stays whole.
    char optionKey[] = "audio-files-append";
    char *optionKeys[] = {optionKey};
    mpv_node optionValues[] = {string(audio)};
    mpv_node_list optionList{1, optionValues, optionKeys};
    mpv_node options{};
    options.format = MPV_FORMAT_NODE_MAP;
    options.u.list = &optionList;

    char keyName[] = "name", keyUrl[] = "url", keyFlags[] = "flags", keyOptions[] = "options";
    char *keys[] = {keyName, keyUrl, keyFlags, keyOptions};
    mpv_node values[] = {string(name), string(url), string(flags), options};
    mpv_node_list list{4, values, keys};
    mpv_node command{};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &list;
    // No result node is requested, so there is nothing to free afterwards.
    FLastError = MPVClient.mpv_command_node(FMPVHandle.get(), &command, nullptr);
    if (FLastError == 0)
        FAwaitingStart = true;
}

void TMPVPlayer::SetPause(bool value)
{
    // The property is written before the handler runs, so a handler that asks for the pause state
    // reads it after the change.
    SetFlagProperty("pause", value);
    if (value) {
        if (OnPause)
            OnPause(this);
    } else if (OnPlay) {
        OnPlay(this);
    }
}

void TMPVPlayer::TogglePause()
{
    // Two zeros clear the loop and return before the seek in SetABLoop, so toggling does not move
    // the position.
    SetABLoop(0, 0, -1);
    if (IsPlaying())
        SetPause(true);
    else
        Resume(true);
}

// Without force this acts only on a paused player; with force it skips that check. At the end of
// the file it rewinds to 0 before unpausing.
void TMPVPlayer::Resume(bool force)
{
    if (!force && !IsPaused())
        return;
    // The last frame of a video starts before the duration, so "at the end" is also
    // libmpv's own end-of-file flag; otherwise Play at the end would do nothing.
    if (GetPositionMs() == static_cast<qint32>(GetDurationMs()) || GetFlagProperty("eof-reached"))
        SetPositionMs(0);
    SetPause(false);
}

void TMPVPlayer::Stop()
{
    SetABLoop(0, 0, -1);
    // The check keeps OnPause from being called again when the player is already paused. The file
    // stays loaded; Unload is what sends libmpv's own stop.
    if (!IsPaused())
        SetPause(true);
    SetPositionMs(0);
    if (OnStop)
        OnStop(this);
}

void TMPVPlayer::Unload()
{
    Command({QStringLiteral("stop")});
}

bool TMPVPlayer::IsPaused()
{
    return GetFlagProperty("pause");
}

bool TMPVPlayer::IsPlaying()
{
    return !IsPaused();
}

qint64 TMPVPlayer::GetDurationMs()
{
    return RoundMs(GetDoubleProperty("duration"));
}

qint32 TMPVPlayer::GetPositionMs()
{
    return static_cast<qint32>(RoundMs(GetDoubleProperty("time-pos")));
}

void TMPVPlayer::SetPositionMs(qint32 ms)
{
    SetDoubleProperty("time-pos", ms / 1000.0);
}

void TMPVPlayer::SeekMs(qint32 ms, bool absolute)
{
    // A relative seek adds a signed offset: at 10000 ms, -3000 leads to 7000.
    SetPositionMs(absolute ? ms : GetPositionMs() + ms);
}

// A single frame uses libmpv's own step commands, while larger counts become a seek by computed
// time, which needs a known frame rate.
void TMPVPlayer::StepFrames(qint32 frames, bool forward)
{
    if (frames > 1) {
        // Several frames: seek by their duration at the container's frame rate.
        const double fps = GetFps();
        // Written as a negation so that a NaN rate is turned away along with zero and negative
        // ones, before the division below.
        if (!(fps > 0))
            return;
        // For example, 10 frames at 25 fps give 10 / 25 * 1000 = 400 ms.
        const auto distance =
            static_cast<qint32>(std::nearbyint(static_cast<float>(frames) / static_cast<float>(fps) * 1000.0f));
        SetPositionMs(GetPositionMs() + (forward ? distance : -distance));
        return;
    }
    if (Command({QString::fromLatin1(forward ? "frame-step" : "frame-back-step")}) == 0 && IsPaused() != forward &&
        OnPause)
        OnPause(this);
}

void TMPVPlayer::StepForward(qint32 frames)
{
    StepFrames(frames, true);
}

void TMPVPlayer::StepBackward(qint32 frames)
{
    StepFrames(frames, false);
}

void TMPVPlayer::SetSpeed(quint16 percent)
{
    // libmpv takes speed as a factor, so 150 percent becomes 1.5.
    SetDoubleProperty("speed", percent / 100.0);
}

quint8 TMPVPlayer::GetVolume()
{
    return static_cast<quint8>(GetInt64Property("volume") & 0xFF);
}

void TMPVPlayer::SetVolume(quint8 volume)
{
    SetInt64Property("volume", volume);
}

// Zero for both ends clears the loop. Otherwise this seeks to a, sets both ends and the count, and
// resumes a paused player. A count of 0 or less, such as the default-like -1, loops without end.
void TMPVPlayer::SetABLoop(qint32 a, qint32 b, qint32 count)
{
    if (a == 0 && b == 0) {
        SetOption(QStringLiteral("ab-loop-a=no"));
        SetOption(QStringLiteral("ab-loop-b=no"));
        return;
    }
    SeekMs(a, true);
    SetOption(QStringLiteral("ab-loop-a=") + MsToTimeText(a));
    SetOption(QStringLiteral("ab-loop-b=") + MsToTimeText(b));
    // libmpv's count 0 turns looping off; a loop without a count goes on until cleared.
    SetOption(QStringLiteral("ab-loop-count=") + (count > 0 ? QString::number(count) : QStringLiteral("inf")));
    if (IsPaused())
        Resume(false);
}

void TMPVPlayer::ScreenshotToFile(const QString &path, qint32 mode)
{
    // Modes other than 0 and 2 fall back to "video".
    const QString flags = mode == 0 ? QStringLiteral("subtitles") : mode == 2 ? QStringLiteral("window") : QStringLiteral("video");
    Command({QStringLiteral("screenshot-to-file"), path, flags});
}

void TMPVPlayer::SetVideoFilters(quint32 mask)
{
    // Assigning "vf" replaces the whole filter list, so the mask has to describe each filter that
    // should remain active.
    SetOption(QStringLiteral("vf=") + VideoFilterChain(mask));
}

void TMPVPlayer::ShowText(const QString &text, qint32 durationMs)
{
    if (FInitialized)
        Command({QStringLiteral("show-text"), text, qint64(durationMs)});
}

QVector<TAudioDevice> TMPVPlayer::AudioDevices()
{
    // The freeing function is checked before the query, since without it the returned list could
    // not be released.
    if (!CanCall(MPVClient.mpv_get_property) || !MPVClient.mpv_free_node_contents)
        return {};
    mpv_node node{};
    if (MPVClient.mpv_get_property(FMPVHandle.get(), "audio-device-list", MPV_FORMAT_NODE, &node) != 0)
        return {};
    QVector<TAudioDevice> devices = ReadAudioDeviceList(node);
    // Released only after the devices have been read out of the node; the failed query above
    // leaves nothing to free.
    MPVClient.mpv_free_node_contents(&node);
    return devices;
}
