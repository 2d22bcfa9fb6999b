#include "tools/filecopy.h"

#include <QFile>
#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <thread>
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
        if (n > 0 && !out.Write(QByteArrayView(buffer.data(), n))) {
            result.Error = out.Error();
            return result;
        }
        done += n;
        // Asked at the end too: a copy cancelled while its last read waited is not put in place.
        if (progress && !progress(done, total)) {
            out.Cancel();
            result.Cancelled = true;
            return result;
        }
        if (n == 0)
            break;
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
    std::atomic<bool> Stop{false};
    std::mutex Lock;
    QObject *Receiver = nullptr; // the job's while it wants reports; cleared under Lock
};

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
    FShared->Receiver = FReceiver.get();
    // The thread reaches this job only through calls queued to the receiver, and only
    // while the job has not let it go; calls still queued when it goes go with it.
    std::thread([this, source, target, chunkSize, shared = FShared] {
        const auto post = [&shared](std::function<void()> call) {
            const std::lock_guard<std::mutex> guard(shared->Lock);
            if (shared->Receiver)
                QMetaObject::invokeMethod(shared->Receiver, std::move(call), Qt::QueuedConnection);
        };
        const TCopyResult result = CopyFileSafely(
            source, target,
            [&](qint64 done, qint64 total) {
                shared->Done.store(done);
                shared->Total.store(total);
                if (!shared->ProgressQueued.exchange(true))
                    post([this] { ReportProgress(); });
                return !shared->Stop.load();
            },
            chunkSize);
        post([this, result] { Finish(result); });
    }).detach();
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
    // A copy: the callback may start the next copy, which sets a new one.
    if (const auto onFinished = OnFinished)
        onFinished(result);
}

void TFileCopyJob::Cancel()
{
    FRunning = false;
    if (FShared) {
        FShared->Stop.store(true);
        const std::lock_guard<std::mutex> guard(FShared->Lock);
        FShared->Receiver = nullptr;
    }
    FShared.reset();
    // Reports still queued go with their receiver.
    FReceiver.reset();
}
