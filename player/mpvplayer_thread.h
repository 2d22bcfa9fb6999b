#pragma once
// The event notifier: libmpv's wake-up callback signals it from any thread; its worker
// thread turns each wake-up into one queued dispatch on the user-interface thread.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TMPVPlayerThreadEvent;

// The worker thread with its manual-reset wake-up event.
class TMPVPlayerCustomThreadEvent {
public:
    explicit TMPVPlayerCustomThreadEvent(TMPVPlayerThreadEvent *owner);
    // Requests termination and joins the body.
    ~TMPVPlayerCustomThreadEvent();

    void Start();
    // Called on any thread: sets the wake-up event.
    void SetEvent();
    // Runs in the thread that asks for the end: wakes a waiting body so it can leave.
    void Terminate();
    // Called by the owner before it goes away; a dispatch still queued then does nothing.
    void Detach();

private:
    void Execute();

    std::mutex FMutex;
    std::condition_variable FCond;
    bool FEvent = false; // manual-reset: stays set until the body resets it
    bool FTerminated = false;
    TMPVPlayerThreadEvent *FOwner; // guarded by FMutex
    std::thread FThread;
};

class TMPVPlayerThreadEvent : public QObject {
    Q_OBJECT
public:
    explicit TMPVPlayerThreadEvent(bool createSuspended = false);
    ~TMPVPlayerThreadEvent() override;

    // Called on the user-interface thread for each dispatch.
    std::function<void(QObject *sender)> OnEvent;

    // Called on any thread: wakes the worker.
    void Signal();

    // Starts a thread created suspended.
    void Start();

private:
    friend class TMPVPlayerCustomThreadEvent;
    void Dispatch();

    std::unique_ptr<TMPVPlayerCustomThreadEvent> FThread;
};
