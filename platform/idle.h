#pragma once
// Time since the user last touched keyboard or mouse, as the desktop counts it.
#include <QtGlobal>
#include <memory>

namespace platform {

class TIdleClock {
public:
    TIdleClock();
    ~TIdleClock();
    TIdleClock(const TIdleClock &) = delete;
    TIdleClock &operator=(const TIdleClock &) = delete;

    // Milliseconds without input; 0 when the system cannot tell.
    quint32 IdleMilliseconds();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace platform
