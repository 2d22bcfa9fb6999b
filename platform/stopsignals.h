#pragma once
// The signals that ask a program to end (SIGTERM at a logout or shutdown, SIGINT from a
// terminal's Ctrl+C, SIGHUP when the terminal goes) end it the way closing its window
// does, so the state is saved. The handler only writes a byte to a pipe; the main loop
// reads it and calls the callback there.
#include <functional>
#include <memory>

namespace platform {

class TStopSignals {
public:
    // Make it on the main thread once the QApplication exists. onStop runs on the main
    // thread, once: a second signal meets the system's own action (the program ends
    // at once), so a close that hangs can still be ended, and so can a program whose
    // main thread is stuck and never gets to the first.
    explicit TStopSignals(std::function<void()> onStop);
    // Puts the system's own actions back.
    ~TStopSignals();
    TStopSignals(const TStopSignals &) = delete;
    TStopSignals &operator=(const TStopSignals &) = delete;

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

} // namespace platform
