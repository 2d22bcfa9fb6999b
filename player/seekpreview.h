#pragma once
// Seek-bar preview: small pictures of chosen positions of a local file, decoded by a
// second, hidden libmpv instance on a worker thread of its own. Playback has its own
// instance, so a preview never seeks, pauses or slows it; the user-interface thread
// never waits for libmpv here.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The coalescing rule, without threads or libmpv: at most one picture is being made;
// while it is, only the newest position asked for waits, and older ones are dropped.
// Results of a hover that ended or of an item that changed meanwhile are not shown.
class TPreviewQueue {
public:
    // The pointer rests over position ms: the position to start making now, if any.
    std::optional<qint32> Request(qint32 ms);
    // The pointer left the seek bar: nothing waits, and a running picture is not shown.
    void Leave();
    // Another item is loaded: as Leave, and the running picture belongs to the old item.
    void ItemChanged();

    struct TFinish {
        bool Show = false;          // the picture belongs to this hover and this item
        std::optional<qint32> Next; // the position to start making now, if any
    };
    // The running picture is done (made or failed).
    TFinish Finished();

    bool Running() const { return FRunning; }

private:
    bool FRunning = false;
    qint32 FRunningMs = 0;
    bool FRunningStale = false; // its hover ended or its item changed
    std::optional<qint32> FPending;
    std::optional<qint32> FShownMs; // the position whose picture is up
};

// Largest picture the preview makes; the video's aspect is kept inside it.
inline constexpr QSize SeekPreviewBox{192, 108};

class TSeekPreviewWorker;

// The hidden instance and its worker thread. Every method runs on the
// user-interface thread; OnPicture is called there too.
class TSeekPreviewer final : public QObject {
public:
    // libmpv must be loaded (the player's client table) before the first Request.
    explicit TSeekPreviewer(QObject *parent = nullptr, QSize box = SeekPreviewBox);
    // Stops the worker and releases the instance; waits for both.
    ~TSeekPreviewer() override;
    TSeekPreviewer(const TSeekPreviewer &) = delete;
    TSeekPreviewer &operator=(const TSeekPreviewer &) = delete;

    // The pointer rests over position ms of the local file. The instance is made by the
    // first request after it was released.
    void Request(const QString &file, qint32 ms);
    void Leave();
    // The item changed: nothing of the old one is shown, and the instance is released.
    void ItemChanged();

    bool HasInstance() const { return FHasInstance; }
    bool Busy() const { return FQueue.Running(); }

    // A picture for position ms of the current hover; a null picture with the reason in
    // problem when none could be made (the time is still worth showing).
    std::function<void(qint32 ms, const QImage &picture, const QString &problem)> OnPicture;

private:
    void Start(qint32 ms);
    void Done(qint32 ms, const QImage &picture, const QString &problem);

    TPreviewQueue FQueue;
    QString FFile;            // the file of the running and pending requests
    bool FHasInstance = false;
    std::unique_ptr<TSeekPreviewWorker> FWorker;
    const QSize FBox;
};
