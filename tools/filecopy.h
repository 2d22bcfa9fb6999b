#pragma once
// Save as: the dialog's filter for the playing file and a copy that never harms the
// source or an old target.
#include <QString>
#include <QtGlobal>

#include <QObject>

#include <functional>
#include <memory>

// ".MKV Video|*.MKV" for "/media/film.mkv"; " Video|*" for a name without extension.
QString SaveAsFilter(const QString &currentFile);

struct TCopyResult {
    bool Ok = false;
    bool Cancelled = false;
    QString Error; // why it failed; empty when it worked or was cancelled
};

// Told the bytes copied so far and the total after each chunk, and once more when the
// copy is synced, just before it replaces the target; false cancels.
using TCopyProgress = std::function<bool(qint64 done, qint64 total)>;
// Told the temporary file once it is made; false cancels.
using TCopyStarted = std::function<bool(const QString &temporary)>;

// Copies source to target byte for byte. The bytes go to a temporary file in the
// target's folder that is renamed into place only when complete, so a failed or
// cancelled copy leaves any old target as it was and nothing else behind. Refuses
// to copy a file onto itself (same path, a link, another spelling).
TCopyResult CopyFileSafely(const QString &source, const QString &target, const TCopyProgress &progress = {},
                           qint64 chunkSize = 4 << 20, const TCopyStarted &started = {});

// A Save as copy on a thread of its own, so the window stays live. Reports come on the
// thread that started it, from its event loop: OnProgress as the bytes go, then
// OnFinished once. Cancel() stops the copy and no report follows; it does not wait for
// the thread, which may be stuck reading a dead network mount or a pipe, but removes
// the temporary file itself, so that nothing is left when the program ends next. A
// cancel that comes while the copy is synced still leaves the old target. Destroying
// the job cancels it.
class TFileCopyJob {
public:
    TFileCopyJob() = default;
    ~TFileCopyJob();
    TFileCopyJob(const TFileCopyJob &) = delete;
    TFileCopyJob &operator=(const TFileCopyJob &) = delete;

    std::function<void(qint64 done, qint64 total)> OnProgress;
    std::function<void(const TCopyResult &result)> OnFinished;
    // Where a running copy records its temporary file (the program's own folder), so
    // that the next start removes it if the program was killed; empty: no record.
    QString RecordFolder;
    void Start(const QString &source, const QString &target, qint64 chunkSize = 4 << 20);
    void Cancel();
    bool Running() const { return FRunning; }

private:
    struct TShared;
    void Finish(const TCopyResult &result);
    void ReportProgress();

    bool FRunning = false;
    std::shared_ptr<TShared> FShared;
    std::unique_ptr<QObject> FReceiver; // reports are queued to it
};

// Removes the temporary files of copies whose program ended without finishing them
// (killed, or ended while a cancelled copy's thread still waited), as their records in
// folder name them; the records of copies running now stay.
void RemoveTemporariesOfKilledCopies(const QString &folder);
