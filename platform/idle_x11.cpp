// Idle time on Linux: the X screen-saver extension knows about input to every
// program; without X (or without the extension) only our own input is counted.
#include "platform/idle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace platform {

namespace {

// Restarts a clock at every input event the application receives.
class TInputWatcher final : public QObject {
public:
    TInputWatcher()
    {
        FSince.start();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    quint32 Elapsed() const { return static_cast<quint32>(FSince.elapsed()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            FSince.restart();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer FSince;
};

} // namespace
} // namespace platform

// Xlib's macros (KeyPress, None, ...) would clash with Qt's names above.
#ifdef CORVENA_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace platform {
namespace {

#ifdef CORVENA_HAVE_XSS
struct TDisplayCloser {
    void operator()(Display *d) const { XCloseDisplay(d); }
};
struct TXFree {
    void operator()(XScreenSaverInfo *p) const { XFree(p); }
};
#endif

} // namespace

struct TIdleClock::TImpl {
#ifdef CORVENA_HAVE_XSS
    // Our own connection, opened once: Qt's is not ours to use from here.
    std::unique_ptr<Display, TDisplayCloser> FDisplay;
    std::unique_ptr<XScreenSaverInfo, TXFree> FInfo;
#endif
    std::unique_ptr<TInputWatcher> FWatcher;

    TImpl()
    {
#ifdef CORVENA_HAVE_XSS
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            FDisplay.reset(XOpenDisplay(nullptr));
            int eventBase = 0;
            int errorBase = 0;
            if (FDisplay && XScreenSaverQueryExtension(FDisplay.get(), &eventBase, &errorBase))
                FInfo.reset(XScreenSaverAllocInfo());
            if (!FInfo)
                FDisplay.reset();
        }
        if (FDisplay)
            return;
#endif
        FWatcher = std::make_unique<TInputWatcher>();
    }

    quint32 Idle()
    {
#ifdef CORVENA_HAVE_XSS
        if (FDisplay) {
            if (!XScreenSaverQueryInfo(FDisplay.get(), DefaultRootWindow(FDisplay.get()), FInfo.get()))
                return 0;
            return static_cast<quint32>(FInfo->idle);
        }
#endif
        return FWatcher ? FWatcher->Elapsed() : 0;
    }
};

TIdleClock::TIdleClock() : FImpl(std::make_unique<TImpl>()) {}
TIdleClock::~TIdleClock() = default;

quint32 TIdleClock::IdleMilliseconds()
{
    return FImpl->Idle();
}

} // namespace platform
