// Thumbnail sheets with the real libmpv ("vo=null", "ao=null") on a fixture whose
// first 16 s are black and whose later frames are coloured by their whole second:
// a grab shows the frame of the position just sought, dark cells move on by 9 s,
// and Movie thumbnails writes the sheet and puts the player back.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

#include "app/appforms.h"
#include "app/mainwindow.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "colourclip.h"
#include "testsupport.h"
#include "tools/thumbsheet.h"

namespace {

// The planned positions with the dark-frame steps the fixture needs.
QVector<qint32> ExpectedPositions(qint64 duration)
{
    QVector<qint32> positions;
    for (qint32 planned : ThumbnailPositions(duration)) {
        qint32 pos = planned;
        while (pos < 16000 && pos + DarkFrameStepMs < duration)
            pos += DarkFrameStepMs;
        positions << pos;
    }
    return positions;
}

QColor CellCentre(const QImage &sheet, int index, int th)
{
    return sheet.pixelColor(ThumbnailOrigin(index, th) + QPoint(ThumbnailWidth / 2, th / 3));
}

struct ThumbSheetPlayer : ::testing::Test {
    std::unique_ptr<TMPVPlayer> mpv;
    bool loaded = false;

    void SetUp() override
    {
        const QString colours = Fixture(QStringLiteral("colours.mkv"));
        if (colours.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        mpv = std::make_unique<TMPVPlayer>(nullptr, QString());
        mpv->AddOption(QStringLiteral("vo=null"));
        mpv->AddOption(QStringLiteral("ao=null"));
        mpv->AutoStartPlayback = false;
        mpv->OnFileLoaded = [this](QObject *) { loaded = true; };
        mpv->OpenMedia(colours);
        ASSERT_TRUE(WaitFor([this] { return loaded; }, 10000));
        grabber = std::make_unique<TPlayerFrameGrabber>(*mpv);
        mpv->OnPlaybackRestart = [this](QObject *) { grabber->PlaybackRestarted(); };
    }

    std::unique_ptr<TPlayerFrameGrabber> grabber;

    QImage Grab(qint32 ms, QString *why)
    {
        std::optional<QImage> frame;
        grabber->OnFrame = [&](const QImage &image, const QString &problem) {
            frame = image;
            *why = problem;
        };
        grabber->Start(ms);
        EXPECT_TRUE(WaitFor([&] { return frame.has_value(); }, 30000));
        return frame.value_or(QImage());
    }
};

} // namespace

TEST_F(ThumbSheetPlayer, AGrabShowsTheFrameOfThePositionJustSought)
{
    // A seek made just before (as Stop makes one) must not pass for the grab's own.
    mpv->SeekMs(0, true);
    // Forward, back, the same again, and the last and first frame of two seconds.
    for (const qint32 ms : {20500, 17500, 30500, 19500, 19500, 33500, 22900, 23000}) {
        QString why;
        const QImage frame = Grab(ms, &why);
        ASSERT_FALSE(frame.isNull()) << why.toStdString();
        EXPECT_EQ(frame.size(), QSize(160, 90));
        EXPECT_TRUE(ColourNear(frame.pixelColor(80, 45), SecondColour(ms / 1000))) << ms;
    }
}

TEST_F(ThumbSheetPlayer, DarkCellsMoveOnByNineSeconds)
{
    const qint64 duration = mpv->GetDurationMs();
    ASSERT_NEAR(duration, 36000, 50);
    const TSheetResult result =
        ComposeSheet({}, duration, 160, 90, SheetFont(), [&](qint32 ms, QString *why) { return Grab(ms, why); });
    ASSERT_TRUE(result.Problem.isEmpty()) << result.Problem.toStdString();
    const QVector<qint32> want = ExpectedPositions(duration);
    // The first cells were black at 6, 9, 12 and 15 s (and at 15 s again for the first).
    EXPECT_EQ(want.mid(0, 4), (QVector<qint32>{24000, 18000, 21000, 24000}));
    EXPECT_EQ(result.Positions, want);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(ColourNear(CellCentre(result.Sheet, i, 147), SecondColour(want[i] / 1000))) << "cell " << i;
}

namespace {

struct ThumbSheetWindow : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;
    QTemporaryDir dir;
    QStringList seen; // play and pause as the window is told of them

