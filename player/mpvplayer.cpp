#include "player/mpvplayer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <string>
#include <vector>

#include "player/mpvclient.h"
#include "player/mpvplayer_gl.h"
#include "player/mpvplayer_thread.h"

const TMPVPlayerFilterInfo MPVPlayerFilters[MPVFilterCount] = {
    {"hflip", ""},
    {"vflip", ""},
    {"convolution", "0 -1 0 -1 5 -1 0 -1 0:0 -1 0 -1 5 -1 0 -1 0:0 -1 0 -1 5 -1 0 -1 0:0 -1 0 -1 5 -1 0 -1 0"},
    {"convolution", "1 1 1 1 1 1 1 1 1:1 1 1 1 1 1 1 1 1:1 1 1 1 1 1 1 1 1:1 1 1 1 1 1 1 1 1:1/9:1/9:1/9:1/9"},
    {"convolution",
     "1 1 1 1 -8 1 1 1 1:1 1 1 1 -8 1 1 1 1:1 1 1 1 -8 1 1 1 1:1 1 1 1 -8 1 1 1 1:5:5:5:1:0:128:128:0"},
    {"convolution", "-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2"},
    {"curves", "preset=color_negative"},
    {"curves", "preset=vintage"},
    {"histogram", ""},
    {"oscilloscope", "x=0.5:y=0:s=1"},
    {"owdenoise", ""},
    {"pixelize", ""},
    {"smartblur", ""},
    {"vibrance", "intensity=0.5"},
    {"dctdnoiz", ""},
    {"atadenoise", ""},
    {"framerate", ""},
};

