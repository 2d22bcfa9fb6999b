// The player component: construction, options, the engine's life cycle, commands
// and properties. Playback, events, tracks and panel input have files of their own.
#include "player/mpvplayer.h"

#include <string>
#include <vector>

#include "player/mpvclient.h"
#include "player/mpvplayer_gl.h"
#include "player/mpvplayer_thread.h"

// Bit i of the mask given to VideoFilterChain selects row i, so moving a row changes what existing
// masks mean. Rows and MPVFilterCount must agree, because a missing row would be zero-filled and
// still be visited.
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

// The constructor puts these into FOptions; AddOption with the same name replaces them.
const char *const kDefaultOptions[] = {
    "hwdec=no",          "keep-open=always",      "vd-lavc-dr=no", "hr-seek=yes",
    "hr-seek-framedrop=no", "seekbarkeyframes=no", "ytdl=yes",
};

// The part before the first '=': "hwdec=no" gives "hwdec", and a bare "pause" is its own name.
QString OptionName(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? text : text.left(eq);
}

// Sorted insert without regard to case; an exact duplicate is dropped.
void InsertSorted(QStringList &list, const QString &text)
{
    // The duplicate test is case-sensitive although the order is not, so "A=1" and "a=1" both
    // stay, side by side. The binary search needs the list to be sorted by this same comparison.
    if (list.contains(text))
        return;
    auto it = std::lower_bound(list.begin(), list.end(), text, [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    list.insert(it, text);
}

} // namespace

QString MsToTimeText(qint32 ms)
{
    // Each remainder feeds the next smaller unit: 3723004 ms is 1 h with 123004 left, 2 min with
    // 3004 left, then 3 s and 4 ms, giving "01:02:03.004".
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
    // Builds the filters in table order, separated by commas. Mask 0x81 has bits 0 and 7 set and
    // gives "hflip,curves=preset=vintage". Bits beyond the table are ignored, and 0 gives an empty
    // chain.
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
    // The enum's values index this table directly, so both must keep the same order.
    static const char *const texts[] = {"no", "fatal", "error", "warn", "info", "status", "v", "debug", "trace"};
    return texts[level];
}

TMPVPlayer::TMPVPlayer(QWidget *parent, const QString &libraryPath)
    : QWidget(parent)
    , FLibraryPath(libraryPath.isEmpty() ? QString::fromUtf8(DefaultMPVLibraryName) : libraryPath)
{
    // libmpv draws into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    // Without this, Qt would turn every parent widget into a native window as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    // Delivers mouse moves while no button is held, too.
    setMouseTracking(true);
    resize(320, 240);

    for (const char *option : kDefaultOptions)
        InsertSorted(FOptions, QString::fromLatin1(option));

    FTimer.setInterval(140);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    FLastTimePos = -1;

    // A failed load does not stop construction: the error stays in FLastError, and Initialize
    // refuses to start while no library is loaded.
    FLastError = LoadClientLibrary(FLibraryPath);
}

TMPVPlayer::~TMPVPlayer()
{
    // Must come before the unload, since shutting the engine down still calls through the client
    // table and runs libmpv's code.
    Uninitialize();
    FTimer.stop();
    UnloadClientLibrary();
}

void TMPVPlayer::SetRendererMode(TMPVPlayerRenderMode mode)
{
    // Fixed once the engine runs, because Initialize has already chosen the options, window
    // embedding and OpenGL output by this mode.
    if (!FInitialized)
        FRendererMode = mode;
}

void TMPVPlayer::AddOption(const QString &text)
{
    if (text.isEmpty())
        return;
    // The latest value of a name wins: adding "hwdec=auto" removes "hwdec=no". An identical line
    // is left in place, and InsertSorted then adds nothing.
    const QString name = OptionName(text);
    FOptions.removeIf([&](const QString &line) { return OptionName(line) == name && line != text; });
    InsertSorted(FOptions, text);
}

bool TMPVPlayer::LoadEngine()
{
    // Success says that the library can start an engine, not that it stays bound: ProbeEngine
    // empties the table again when it did the loading itself.
    FLastError = ProbeEngine(FLibraryPath);
    return FLastError == 0;
}

bool TMPVPlayer::Initialize()
{
    // A second call returns false and leaves the running engine untouched.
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

    // Works on a copy, so the switches below are read afresh at each start and never pile up in
    // FOptions. They are set after the caller's options.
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
        // Only a refused value is retried: "x=a,b" becomes "x=a". The test for '=' also guards the
        // comma search, which has no proper starting point without one. An option that still fails
        // does not stop the start; later steps overwrite FLastError.
        const bool refused = FLastError == MPV_ERROR_OPTION_FORMAT || FLastError == MPV_ERROR_OPTION_ERROR;
        if (refused && option.contains(QLatin1Char('=')) && comma > 0)
            SetOption(option.left(comma));
    }

    if (FRendererMode == rmEmbedding) {
        // libmpv needs the window id before mpv_initialize to draw into this widget instead of
        // opening its own window. winId creates the native window if there is none yet.
        int64_t wid = static_cast<int64_t>(winId());
        FLastError = MPVClient.mpv_set_option(FMPVHandle.get(), "wid", MPV_FORMAT_INT64, &wid);
        if (FLastError != 0) {
            // Destroys the half-prepared handle; the library stays loaded, so Initialize can be
            // called again.
            FMPVHandle.reset();
            return false;
        }
    }

    // Observers are registered before the engine starts, so that early changes are reported as
    // well. The ones with MPV_FORMAT_NONE below announce a change without carrying the value.
    MPVClient.mpv_observe_property(FMPVHandle.get(), 0, "eof-reached", MPV_FORMAT_FLAG);
    MPVClient.mpv_observe_property(FMPVHandle.get(), 0, "cache-buffering-state", MPV_FORMAT_INT64);
    // The track list and the selected tracks change at load, by libmpv's own choice
    // and by added files; the host's menus follow them.
    for (const char *name : {"track-list", "aid", "sid"})
        MPVClient.mpv_observe_property(FMPVHandle.get(), 0, name, MPV_FORMAT_NONE);
    // The OpenGL output draws only when libmpv asks, and it does not ask when its
    // video output closes.
    if (FRendererMode == rmOpenGL)
        MPVClient.mpv_observe_property(FMPVHandle.get(), 0, "vo-configured", MPV_FORMAT_FLAG);

    FLastError = MPVClient.mpv_initialize(FMPVHandle.get());
    if (FLastError != 0) {
        FMPVHandle.reset();
        return false;
    }

    // A refused log level shows only in FLastError; the engine starts all the same.
    FLastError = MPVClient.mpv_request_log_messages(FMPVHandle.get(), LogLevelText(LogLevel));

    // The notifier and its handler must exist before the callback is set, because libmpv may call
    // it from its own thread as soon as it is registered.
    FThreadEvent = std::make_unique<TMPVPlayerThreadEvent>(false);
    FThreadEvent->OnEvent = [this](QObject *sender) { HandleEvents(sender); };
    MPVClient.mpv_set_wakeup_callback(FMPVHandle.get(), &TMPVPlayer::WakeupCallback, this);

    if (FRendererMode == rmOpenGL)
        CreateGLOutput();

    // Set last: until here Command and the property methods refuse to work, also while
    // CreateGLOutput runs.
    FInitialized = true;
    return true;
}

