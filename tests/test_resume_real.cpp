// Resume, recent items and chapters through the main window with the real libmpv
// ("vo=null", "ao=null") and a state file beside a config.ini of the test's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "app/appforms.h"
#include "widgets/chaptermarks.h"
#include "store/statefile.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "testsupport.h"

namespace {

struct ResumeReal : ::testing::Test {
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    TAppForms forms;
    QString chapters, clip;

    void SetUp() override
    {
        chapters = Fixture(QStringLiteral("chapters.mkv"));
        clip = Fixture(QStringLiteral("clip.mkv"));
        if (chapters.isEmpty() || clip.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    }

    QString StatePath() const { return dir.filePath(QStringLiteral("state.json")); }

    // state.json as the last run left it; nothing when it is missing or unreadable.
    std::optional<TPlayerState> SavedState() const
    {
        QFile f(StatePath());
        return StateFromBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }

    // A run of the program: the forms, config.ini in the test's folder, first showing.
    void Start()
    {
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
        forms.MainWindow->SetConfigFile(dir.filePath(QStringLiteral("config.ini")));
        forms.MainWindow->show();
        QCoreApplication::processEvents();
    }

    void Finish()
    {
        forms.MainWindow->close();
        forms = TAppForms();
    }

    TMainWindow &Form() { return *forms.MainWindow; }
    TMPVPlayer &Mpv() { return *forms.MainWindow->Player(); }
    template <class T>
    T *Find(const char *name) { return Form().findChild<T *>(QString::fromLatin1(name)); }

    bool Open(const QString &item)
    {
        Form().PlayItem(item);
        return WaitFor([this] { return !Form().State().FOpening; }, 15000);
    }

    bool WaitPosition(qint32 lo, qint32 hi)
    {
        return WaitFor([&] {
            const qint32 p = Mpv().GetPositionMs();
            return p >= lo && p <= hi;
        }, 10000);
    }

    void Key(int key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != &Form())
            target = &Form();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    QString StatusText() { return Find<QStatusBar>("statusBar")->currentMessage(); }

    // Runtime entries of a menu (the designed items carry a name).
    QList<QAction *> Entries(const char *menu)
    {
        QList<QAction *> out;
        for (QAction *a : Find<QMenu>(menu)->actions())
            if (a->objectName().isEmpty())
                out << a;
        return out;
    }
};

} // namespace

TEST_F(ResumeReal, ClosedInTheMiddleGoesOnFromThereNextRun)
{
    Start();
    ASSERT_TRUE(Open(chapters));
    Mpv().SeekMs(15000, true);
    ASSERT_TRUE(WaitPosition(15000, 16000));
    Mpv().TogglePause();
    Finish();

    const std::optional<TPlayerState> saved = SavedState();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Resume.size(), 1);
    EXPECT_EQ(saved->Resume[0].Item, chapters);
    EXPECT_NEAR(saved->Resume[0].PositionMs, 15000, 1000);

    Start();
    ASSERT_TRUE(Open(chapters));
    EXPECT_TRUE(WaitPosition(14500, 17500)) << Mpv().GetPositionMs();
    EXPECT_TRUE(StatusText().startsWith("Resumed at 00:00:1")) << StatusText().toStdString();

    // Watched to the end: the next opening starts from the beginning.
    Mpv().SeekMs(29500, true);
    ASSERT_TRUE(WaitFor([this] { return !Form().State().FPlaying; }, 10000));
    ASSERT_TRUE(Open(clip));
    EXPECT_TRUE(Form().PlayerState().Resume.isEmpty());
    Finish();

    // With "Resume playback" off nothing is resumed.
    Start();
    ASSERT_TRUE(Open(chapters));
    Mpv().SeekMs(12000, true);
    ASSERT_TRUE(WaitPosition(12000, 13000));
    ASSERT_TRUE(Open(clip));
    ASSERT_EQ(Form().PlayerState().Resume.size(), 1);
    Find<QAction>("actionOptionsResume")->trigger();
    ASSERT_TRUE(Open(chapters));
    EXPECT_LT(Mpv().GetPositionMs(), 2000);
    Finish();
    EXPECT_TRUE(QFile(dir.filePath("config.ini")).open(QIODevice::ReadOnly));
    Start();
    EXPECT_FALSE(Find<QAction>("actionOptionsResume")->isChecked()); // kept in config.ini
    Finish();
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join(" | ").toStdString();
}