    void SetUp() override
    {
        if (Fixture(QStringLiteral("colours.mkv")).isEmpty() || Fixture(QStringLiteral("audio.flac")).isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
    }

    TMPVPlayer &Mpv() { return *forms.MainWindow->Player(); }

    // Opens the item and leaves it paused at about atMs; returns the position.
    qint32 OpenPausedAt(const QString &fixture, qint32 atMs)
    {
        forms.MainWindow->PlayItem(Fixture(fixture));
        EXPECT_TRUE(WaitFor([this] { return !forms.MainWindow->State().FOpening; }, 10000));
        Mpv().TogglePause();
        Mpv().SeekMs(atMs, true);
        EXPECT_TRUE(WaitFor([&] { return std::abs(Mpv().GetPositionMs() - atMs) <= 50; }, 10000));
        // From here on, record what the window sees.
        TNotifyEvent play = Mpv().OnPlay, pause = Mpv().OnPause;
        Mpv().OnPlay = [this, play](QObject *s) { seen << "play"; play(s); };
        Mpv().OnPause = [this, pause](QObject *s) { seen << "pause"; pause(s); };
        return Mpv().GetPositionMs();
    }

    // Starts the sheet and waits for its end.
    void MovieThumbnails()
    {
        forms.MainWindow->findChild<QAction *>(QStringLiteral("actionVideoThumbnails"))->trigger();
        EXPECT_TRUE(WaitFor([this] { return forms.MainWindow->Busy() == TBusyWork::None; }, 60000));
    }

    bool BackAt(qint32 saved)
    {
        return WaitFor([&] { return Mpv().IsPaused() && std::abs(Mpv().GetPositionMs() - saved) <= 100; }, 10000);
    }
};

} // namespace

TEST_F(ThumbSheetWindow, MovieThumbnailsWritesTheSheetAndPutsThePlayerBack)
{
    const qint32 saved = OpenPausedAt(QStringLiteral("colours.mkv"), 2000);
    const QString path = dir.filePath(QStringLiteral("sheet.png"));
    prompts.SaveAnswers << path;
    MovieThumbnails();

    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_EQ(prompts.AskedRequests[0].Filter, "PNG Image|*.png");
    EXPECT_EQ(prompts.AskedRequests[0].DefaultExt, ".png");
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join(' ').toStdString();
    const QImage sheet(path, "PNG");
    ASSERT_EQ(sheet.size(), QSize(800, 517));
    // White around the cells, text in the header band, each cell the frame of its time.
    EXPECT_EQ(sheet.pixelColor(799, 516), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(266, 300), QColor(Qt::white));
    int ink = 0;
    for (int y = 4; y < 62; ++y)
        for (int x = 4; x < 300; ++x)
            ink += sheet.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(ink, 100);
    const QVector<qint32> want = ExpectedPositions(Mpv().GetDurationMs());
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(ColourNear(CellCentre(sheet, i, 147), SecondColour(want[i] / 1000))) << "cell " << i;

    EXPECT_TRUE(BackAt(saved));
    // Stop pauses (already paused: nothing), then play and pause on the way back.
    EXPECT_EQ(seen, (QStringList{"play", "pause"}));
    EXPECT_FALSE(forms.MainWindow->State().FPlaying);
}

TEST_F(ThumbSheetWindow, SoundOnlyShowsAMessageAndWritesNothing)
{
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("audio.flac")));
    ASSERT_TRUE(WaitFor([this] { return !forms.MainWindow->State().FOpening; }, 10000));
    prompts.SaveAnswers << dir.filePath(QStringLiteral("sheet.png"));
    MovieThumbnails();
    EXPECT_EQ(prompts.Messages, (QStringList{"There is no video to make thumbnails of."}));
    EXPECT_TRUE(prompts.AskedRequests.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(Mpv().IsPaused()); // left playing
}

TEST_F(ThumbSheetWindow, CancelPutsThePlayerBackWhereItWas)
{
    const qint32 saved = OpenPausedAt(QStringLiteral("colours.mkv"), 3000);
    MovieThumbnails(); // no answer: the dialog is cancelled
    EXPECT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_TRUE(BackAt(saved));
    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Playing before: playing again, from where it was.
    Mpv().TogglePause();
    ASSERT_TRUE(WaitFor([&] { return Mpv().GetPositionMs() > saved + 300; }, 10000));
    const qint32 playing = Mpv().GetPositionMs();
    MovieThumbnails();
    EXPECT_FALSE(Mpv().IsPaused());
    EXPECT_TRUE(forms.MainWindow->State().FPlaying);
    EXPECT_TRUE(WaitFor([&] { return Mpv().GetPositionMs() >= playing; }, 10000));
    EXPECT_LT(Mpv().GetPositionMs(), playing + 2000);
}

// The sheet runs under a progress dialog whose Cancel stops it at once: no file, the
// player back where it was; meanwhile nothing moves the player to another item.
TEST_F(ThumbSheetWindow, CancelledMidwayWritesNothingAndOtherItemsWait)
{
    const qint32 saved = OpenPausedAt(QStringLiteral("colours.mkv"), 2500);
    const QString item = forms.MainWindow->State().FCurrentFile;
    forms.MainWindow->AddToPlaylist(Fixture(QStringLiteral("clip.mkv")), false);
    prompts.SaveAnswers << dir.filePath(QStringLiteral("sheet.png"));
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionVideoThumbnails"))->trigger();
    ASSERT_EQ(forms.MainWindow->Busy(), TBusyWork::MakingSheet);
    auto *status = forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    ASSERT_TRUE(WaitFor([&] { return status->currentMessage().startsWith("Making thumbnail 3 of 9"); }, 30000))
        << status->currentMessage().toStdString();

    // What the desktop's Next and the window's next button would do: refused, not queued.
    EXPECT_FALSE(forms.MainWindow->findChild<QWidget *>(QStringLiteral("nextButton"))->isEnabled());
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("clip.mkv")));
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, item);

    auto *progress = forms.MainWindow->findChild<QProgressDialog *>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    seen.clear();
    progress->findChild<QPushButton *>()->click();
    EXPECT_EQ(forms.MainWindow->Busy(), TBusyWork::None);
    EXPECT_TRUE(BackAt(saved));
    WaitFor([] { return false; }, 500); // nothing more comes of it
    EXPECT_EQ(seen, (QStringList{"play", "pause"}));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join(' ').toStdString();
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, item);
    EXPECT_TRUE(forms.MainWindow->findChild<QWidget *>(QStringLiteral("nextButton"))->isEnabled());
}

TEST_F(ThumbSheetWindow, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const qint32 saved = OpenPausedAt(QStringLiteral("colours.mkv"), 1500);
    const QString path = dir.filePath(QStringLiteral("sheet.xyz"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old sheet");
    }
    prompts.SaveAnswers << path;
    MovieThumbnails();
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].startsWith("The thumbnail sheet could not be written to " + path + ": "))
        << prompts.Messages[0].toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old sheet");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sheet.xyz"});
    EXPECT_TRUE(BackAt(saved));
}