void TMPVPlayer::Uninitialize()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit one.
    if (!FInitialized)
        return;
    // Sent while FInitialized is still true, since Command would reject it afterwards.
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
    // Clears what belonged to the old engine, so that a later Initialize does not start with its
    // entry, tracks or file name.
    FAwaitingStart = false;
    FStartedEntry = -1;
    FStartedLoaded = false;
    FTrackList.clear();
    FFileName.clear();
    FVideoConfigured = false;
    FInitialized = false;
}

void TMPVPlayer::WakeupCallback(void *context)
{
    if (!context)
        return;
    // libmpv takes a plain function, so the player comes back as the context pointer. Client
    // functions must not be called from this callback; it only signals, and HandleEvents does the
    // work.
    auto *self = static_cast<TMPVPlayer *>(context);
    if (self->FThreadEvent)
        self->FThreadEvent->Signal();
}

void TMPVPlayer::SetOption(const QString &text)
{
    if (!CanCall(MPVClient.mpv_set_option_string) || text.isEmpty())
        return;
    // Splits at the first '=' only, so a value may contain more: "vf=curves=preset=vintage" sets
    // vf to "curves=preset=vintage".
    const int eq = text.indexOf(QLatin1Char('='));
    const QByteArray name = (eq < 0 ? text : text.left(eq)).toUtf8();
    const QByteArray value = eq < 0 ? QByteArray() : text.mid(eq + 1).toUtf8();
    FLastError = MPVClient.mpv_set_option_string(FMPVHandle.get(), name.constData(), value.constData());
}

