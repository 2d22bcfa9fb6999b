// Resume rules, the recent list, the state file and chapter arithmetic: pure tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "player/chapters.h"
#include "store/fileavailability.h"
#include "store/resume.h"
#include "store/statefile.h"
#include "testsupport.h"

namespace {

const char *DecisionName(TResumeDecision d)
{
    switch (d) {
    case TResumeDecision::Ignore: return "Ignore";
    case TResumeDecision::Forget: return "Forget";
    case TResumeDecision::Remember: return "Remember";
    }
    return "?";
}

const TMPVPlayerChapterList kThree = {{0, "Opening"}, {10000, "Middle"}, {20000, ""}};
const TMPVPlayerChapterList kLateStart = {{5000, "A"}, {8000, "B"}};

} // namespace

TEST(Resume, WhichPositionsAreKept)
{
    const qint64 film = 2 * 3600 * 1000; // end margin: 5 % = 6 min
    const qint64 clip = 60 * 1000;       // end margin: 10 s
    struct Case {
        qint64 position, duration;
        bool still;
        TResumeDecision expected;
    } cases[] = {
        {4999, film, false, TResumeDecision::Forget},   // near the start
        {5000, film, false, TResumeDecision::Remember},
        {3600000, film, false, TResumeDecision::Remember},
        {film - 360000, film, false, TResumeDecision::Remember},
        {film - 359999, film, false, TResumeDecision::Forget}, // in the last 5 %
        {film, film, false, TResumeDecision::Forget},          // finished
        {50000, clip, false, TResumeDecision::Remember},
        {50001, clip, false, TResumeDecision::Forget},  // in the last 10 s
        {8000, 12000, false, TResumeDecision::Forget},  // too short to be worth it
        {30000, 0, false, TResumeDecision::Ignore},     // no duration: a live stream
        {30000, clip, true, TResumeDecision::Ignore},   // still image
    };
    for (const Case &c : cases)
        EXPECT_STREQ(DecisionName(ResumeDecision(c.position, c.duration, c.still)), DecisionName(c.expected))
            << c.position << " of " << c.duration << (c.still ? " still" : "");
}

TEST(Resume, EntriesByItemMostRecentLastBounded)
{
    QVector<TResumeEntry> entries;
    RememberPosition(entries, "/m/a.mkv", 1000);
    RememberPosition(entries, "/m/b.mkv", 2000);
    RememberPosition(entries, "/m/a.mkv", 3000); // again: moves to the end, one entry
    EXPECT_EQ(entries, (QVector<TResumeEntry>{{"/m/b.mkv", 2000}, {"/m/a.mkv", 3000}}));
    EXPECT_EQ(ResumePosition(entries, "/m/a.mkv"), 3000);
    // Items are told apart as the playlist tells them apart: by case on Linux.
    EXPECT_EQ(ResumePosition(entries, "/m/A.mkv"), std::nullopt);
    EXPECT_TRUE(ForgetPosition(entries, "/m/b.mkv"));
    EXPECT_FALSE(ForgetPosition(entries, "/m/b.mkv"));
    EXPECT_EQ(ResumePosition(entries, "/m/b.mkv"), std::nullopt);

    entries.clear();
    for (int i = 0; i < kResumeLimit + 3; ++i)
        RememberPosition(entries, QStringLiteral("/m/%1.mkv").arg(i), 10000 + i);
    ASSERT_EQ(entries.size(), kResumeLimit);
    EXPECT_EQ(entries.first().Item, "/m/3.mkv"); // the three oldest went
    EXPECT_EQ(entries.last().Item, QStringLiteral("/m/%1.mkv").arg(kResumeLimit + 2));
}