TEST_F(ResumeReal, ThePlayingItemChosenAgainStartsOverAndAClickOnItsRowLeavesIt)
{
    Start();
    ASSERT_TRUE(Open(chapters));
    QTableView *grid = Find<QTableView>("playlistGrid");
    const QPoint row0 = grid->visualRect(grid->model()->index(0, 1)).center();
    const auto click = [&] {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, row0, grid->viewport()->mapToGlobal(row0), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(grid->viewport(), &event);
        }
    };

    // A click on the playing row neither reloads it nor moves it.
    Mpv().SeekMs(10000, true);
    ASSERT_TRUE(WaitPosition(10000, 11000));
    click();
    EXPECT_FALSE(Form().State().FOpening);
    WaitFor([] { return false; }, 300);
    EXPECT_GE(Mpv().GetPositionMs(), 10000);

    // Chosen again (Enter on its row, Recent): from the start, and its point is not kept.
    Mpv().SeekMs(15000, true);
    ASSERT_TRUE(WaitPosition(15000, 16000));
    ASSERT_TRUE(Open(chapters));
    EXPECT_LT(Mpv().GetPositionMs(), 3000);
    for (const TResumeEntry &e : Form().PlayerState().Resume)
        EXPECT_FALSE(e.Item == chapters && e.PositionMs >= 14000) << e.PositionMs;

    // Played to its end, it is no longer playing: a click on its row plays it again.
    Mpv().SeekMs(29500, true);
    ASSERT_TRUE(WaitFor([this] { return !Form().State().FPlaying; }, 10000));
    click();
    EXPECT_TRUE(Form().State().FOpening);
    ASSERT_TRUE(WaitFor([this] { return !Form().State().FOpening; }, 15000));
    EXPECT_LT(Mpv().GetPositionMs(), 3000);

    // Once the close has kept the point, an item opened late changes nothing.
    Mpv().SeekMs(20000, true);
    ASSERT_TRUE(WaitPosition(20000, 21000));
    Form().close();
    Form().PlayItem(clip);
    forms = TAppForms();
    const std::optional<TPlayerState> saved = SavedState();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Resume.size(), 1);
    EXPECT_EQ(saved->Resume[0].Item, chapters);
    EXPECT_NEAR(saved->Resume[0].PositionMs, 20000, 1000);
}