qint32 TMPVPlayer::Command(const QVector<TMPVCommandArg> &args, qint64 replyId)
{
    // Returned without touching FLastError, unlike the failures below.
    if (args.isEmpty())
        return MPV_ERROR_INVALID_PARAMETER;
    if (!FInitialized || !CanCall(MPVClient.mpv_command) || !MPVClient.mpv_command_async) {
        FLastError = MPV_ERROR_UNINITIALIZED;
        return FLastError;
    }
    // Owns the UTF-8 bytes that argv points into, so it must be complete before the pointers are
    // taken and must outlive the call. A number is sent as decimal text: 10 becomes "10".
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
    // libmpv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Without a positive id the call waits for the command. With one, the code returned only tells
    // whether the request was queued; the outcome arrives as an event carrying that id.
    if (replyId <= 0)
        FLastError = MPVClient.mpv_command(FMPVHandle.get(), argv.data());
    else
        FLastError = MPVClient.mpv_command_async(FMPVHandle.get(), static_cast<uint64_t>(replyId), argv.data());
    return FLastError;
}

namespace {

// T must be the type libmpv writes for format: int for a flag, double, or int64_t, since the value
// is passed as an untyped pointer. A failed or asynchronous read returns zero; in the second case
// the real value comes with the reply event.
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

// T and format must match as in ReadProperty. The address of the local value is enough even for
// the asynchronous call, because libmpv copies the data before returning.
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
    // False also stands for a failed read, a queued request or an engine not started. FLastError
    // reveals a failed read, but is left unchanged when the engine is not running.
    return ReadProperty<int>(FMPVHandle.get(), name, MPV_FORMAT_FLAG, replyId, FLastError) == 1;
}

void TMPVPlayer::SetFlagProperty(const char *name, bool value, qint64 replyId)
{
    // A libmpv flag is an int, so the bool is widened before its address is passed on.
    if (FInitialized)
        WriteProperty<int>(FMPVHandle.get(), name, MPV_FORMAT_FLAG, value ? 1 : 0, replyId, FLastError);
}

double TMPVPlayer::GetDoubleProperty(const char *name, qint64 replyId)
{
    if (!FInitialized)
        return 0.0;
    // An unreadable property gives 0.0, which ReadChapterList turns into a start time of 0.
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
    // Reads as int64_t, the type libmpv writes, and converts on return. A missing property gives
    // 0, so ReadChapterList sees no chapters when there is no count.
    return ReadProperty<int64_t>(FMPVHandle.get(), name, MPV_FORMAT_INT64, replyId, FLastError);
}

void TMPVPlayer::SetInt64Property(const char *name, qint64 value, qint64 replyId)
{
    // Before Initialize the value is dropped, not stored for later; settings needed at start go
    // through AddOption.
    if (FInitialized)
        WriteProperty<int64_t>(FMPVHandle.get(), name, MPV_FORMAT_INT64, value, replyId, FLastError);
}
