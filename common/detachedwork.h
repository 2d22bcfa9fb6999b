#pragma once
// Work on a thread of its own that is never waited for: a look at files on a sleeping
// or dead network mount must not hold up the window, nor the program's exit. One piece
// runs at a time; its answer comes back on the owner's thread while the owner lives.
#include <QObject>

#include <functional>
#include <memory>

class TDetachedWork final : public QObject {
    Q_OBJECT
public:
    // The work returns what is to be done with its answer, on this object's thread.
    using TWork = std::function<std::function<void()>()>;

    explicit TDetachedWork(QObject *parent);
    ~TDetachedWork() override;

    bool IsRunning() const { return FRunning; }
    // Starts work unless a piece is running; false then.
    bool Run(TWork work);

signals:
    // A piece has started or ended.
    void RunningChanged(bool running);

private:
    struct TMailbox;
    std::shared_ptr<TMailbox> FMailbox;
    bool FRunning = false;
};
