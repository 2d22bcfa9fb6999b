#pragma once
// Losing the display (the X server ends at a logout, a remote display drops) ends the
// program once. Left alone, Xlib and Qt's xcb plugin each call exit() on the thread that
// notices: libmpv's video output thread and the main thread at the same moment, and two
// threads running the exit handlers crash. With a guard in place the thread that notices
// stops where it is, the main thread saves through the callback, prints one line and
// leaves with kDisplayLostStatus without running exit handlers. Qt's notice comes as a
// warning, which reaches the guard also where logging rules turn warnings off.
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// Xlib's and Qt's own status for a lost display.
inline constexpr int kDisplayLostStatus = 1;
// The line on standard error; failed saves are added to it.
inline constexpr char kDisplayLostMessage[] = "The connection to the display was lost; the player closes.";

class TDisplayLossGuard {
public:
    // Make it on the main thread once the QApplication exists (Qt sets its own Xlib
    // handler then), before the first video output opens. save runs at most once, on
    // the main thread, and returns one text per file it could not write. It must not
    // wait for the display or for libmpv: the thread that stopped may be libmpv's.
    explicit TDisplayLossGuard(std::function<QStringList()> save);
    // A loss that was noticed but not yet handled ends the program here.
    ~TDisplayLossGuard();
    TDisplayLossGuard(const TDisplayLossGuard &) = delete;
    TDisplayLossGuard &operator=(const TDisplayLossGuard &) = delete;

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

} // namespace platform
