#include "platform/displayloss.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <thread>

#include <unistd.h>

// Xlib's macros (None, Bool, ...) would clash with Qt's names above.
#ifdef CORVENA_HAVE_XSS
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

// How long the main thread has to save once a loss is noticed. Past it the main thread is
// waiting for something that will not come (a stopped thread, the display), and the
// program ends without the save. Generous: each file is synced to disk, and a busy disk
// can take seconds for that.
constexpr std::chrono::seconds kSaveGrace{12};

// Xlib's and Qt's handlers are plain functions without a context argument: this is how
// they find the guard. Set and cleared by the guard alone.
std::atomic<TDisplayLossGuard::TImpl *> gGuard{nullptr};

// Qt's xcb plugin says the connection broke with a plain warning, then calls exit():
// the warning is how the loss is seen on the main thread. Logging rules that turn
// warnings off (QT_LOGGING_RULES="*.warning=false", a qtlogging.ini) would drop it
// before any handler sees it, and the program would end unsaved. The filter keeps
// those warnings coming to the handler and remembers whether the rules wanted them
// shown; the handler shows them only then.
QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;
std::atomic<bool> gDefaultWarningsShown{true};

bool IsDefaultCategory(const char *name)
{
    return name && qstrcmp(name, "default") == 0;
}

void KeepWarningsComing(QLoggingCategory *category)
{
    if (gPreviousFilter)
        gPreviousFilter(category);
    if (IsDefaultCategory(category->categoryName())) {
        gDefaultWarningsShown.store(category->isWarningEnabled());
        category->setEnabled(QtWarningMsg, true);
    }
}

void WriteAll(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, static_cast<size_t>(left));
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

} // namespace

struct TDisplayLossGuard::TImpl {
    std::function<QStringList()> Save;
    const std::thread::id MainThread = std::this_thread::get_id();
    QObject Receiver; // lives in the main thread: a loss noticed elsewhere is queued to it
    std::atomic<bool> Noticed{false};
    std::atomic<bool> Ending{false}; // the main thread is saving
    std::atomic<bool> Told{false};   // the line is out
    std::mutex Mutex;
    std::condition_variable_any Wake;
    QtMessageHandler PreviousMessageHandler = nullptr;
#ifdef CORVENA_HAVE_XSS
    xcb_connection_t *QtConnection = nullptr;
    XIOErrorHandler PreviousIOHandler = nullptr;
#endif
    // Last: stopped and joined before anything it reads goes.
    std::jthread Watchdog;

    bool OnMainThread() const { return std::this_thread::get_id() == MainThread; }

    bool QtConnectionBroken() const
    {
#ifdef CORVENA_HAVE_XSS
        return QtConnection && xcb_connection_has_error(QtConnection);
#else
        return false;
#endif
    }

    // Any thread: starts the watchdog's clock and, from another thread, has the main
    // thread end the program.
    void Notice()
    {
        {
            std::lock_guard lock(Mutex);
            if (Noticed.exchange(true))
                return;
        }
        Wake.notify_all();
        if (!OnMainThread())
            QMetaObject::invokeMethod(&Receiver, [this] { End(); }, Qt::QueuedConnection);
    }

    // Main thread only.
    [[noreturn]] void End()
    {
        // Entered again from inside the save (an Xlib call on the lost display): what is
        // written stays written.
        if (Ending.exchange(true))
            _exit(kDisplayLostStatus);
        Notice();
        const QStringList problems = Save ? Save() : QStringList();
        Tell(problems);
        _exit(kDisplayLostStatus);
    }

    void Tell(const QStringList &problems)
    {
        if (Told.exchange(true))
            return;
        QString line = QString::fromLatin1(kDisplayLostMessage);
        if (!problems.isEmpty())
            line += QLatin1Char(' ') + problems.join(QStringLiteral("; "));
        WriteAll((line + QLatin1Char('\n')).toLocal8Bit());
    }

    void Watch(std::stop_token stop)
    {
        std::unique_lock lock(Mutex);
        if (!Wake.wait(lock, stop, [this] { return Noticed.load(); }))
            return;
        Wake.wait_for(lock, stop, kSaveGrace, [] { return false; });
        if (stop.stop_requested())
            return;
        lock.unlock();
        // Started but not finished: what was written stays written, the rest is unknown.
        Tell({Ending.load() ? QStringLiteral("Saving did not finish in time; some changes may be lost.")
                            : QStringLiteral("Nothing could be saved.")});
        _exit(kDisplayLostStatus);
    }
};

namespace {

void PassOn(QtMessageHandler previous, QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (previous) {
        previous(type, context, text);
        return;
    }
    // What Qt's own handler does where it logs to standard error.
    const QString line = qFormatLogMessage(type, context, text);
    if (!line.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
    }
}

// Qt's xcb plugin, finding its connection broken, warns and calls exit() on the main
// thread; the warning comes here first.
void OnQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    TDisplayLossGuard::TImpl *guard = gGuard.load();
    if (!guard) {
        PassOn(nullptr, type, context, text);
        return;
    }
    // After the one line, the rest is parts of the program finding the display gone.
    if (guard->Ending.load())
        return;
    if (guard->OnMainThread() && guard->QtConnectionBroken())
        guard->End();
    if (type == QtWarningMsg && IsDefaultCategory(context.category) && !gDefaultWarningsShown.load())
        return;
    PassOn(guard->PreviousMessageHandler, type, context, text);
}

#ifdef CORVENA_HAVE_XSS
// Xlib calls this for a connection that failed, on whichever thread used it (libmpv's
// video output shares this libX11 and sets no handler of its own), and calls exit() when
// it returns: it must not return.
int OnXlibIOError(Display *)
{
    TDisplayLossGuard::TImpl *guard = gGuard.load();
    if (!guard)
        return 0;
    guard->Notice();
    if (guard->OnMainThread())
        guard->End();
    // Another thread stays here; the main thread ends the program.
    for (;;)
        pause();
}
#endif

} // namespace

TDisplayLossGuard::TDisplayLossGuard(std::function<QStringList()> save)
    : FImpl(std::make_unique<TImpl>())
{
    TImpl &impl = *FImpl;
    impl.Save = std::move(save);
    impl.Watchdog = std::jthread([&impl](std::stop_token stop) { impl.Watch(stop); });
#ifdef CORVENA_HAVE_XSS
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        impl.QtConnection = x11->connection();
#endif
    gGuard.store(&impl);
    impl.PreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
    gPreviousFilter = QLoggingCategory::installFilter(KeepWarningsComing);
#ifdef CORVENA_HAVE_XSS
    impl.PreviousIOHandler = XSetIOErrorHandler(OnXlibIOError);
#endif
}

TDisplayLossGuard::~TDisplayLossGuard()
{
    TImpl &impl = *FImpl;
    if (impl.Noticed.load() && impl.OnMainThread())
        impl.End();
#ifdef CORVENA_HAVE_XSS
    XSetIOErrorHandler(impl.PreviousIOHandler);
#endif
    QLoggingCategory::installFilter(gPreviousFilter);
    gPreviousFilter = nullptr;
    qInstallMessageHandler(impl.PreviousMessageHandler);
    gGuard.store(nullptr);
}

} // namespace platform
