#include "player/mpvplayer_thread.h"

#include <QMetaObject>
#include <QPointer>

TMPVPlayerCustomThreadEvent::TMPVPlayerCustomThreadEvent(TMPVPlayerThreadEvent *owner)
    : FOwner(owner)
{
}

TMPVPlayerCustomThreadEvent::~TMPVPlayerCustomThreadEvent()
{
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TMPVPlayerCustomThreadEvent::Start()
{
    if (!FThread.joinable())
        FThread = std::thread([this] { Execute(); });
}

void TMPVPlayerCustomThreadEvent::SetEvent()
{
    {
        std::lock_guard lock(FMutex);
        FEvent = true;
    }
    FCond.notify_one();
}

void TMPVPlayerCustomThreadEvent::Terminate()
{
    {
        std::lock_guard lock(FMutex);
        FTerminated = true;
        FEvent = true;
    }
    FCond.notify_one();
}

void TMPVPlayerCustomThreadEvent::Detach()
{
    std::lock_guard lock(FMutex);
    FOwner = nullptr;
}

// Worker thread body: touches no player state and calls no libmpv function.
void TMPVPlayerCustomThreadEvent::Execute()
{
    for (;;) {
        std::unique_lock lock(FMutex);
        FCond.wait(lock, [this] { return FEvent; });
        if (FTerminated)
            return;
        // Reset before queueing: a wake-up during a pending dispatch leads to one more.
        FEvent = false;
        if (!FOwner)
            continue;
        // A QPointer made under the lock is safe: the owner detaches under the same
        // lock before it is destroyed, and a queued call whose target is gone does nothing.
        QPointer<TMPVPlayerThreadEvent> owner(FOwner);
        lock.unlock();
        QMetaObject::invokeMethod(
            owner.data(),
            [owner] {
                if (owner)
                    owner->Dispatch();
            },
            Qt::QueuedConnection);
    }
}

TMPVPlayerThreadEvent::TMPVPlayerThreadEvent(bool createSuspended)
    : FThread(std::make_unique<TMPVPlayerCustomThreadEvent>(this))
{
    if (!createSuspended)
        FThread->Start();
}

TMPVPlayerThreadEvent::~TMPVPlayerThreadEvent()
{
    FThread->Detach();
    FThread.reset(); // terminates and joins
}

void TMPVPlayerThreadEvent::Signal()
{
    if (FThread)
        FThread->SetEvent();
}

void TMPVPlayerThreadEvent::Start()
{
    FThread->Start();
}

void TMPVPlayerThreadEvent::Dispatch()
{
    if (OnEvent)
        OnEvent(this);
}
