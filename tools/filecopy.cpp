#include "tools/filecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QRandomGenerator>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/savefile.h"
#include "tools/pathrules.h"

namespace {

// A running copy's record: a lock its program holds, and beside it the path of the
// temporary file. A lock whose program is gone marks a temporary nobody finishes.
const QString kRecordPrefix = QStringLiteral("copy-in-progress-");
const QString kRecordLock = QStringLiteral(".lock");
const QString kRecordPath = QStringLiteral(".path");
// The largest record read: one path.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

class TCopyRecord {
public:
    TCopyRecord(const QString &folder, const QString &temporary)
    {
        const QString base = QDir(folder).filePath(
            kRecordPrefix + QString::number(QRandomGenerator::global()->generate64(), 16));
        auto lock = std::make_unique<QLockFile>(base + kRecordLock);
        lock->setStaleLockTime(0); // held as long as the copy runs, however long
        if (!lock->tryLock(0))
            return;
        // Written directly: a record cut short names no temporary, and is removed with the lock.
        QFile path(base + kRecordPath);
        const QByteArray bytes = QFile::encodeName(temporary);
        if (!path.open(QIODevice::WriteOnly | QIODevice::NewOnly) || path.write(bytes) != bytes.size() || !path.flush()) {
            path.remove();
            return;
        }
        FLock = std::move(lock);
        FPathFile = base + kRecordPath;
    }
    ~TCopyRecord()
    {
        if (FLock)
            QFile::remove(FPathFile);
    }
    TCopyRecord(const TCopyRecord &) = delete;
    TCopyRecord &operator=(const TCopyRecord &) = delete;

private:
    std::unique_ptr<QLockFile> FLock; // unlocked (and removed) after the path file goes
    QString FPathFile;
};

} // namespace

QString SaveAsFilter(const QString &currentFile)
{
    const QString ext = UpperExtension(currentFile);
    return ext + QStringLiteral(" Video|*") + ext;
}

TCopyResult CopyFileSafely(const QString &source, const QString &target, const TCopyProgress &progress,
                           qint64 chunkSize, const TCopyStarted &started)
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
    if (started && !started(out.Temporary())) {
        out.Cancel();
        result.Cancelled = true;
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
    // The sync of a large copy takes a while: a cancel meanwhile still keeps the old target.
    if (!out.Commit([&] { return !progress || progress(done, total); })) {
        result.Cancelled = out.Cancelled();
        result.Error = out.Cancelled() ? QString() : out.Error();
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
    QString Temporary;           // the copy's temporary file while it may be removed; under Lock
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
    std::thread([this, source, target, chunkSize, shared = FShared, recordFolder = RecordFolder] {
        const auto post = [&shared](std::function<void()> call) {
            const std::lock_guard<std::mutex> guard(shared->Lock);
            if (shared->Receiver)
                QMetaObject::invokeMethod(shared->Receiver, std::move(call), Qt::QueuedConnection);
        };
        std::optional<TCopyRecord> record;
        const TCopyResult result = CopyFileSafely(
            source, target,
            [&](qint64 done, qint64 total) {
                shared->Done.store(done);
                shared->Total.store(total);
                if (!shared->ProgressQueued.exchange(true))
                    post([this] { ReportProgress(); });
                return !shared->Stop.load();
            },
            chunkSize,
            [&](const QString &temporary) {
                if (!recordFolder.isEmpty())
                    record.emplace(recordFolder, temporary);
                const std::lock_guard<std::mutex> guard(shared->Lock);
                shared->Temporary = temporary;
                return !shared->Stop.load();
            });
        {
            const std::lock_guard<std::mutex> guard(shared->Lock);
            shared->Temporary.clear(); // renamed into place, or removed
        }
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
    QString temporary;
    if (FShared) {
        FShared->Stop.store(true);
        const std::lock_guard<std::mutex> guard(FShared->Lock);
        FShared->Receiver = nullptr;
        temporary = std::exchange(FShared->Temporary, QString());
    }
    // The thread may not get to it before the program ends. A rename it is making right
    // now wins; otherwise its rename finds nothing and the old target stays.
    if (!temporary.isEmpty())
        QFile::remove(temporary);
    FShared.reset();
    // Reports still queued go with their receiver.
    FReceiver.reset();
}

void RemoveTemporariesOfKilledCopies(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    QStringList bases;
    for (const QString &end : {kRecordPath, kRecordLock})
        for (const QString &name : dir.entryList({kRecordPrefix + QLatin1Char('*') + end}, QDir::Files | QDir::Hidden))
            bases << dir.filePath(name.chopped(end.size()));
    bases.removeDuplicates();
    for (const QString &base : std::as_const(bases)) {
        QLockFile lock(base + kRecordLock);
        lock.setStaleLockTime(0);
        // Held: the copy runs, here or in another copy of the program.
        if (!lock.tryLock(0))
            continue;
        QFile record(base + kRecordPath);
        if (record.open(QIODevice::ReadOnly) && record.size() <= kMaxRecordBytes) {
            const QFileInfo temporary(QFile::decodeName(record.readAll()));
            // Only what looks like the writer's temporary: a damaged record names nothing else.
            const QString name = temporary.fileName();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (temporary.isAbsolute() && !temporary.isSymLink() && temporary.isFile() && dot > 0
                && platform::IsTemporaryNameFor(name, name.left(dot)))
                QFile::remove(temporary.filePath());
        }
        record.close();
        QFile::remove(base + kRecordPath);
    }
}