TEST(Resume, RecentListNewestFirstWithoutDuplicatesBounded)
{
    QStringList recent;
    for (const char *item : {"/m/a.mkv", "/m/b.mkv", "https://host/s.m3u8", "/m/a.mkv", "", "/m/A.mkv"})
        AddRecentItem(recent, item);
    EXPECT_EQ(recent, QStringList({"/m/A.mkv", "/m/a.mkv", "https://host/s.m3u8", "/m/b.mkv"}));
    for (int i = 0; i < 15; ++i)
        AddRecentItem(recent, QStringLiteral("/m/%1.mkv").arg(i));
    ASSERT_EQ(recent.size(), kRecentLimit);
    EXPECT_EQ(recent.first(), "/m/14.mkv");
    EXPECT_EQ(recent.last(), "/m/5.mkv");
}

TEST(Resume, RecentEntryAvailableWhileItsFileExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("here.mkv");
    ASSERT_TRUE(WriteBytes(file, "x"));
    EXPECT_TRUE(RecentItemAvailable(file));
    EXPECT_TRUE(RecentItemAvailable(dir.path())); // a folder
    EXPECT_FALSE(RecentItemAvailable(dir.filePath("gone.mkv")));
    EXPECT_TRUE(RecentItemAvailable("https://www.youtube.com/watch?v=x"));
}

TEST(StateFile, RoundTripAndToleranceOfOddEntries)
{
    TPlayerState state;
    state.Recent = {"/m/é & ü.mkv", "https://host/live"};
    state.Resume = {{"/m/a.mkv", 61000}, {"/m/é & ü.mkv", 5000}};
    EXPECT_EQ(StateFromBytes(StateToBytes(state)), state);
    // What was chosen for an item travels with its point; "none" for subtitles is a choice too.
    TItemMemory chosen;
    chosen.Audio = TTrackChoice{2, "ger", "Commentary"};
    chosen.Subtitle = TTrackChoice{};
    chosen.SubtitleDelayMs = -300;
    chosen.AudioDelayMs = 1200;
    chosen.Aspect = "2.35";
    chosen.Rotation = 270;
    state.Resume[0].Memory = chosen;
    EXPECT_EQ(StateFromBytes(StateToBytes(state)), state);

    // Entries of the wrong shape are left out, the rest kept; lists are bounded and
    // without duplicates as the program keeps them.
    const QByteArray odd = R"({"version": 7, "future": true,
        "recent": ["/m/a", 5, "/m/b", "/m/a"],
        "resume": [{"item": "/m/a", "position": 1000}, {"item": "/m/b"}, {"item": 3, "position": 1},
                   {"item": "/m/c", "position": -5}, {"item": "/m/d", "position": 1e12}, "x",
                   {"item": "/m/a", "position": 2000, "memory": {"audio": {"id": -1}, "subtitle": {"id": 3, "lang": "eng"},
                                                                  "audioDelay": "x", "subtitleDelay": 1e300, "rotation": 45}}]})";
    QString error;
    const std::optional<TPlayerState> read = StateFromBytes(odd, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->Recent, QStringList({"/m/a", "/m/b"}));
    // A memory value of the wrong shape reads as not chosen.
    TResumeEntry a{"/m/a", 2000};
    a.Memory.Subtitle = TTrackChoice{3, "eng", ""};
    EXPECT_EQ(read->Resume, (QVector<TResumeEntry>{a}));

    for (const QByteArray &bad : {QByteArray("{\"recent\": [\"/m/a\""), QByteArray("[1, 2]"), QByteArray("\x00\xff", 2),
                                  QByteArray("")}) {
        error.clear();
        EXPECT_FALSE(StateFromBytes(bad, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(StateFile, DamagedOrUnreadableFileIsSetAsideMissingFileIsEmpty)
{
    QTemporaryDir dir;
    const QString path = StateFilePathFor(dir.filePath("config.ini"));
    EXPECT_EQ(path, dir.filePath("state.json"));

    TStateLoad none = LoadStateFile(path);
    EXPECT_EQ(none.State, TPlayerState());
    EXPECT_TRUE(none.Problem.isEmpty());

    const QByteArray garbage = "{\"recent\": [\"/m/a\", ";
    ASSERT_TRUE(WriteBytes(path, garbage));
    TStateLoad damaged = LoadStateFile(path);
    EXPECT_EQ(damaged.State, TPlayerState());
    EXPECT_TRUE(damaged.Problem.contains(path + ".damaged")) << damaged.Problem.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadAll(path + ".damaged"), garbage); // kept as it was

    // Something at the file's place that cannot be read as a file at all. It is set
    // aside beside the first, which stays as it was.
    ASSERT_TRUE(QDir().mkdir(path));
    TStateLoad unreadable = LoadStateFile(path);
    EXPECT_TRUE(unreadable.Problem.contains(path + ".damaged.2")) << unreadable.Problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path + ".damaged.2").isDir());
    EXPECT_EQ(ReadAll(path + ".damaged"), garbage);

    // A new save works after either.
    TPlayerState state;
    state.Recent = {"/m/a"};
    QString error;
    ASSERT_TRUE(SaveStateFile(state, path, &error)) << error.toStdString();
    EXPECT_EQ(LoadStateFile(path).State, state);
}