namespace {

const char *const kDefaultOptions[] = {
    "hwdec=no",          "keep-open=always",      "vd-lavc-dr=no", "hr-seek=yes",
    "hr-seek-framedrop=no", "seekbarkeyframes=no", "ytdl=yes",
};

QString OptionName(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? text : text.left(eq);
}

// Sorted insert without regard to case; an exact duplicate is dropped.
void InsertSorted(QStringList &list, const QString &text)
{
    if (list.contains(text))
        return;
    auto it = std::lower_bound(list.begin(), list.end(), text, [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    list.insert(it, text);
}

// Rounds to the nearest, ties to even (the default floating-point rounding mode).
qint64 RoundMs(double seconds)
{
    return static_cast<qint64>(std::nearbyint(seconds * 1000.0));
}

} // namespace

QString MsToTimeText(qint32 ms)
{
    const qint32 h = ms / 3600000;
    qint32 rest = ms % 3600000;
    const qint32 m = rest / 60000;
    rest %= 60000;
    const qint32 s = rest / 1000;
    const qint32 z = rest % 1000;
    return QString::asprintf("%.2d:%.2d:%.2d.%.3d", h, m, s, z);
}

QString VideoFilterChain(quint32 mask)
{
    QString chain;
    for (int i = 0; i < MPVFilterCount; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (!chain.isEmpty())
            chain += QLatin1Char(',');
        chain += QLatin1String(MPVPlayerFilters[i].FilterName);
        if (*MPVPlayerFilters[i].FilterParams)
            chain += QLatin1Char('=') + QLatin1String(MPVPlayerFilters[i].FilterParams);
    }
    return chain;
}

const char *LogLevelText(TMPVPlayerLogLevel level)
{
    static const char *const texts[] = {"no", "fatal", "error", "warn", "info", "status", "v", "debug", "trace"};
    return texts[level];
}

TMPVPlayer::TMPVPlayer(QWidget *parent, const QString &libraryPath)
    : QWidget(parent)
    , FLibraryPath(libraryPath.isEmpty() ? QString::fromUtf8(DefaultMPVLibraryName) : libraryPath)
{
    // libmpv draws into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(320, 240);

    for (const char *option : kDefaultOptions)
        InsertSorted(FOptions, QString::fromLatin1(option));

    FTimer.setInterval(140);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    FLastTimePos = -1;

    FLastError = LoadClientLibrary(FLibraryPath);
}

TMPVPlayer::~TMPVPlayer()
{
    Uninitialize();
    FTimer.stop();
    UnloadClientLibrary();
}

void TMPVPlayer::SetRendererMode(TMPVPlayerRenderMode mode)
{
    if (!FInitialized)
        FRendererMode = mode;
}

void TMPVPlayer::AddOption(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString name = OptionName(text);
    FOptions.removeIf([&](const QString &line) { return OptionName(line) == name && line != text; });
    InsertSorted(FOptions, text);
}

bool TMPVPlayer::LoadEngine()
{
    FLastError = ProbeEngine(FLibraryPath);
    return FLastError == 0;
}

bool TMPVPlayer::Initialize()
{
    if (FInitialized)
        return false;
    if (!IsClientLibraryLoaded())
        return false;

    FMPVHandle = CreateHandle();
    if (!FMPVHandle) {
        FLastError = MPV_ERROR_UNSUPPORTED;
        UnloadClientLibrary();
        return false;
    }

    QStringList options = FOptions;
    if (!AutoStartPlayback)
        options << QStringLiteral("pause");
    if (!AutoLoadSubtitle)
        options << QStringLiteral("sub=no");
    if (!KeepAspect)
        options << QStringLiteral("no-keepaspect");
    // The render API needs libmpv's own output for it; any other would open a window.
    if (FRendererMode == rmOpenGL)
        options << QStringLiteral("vo=libmpv");
    for (const QString &option : options) {
        SetOption(option);
        // An older libmpv takes one name where a newer one takes a list of
        // alternatives: it gets the first.
        const int comma = option.indexOf(QLatin1Char(','), option.indexOf(QLatin1Char('=')));
        const bool refused = FLastError == MPV_ERROR_OPTION_FORMAT || FLastError == MPV_ERROR_OPTION_ERROR;
        if (refused && option.contains(QLatin1Char('=')) && comma > 0)
            SetOption(option.left(comma));
    }

    if (FRendererMode == rmEmbedding) {
        int64_t wid = static_cast<int64_t>(winId());
        FLastError = MPVClient.mpv_set_option(FMPVHandle.get(), "wid", MPV_FORMAT_INT64, &wid);
        if (FLastError != 0) {
            FMPVHandle.reset();
            return false;
        }
    }

    MPVClient.mpv_observe_property(FMPVHandle.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    MPVClient.mpv_observe_property(FMPVHandle.get(), 0, "cache-buffering-state", MPV_FORMAT_INT64);
    // The track list and the selected tracks change at load, by libmpv's own choice
    // and by added files; the host's menus follow them.
    for (const char *name : {"track-list", "aid", "sid"})
        MPVClient.mpv_observe_property(FMPVHandle.get(), 0, name, MPV_FORMAT_NONE);

    FLastError = MPVClient.mpv_initialize(FMPVHandle.get());
    if (FLastError != 0) {
        FMPVHandle.reset();
        return false;
    }

    FLastError = MPVClient.mpv_request_log_messages(FMPVHandle.get(), LogLevelText(LogLevel));

    FThreadEvent = std::make_unique<TMPVPlayerThreadEvent>(false);
    FThreadEvent->OnEvent = [this](QObject *sender) { HandleEvents(sender); };
    MPVClient.mpv_set_wakeup_callback(FMPVHandle.get(), &TMPVPlayer::WakeupCallback, this);

    if (FRendererMode == rmOpenGL)
        CreateGLOutput();

    FInitialized = true;
    return true;
}

void TMPVPlayer::Uninitialize()
{
    if (!FInitialized)
        return;
    Command({QStringLiteral("stop")});
    FTimer.stop();
    FLastTimePos = -1;
    // Dependants first, in this order: no wake-up can reach the notifier once the
    // callback is cleared (libmpv holds its lock while calling it), and the
    // notifier's thread ends before the handle goes. The core, with its video
    // output, goes while the panel's window still exists.
    if (CanCall(MPVClient.mpv_set_wakeup_callback))
        MPVClient.mpv_set_wakeup_callback(FMPVHandle.get(), nullptr, this);
    if (FThreadEvent) {
        FThreadEvent->OnEvent = nullptr;
        FThreadEvent.reset();
    }
    // The render context must be gone before the handle.
    FreeGLOutput();
    FMPVHandle.reset();
    FAwaitingStart = false;
    FStartedEntry = -1;
    FStartedLoaded = false;
    FTrackList.clear();
    FFileName.clear();
    FInitialized = false;
}

void TMPVPlayer::WakeupCallback(void *context)
{
    if (!context)
        return;
    auto *self = static_cast<TMPVPlayer *>(context);
    if (self->FThreadEvent)
        self->FThreadEvent->Signal();
}

void TMPVPlayer::SetOption(const QString &text)
{
    if (!CanCall(MPVClient.mpv_set_option_string) || text.isEmpty())
        return;
    const int eq = text.indexOf(QLatin1Char('='));
    const QByteArray name = (eq < 0 ? text : text.left(eq)).toUtf8();
    const QByteArray value = eq < 0 ? QByteArray() : text.mid(eq + 1).toUtf8();
    FLastError = MPVClient.mpv_set_option_string(FMPVHandle.get(), name.constData(), value.constData());
}

qint32 TMPVPlayer::Command(const QVector<TMPVCommandArg> &args, qint64 replyId)
{
    if (args.isEmpty())
        return MPV_ERROR_INVALID_PARAMETER;
    if (!FInitialized || !CanCall(MPVClient.mpv_command) || !MPVClient.mpv_command_async) {
        FLastError = MPV_ERROR_UNINITIALIZED;
        return FLastError;
    }
    std::vector<QByteArray> texts;
    texts.reserve(args.size());
    for (const TMPVCommandArg &arg : args) {
        if (const auto *s = std::get_if<QString>(&arg))
            texts.push_back(s->toUtf8());
        else if (const auto *n = std::get_if<qint64>(&arg))
            texts.push_back(QByteArray::number(*n));
        else
            texts.push_back(QString(std::get<QChar>(arg)).toUtf8());
    }
    std::vector<const char *> argv;
    for (const QByteArray &t : texts)
        argv.push_back(t.constData());
    argv.push_back(nullptr);
    if (replyId <= 0)
        FLastError = MPVClient.mpv_command(FMPVHandle.get(), argv.data());
    else
        FLastError = MPVClient.mpv_command_async(FMPVHandle.get(), static_cast<uint64_t>(replyId), argv.data());
    return FLastError;
}

namespace {

template <typename T>
T ReadProperty(mpv_handle *h, const char *name, mpv_format format, qint64 replyId, qint32 &lastError)
{
    T value{};
    if (!h || !MPVClient.mpv_get_property || !MPVClient.mpv_get_property_async) {
        lastError = MPV_ERROR_UNINITIALIZED;
        return value;
    }
    if (replyId <= 0) {
        lastError = MPVClient.mpv_get_property(h, name, format, &value);
        if (lastError != 0)
            return T{};
        return value;
    }
    lastError = MPVClient.mpv_get_property_async(h, static_cast<uint64_t>(replyId), name, format);
    return T{};
}

template <typename T>
void WriteProperty(mpv_handle *h, const char *name, mpv_format format, T value, qint64 replyId, qint32 &lastError)
{
    if (!h || !MPVClient.mpv_set_property || !MPVClient.mpv_set_property_async) {
        lastError = MPV_ERROR_UNINITIALIZED;
        return;
    }
    if (replyId <= 0)
        lastError = MPVClient.mpv_set_property(h, name, format, &value);
    else
        lastError = MPVClient.mpv_set_property_async(h, static_cast<uint64_t>(replyId), name, format, &value);
}

} // namespace

bool TMPVPlayer::GetFlagProperty(const char *name, qint64 replyId)
{
    if (!FInitialized)
        return false;
    return ReadProperty<int>(FMPVHandle.get(), name, MPV_FORMAT_FLAG, replyId, FLastError) == 1;
}

void TMPVPlayer::SetFlagProperty(const char *name, bool value, qint64 replyId)
{
    if (FInitialized)
        WriteProperty<int>(FMPVHandle.get(), name, MPV_FORMAT_FLAG, value ? 1 : 0, replyId, FLastError);
}

double TMPVPlayer::GetDoubleProperty(const char *name, qint64 replyId)
{
    if (!FInitialized)
        return 0.0;
    return ReadProperty<double>(FMPVHandle.get(), name, MPV_FORMAT_DOUBLE, replyId, FLastError);
}

void TMPVPlayer::SetDoubleProperty(const char *name, double value, qint64 replyId)
{
    if (FInitialized)
        WriteProperty<double>(FMPVHandle.get(), name, MPV_FORMAT_DOUBLE, value, replyId, FLastError);
}

qint64 TMPVPlayer::GetInt64Property(const char *name, qint64 replyId)
{
    if (!FInitialized)
        return 0;
    return ReadProperty<int64_t>(FMPVHandle.get(), name, MPV_FORMAT_INT64, replyId, FLastError);
}

void TMPVPlayer::SetInt64Property(const char *name, qint64 value, qint64 replyId)
{
    if (FInitialized)
        WriteProperty<int64_t>(FMPVHandle.get(), name, MPV_FORMAT_INT64, value, replyId, FLastError);
}

void TMPVPlayer::OpenMedia(const QString &path, qint32 startMs, const QString &audioFile)
{
    Initialize();
    if (!FInitialized)
        return;
    FStartPosition = startMs;
    FFileName = path;
    if (audioFile.isEmpty()) {
        if (Command({QStringLiteral("loadfile"), FFileName}) == 0)
            FAwaitingStart = true;
    } else {
        LoadFileWithAudio(FFileName, audioFile);
    }
}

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
        n.u.string = const_cast<char *>(text.constData());
        return n;
    };
    const QByteArray name("loadfile"), url = path.toUtf8(), flags("replace"), audio = audioFile.toUtf8();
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
    FLastError = MPVClient.mpv_command_node(FMPVHandle.get(), &command, nullptr);
    if (FLastError == 0)
        FAwaitingStart = true;
}

void TMPVPlayer::SetPause(bool value)
{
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
    SetABLoop(0, 0, -1);
    if (IsPlaying())
        SetPause(true);
    else
        Resume(true);
}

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
    if (!IsPaused())
        SetPause(true);
    SetPositionMs(0);
    if (OnStop)
        OnStop(this);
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
    SetPositionMs(absolute ? ms : GetPositionMs() + ms);
}