TEST_F(ResumeReal, ChaptersMenuMarksAndPageKeys)
{
    Start();
    QMenu *menu = Find<QMenu>("menuVideoChapters");
    EXPECT_FALSE(menu->menuAction()->isEnabled()); // nothing loaded
    ASSERT_TRUE(Open(chapters));
    ASSERT_TRUE(menu->menuAction()->isEnabled());
    QList<QAction *> items = Entries("menuVideoChapters");
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Opening\t00:00:00");
    EXPECT_EQ(items[1]->text(), "Middle\t00:00:10");
    EXPECT_EQ(items[2]->text(), "Ending\t00:00:20");
    EXPECT_TRUE(items[0]->isChecked());

    const auto *marks = Form().findChild<TChapterMarks *>(QStringLiteral("chapterMarks"));
    ASSERT_NE(marks, nullptr);
    const int width = Find<QWidget>("seekBar")->width();
    ASSERT_EQ(marks->Positions().size(), 2);
    EXPECT_NEAR(marks->Positions()[0], width / 3, 1);
    EXPECT_NEAR(marks->Positions()[1], 2 * width / 3, 1);

    Mpv().TogglePause();
    Key(Qt::Key_PageDown);
    ASSERT_TRUE(WaitPosition(10000, 10500)) << Mpv().GetPositionMs();
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    Key(Qt::Key_PageDown);
    ASSERT_TRUE(WaitPosition(20000, 20500)) << Mpv().GetPositionMs();
    Key(Qt::Key_PageDown); // the last chapter: stays
    QCoreApplication::processEvents();
    EXPECT_TRUE(WaitPosition(20000, 20500));
    Key(Qt::Key_PageUp);
    ASSERT_TRUE(WaitPosition(10000, 10500)) << Mpv().GetPositionMs();
    // More than a few seconds into a chapter, Page Up goes to its start first.
    Mpv().SeekMs(16000, true);
    ASSERT_TRUE(WaitPosition(16000, 16500));
    Key(Qt::Key_PageUp);
    ASSERT_TRUE(WaitPosition(10000, 10500)) << Mpv().GetPositionMs();

    // With the playlist focused the keys page the list, and the item stays where it is.
    Form().activateWindow();
    Find<QTableView>("playlistGrid")->setFocus();
    if (QApplication::focusWidget() == Find<QTableView>("playlistGrid")) {
        Key(Qt::Key_PageDown);
        WaitFor([] { return false; }, 300);
        EXPECT_TRUE(WaitPosition(10000, 10500)) << Mpv().GetPositionMs();
        Form().setFocus();
    }

    items[0]->trigger();
    ASSERT_TRUE(WaitPosition(0, 500)) << Mpv().GetPositionMs();
    EXPECT_TRUE(items[0]->isChecked());

    // An item without chapters: the menu is disabled and empty, the marks gone.
    ASSERT_TRUE(Open(clip));
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_TRUE(Entries("menuVideoChapters").isEmpty());
    EXPECT_TRUE(marks->Positions().isEmpty());
    Finish();
}