TEST(StateFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    TPlayerState first;
    first.Recent = {"/m/first"};
    ASSERT_TRUE(SaveStateFile(first, path));
    QString error;
    // A file where the folder would have to be.
    ASSERT_TRUE(WriteBytes(dir.filePath("file"), "x"));
    EXPECT_FALSE(SaveStateFile(first, dir.filePath("file/state.json"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LoadStateFile(path).State, first);

    // A folder that is not there yet is made, as on the first run of an installed copy.
    const QString fresh = dir.filePath(".config/Corvena Video Player/state.json");
    ASSERT_TRUE(SaveStateFile(first, fresh, &error)) << error.toStdString();
    EXPECT_EQ(LoadStateFile(fresh).State, first);
}

namespace {

using TKind = TStateChange::TKind;

QStringList ResumeItems(const TPlayerState &state)
{
    QStringList items;
    for (const TResumeEntry &e : state.Resume)
        items << QStringLiteral("%1@%2").arg(e.Item).arg(e.PositionMs);
    return items;
}

// One running copy: its state as it last saw it, and its changes since.
struct TCopy {
    TPlayerState State;
    QVector<TStateChange> Changes;

    void Change(TKind kind, const QString &item, qint32 position, qint64 at)
    {
        MakeStateChange(State, Changes, {kind, item, position, at});
    }
    void Save(const QString &path, std::optional<qint64> nowMs = std::nullopt)
    {
        TStateSave save = nowMs ? SaveStateChanges(path, State, Changes, *nowMs) : SaveStateChanges(path, State, Changes);
        ASSERT_TRUE(save.Saved) << save.Error.toStdString();
        State = save.State;
        Changes.clear();
    }
};

} // namespace

TEST(StateFile, TwoCopiesKeepEachOthersChangesAndTheNewerWins)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    TCopy a, b; // both started from an empty file

    a.Change(TKind::AddRecent, "/m/x", 0, 100);
    a.Change(TKind::Remember, "/m/x", 30000, 110);
    a.Save(path);
    b.Change(TKind::AddRecent, "/m/y", 0, 200);
    b.Change(TKind::Remember, "/m/y", 40000, 210);
    b.Save(path);
    EXPECT_EQ(ResumeItems(b.State), QStringList({"/m/x@30000", "/m/y@40000"}));
    EXPECT_EQ(b.State.Recent, QStringList({"/m/y", "/m/x"}));

    // A finishes x: the entry goes and does not come back with B's next save.
    a.Change(TKind::Forget, "/m/x", 0, 300);
    a.Save(path);
    b.Save(path);
    EXPECT_EQ(ResumeItems(LoadStateFile(path).State), QStringList({"/m/y@40000"}));

    // Both watch z; B's later position wins although A saves last. A change older
    // than the file's entry gives way, a newer one replaces it.
    a.Change(TKind::Remember, "/m/z", 1000, 400);
    b.Change(TKind::Remember, "/m/z", 2000, 500);
    b.Save(path);
    a.Save(path);
    EXPECT_EQ(ResumeItems(a.State), QStringList({"/m/y@40000", "/m/z@2000"}));

    // A clears Recent; what B opened after the clear stays, what it opened before goes.
    a.Change(TKind::ClearRecent, QString(), 0, 600);
    b.Change(TKind::AddRecent, "/m/x", 0, 550);
    b.Change(TKind::AddRecent, "/m/w", 0, 700);
    b.Save(path);
    a.Save(path);
    EXPECT_EQ(LoadStateFile(path).State.Recent, QStringList({"/m/w"}));

    // A clears every resume point; what B kept after the clear stays.
    a.Change(TKind::ClearResume, QString(), 0, 800);
    b.Change(TKind::Remember, "/m/v", 5000, 900);
    b.Save(path);
    a.Save(path);
    EXPECT_EQ(ResumeItems(LoadStateFile(path).State), QStringList({"/m/v@5000"}));

    // Times survive the file; a file of an older version (no times) reads as before.
    const std::optional<TPlayerState> old =
        StateFromBytes(R"({"recent": ["/m/a", "/m/b"], "resume": [{"item": "/m/a", "position": 9000}]})");
    ASSERT_TRUE(old);
    TPlayerState merged = *old;
    ApplyStateChange(merged, {TKind::AddRecent, "/m/c", 0, 50});
    EXPECT_EQ(merged.Recent, QStringList({"/m/c", "/m/a", "/m/b"}));
}

namespace {

// A time far ahead of every "now" below: a clock that was wrong, another system's.
constexpr qint64 kAhead = 4102444800000; // 2100-01-01

struct TStep {
    char Copy;                 // 'a' or 'b'
    std::optional<TKind> Kind; // none: the copy saves, its clock at At
    QString Item;
    qint64 At;
    qint32 Position = 30000;
};
TStep Do(char copy, TKind kind, const QString &item, qint64 at, qint32 position = 30000)
{
    return {copy, kind, item, at, position};
}
TStep SaveAt(char copy, qint64 at)
{
    return {copy, std::nullopt, QString(), at};
}

} // namespace

// Two copies share one file, one of them or the file with a clock ahead of the other's.
// Whatever the clocks say, a change made now takes effect; and what a Forget or a Clear
// took away stays away when an older change from the other copy is saved after it.
TEST(StateFile, MergesWithClocksAheadAndWhatWasTakenAway)
{
    TPlayerState aheadPoint;
    RememberPosition(aheadPoint.Resume, "/m/x", 10000, kAhead);
    TPlayerState aheadRecent;
    for (int i = 0; i < kRecentLimit; ++i)
        AddRecentItem(aheadRecent, QStringLiteral("/m/old%1").arg(i), kAhead + i);
    TPlayerState aheadForgotten;
    aheadForgotten.Forgotten = {{"/m/x", kAhead}};
    aheadForgotten.RecentClearedMs = kAhead;
    aheadForgotten.ResumeClearedMs = kAhead;

    struct Case {
        const char *name;
        TPlayerState file; // as the two copies found it
        QVector<TStep> steps;
        QStringList resume, recent; // what the file holds at the end
    } const cases[] = {
        {"a point saved with a clock ahead still moves on", aheadPoint,
         {Do('a', TKind::Remember, "/m/x", 100, 20000), SaveAt('a', 150)}, {"/m/x@20000"}, {}},
        {"Clear recent clears entries from ahead", aheadRecent,
         {Do('a', TKind::ClearRecent, "", 100), SaveAt('a', 150)}, {}, {}},
        {"Resume off clears points from ahead", aheadPoint,
         {Do('a', TKind::ClearResume, "", 100), SaveAt('a', 150)}, {}, {}},
        {"a new item goes above ten from ahead", aheadRecent,
         {Do('a', TKind::AddRecent, "/m/new", 100), SaveAt('a', 150)}, {},
         {"/m/new", "/m/old9", "/m/old8", "/m/old7", "/m/old6", "/m/old5", "/m/old4", "/m/old3", "/m/old2", "/m/old1"}},
        {"records from ahead keep nothing away", aheadForgotten,
         {Do('a', TKind::Remember, "/m/x", 100), Do('a', TKind::AddRecent, "/m/x", 100), SaveAt('a', 150)},
         {"/m/x@30000"}, {"/m/x"}},
        {"the clock stepped back while a copy ran", {},
         {Do('a', TKind::Remember, "/m/x", kAhead, 10000), Do('a', TKind::ClearRecent, "", kAhead),
          Do('a', TKind::Remember, "/m/x", 100, 20000), Do('a', TKind::AddRecent, "/m/z", 110), SaveAt('a', 150)},
         {"/m/x@20000"}, {"/m/z"}},
        {"an older point saved after a Forget stays away", {},
         {Do('b', TKind::Remember, "/m/x", 100), Do('a', TKind::Forget, "/m/x", 200), SaveAt('a', 210), SaveAt('b', 220)},
         {}, {}},
        {"a point kept after a Forget stands", {},
         {Do('a', TKind::Forget, "/m/x", 100), SaveAt('a', 110), Do('b', TKind::Remember, "/m/x", 200), SaveAt('b', 220),
          SaveAt('a', 230)},
         {"/m/x@30000"}, {}},
        {"an older entry saved after Clear recent stays away", {},
         {Do('b', TKind::AddRecent, "/m/x", 100), Do('a', TKind::ClearRecent, "", 200), SaveAt('a', 210),
          Do('b', TKind::AddRecent, "/m/y", 300), SaveAt('b', 320)},
         {}, {"/m/y"}},
        {"an older point saved after Resume off stays away", {},
         {Do('b', TKind::Remember, "/m/x", 100), Do('a', TKind::ClearResume, "", 200), SaveAt('a', 210),
          Do('b', TKind::Remember, "/m/y", 300), SaveAt('b', 320)},
         {"/m/y@30000"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        ASSERT_TRUE(SaveStateFile(c.file, path));
        TCopy copies[2];
        copies[0].State = copies[1].State = LoadStateFile(path).State;
        for (const TStep &step : c.steps) {
            TCopy &copy = copies[step.Copy - 'a'];
            if (step.Kind)
                copy.Change(*step.Kind, step.Item, step.Position, step.At);
            else
                copy.Save(path, step.At);
        }
        const TStateLoad load = LoadStateFile(path);
        EXPECT_TRUE(load.Problem.isEmpty()) << load.Problem.toStdString();
        EXPECT_EQ(ResumeItems(load.State), c.resume);
        EXPECT_EQ(load.State.Recent, c.recent);
    }
}

// Saves that fail (a full disk) keep the changes for the next try: one per item, not one
// per position kept, and none that a later Clear made pointless.
TEST(StateFile, PendingChangesStayOnePerItem)
{
    struct Case {
        const char *name;
        QVector<TStateChange> made; // one a millisecond
        QVector<int> pending;       // which of them wait to be saved
    } const cases[] = {
        {"positions of one item",
         {{TKind::Remember, "/m/x", 1}, {TKind::Remember, "/m/y", 2}, {TKind::Remember, "/m/x", 3}}, {1, 2}},
        {"a Forget after a position", {{TKind::Remember, "/m/x", 1}, {TKind::Forget, "/m/x"}}, {1}},
        {"an item opened again", {{TKind::AddRecent, "/m/x"}, {TKind::AddRecent, "/m/y"}, {TKind::AddRecent, "/m/x"}}, {1, 2}},
        {"Clear recent",
         {{TKind::AddRecent, "/m/x"}, {TKind::Remember, "/m/x", 1}, {TKind::ClearRecent, ""}, {TKind::AddRecent, "/m/y"},
          {TKind::ClearRecent, ""}},
         {1, 4}},
        {"Resume off",
         {{TKind::Remember, "/m/x", 1}, {TKind::Forget, "/m/y"}, {TKind::AddRecent, "/m/x"}, {TKind::ClearResume, ""}},
         {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<TStateChange> made = c.made;
        QVector<TStateChange> pending, expected;
        for (qsizetype i = 0; i < made.size(); ++i) {
            made[i].AtMs = 100 + i;
            AddPendingChange(pending, made[i]);
        }
        for (const int i : c.pending)
            expected << made[i];
        EXPECT_EQ(pending, expected);
    }

    // An evening of positions kept every few seconds into a full disk.
    TCopy copy;
    for (int i = 0; i < 5000; ++i)
        copy.Change(TKind::Remember, QStringLiteral("/m/%1").arg(i % 3), 10000 + i, 1000 + i);
    EXPECT_EQ(copy.Changes.size(), 3);
    EXPECT_EQ(ResumeItems(copy.State), QStringList({"/m/2@14997", "/m/0@14998", "/m/1@14999"}));
}

// No text in the file is longer than it can be read back with: an item named by a tag
// of megabytes is not kept, and the others stay when the program starts again.
TEST(StateFile, NeverWrittenLargerThanItReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    const QString huge = QStringLiteral("/m/") + QString(9 << 20, QLatin1Char('t'));
    TCopy copy;
    copy.Change(TKind::AddRecent, "/m/a", 0, 100);
    copy.Change(TKind::Remember, "/m/a", 40000, 110);
    copy.Change(TKind::AddRecent, huge, 0, 120);
    copy.Change(TKind::Remember, huge, 50000, 130);
    TItemMemory tagged;
    tagged.Audio = TTrackChoice{2, "eng", QString(9 << 20, QLatin1Char('T'))};
    tagged.Subtitle = TTrackChoice{3, "ger", "Forced"};
    MakeStateChange(copy.State, copy.Changes, {TKind::Remember, "/m/b", 60000, 140, tagged});
    copy.Save(path);
    TStateLoad load = LoadStateFile(path);
    EXPECT_TRUE(load.Problem.isEmpty()) << load.Problem.toStdString();
    EXPECT_EQ(load.State.Recent, QStringList({"/m/a"}));
    EXPECT_EQ(ResumeItems(load.State), QStringList({"/m/a@40000", "/m/b@60000"}));
    const std::optional<TItemMemory> memory = ResumeMemory(load.State.Resume, "/m/b");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->Audio, std::nullopt); // the choice whose title was too long
    EXPECT_EQ(memory->Subtitle, (TTrackChoice{3, "ger", "Forced"}));

    // Items at the longest kept, of characters the file spells out at six bytes each:
    // the oldest points go until the file reads back, the newest stay.
    TPlayerState many;
    for (int i = 0; i < 200; ++i)
        RememberPosition(many.Resume, QStringLiteral("/m/%1/").arg(i, 3, 10, QLatin1Char('0')).leftJustified(kMaxItemChars, QChar(1)),
                         10000 + i, 1000 + i);
    ASSERT_TRUE(SaveStateFile(many, path));
    EXPECT_LE(QFileInfo(path).size(), 8 << 20);
    load = LoadStateFile(path);
    EXPECT_TRUE(load.Problem.isEmpty()) << load.Problem.toStdString();
    ASSERT_FALSE(load.State.Resume.isEmpty());
    EXPECT_GT(load.State.Resume.size(), 100);
    EXPECT_EQ(load.State.Resume.last(), many.Resume.last());

    // A file of a version that kept a huge item loses that item alone.
    const QByteArray older = R"({"version": 1, "recent": [")" + huge.toUtf8() + R"(", "/m/a"],
        "resume": [{"item": ")" + huge.toUtf8() + R"(", "position": 9000}, {"item": "/m/a", "position": 8000}]})";
    ASSERT_TRUE(WriteBytes(path, older));
    load = LoadStateFile(path);
    EXPECT_TRUE(load.Problem.isEmpty()) << load.Problem.toStdString();
    EXPECT_EQ(load.State.Recent, QStringList({"/m/a"}));
    EXPECT_EQ(ResumeItems(load.State), QStringList({"/m/a@8000"}));
}

// What saves of a killed copy left beside the state file goes at the next start; what
// a save going on now writes, and other files, stay.
TEST(StateFile, LeftoversOfKilledSavesAreRemovedAtStart)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state.json");
    const QString config = dir.filePath("config.ini");
    for (const char *name : {"state.json", "state.json.123456", "state.json.654321", "config.ini", "config.ini.234567",
                             "config.ini.345678", "state.json.12345", "state.json.bak", "list.cvl.456789"})
        ASSERT_TRUE(WriteBytes(dir.filePath(name), "x"));
    // config.ini.234567 was left an hour ago; a save of a copy running now has just
    // written config.ini.345678.
    QFile old(dir.filePath("config.ini.234567"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    old.close();
    RemoveLeftoverTemporaries(state, config);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"config.ini", "config.ini.345678", "list.cvl.456789", "state.json", "state.json.12345",
                           "state.json.bak"}));

    // While another copy saves, its temporary is its own.
    ASSERT_TRUE(WriteBytes(dir.filePath("state.json.777777"), "x"));
    QLockFile saving(state + ".lock");
    ASSERT_TRUE(saving.lock());
    RemoveLeftoverTemporaries(state, config);
    EXPECT_TRUE(QFile::exists(dir.filePath("state.json.777777")));
}

