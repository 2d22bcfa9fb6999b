// libmpv's events on the user-interface thread, and the position timer.
#include "player/mpvplayer.h"

#include "player/mpvclient.h"

void TMPVPlayer::HandleEvents(QObject *sender)
{
    for (;;) {
        // A handler may have stopped the player (destructor, shutdown): stop draining then.
        if (!CanCall(MPVClient.mpv_wait_event))
            return;
        mpv_event *event = MPVClient.mpv_wait_event(FMPVHandle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        const auto replyId = static_cast<qint32>(event->reply_userdata & 0xFFFFFFFFu);
        switch (event->event_id) {
        case MPV_EVENT_SHUTDOWN:
            Uninitialize();
            return;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *msg = static_cast<mpv_event_log_message *>(event->data);
            if (OnLogMessage && msg)
                OnLogMessage(sender, QString::fromUtf8(msg->prefix), QString::fromUtf8(msg->level),
                             QString::fromUtf8(msg->text));
            break;
        }
        case MPV_EVENT_GET_PROPERTY_REPLY:
            if (OnGetReplyEvent)
                OnGetReplyEvent(sender, replyId, event->error, static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_SET_PROPERTY_REPLY:
            if (OnSetReplyEvent)
                OnSetReplyEvent(sender, replyId, event->error);
            break;
        case MPV_EVENT_COMMAND_REPLY:
            if (OnCommandReplyEvent)
                OnCommandReplyEvent(sender, replyId, event->error, static_cast<mpv_event_command *>(event->data));
            break;
        case MPV_EVENT_START_FILE: {
            const auto *start = static_cast<mpv_event_start_file *>(event->data);
            FAwaitingStart = false;
            FStartedEntry = start ? start->playlist_entry_id : 0;
            FStartedLoaded = false;
            if (OnStartFile)
                OnStartFile(sender);
            break;
        }
        case MPV_EVENT_END_FILE:
            EndFile(sender, static_cast<mpv_event_end_file *>(event->data));
            break;
        case MPV_EVENT_FILE_LOADED:
            FStartedLoaded = true;
            FTimer.start();
            FLastTimePos = -1;
            if (FStartPosition > 0) {
                SetPositionMs(FStartPosition);
                FStartPosition = 0;
            }
            if (OnFileLoaded)
                OnFileLoaded(sender);
            break;
        case MPV_EVENT_VIDEO_RECONFIG:
            RefreshTrackList();
            if (OnVideoReconfig)
                OnVideoReconfig(sender);
            break;
        case MPV_EVENT_AUDIO_RECONFIG:
            RefreshTrackList();
            if (OnAudioReconfig)
                OnAudioReconfig(sender);
            break;
        case MPV_EVENT_SEEK:
            if (OnSeek)
                OnSeek(sender, GetPositionMs());
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (OnPlaybackRestart)
                OnPlaybackRestart(sender);
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *prop = static_cast<mpv_event_property *>(event->data);
            if (!prop || !prop->name)
                break;
            const QByteArray name(prop->name);
            if (name == "eof-reached") {
                if (prop->data && prop->format == MPV_FORMAT_FLAG && *static_cast<int *>(prop->data) == 1)
                    HeldAtEnd(sender);
            } else if (name == "cache-buffering-state") {
                if (prop->data && prop->format == MPV_FORMAT_INT64 && OnBuffering)
                    OnBuffering(sender, static_cast<qint32>(*static_cast<int64_t *>(prop->data)));
            } else if (name == "vo-configured") {
                VideoOutputChanged(prop->data && prop->format == MPV_FORMAT_FLAG && *static_cast<int *>(prop->data) == 1);
            } else if (name == "track-list" || name == "aid" || name == "sid") {
                RefreshTrackList();
                if (OnTracksChanged)
                    OnTracksChanged(sender);
            }
            break;
        }
        default:
            break;
        }
    }
}

void TMPVPlayer::EndFile(QObject *sender, const mpv_event_end_file *end)
{
    const qint32 reason = end ? static_cast<qint32>(end->reason) : 0;
    // Only an error of the entry started last, before it loaded, with no newer
    // loadfile sent since, is the failure of the item being opened; an older
    // item's end can still be queued behind a new open.
    if (end && end->reason == MPV_END_FILE_REASON_ERROR && !FAwaitingStart && !FStartedLoaded &&
        end->playlist_entry_id == FStartedEntry && MPVClient.mpv_error_string) {
        const char *text = MPVClient.mpv_error_string(end->error);
        FOpenFailure = QString::fromUtf8(text && *text ? text : "error");
    }
    FEndedFile = end ? PlaylistEntryFile(end->playlist_entry_id) : QString();
    if (OnEndFile)
        OnEndFile(sender, reason);
    FOpenFailure.clear();
    FEndedFile.clear();
}

void TMPVPlayer::HeldAtEnd(QObject *sender)
{
    // The flag is observed, not tied to an item: a "1" can come from the item a newer
    // loadfile is replacing. Pausing for it would start the new item paused, and its
    // own end would never come. Only the item started last, loaded, and still held at
    // its end now is at its end.
    if (FAwaitingStart || !FStartedLoaded || !GetFlagProperty("eof-reached"))
        return;
    SetPause(true);
    FHeldEnd = ReadItemEnd();
    if (OnEndFile)
        OnEndFile(sender, MPV_END_FILE_REASON_EOF);
    FHeldEnd.reset();
}

TItemEnd TMPVPlayer::ReadItemEnd()
{
    TItemEnd end;
    end.PositionMs = GetPositionMs();
    end.DurationMs = GetDurationMs();
    const auto chosen = [this](const char *name) {
        const QString id = GetPropertyString(name);
        return !id.isEmpty() && id != QLatin1String("no");
    };
    end.TrackSelected = chosen("vid") || chosen("aid");
    // Set once the first frame or sample has passed the filters to the output.
    end.PictureOut = !GetPropertyString("video-out-params/w").isEmpty();
    end.SoundOut = !GetPropertyString("audio-out-params/samplerate").isEmpty();
    return end;
}

QString TMPVPlayer::PlaylistEntryFile(int64_t entryId)
{
    if (!CanCall(MPVClient.mpv_get_property) || !MPVClient.mpv_free_node_contents)
        return {};
    mpv_node node{};
    if (MPVClient.mpv_get_property(FMPVHandle.get(), "playlist", MPV_FORMAT_NODE, &node) != 0)
        return {};
    QString file;
    if (node.format == MPV_FORMAT_NODE_ARRAY && node.u.list) {
        for (int i = 0; i < node.u.list->num && file.isEmpty(); ++i) {
            const mpv_node &entry = node.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP || !entry.u.list)
                continue;
            QString name;
            bool match = false;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const QByteArray key(entry.u.list->keys[k]);
                const mpv_node &v = entry.u.list->values[k];
                if (key == "filename" && v.format == MPV_FORMAT_STRING && v.u.string)
                    name = QString::fromUtf8(v.u.string);
                else if (key == "id" && v.format == MPV_FORMAT_INT64)
                    match = v.u.int64 == entryId;
            }
            if (match)
                file = name;
        }
    }
    MPVClient.mpv_free_node_contents(&node);
    return file;
}

void TMPVPlayer::TimerTick()
{
    FTimer.stop();
    const qint32 pos = GetPositionMs();
    if (OnTimeChanged && pos != FLastTimePos) {
        OnTimeChanged(&FTimer, pos);
        FLastTimePos = pos;
    }
    // A handler may have stopped the player meanwhile; the timer runs only while initialized.
    if (FInitialized)
        FTimer.start();
}
