#include "player/seekpreview.h"

#include <QDeadlineTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "player/mpvclient.h"
#include "player/mpvplayer.h"

// ---- The coalescing rule ----------------------------------------------------------

std::optional<qint32> TPreviewQueue::Request(qint32 ms)
{
    if (FRunning) {
        // The picture being made is the one wanted: nothing else has to wait.
        if (!FRunningStale && ms == FRunningMs)
            FPending.reset();
        else
            FPending = ms;
        return std::nullopt;
    }
    if (FShownMs == ms)
        return std::nullopt;
    FRunning = true;
    FRunningMs = ms;
    FRunningStale = false;
    return ms;
}

void TPreviewQueue::Leave()
{
    FPending.reset();
    FShownMs.reset();
    if (FRunning)
        FRunningStale = true;
}

void TPreviewQueue::ItemChanged()
{
    Leave();
}

TPreviewQueue::TFinish TPreviewQueue::Finished()
{
    TFinish finish;
    if (!FRunning)
        return finish;
    FRunning = false;
    finish.Show = !FRunningStale;
    if (finish.Show)
        FShownMs = FRunningMs;
    if (FPending) {
        finish.Next = FPending;
        FRunning = true;
        FRunningMs = *FPending;
        FRunningStale = false;
    }
    FPending.reset();
    return finish;
}

// ---- The worker -------------------------------------------------------------------

namespace {

// How long one picture may take before it is given up (a file on a sleeping disk).
constexpr int kJobTimeoutMs = 10'000;

// Options of the hidden instance: no output, no sound, no subtitles, nothing of the
// user's configuration, paused; keyframe seeks. One decoder thread, so that it takes
// as little as possible from playback and has no frame-thread delay; the decoder hands
// out the first frame at once and skips the deblocking a picture this small does not
// show; the picture is scaled down in the filter chain.
QList<std::pair<QByteArray, QByteArray>> InstanceOptions(QSize box)
{
    return {
        {"config", "no"},
        {"terminal", "no"},
        {"vo", "null"},
        {"ao", "null"},
        {"aid", "no"},
        {"sid", "no"},
        {"audio-display", "no"},
        {"pause", "yes"},
        {"idle", "yes"},
        {"keep-open", "always"},
        {"hr-seek", "no"},
        {"hwdec", "no"},
        {"vd-lavc-threads", "1"},
        {"vd-lavc-skiploopfilter", "all"},
        {"vd-lavc-fast", "yes"},
        {"vd-lavc-o", "flags=+low_delay"},
        {"cache", "no"},
        {"osc", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"resume-playback", "no"},
        {"vf", QByteArrayLiteral("lavfi-scale=w=%1:h=%2:force_original_aspect_ratio=decrease")
                   .replace("%1", QByteArray::number(box.width()))
                   .replace("%2", QByteArray::number(box.height()))},
    };
}

QByteArray SecondsText(qint32 ms)
{
    return QByteArray::number(ms / 1000.0, 'f', 3);
}

} // namespace

// Owns the hidden instance. Post runs on the user-interface thread; the body and
// everything it calls run on the worker thread, which alone uses the handle.
class TSeekPreviewWorker {
public:
    struct TJob {
        QString File;
        qint32 Ms = 0;
        TMPVHandle NewHandle; // a fresh instance to use from now on, or empty
    };
    using TDone = std::function<void(qint32 ms, const QImage &picture, const QString &problem)>;

    TSeekPreviewWorker(QSize box, TDone done)
        : FBox(box)
        , FDone(std::move(done))
        , FMPV(MPVClient) // the entries are read here, on the user-interface thread
        , FThread([this] { Run(); })
    {
    }

    ~TSeekPreviewWorker()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
            WakeLocked();
        }
        FCond.notify_all();
        FThread.join();
    }

    void Post(TJob job)
    {
        {
            std::lock_guard lock(FMutex);
            FJob = std::move(job);
        }
        FCond.notify_all();
    }

    // The instance goes once the running job (if any) has ended; that job ends early.
    void Release()
    {
        {
            std::lock_guard lock(FMutex);
            FRelease = true;
            WakeLocked();
        }
        FCond.notify_all();
    }

