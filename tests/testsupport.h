#pragma once
// Shared helpers for the test programs: the fake libmpv's control functions, the
// media fixtures and waiting on the event loop.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <source_location>

#include "fakempv/fakempv_control.h"

// Path of a fake library variant: "fakempv", "fakempv_no_create_client", ...
QString FakeLibraryPath(const QString &variant = QStringLiteral("fakempv"));

// Keeps the fake library loaded for the test's lifetime and reaches its controls.
class TFakeMpv {
public:
    explicit TFakeMpv(const QString &variant = QStringLiteral("fakempv"));
    ~TFakeMpv();
    TFakeMpv(const TFakeMpv &) = delete;
    TFakeMpv &operator=(const TFakeMpv &) = delete;

    QString Path() const { return FPath; }
    void Reset() { FReset(); }
    QStringList Calls() const;
    // Calls whose text starts with prefix.
    QStringList CallsStartingWith(const QString &prefix) const;
    void ClearCalls() { FClearCalls(); }
    void SetProperty(const char *name, const char *value) { FSetProperty(name, value); }
    void UnsetProperty(const char *name) { FUnsetProperty(name); }
    void AddTrack(const char *fields) { FAddTrack(fields); }
    void QueueEvent(int id, uint64_t reply = 0, int error = 0) { FQueueEvent(id, reply, error); }
    // Of the newest playlist entry, without its own values (see the entry's events below).
    void QueueEndFile(int reason) { FQueueEndFile(reason); }
    void QueueFlag(const char *name, int value) { FQueueFlag(name, value); }
    void QueueInt64(const char *name, int64_t value) { FQueueInt64(name, value); }
    void QueueLog(const char *prefix, const char *level, const char *text) { FQueueLog(prefix, level, text); }
    void Wakeup() { FWakeup(); }
    // Hands the queued events to the player as libmpv does (a wake-up from another
    // thread) and runs the event loop until the player has taken every one. Events left
    // untaken, or none queued, fail the test at the caller: the checks after a delivery
    // must not pass because nothing arrived.
    void Deliver(std::source_location where = std::source_location::current());
    int PendingEvents() const { return FPending(); }
    int LiveHandles() const { return FLive(); }
    void SetCommandResult(int r) { FSetCommandResult(r); }
    void SetCreateFails(bool fails) { FSetCreateFails(fails ? 1 : 0); }

    // Playlist entries: each loadfile libmpv accepts makes one (see fakempv_control.h).
    int64_t LastEntry() const { return FLastEntry(); }
    // One line an entry: "id filename[ current][ playing]".
    QStringList Playlist() const;
    // The entry's values, current once its START_FILE or FILE_LOADED is taken.
    void SetEntryProperty(int64_t entry, const char *name, const char *value) { FEntrySetProperty(entry, name, value); }
    void AddEntryTrack(int64_t entry, const char *fields) { FEntryAddTrack(entry, fields); }
    void ApplyEntry(int64_t entry) { FApplyEntry(entry); }
    void QueueStartFile(int64_t entry) { FQueueStartFile(entry); }
    void QueueFileLoaded(int64_t entry) { FQueueFileLoaded(entry); }
    void QueueEndFile(int64_t entry, int reason, int error = 0) { FQueueEntryEnd(entry, reason, error); }
    // Held, queued events wait for Release; one wake-up then hands out only those released.
    void HoldEvents(bool hold) { FHoldEvents(hold ? 1 : 0); }
    // Lets the next count events out, wakes the player and runs the event loop until it
    // has taken them; false when they did not all come within the time.
    bool Release(int count = 1, int timeoutMs = 5000);
    int DeliverableEvents() const { return FDeliverable(); }
    int TakenEvents() const { return FTaken(); }

private:
    QString FPath;
    void *FLib = nullptr;
    fake_reset_fn FReset;
    fake_calls_fn FCalls;
    fake_clear_calls_fn FClearCalls;
    fake_set_property_fn FSetProperty;
    fake_unset_property_fn FUnsetProperty;
    fake_add_track_fn FAddTrack;
    fake_queue_event_fn FQueueEvent;
    fake_queue_end_file_fn FQueueEndFile;
    fake_queue_property_flag_fn FQueueFlag;
    fake_queue_property_int64_fn FQueueInt64;
    fake_queue_log_fn FQueueLog;
    fake_wakeup_fn FWakeup;
    fake_pending_events_fn FPending;
    fake_live_handles_fn FLive;
    fake_set_command_result_fn FSetCommandResult;
    fake_set_create_fails_fn FSetCreateFails;
    fake_last_entry_fn FLastEntry;
    fake_playlist_fn FPlaylist;
    fake_entry_set_property_fn FEntrySetProperty;
    fake_entry_add_track_fn FEntryAddTrack;
    fake_apply_entry_fn FApplyEntry;
    fake_queue_start_file_fn FQueueStartFile;
    fake_queue_file_loaded_fn FQueueFileLoaded;
    fake_queue_entry_end_fn FQueueEntryEnd;
    fake_hold_events_fn FHoldEvents;
    fake_release_events_fn FReleaseEvents;
    fake_deliverable_events_fn FDeliverable;
    fake_taken_events_fn FTaken;
};