TEST(StateFile, SaveWaitsForAnotherCopysLockAndThenGivesUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QLockFile other(path + ".lock");
    ASSERT_TRUE(other.lock());
    TPlayerState state;
    state.Recent = {"/m/a"};
    const TStateSave held = SaveStateChanges(path, state, {{TKind::AddRecent, "/m/a", 0, 1}});
    EXPECT_FALSE(held.Saved);
    EXPECT_FALSE(held.Error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    other.unlock();
    EXPECT_TRUE(SaveStateChanges(path, state, {{TKind::AddRecent, "/m/a", 0, 1}}).Saved);
    EXPECT_EQ(LoadStateFile(path).State.Recent, QStringList({"/m/a"}));
}

TEST(Chapters, ChapterUnderAPosition)
{
    const std::tuple<TMPVPlayerChapterList, qint32, int> cases[] = {
        {kThree, 0, 0},      {kThree, 9999, 0},   {kThree, 10000, 1}, {kThree, 25000, 2},
        {kThree, 999999, 2}, {kLateStart, 0, -1}, {kLateStart, 5000, 0}, {{}, 1000, -1},
    };
    for (const auto &[chapters, position, expected] : cases)
        EXPECT_EQ(ChapterAt(chapters, position), expected) << position << " of " << chapters.size();
}

TEST(Chapters, PreviousAndNextAtTheEdges)
{
    struct Case {
        TMPVPlayerChapterList chapters;
        qint32 position;
        int previous, next;
    } cases[] = {
        {kThree, 0, 0, 1},         // first chapter: Page Up goes to its start
        {kThree, 4000, 0, 1},
        {kThree, 10000, 0, 2},
        {kThree, 15000, 0, 2},     // 5 s in: still the chapter before
        {kThree, 15001, 1, 2},     // further in: back to this chapter's start
        {kThree, 20000, 1, -1},    // last chapter: Page Down does nothing
        {kThree, 29000, 2, -1},
        {kLateStart, 1000, -1, 0}, // before the first chapter
        {kLateStart, 9000, 0, -1},
        {{}, 1000, -1, -1},        // no chapters
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PreviousChapter(c.chapters, c.position), c.previous) << c.position;
        EXPECT_EQ(NextChapter(c.chapters, c.position), c.next) << c.position;
    }
}

