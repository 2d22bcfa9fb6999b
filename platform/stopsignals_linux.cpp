#include "platform/stopsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler has no context argument: this is how it finds the pipe. Set and
// cleared by the guard alone.
std::atomic<int> gWriteEnd{-1};
// A stop was asked for; the main thread may not have seen it yet.
std::atomic<bool> gAsked{false};

void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    // Asked again before the main thread put the system's action back: it may be stuck
    // (a read from a dead network mount) and never read the pipe. The system's action
    // ends the program, as the second signal would meet once the close had begun.
    if (gAsked.exchange(true)) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        raise(signal); // delivered, now to the system's action, as this handler returns
        errno = savedErrno;
        return;
    }
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up; nothing else is safe here.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    void Reset(int fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

} // namespace

struct TStopSignals::TImpl {
    std::function<void()> OnStop;
    TFd ReadEnd;
    TFd WriteEnd;
    std::unique_ptr<QSocketNotifier> Notifier;
    bool Stopped = false;
    // What each signal did before; put back when done.
    struct sigaction Previous[kSignalCount] {};
    bool Installed[kSignalCount] {};

    void Install()
    {
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction current {};
            sigaction(kStopSignals[i], nullptr, &current);
            // Ignored by whoever started us (nohup ignores SIGHUP): it stays ignored.
            if (current.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = OnStopSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            Installed[i] = sigaction(kStopSignals[i], &action, &Previous[i]) == 0;
        }
    }

    void RestoreDefaults()
    {
        for (int i = 0; i < kSignalCount; ++i)
            if (Installed[i]) {
                sigaction(kStopSignals[i], &Previous[i], nullptr);
                Installed[i] = false;
            }
    }

    void Drain()
    {
        unsigned char bytes[16];
        while (::read(ReadEnd.Get(), bytes, sizeof bytes) > 0) {
        }
        if (Stopped)
            return;
        Stopped = true;
        RestoreDefaults();
        OnStop();
    }
};

TStopSignals::TStopSignals(std::function<void()> onStop) : FImpl(std::make_unique<TImpl>())
{
    FImpl->OnStop = std::move(onStop);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep the system's own action
    FImpl->ReadEnd.Reset(fds[0]);
    FImpl->WriteEnd.Reset(fds[1]);
    FImpl->Notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(FImpl->Notifier.get(), &QSocketNotifier::activated, [impl = FImpl.get()] { impl->Drain(); });
    gAsked.store(false);
    gWriteEnd.store(fds[1]);
    FImpl->Install();
}

TStopSignals::~TStopSignals()
{
    if (gWriteEnd.load() < 0)
        return;
    FImpl->RestoreDefaults();
    gWriteEnd.store(-1);
}

} // namespace platform