// A media fixture made by scripts/make-fixtures; empty when it is missing.
QString Fixture(const QString &name);

// True under the test command (scripts/test), which installs and starts everything a
// test needs (fixtures, the X server, fonts, a mount namespace): there a missing
// piece is a fault of the machine's set-up, not a reason to skip.
bool FullRun();

// Skips the test for want of something the test command provides; under the test
// command that fails instead. Used as GTEST_SKIP: SKIP_UNLESS_FULL_RUN() << "why";
#define SKIP_UNLESS_FULL_RUN()                                                                             \
    return GTEST_MESSAGE_(FullRun() ? "missing, although the test command provides it" : "",              \
                          FullRun() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip)

// Runs the current test once more in a process of its own: wrapper (a command that runs
// the rest of its arguments, as setpriv and unshare do) starts binary, this program or a
// copy of it, with env. The test fails here unless it ran and passed there.
void ExpectThisTestPassesIn(const QStringList &wrapper, const QString &binary, const QStringList &env);
// Runs the current test once more as an unprivileged user (nobody), from a copy of this
// program that user can read: for what root, who may write anywhere, cannot see.
void ExpectThisTestPassesAsAnUnprivilegedUser();

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool WaitFor(const std::function<bool()> &pred, int timeoutMs = 5000);

// A file's bytes, or "<unreadable>" when it cannot be read.
QByteArray ReadAll(const QString &path);
// Writes bytes as the whole file; false when that fails.
bool WriteBytes(const QString &path, const QByteArray &bytes);

// Readable gtest output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

// Root on this thread obeys the permission bits while the object lives (the thread's
// CAP_DAC_OVERRIDE is set aside); for another user nothing changes.
class TPermissionsBindRoot {
public:
    TPermissionsBindRoot();
    ~TPermissionsBindRoot();
    TPermissionsBindRoot(const TPermissionsBindRoot &) = delete;
    TPermissionsBindRoot &operator=(const TPermissionsBindRoot &) = delete;

private:
    bool FSetAside = false;
};

// A file that may be written, in a folder that refuses every new file beside it: the
// folder is read-only, and root's right to write anywhere is set aside on this thread
// while the object lives. The file's name is as long as the file system allows.
class TFolderRefusingNewFiles {
public:
    TFolderRefusingNewFiles(const QString &suffix, const QByteArray &content);
    ~TFolderRefusingNewFiles(); // gives the folder and the thread their rights back
    TFolderRefusingNewFiles(const TFolderRefusingNewFiles &) = delete;
    TFolderRefusingNewFiles &operator=(const TFolderRefusingNewFiles &) = delete;

    QString FilePath() const { return FPath; }
    QString Folder() const { return FDir.path(); }
    QByteArray Content() const; // the file's bytes now
    QStringList Entries() const; // every name in the folder

private:
    QTemporaryDir FDir;
    QString FPath;
    TPermissionsBindRoot FBindRoot;
};

// Lowers the file-size limit for its lifetime, a stand-in for a full disk that binds
// root too: writes past it fail with EFBIG instead of the signal ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(qint64 bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;
    bool Ok() const { return FOk; }

private:
    qint64 FSavedCurrent = 0;
    void (*FHandler)(int) = nullptr;
    bool FOk = false;
};