TEST(Chapters, CaptionsAndMarks)
{
    const TMPVPlayerChapterList chapters = {{0, "Opening"}, {3725000, "Rock & Roll"}, {3800000, "  "}};
    EXPECT_EQ(ChapterCaption(chapters, 0), "Opening\t00:00:00");
    EXPECT_EQ(ChapterCaption(chapters, 1), "Rock && Roll\t01:02:05");
    EXPECT_EQ(ChapterCaption(chapters, 2), "Chapter 3\t01:03:20");
    EXPECT_EQ(ChapterCaption(chapters, 3), "");

    // No mark at the very start, none past the end, none without a duration.
    EXPECT_EQ(ChapterMarkPositions(kThree, 30000, 300), (QVector<int>{100, 200}));
    EXPECT_EQ(ChapterMarkPositions(kThree, 15000, 300), (QVector<int>{200}));
    EXPECT_EQ(ChapterMarkPositions(kThree, 0, 300), QVector<int>());
}

// An address's password and tokens never reach the file, neither through a change nor
// from a file written before; the point is still found by the address as opened.
TEST(StateFile, AddressesAreKeptWithoutTheirSecrets)
{
    const QString secret = QStringLiteral("https://bob:hunter2@cdn.example/a.mp4?token=abc123&q=1");
    const QString kept = QStringLiteral("https://cdn.example/a.mp4?q=1");
    TPlayerState state;
    ApplyStateChange(state, {TStateChange::TKind::AddRecent, secret, 0, 10});
    ApplyStateChange(state, {TStateChange::TKind::Remember, secret, 60000, 20});
    EXPECT_EQ(state.Recent, QStringList({kept}));
    ASSERT_EQ(state.Resume.size(), 1);
    EXPECT_EQ(state.Resume[0].Item, kept);
    EXPECT_EQ(ResumePosition(state.Resume, secret), 60000);
    EXPECT_FALSE(StateToBytes(state).contains("hunter2"));

    const std::optional<TPlayerState> old = StateFromBytes(
        R"({"recent": ["rtsp://admin:pw@cam/1"], "resume": [{"item": "https://x.example/v?sig=0a1b", "position": 9000}]})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Recent, QStringList({"rtsp://cam/1"}));
    ASSERT_EQ(old->Resume.size(), 1);
    EXPECT_EQ(old->Resume[0].Item, "https://x.example/v");
}

namespace {
// A check that waits until the test lets it go, as a look at a sleeping mount does.
struct THeldCheck {
    std::mutex Lock;
    std::condition_variable Released;
    bool Open = false;
    std::atomic<int> Looked{0};

    void Release()
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Open = true;
        Released.notify_all();
    }
    bool operator()(const QString &item)
    {
        std::unique_lock<std::mutex> guard(Lock);
        Released.wait(guard, [this] { return Open; });
        ++Looked;
        return item.endsWith(QLatin1String("here"));
    }
};
} // namespace

