// Opening through the main window with the real libmpv ("vo=null", "ao=null"):
// the item loads, the duration label follows, a separate audio stream of a resolved
// link plays with the item, an item libmpv cannot open is reported and passed over,
// and a folder's files are followed as libmpv plays them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include "app/appforms.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "testsupport.h"
#include "widgets/videocard.h"

namespace {

struct OpeningReal : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;

    void SetUp() override
    {
        if (Fixture(QStringLiteral("clip2.mkv")).isEmpty() || Fixture(QStringLiteral("audio.flac")).isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
    }

    QString StatusText() const { return forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(); }
    QString Label(const char *name) const { return forms.MainWindow->findChild<QLabel *>(QLatin1String(name))->text(); }
    // A folder of copies of fixtures, by name (corrupt.mkv is random bytes).
    static QString MakeFolder(const QTemporaryDir &tmp, const QList<std::pair<QString, QString>> &files)
    {
        for (const auto &[name, fixture] : files)
            QFile::copy(Fixture(fixture), tmp.filePath(name));
        return tmp.path();
    }

    bool WaitLoaded() { return WaitFor([this] { return !forms.MainWindow->State().FOpening; }, 10000); }

    int AudioTracks()
    {
        TMPVPlayer *mpv = forms.MainWindow->Player();
        int n = 0;
        for (int i = 0; i <= mpv->TrackListHigh(); ++i)
            n += mpv->GetTrackTypeName(i) == QLatin1String("Audio");
        return n;
    }
};

} // namespace

TEST_F(OpeningReal, FileLoadsAndShowsItsDuration)
{
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("clip.mkv")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(forms.MainWindow->State().FPlaying);
    EXPECT_NEAR(forms.MainWindow->State().FDuration, 4000, 100);
    EXPECT_EQ(forms.MainWindow->findChild<QLabel *>(QStringLiteral("totalTimeLabel"))->text(), "00:00:04");
    EXPECT_EQ(AudioTracks(), 2);
}

TEST_F(OpeningReal, ASongIsCaptionedByItsTitleTag)
{
    if (Fixture(QStringLiteral("song.flac")).isEmpty())
        SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("song.flac")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(forms.MainWindow->windowTitle(), "Night Song - Corvena Video Player");
    // With no picture to show, the video area names the song.
    const auto *card = forms.MainWindow->findChild<TVideoCard *>(QStringLiteral("videoCard"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->Text(), (TVideoCardText{"Night Song", "The Band"}));
    // Without tags the file's name stays.
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("audio.flac")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(forms.MainWindow->windowTitle(), "audio.flac - Corvena Video Player");
    EXPECT_EQ(card->Text(), (TVideoCardText{"audio.flac", ""}));
    // A video, or a song with its cover, takes the area back.
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("cover.flac")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(card->isHidden());
    // An item that cannot be opened leaves the hint.
    forms.MainWindow->PlayItem(QStringLiteral("/nonexistent/gone.mkv"));
    ASSERT_TRUE(WaitFor([&] { return !card->isHidden(); }, 10000));
    EXPECT_EQ(card->Text().Heading, "Drop files here to play them");
}

TEST_F(OpeningReal, SecondLineOfALinkIsTheItemsAudio)
{
    const QString link = Fixture(QStringLiteral("clip2.mkv")) + QStringLiteral("\r\n") +
                         Fixture(QStringLiteral("audio.flac")) + QStringLiteral("\r\n");
    forms.MainWindow->PlayItem(QStringLiteral("https://youtu.be/abc"), link);
    ASSERT_TRUE(WaitLoaded());
    // clip2's own sound and the separate stream.
    EXPECT_EQ(AudioTracks(), 2);
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, "https://youtu.be/abc");
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

TEST_F(OpeningReal, ItemThatCannotBeOpenedIsReportedAndTheNextStarts)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"b.mkv", "corrupt.mkv"}, {"c.mkv", "clip2.mkv"}});
    forms.MainWindow->PlayItem(folder);
    ASSERT_TRUE(WaitFor([this] { return Label("totalTimeLabel") == "00:00:04"; }, 10000));
    QStringList messages;
    QObject::connect(forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar")), &QStatusBar::messageChanged,
                     [&messages](const QString &text) { messages << text; });
    // The broken item in the middle, started by hand after a longer one had loaded.
    forms.MainWindow->PlayItem(folder + QStringLiteral("/b.mkv"));
    ASSERT_TRUE(WaitFor([&messages] { return !messages.isEmpty(); }, 10000));
    EXPECT_TRUE(messages.first().startsWith("Cannot play b.mkv: ")) << messages.first().toStdString();
    EXPECT_GT(messages.first().size(), QStringLiteral("Cannot play b.mkv: ").size()); // libmpv's reason
    // It is passed over as at its end: the next item loads, the message goes.
    ASSERT_TRUE(WaitFor([this] { return forms.MainWindow->State().FCurrentFile.endsWith("/c.mkv") && !forms.MainWindow->State().FOpening; },
                        10000));
    EXPECT_EQ(Label("totalTimeLabel"), "00:00:02");
    EXPECT_TRUE(StatusText().isEmpty());
}

