#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <dlfcn.h>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

QString FakeLibraryPath(const QString &variant)
{
    return QStringLiteral(FAKEMPV_DIR "/lib%1.so").arg(variant);
}

template <typename Fn>
static void Bind(void *lib, Fn &fn, const char *name)
{
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!fn)
        throw std::runtime_error(std::string("fake libmpv lacks ") + name);
}

TFakeMpv::TFakeMpv(const QString &variant)
    : FPath(FakeLibraryPath(variant))
{
    FLib = dlopen(FPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FLib)
        throw std::runtime_error("cannot load " + FPath.toStdString());
    Bind(FLib, FReset, "fake_reset");
    Bind(FLib, FCalls, "fake_calls");
    Bind(FLib, FClearCalls, "fake_clear_calls");
    Bind(FLib, FSetProperty, "fake_set_property");
    Bind(FLib, FUnsetProperty, "fake_unset_property");
    Bind(FLib, FAddTrack, "fake_add_track");
    Bind(FLib, FQueueEvent, "fake_queue_event");
    Bind(FLib, FQueueEndFile, "fake_queue_end_file");
    Bind(FLib, FQueueFlag, "fake_queue_property_flag");
    Bind(FLib, FQueueInt64, "fake_queue_property_int64");
    Bind(FLib, FQueueLog, "fake_queue_log");
    Bind(FLib, FWakeup, "fake_wakeup");
    Bind(FLib, FPending, "fake_pending_events");
    Bind(FLib, FLive, "fake_live_handles");
    Bind(FLib, FSetCommandResult, "fake_set_command_result");
    Bind(FLib, FSetCreateFails, "fake_set_create_fails");
    FReset();
}

TFakeMpv::~TFakeMpv()
{
    if (FLib)
        dlclose(FLib);
}

QStringList TFakeMpv::Calls() const
{
    return QString::fromUtf8(FCalls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TFakeMpv::CallsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : Calls())
        if (c.startsWith(prefix))
            out << c;
    return out;
}

QString Fixture(const QString &name)
{
    const QString path = QStringLiteral(FIXTURES_DIR "/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

bool WaitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

namespace {
// The calling thread's capabilities: capset changes this thread's alone.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
constexpr unsigned kDacOverride = 1u << CAP_DAC_OVERRIDE;
} // namespace

TPermissionsBindRoot::TPermissionsBindRoot()
{
    __user_cap_data_struct caps[2]{};
    if (geteuid() != 0 || !ThreadCapabilities(caps, false) || !(caps[0].effective & kDacOverride))
        return;
    caps[0].effective &= ~kDacOverride;
    FSetAside = ThreadCapabilities(caps, true);
    if (!FSetAside)
        throw std::runtime_error("cannot set aside CAP_DAC_OVERRIDE");
}

TPermissionsBindRoot::~TPermissionsBindRoot()
{
    __user_cap_data_struct caps[2]{};
    if (FSetAside && ThreadCapabilities(caps, false)) {
        caps[0].effective |= kDacOverride;
        ThreadCapabilities(caps, true);
    }
}

TFolderRefusingNewFiles::TFolderRefusingNewFiles(const QString &suffix, const QByteArray &content)
{
    const long nameMax = pathconf(QFile::encodeName(FDir.path()).constData(), _PC_NAME_MAX);
    FPath = FDir.filePath(QString(int(nameMax) - int(suffix.size()), QLatin1Char('n')) + suffix);
    QFile file(FPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot make " + FPath.toStdString());
    file.close();
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

TFolderRefusingNewFiles::~TFolderRefusingNewFiles()
{
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TFileSizeLimit::TFileSizeLimit(qint64 bytes)
{
    rlimit saved{};
    FOk = getrlimit(RLIMIT_FSIZE, &saved) == 0;
    FSavedCurrent = qint64(saved.rlim_cur);
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(bytes);
    FOk = FOk && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TFileSizeLimit::~TFileSizeLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(FSavedCurrent);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, FHandler);
}

QByteArray TFolderRefusingNewFiles::Content() const
{
    QFile file(FPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList TFolderRefusingNewFiles::Entries() const
{
    return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