private:
    void WakeLocked()
    {
        if (FWakeTarget && FMPV.mpv_wakeup)
            FMPV.mpv_wakeup(FWakeTarget);
    }

    bool Interrupted()
    {
        std::lock_guard lock(FMutex);
        return FStop || FRelease;
    }

    void Run()
    {
        for (;;) {
            std::optional<TJob> job;
            bool release = false;
            {
                std::unique_lock lock(FMutex);
                FCond.wait(lock, [this] { return FStop || FRelease || FJob; });
                if (FStop)
                    break;
                release = FRelease;
                FRelease = false;
                if (!release && FJob) {
                    job = std::move(FJob);
                    FJob.reset();
                }
            }
            if (release) {
                DropHandle();
                continue;
            }
            QString problem;
            QImage picture = Make(*job, &problem);
            FDone(job->Ms, picture, problem);
        }
        DropHandle();
    }

    void DropHandle()
    {
        {
            std::lock_guard lock(FMutex);
            FWakeTarget = nullptr;
        }
        // Stops the instance's threads; takes a moment, which is why it happens here.
        FHandle.reset();
        FLoadedFile.clear();
    }

    QImage Make(TJob &job, QString *problem)
    {
        if (job.NewHandle) {
            DropHandle();
            FHandle = std::move(job.NewHandle);
            if (!SetUp()) {
                *problem = QStringLiteral("the preview could not start libmpv");
                DropHandle();
                return {};
            }
            std::lock_guard lock(FMutex);
            FWakeTarget = FHandle.get();
        }
        if (!FHandle) {
            *problem = QStringLiteral("the preview has no libmpv instance");
            return {};
        }
        const QDeadlineTimer deadline(kJobTimeoutMs);
        if (FLoadedFile != job.File) {
            FLoadedFile.clear();
            if (!Load(job.File, job.Ms, deadline, problem))
                return {};
            FLoadedFile = job.File;
        } else if (!Seek(job.Ms, deadline, problem)) {
            return {};
        }
        return Screenshot(problem);
    }

    bool SetUp()
    {
        mpv_handle *h = FHandle.get();
        for (const auto &[name, value] : InstanceOptions(FBox))
            FMPV.mpv_set_option_string(h, name.constData(), value.constData()); // an unknown one only costs it
        return FMPV.mpv_initialize(h) >= 0;
    }

    bool Load(const QString &file, qint32 ms, const QDeadlineTimer &deadline, QString *problem)
    {
        Drain();
        const QByteArray path = file.toUtf8();
        const QByteArray start = SecondsText(ms);
        FMPV.mpv_set_property_string(FHandle.get(), "start", start.constData());
        const char *args[] = {"loadfile", path.constData(), "replace", nullptr};
        if (FMPV.mpv_command(FHandle.get(), args) < 0) {
            *problem = QStringLiteral("libmpv refused the file");
            return false;
        }
        return WaitForRestart(deadline, problem);
    }

    bool Seek(qint32 ms, const QDeadlineTimer &deadline, QString *problem)
    {
        Drain();
        const QByteArray target = SecondsText(ms);
        const char *args[] = {"seek", target.constData(), "absolute+keyframes", nullptr};
        if (FMPV.mpv_command(FHandle.get(), args) < 0) {
            *problem = QStringLiteral("libmpv could not seek");
            return false;
        }
        return WaitForRestart(deadline, problem);
    }

    // Events of earlier requests must not be taken for this one's.
    void Drain()
    {
        while (FMPV.mpv_wait_event(FHandle.get(), 0)->event_id != MPV_EVENT_NONE) {
        }
    }

    // Until the frame of the load or seek is decoded (paused, libmpv then restarts
    // playback at it), the file fails, the time is up or the job is called off.
    bool WaitForRestart(const QDeadlineTimer &deadline, QString *problem)
    {
        for (;;) {
            if (Interrupted()) {
                *problem = QStringLiteral("called off");
                return false;
            }
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                *problem = QStringLiteral("the picture took too long");
                FLoadedFile.clear();
                return false;
            }
            const mpv_event *event = FMPV.mpv_wait_event(FHandle.get(), left / 1000.0);
            switch (event->event_id) {
            case MPV_EVENT_PLAYBACK_RESTART:
                return true;
            case MPV_EVENT_END_FILE: {
                const auto *end = static_cast<const mpv_event_end_file *>(event->data);
                if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                    *problem = QStringLiteral("libmpv could not open the file (") +
                               QString::fromUtf8(FMPV.mpv_error_string(end->error)) + QLatin1Char(')');
                    FLoadedFile.clear();
                    return false;
                }
                break;
            }
            case MPV_EVENT_SHUTDOWN:
                *problem = QStringLiteral("libmpv stopped");
                FLoadedFile.clear();
                return false;
            default:
                break;
            }
        }
    }

    QImage Screenshot(QString *problem)
    {
        int error = 0;
        QImage picture = ScreenshotRaw(FMPV, FHandle.get(), "video", &error, problem);
        // In case the scaler was not available: never more than the box.
        if (!picture.isNull() && (picture.width() > FBox.width() || picture.height() > FBox.height()))
            picture = picture.scaled(FBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }

    const QSize FBox;
    const TDone FDone;
    // A copy of the entries: the process-wide table is written on the user-interface
    // thread only, and the library stays mapped once a handle was made.
    const TMPVClientTable FMPV;

    std::mutex FMutex;
    std::condition_variable FCond;
    bool FStop = false;
    bool FRelease = false;
    std::optional<TJob> FJob;
    mpv_handle *FWakeTarget = nullptr; // the handle while it may be woken; guarded by FMutex

    // Worker thread only.
    TMPVHandle FHandle;
    QString FLoadedFile;

    std::thread FThread; // last: starts once everything above exists
};