// A look that hangs holds up neither the caller nor the program: answers come in later,
// requests made meanwhile merge into one, and the owner may go while a look still runs.
TEST(RecentFiles, LookingAtFilesNeverWaitsOnTheCaller)
{
    const auto held = std::make_shared<THeldCheck>();
    auto availability = std::make_unique<TFileAvailability>([held](const QString &item) { return (*held)(item); });
    int changes = 0;
    QObject::connect(availability.get(), &TFileAvailability::Changed, [&changes] { ++changes; });
    availability->Refresh({"/m/here", "/m/gone"});
    availability->Refresh({"/m/x"});
    availability->Refresh({"/m/y-here"}); // only the newest waiting request is looked at
    EXPECT_FALSE(availability->Available("/m/here"));
    held->Release();
    ASSERT_TRUE(WaitFor([&] { return changes == 2; }, 10000));
    EXPECT_EQ(availability->Available("/m/here"), true);
    EXPECT_EQ(availability->Available("/m/gone"), false);
    EXPECT_EQ(availability->Available("/m/y-here"), true);
    EXPECT_FALSE(availability->Available("/m/x"));
    EXPECT_EQ(held->Looked, 3);

    // Gone while a look hangs: its answer, when it comes, goes nowhere.
    const auto stuck = std::make_shared<THeldCheck>();
    availability = std::make_unique<TFileAvailability>([stuck](const QString &item) { return (*stuck)(item); });
    availability->Refresh({"/m/here"});
    availability.reset();
    stuck->Release();
    WaitFor([&stuck] { return stuck->Looked == 1; }, 10000);
    WaitFor([] { return false; }, 200); // the posted answer, had it been posted
}
