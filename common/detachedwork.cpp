#include "common/detachedwork.h"

#include <mutex>
#include <thread>

// The thread hands its answer over through this box, which the owner empties as it goes.
struct TDetachedWork::TMailbox {
    std::mutex Lock;
    TDetachedWork *Owner = nullptr; // not owned; cleared by the owner as it goes
};

TDetachedWork::TDetachedWork(QObject *parent)
    : QObject(parent)
    , FMailbox(std::make_shared<TMailbox>())
{
    FMailbox->Owner = this;
}

TDetachedWork::~TDetachedWork()
{
    const std::lock_guard<std::mutex> guard(FMailbox->Lock);
    FMailbox->Owner = nullptr;
}

bool TDetachedWork::Run(TWork work)
{
    if (FRunning)
        return false;
    FRunning = true;
    emit RunningChanged(true);
    std::thread([work = std::move(work), mailbox = FMailbox] {
        std::function<void()> then = work();
        const std::lock_guard<std::mutex> guard(mailbox->Lock);
        // Posting is safe from any thread while the owner cannot go away; a posted call
        // whose owner goes before it runs is dropped with it.
        if (TDetachedWork *owner = mailbox->Owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, then = std::move(then)] {
                    owner->FRunning = false;
                    emit owner->RunningChanged(false);
                    if (then)
                        then();
                },
                Qt::QueuedConnection);
    }).detach();
    return true;
}