// ---- The previewer ----------------------------------------------------------------

TSeekPreviewer::TSeekPreviewer(QObject *parent, QSize box)
    : QObject(parent)
    , FBox(box)
{
}

TSeekPreviewer::~TSeekPreviewer()
{
    FWorker.reset();
}

void TSeekPreviewer::Request(const QString &file, qint32 ms)
{
    if (file != FFile) {
        ItemChanged();
        FFile = file;
    }
    if (const std::optional<qint32> start = FQueue.Request(ms))
        Start(*start);
}

void TSeekPreviewer::Leave()
{
    FQueue.Leave();
}

void TSeekPreviewer::ItemChanged()
{
    FQueue.ItemChanged();
    if (FWorker && FHasInstance)
        FWorker->Release();
    FHasInstance = false;
}

void TSeekPreviewer::Start(qint32 ms)
{
    TSeekPreviewWorker::TJob job{FFile, ms, {}};
    if (!FHasInstance) {
        job.NewHandle = CreateHandle();
        if (!job.NewHandle) {
            // Told like any other failure, after this call has returned.
            QMetaObject::invokeMethod(
                this, [this, ms] { Done(ms, {}, QStringLiteral("libmpv is not loaded")); }, Qt::QueuedConnection);
            return;
        }
        FHasInstance = true;
    }
    if (!FWorker) {
        // Called on the worker thread: only queues the result for this object. The
        // worker is joined before this object goes, and a result still queued then
        // goes with it.
        auto done = [this](qint32 ms, const QImage &picture, const QString &problem) {
            QMetaObject::invokeMethod(
                this, [this, ms, picture, problem] { Done(ms, picture, problem); }, Qt::QueuedConnection);
        };
        FWorker = std::make_unique<TSeekPreviewWorker>(FBox, done);
    }
    FWorker->Post(std::move(job));
}

void TSeekPreviewer::Done(qint32 ms, const QImage &picture, const QString &problem)
{
    const TPreviewQueue::TFinish finish = FQueue.Finished();
    if (finish.Show && OnPicture)
        OnPicture(ms, picture, problem);
    if (finish.Next)
        Start(*finish.Next);
}
