#include "tools/filecopy.h"

#include <QFile>
#include <QMetaObject>

#include <atomic>
#include <vector>

#include "platform/platform.h"
#include "platform/savefile.h"
#include "tools/pathrules.h"

QString SaveAsFilter(const QString &currentFile)
{
    const QString ext = UpperExtension(currentFile);
    return ext + QStringLiteral(" Video|*") + ext;
}

TCopyResult CopyFileSafely(const QString &source, const QString &target, const TCopyProgress &progress,
                           qint64 chunkSize)
{
    TCopyResult result;
    if (source == target || platform::SameFile(source, target)) {
        result.Error = QStringLiteral("the target is the file itself");
        return result;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.Error = in.errorString();
        return result;
    }
    platform::TSafeFileWriter out(target);
    if (!out.Open()) {
        result.Error = out.Error();
        return result;
    }
    const qint64 total = in.size();
    qint64 done = 0;
    std::vector<char> buffer(static_cast<size_t>(qMax<qint64>(chunkSize, 4096)));
    for (;;) {
        const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            result.Error = in.errorString();
            out.Cancel();
            return result;
        }
        if (n == 0)
            break;
        if (!out.Write(QByteArrayView(buffer.data(), n))) {
            result.Error = out.Error();
            return result;
        }
        done += n;
        if (progress && !progress(done, total)) {
            out.Cancel();
            result.Cancelled = true;
            return result;
        }
    }
    if (!out.Commit()) {
        result.Error = out.Error();
        return result;
    }
    result.Ok = true;
    return result;
}

struct TFileCopyJob::TShared {
    std::atomic<qint64> Done{0};
    std::atomic<qint64> Total{0};
    std::atomic<bool> ProgressQueued{false};
};

TFileCopyJob::TFileCopyJob() = default;

TFileCopyJob::~TFileCopyJob()
{
    Cancel();
}

void TFileCopyJob::Start(const QString &source, const QString &target, qint64 chunkSize)
{
    Cancel();
    FRunning = true;
    FShared = std::make_shared<TShared>();
    FReceiver = std::make_unique<QObject>();
    // The thread reaches this job only through calls queued to the receiver, which goes
    // only once the thread has been joined (calls still queued go with it).
    QObject *receiver = FReceiver.get();
    FThread = std::jthread([this, source, target, chunkSize, shared = FShared, receiver](std::stop_token stop) {
        const TCopyResult result = CopyFileSafely(
            source, target,
            [&](qint64 done, qint64 total) {
                shared->Done.store(done);
                shared->Total.store(total);
                if (!shared->ProgressQueued.exchange(true))
                    QMetaObject::invokeMethod(receiver, [this] { ReportProgress(); }, Qt::QueuedConnection);
                return !stop.stop_requested();
            },
            chunkSize);
        if (!stop.stop_requested())
            QMetaObject::invokeMethod(receiver, [this, result] { Finish(result); }, Qt::QueuedConnection);
    });
}

void TFileCopyJob::ReportProgress()
{
    FShared->ProgressQueued.store(false);
    if (FRunning && OnProgress)
        OnProgress(FShared->Done.load(), FShared->Total.load());
}

void TFileCopyJob::Finish(const TCopyResult &result)
{
    if (!FRunning)
        return;
    FRunning = false;
    if (FThread.joinable())
        FThread.join(); // it has reported: only its return is left
    // A copy: the callback may start the next copy, which sets a new one.
    if (const auto onFinished = OnFinished)
        onFinished(result);
}

void TFileCopyJob::Cancel()
{
    FRunning = false;
    if (FThread.joinable()) {
        FThread.request_stop();
        FThread.join();
    }
    // Reports still queued go with their receiver.
    FReceiver.reset();
}