// With Resume off the program keeps no trace of where items were left: the points go
// when it is turned off (or found off at start), and the file is not written while an
// item plays. Clearing Recent offers to forget the points too.
TEST_F(ResumeReal, ResumeOffKeepsNoPointsAndClearingRecentCanForgetThem)
{
    const auto leaveChaptersAt12 = [this] {
        ASSERT_TRUE(Open(chapters));
        Mpv().SeekMs(12000, true);
        ASSERT_TRUE(WaitPosition(12000, 13000));
        ASSERT_TRUE(Open(clip));
    };
    Start();
    leaveChaptersAt12();
    ASSERT_EQ(SavedState()->Resume.size(), 1);
    Find<QAction>("actionOptionsResume")->trigger(); // off
    EXPECT_TRUE(Form().PlayerState().Resume.isEmpty());
    EXPECT_TRUE(SavedState()->Resume.isEmpty());

    // Playing on for longer than the save interval writes nothing.
    ASSERT_TRUE(Open(chapters));
    const auto fileBytes = [this] {
        QFile f(StatePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    const QDateTime written = QFileInfo(StatePath()).lastModified();
    ASSERT_TRUE(WaitFor([this] { return Mpv().GetPositionMs() > 6500; }, 15000));
    EXPECT_EQ(QFileInfo(StatePath()).lastModified(), written);
    EXPECT_EQ(fileBytes(), before);
    Finish();

    // Points in the file while Resume is off (an older version, an edited config.ini).
    TPlayerState old;
    old.Resume = {{chapters, 12000, 1}};
    ASSERT_TRUE(SaveStateFile(old, StatePath()));
    Start();
    EXPECT_TRUE(Form().PlayerState().Resume.isEmpty());
    EXPECT_TRUE(SavedState()->Resume.isEmpty());

    // Clear list asks; No keeps the points, Yes forgets them with the list.
    Find<QAction>("actionOptionsResume")->trigger(); // on again
    leaveChaptersAt12();
    Find<QAction>("actionFileRecentClear")->trigger();
    ASSERT_EQ(prompts.Questions.size(), 1);
    EXPECT_EQ(prompts.Questions[0], "Also forget where each item was left off?");
    EXPECT_TRUE(SavedState()->Recent.isEmpty());
    EXPECT_EQ(SavedState()->Resume.size(), 1);
    leaveChaptersAt12();
    prompts.YesNoAnswers = {true};
    Find<QAction>("actionFileRecentClear")->trigger();
    EXPECT_TRUE(SavedState()->Recent.isEmpty());
    EXPECT_TRUE(SavedState()->Resume.isEmpty());
    // Nothing to forget: no question.
    Find<QAction>("actionFileRecentClear")->trigger();
    EXPECT_EQ(prompts.Questions.size(), 2);
    Finish();
}

TEST_F(ResumeReal, RecentItemsSurviveARestartAndOpenLikeFileOpen)
{
    const QString gone = dir.filePath(QStringLiteral("gone.mkv"));
    ASSERT_TRUE(QFile::copy(clip, gone));
    Start();
    for (const QString &item : {chapters, gone, clip, chapters})
        ASSERT_TRUE(Open(item));
    ASSERT_TRUE(QFile::remove(gone));
    Finish();

    Start();
    Find<QMenu>("menuFile")->aboutToShow(); // the File menu opens: entries are looked at afresh
    QList<QAction *> entries = Entries("menuFileRecent");
    ASSERT_EQ(entries.size(), 3);
    ASSERT_TRUE(WaitFor([&entries] { return !entries[2]->isEnabled(); }, 10000));
    EXPECT_EQ(entries[0]->data().toString(), chapters);
    EXPECT_EQ(entries[1]->data().toString(), clip);
    EXPECT_EQ(entries[2]->data().toString(), gone);
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[2]->isEnabled()); // its file is gone

    entries[1]->trigger();
    ASSERT_TRUE(WaitFor([this] { return !Form().State().FOpening; }, 15000));
    EXPECT_EQ(Form().State().FCurrentFile, clip);
    EXPECT_EQ(Form().windowTitle(), "clip.mkv - Corvena Video Player");
    EXPECT_EQ(Form().PlayerState().Recent.first(), clip);

    Find<QAction>("actionFileRecentClear")->trigger();
    EXPECT_TRUE(Entries("menuFileRecent").isEmpty());
    EXPECT_FALSE(Find<QAction>("actionFileRecentClear")->isEnabled());
    Finish();
    Start();
    EXPECT_TRUE(Entries("menuFileRecent").isEmpty());
    Finish();
}

// Recent holds what played: an item that fails to open never joins it, in this run
// or the next, and does not push a good entry down.
TEST_F(ResumeReal, ItemsThatFailToOpenStayOutOfRecent)
{
    struct Case {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"notes.txt", "Shopping list\nmilk\nbread\n"},
        {"film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n"},
        {"broken.mkv", QByteArray(4096, '\x5a')},
    };
    Start();
    ASSERT_TRUE(Open(clip));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        ASSERT_TRUE(Open(path));
        EXPECT_FALSE(Form().State().FPlaying);
        EXPECT_EQ(Form().PlayerState().Recent, QStringList({clip}));
        EXPECT_EQ(Entries("menuFileRecent").size(), 1);
    }
    Finish();
    Start();
    EXPECT_EQ(Form().PlayerState().Recent, QStringList({clip}));
    // A good item joins as opened, once it has loaded.
    ASSERT_TRUE(Open(chapters));
    EXPECT_EQ(Form().PlayerState().Recent, QStringList({chapters, clip}));
    Finish();
}

TEST_F(ResumeReal, DamagedStateFileIsSetAsideAndTheProgramPlays)
{
    {
        QFile f(StatePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"resume\": [{\"item\": \"x\", \"posi");
    }
    Start();
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].contains(StatePath() + ".damaged")) << prompts.Messages[0].toStdString();
    EXPECT_TRUE(QFile::exists(StatePath() + ".damaged"));
    ASSERT_TRUE(Open(clip));
    EXPECT_TRUE(Form().State().FPlaying);
    Finish();
    // A good file took its place.
    const std::optional<TPlayerState> state = SavedState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Recent, QStringList({clip}));
}