void TMPVPlayer::StepFrames(qint32 frames, bool forward)
{
    if (frames > 1) {
        // Several frames: seek by their duration at the container's frame rate.
        const double fps = GetFps();
        if (!(fps > 0))
            return;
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
    SetOption(QStringLiteral("ab-loop-count=") + QString::number(count > 0 ? count : 0));
    if (IsPaused())
        Resume(false);
}

void TMPVPlayer::ScreenshotToFile(const QString &path, qint32 mode)
{
    const QString flags = mode == 0 ? QStringLiteral("subtitles") : mode == 2 ? QStringLiteral("window") : QStringLiteral("video");
    Command({QStringLiteral("screenshot-to-file"), path, flags});
}

void TMPVPlayer::SetVideoFilters(quint32 mask)
{
    SetOption(QStringLiteral("vf=") + VideoFilterChain(mask));
}

// ---- Events -------------------------------------------------------------------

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
                if (prop->data && prop->format == MPV_FORMAT_FLAG && *static_cast<int *>(prop->data) == 1) {
                    SetPause(true);
                    if (OnEndFile)
                        OnEndFile(sender, 0);
                }
            } else if (name == "cache-buffering-state") {
                if (prop->data && prop->format == MPV_FORMAT_INT64 && OnBuffering)
                    OnBuffering(sender, static_cast<qint32>(*static_cast<int64_t *>(prop->data)));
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

// ---- Tracks and media properties -------------------------------------------------

void TMPVPlayer::RefreshTrackList()
{
    if (!CanCall(MPVClient.mpv_get_property) || !MPVClient.mpv_free_node_contents)
        return;
    mpv_node node{};
    FLastError = MPVClient.mpv_get_property(FMPVHandle.get(), "track-list", MPV_FORMAT_NODE, &node);
    if (FLastError != 0)
        return;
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

void TMPVPlayer::SelectTrack(qint32 index)
{
    if (index < 0 || index > TrackListHigh())
        return;
    static const char *const properties[] = {"vid", "aid", "sid"};
    const TMPVPlayerTrackInfo &t = FTrackList[index];
    if (t.TrackType >= 0 && t.TrackType <= 2)
        SetInt64Property(properties[t.TrackType], t.ID);
}

void TMPVPlayer::AddTrack(qint32 kind, const QString &path)
{
    if (path.isEmpty())
        return;
    static const char *const commands[] = {"video-add", "audio-add", "sub-add"};
    if (kind < 0 || kind > 2)
        return;
    Command({QString::fromLatin1(commands[kind]), path});
}

qint64 TMPVPlayer::GetVideoWidth() { return GetInt64Property("width"); }
qint64 TMPVPlayer::GetVideoHeight() { return GetInt64Property("height"); }
qint64 TMPVPlayer::GetFrameCount() { return GetInt64Property("estimated-frame-count"); }
double TMPVPlayer::GetFps() { return GetDoubleProperty("container-fps"); }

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

// ---- Panel input ------------------------------------------------------------------

void TMPVPlayer::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TMPVPlayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void TMPVPlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    FPressed = false;
}

void TMPVPlayer::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
}

void TMPVPlayer::contextMenuEvent(QContextMenuEvent *event)
{
    if (PopupMenu)
        PopupMenu->popup(event->globalPos());
}