TEST_F(OpeningReal, PlaylistOfOnlyBrokenItemsMakesOneRoundAndStops)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"x1.mkv", "corrupt.mkv"}, {"x2.mkv", "corrupt.mkv"}, {"x3.mkv", "corrupt.mkv"}});
    forms.MainWindow->PlayItem(folder);
    ASSERT_TRUE(WaitFor([this] { return Label("totalTimeLabel") == "00:00:04"; }, 10000));
    // Only broken items from now on, looping over the whole list.
    forms.MainWindow->findChild<QAbstractButton *>(QStringLiteral("loopButton"))->click();
    forms.MainWindow->findChild<QAbstractButton *>(QStringLiteral("loopButton"))->click();
    ASSERT_EQ(forms.MainWindow->State().FLoopMode, 2);
    QFile::remove(folder + QStringLiteral("/a.mkv"));
    QFile::copy(folder + QStringLiteral("/x1.mkv"), folder + QStringLiteral("/a.mkv"));
    int starts = 0;
    forms.MainWindow->Player()->OnStartFile = [&starts](QObject *) { ++starts; };
    forms.MainWindow->PlayItem(folder + QStringLiteral("/x1.mkv"));

    // x1, x2, x3, a: each once, then nothing more.
    ASSERT_TRUE(WaitFor([this] { return StatusText().startsWith("Cannot play a.mkv: "); }, 15000));
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(starts, 4);
    EXPECT_FALSE(forms.MainWindow->State().FOpening);
    EXPECT_FALSE(forms.MainWindow->State().FPlaying);
    EXPECT_EQ(Label("elapsedTimeLabel"), "00:00:00");
    EXPECT_EQ(Label("totalTimeLabel"), "00:00:00");
}

TEST_F(OpeningReal, FolderRowCaptionAndNextFollowTheFilePlaying)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"b.mkv", "clip2.mkv"}, {"c.mkv", "clip2.mkv"}});
    forms.MainWindow->PlayItem(folder);
    ASSERT_TRUE(WaitLoaded());
    const QString first = folder + QStringLiteral("/a.mkv");
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, first);
    EXPECT_EQ(forms.MainWindow->windowTitle(), "a.mkv - Corvena Video Player");
    EXPECT_EQ(forms.MainWindow->findChild<QTableView *>(QStringLiteral("playlistGrid"))->currentIndex().row(), 0);

    // "Next clip" goes on from the file playing, as the end of the item would.
    forms.MainWindow->findChild<QAbstractButton *>(QStringLiteral("nextButton"))->click();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, folder + QStringLiteral("/b.mkv"));
    EXPECT_EQ(forms.MainWindow->findChild<QTableView *>(QStringLiteral("playlistGrid"))->currentIndex().row(), 1);
}

TEST_F(OpeningReal, FileCutShortSaysSoAndOneCutBeforeItsFirstFrameIsUnloaded)
{
    QFile source(Fixture(QStringLiteral("blue.mp4")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray data = source.readAll();
    const qsizetype frames = data.indexOf("mdat") + 4; // the index is in front
    ASSERT_GT(frames, 4);
    QTemporaryDir tmp;
    const auto cut = [&tmp, &data](const char *name, qsizetype size) {
        QFile file(tmp.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data.left(size));
        return file.fileName();
    };
    const QString early = cut("early.mp4", frames + 200); // the index and no whole frame
    const QString third = cut("third.mp4", frames + (data.size() - frames) / 10); // about 3 s of 30
    const QString good = tmp.filePath(QStringLiteral("good.mkv"));
    QFile::copy(Fixture(QStringLiteral("clip2.mkv")), good);
    for (const QString &item : {early, third, good})
        forms.MainWindow->AddToPlaylist(item, true);
    QStringList messages;
    QObject::connect(forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar")), &QStatusBar::messageChanged,
                     [&messages](const QString &text) { messages << text; });

    forms.MainWindow->PlayItem(early);
    ASSERT_TRUE(WaitFor([&messages] { return messages.contains("early.mp4 ended early: the file is incomplete"); }, 15000))
        << messages.join(" | ").toStdString();
    // Nothing of it came out; it was unloaded, so nothing of the item before stays, and the
    // playlist went on.
    ASSERT_TRUE(WaitFor([this, &third] { return forms.MainWindow->State().FCurrentFile == third; }, 10000));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Label("totalTimeLabel"), "00:00:30");

    // Three seconds of it play, then the same message, which stays while the next plays.
    ASSERT_TRUE(WaitFor([&messages] { return messages.contains("third.mp4 ended early: the file is incomplete"); }, 20000))
        << messages.join(" | ").toStdString();
    ASSERT_TRUE(WaitFor([this, &good] { return forms.MainWindow->State().FCurrentFile == good && !forms.MainWindow->State().FOpening; },
                        10000));
    EXPECT_EQ(StatusText(), "third.mp4 ended early: the file is incomplete");
    // A clip that plays to its end says nothing.
    messages.clear();
    ASSERT_TRUE(WaitFor([this] { return !forms.MainWindow->State().FPlaying; }, 10000));
    EXPECT_FALSE(messages.join(" ").contains("ended early")) << messages.join(" | ").toStdString();
}
