/*
 * Loads a fake libmpv for the tests and steers it, reruns a test in a child process, and makes
 * file operations fail on demand. Nearly everything asynchronous rests on WaitFor, which turns the
 * Qt event loop until a condition holds: Deliver and Release wake the player and then watch the
 * fake's counters through it. The unprivileged rerun prepares a folder and hands over to
 * ExpectThisTestPassesIn, which marks the child by an environment variable so that it starts no
 * further run. The types that provoke file errors change permissions, capabilities or limits in
 * their constructor and put them back in their destructor, so their scope decides how long the
 * change lasts.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

QString FakeLibraryPath(const QString &variant)
{
    return QStringLiteral(FAKEMPV_DIR "/lib%1.so").arg(variant);
}

// Fn is taken from the member being filled, so the cast follows the header's declaration. dlsym
// checks no types: a signature that differs from the fake's goes unnoticed here, while a missing
// name throws.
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
    // RTLD_LOCAL keeps the fake's symbols from being used to resolve those of libraries loaded
    // later.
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
    Bind(FLib, FLastEntry, "fake_last_entry");
    Bind(FLib, FPlaylist, "fake_playlist");
    Bind(FLib, FEntrySetProperty, "fake_entry_set_property");
    Bind(FLib, FEntryAddTrack, "fake_entry_add_track");
    Bind(FLib, FApplyEntry, "fake_apply_entry");
    Bind(FLib, FQueueStartFile, "fake_queue_start_file");
    Bind(FLib, FQueueFileLoaded, "fake_queue_file_loaded");
    Bind(FLib, FQueueEntryEnd, "fake_queue_entry_end");
    Bind(FLib, FHoldEvents, "fake_hold_events");
    Bind(FLib, FReleaseEvents, "fake_release_events");
    Bind(FLib, FDeliverable, "fake_deliverable_events");
    Bind(FLib, FTaken, "fake_taken_events");
    // dlopen returns the same copy, globals included, when the library is already loaded, so state
    // left by an earlier user is cleared here.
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

QStringList TFakeMpv::Playlist() const
{
    return QString::fromUtf8(FPlaylist()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TFakeMpv::Release(int count, int timeoutMs)
{
    // Taken before anything is released, so no event can slip past the count. With 5 taken and a
    // count of 2 the target is 7; reaching 8 makes the result false, because the player took more
    // than it was given.
    const int target = FTaken() + count;
    FReleaseEvents(count);
    FWakeup();
    const bool taken = WaitFor([&] { return FTaken() >= target; }, timeoutMs);
    QCoreApplication::processEvents();
    return taken && FTaken() == target;
}

QStringList TFakeMpv::CallsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : Calls())
        if (c.startsWith(prefix))
            out << c;
    return out;
}

void TFakeMpv::Deliver(std::source_location where)
{
    const int queued = PendingEvents();
    // Delivering nothing is reported as a failure, since the checks after it would prove nothing.
    // The location passed in puts the message at the caller's line.
    if (queued == 0)
        ADD_FAILURE_AT(where.file_name(), int(where.line())) << "nothing was queued to deliver";
    Wakeup();
    if (!WaitFor([this] { return PendingEvents() == 0; }))
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "the player took " << queued - PendingEvents() << " of the " << queued << " queued events";
    // The queue is empty once the last event is taken; this turn handles what the player posted to
    // the event loop in response.
    QCoreApplication::processEvents();
}

QString Fixture(const QString &name)
{
    const QString path = QStringLiteral(FIXTURES_DIR "/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

bool FullRun()
{
    return qEnvironmentVariable("CORVENA_FULL_RUN") == QLatin1String("1");
}

namespace {
const char kRerunVariable[] = "CORVENA_RERUN_TEST";

QString CurrentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite.Name is the form --gtest_filter expects, so the name serves both as the filter and as
    // the rerun's mark.
    return info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name())
                : QString();
}
// True in the run ExpectThisTestPassesIn started, where the test must not start another.
bool InRerun()
{
    return qEnvironmentVariable(kRerunVariable) == CurrentTestName();
}
} // namespace

void ExpectThisTestPassesIn(const QStringList &wrapper, const QString &binary, const QStringList &env)
{
    if (InRerun()) {
        ADD_FAILURE() << "the test's own rerun would start another";
        return;
    }
    const QString name = CurrentTestName();
    QProcess run;
    // This replaces the child's whole environment, so env has to be complete and not just a list
    // of additions.
    run.setEnvironment(env + QStringList{QStringLiteral("%1=%2").arg(QLatin1String(kRerunVariable), name)});
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The wrapper's first entry is the program and the rest are its arguments, followed by the
    // test binary and the filter: setpriv --reuid=nobody ... test --gtest_filter=Suite.Name.
    const QStringList arguments = wrapper.mid(1) + QStringList{binary, QStringLiteral("--gtest_filter=") + name};
    run.start(wrapper.first(), arguments);
    const bool finished = run.waitForFinished(120000);
    if (!finished) {
        run.kill();
        // After the kill the process still has to be collected, so that its output can be read and
        // run isn't destroyed with a live child.
        run.waitForFinished();
    }
    const QByteArray output = run.readAll();
    const std::string ended = finished ? std::string() : "(did not end: " + run.errorString().toStdString() + ") ";
    // Status 0 alone would also be a run that matched no test.
    EXPECT_TRUE(finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test."))
        << ended << wrapper.first().toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString() << ":\n"
        << output.toStdString();
}

void ExpectThisTestPassesAsAnUnprivilegedUser()
{
    // A place the user can read, whatever the build folder's rights.
    QTemporaryDir place(QStringLiteral("/tmp/corvena-rerun-XXXXXX"));
    ASSERT_TRUE(place.isValid());
    // QTemporaryDir creates its folder for the owner alone; the other user must be able to enter
    // it.
    ASSERT_EQ(chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    const QString binary = place.filePath(QStringLiteral("test"));
    // /proc/self/exe is the running test program itself, wherever it was built.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), binary));
    ASSERT_EQ(chmod(QFile::encodeName(binary).constData(), 0755), 0);
    const QString tmp = place.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    // Writable for everyone with the sticky bit, as /tmp is, because the folder's owner is not the
    // user who will run the test.
    ASSERT_EQ(chmod(QFile::encodeName(tmp).constData(), 01777), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), place.path());
    env.insert(QStringLiteral("TMPDIR"), tmp);
    // The runtime folder belongs to the calling user and would be closed to the other one.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The leak checker ends the run when it cannot read its suppressions: a copy.
    QStringList lsan = env.value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QLatin1String suppressions("suppressions=");
    for (QString &option : lsan) {
        if (!option.startsWith(suppressions))
            continue;
        const QString copy = place.filePath(QStringLiteral("lsan.supp"));
        ASSERT_TRUE(QFile::copy(option.mid(suppressions.size()), copy)) << option.toStdString();
        ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), 0644), 0);
        // Only the path changes: suppressions=/a/x.supp:verbosity=1 keeps its second option and
        // points the first to the copy.
        option = suppressions + copy;
    }
    if (!lsan.isEmpty())
        env.insert(QStringLiteral("LSAN_OPTIONS"), lsan.join(QLatin1Char(':')));
    ExpectThisTestPassesIn({QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups")},
                           binary, env.toStringList());
}

bool WaitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it gets a look even with a timeout of 0 and
    // once more after the last round of events.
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
    // Version 3 of the interface passes 64 capability bits as two 32-bit halves, hence the array
    // of two. The 0 stands for the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
constexpr unsigned kDacOverride = 1u << CAP_DAC_OVERRIDE;
} // namespace

TPermissionsBindRoot::TPermissionsBindRoot()
{
    __user_cap_data_struct caps[2]{};
    // Without root or without the capability in effect, permissions already bind and nothing is
    // changed.
    if (geteuid() != 0 || !ThreadCapabilities(caps, false) || !(caps[0].effective & kDacOverride))
        return;
    // Only the effective bit goes. The permitted one stays, which is what lets the destructor
    // raise it again. CAP_DAC_READ_SEARCH is left alone, so root may still read past permissions.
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
    // Fills the name up to the file system's limit: with 255 and a suffix of 4 it is 251 times n
    // plus the suffix. A longer name beside it, such as this one with a temporary ending, is
    // refused for root as well. The limit counts bytes, so the suffix should be ASCII.
    const long nameMax = pathconf(QFile::encodeName(FDir.path()).constData(), _PC_NAME_MAX);
    FPath = FDir.filePath(QString(int(nameMax) - int(suffix.size()), QLatin1Char('n')) + suffix);
    QFile file(FPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot make " + FPath.toStdString());
    file.close();
    // Without write permission on the folder no entry can be added or removed, yet the existing
    // file can still be rewritten in place.
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

TFolderRefusingNewFiles::~TFolderRefusingNewFiles()
{
    // Write permission has to return before FDir is destroyed after this body, or its contents
    // could not be deleted.
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TFileSizeLimit::TFileSizeLimit(qint64 bytes)
{
    rlimit saved{};
    FOk = getrlimit(RLIMIT_FSIZE, &saved) == 0;
    FSavedCurrent = qint64(saved.rlim_cur);
    // By default SIGXFSZ ends the process; when ignored, the write that passes the limit fails
    // with EFBIG instead.
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // privileges. The limit holds for the whole process, not just this thread.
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
    // Last, so the signal stays ignored until the old limit is back.
    std::signal(SIGXFSZ, FHandler);
}

QByteArray TFolderRefusingNewFiles::Content() const
{
    QFile file(FPath);
    // The marker keeps a file that can't be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList TFolderRefusingNewFiles::Entries() const
{
    // Hidden entries count too, so a leftover temporary file with a leading dot is seen.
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
