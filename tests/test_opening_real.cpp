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

namespace {

struct OpeningReal : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;

    void SetUp() override
    {
        if (Fixture(QStringLiteral("clip2.mkv")).isEmpty() || Fixture(QStringLiteral("audio.flac")).isEmpty())
            GTEST_SKIP() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TForm1Context{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
    }

    QString StatusText() const { return forms.Form1->findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->currentMessage(); }
    QString Label(const char *name) const { return forms.Form1->findChild<QLabel *>(QLatin1String(name))->text(); }
    // A folder of copies of fixtures, by name (corrupt.mkv is random bytes).
    static QString MakeFolder(const QTemporaryDir &tmp, const QList<std::pair<QString, QString>> &files)
    {
        for (const auto &[name, fixture] : files)
            QFile::copy(Fixture(fixture), tmp.filePath(name));
        return tmp.path();
    }

    bool WaitLoaded() { return WaitFor([this] { return !forms.Form1->State().FOpening; }, 10000); }

    int AudioTracks()
    {
        TMPVPlayer *mpv = forms.Form1->Player();
        int n = 0;
        for (int i = 0; i <= mpv->TrackListHigh(); ++i)
            n += mpv->GetTrackTypeName(i) == QLatin1String("Audio");
        return n;
    }
};

} // namespace

TEST_F(OpeningReal, FileLoadsAndShowsItsDuration)
{
    forms.Form1->PlayItem(Fixture(QStringLiteral("clip.mkv")));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(forms.Form1->State().FPlaying);
    EXPECT_NEAR(forms.Form1->State().FDuration, 4000, 100);
    EXPECT_EQ(forms.Form1->findChild<QLabel *>(QStringLiteral("TotalTime"))->text(), "00:00:04");
    EXPECT_EQ(AudioTracks(), 2);
}

TEST_F(OpeningReal, SecondLineOfALinkIsTheItemsAudio)
{
    const QString link = Fixture(QStringLiteral("clip2.mkv")) + QStringLiteral("\r\n") +
                         Fixture(QStringLiteral("audio.flac")) + QStringLiteral("\r\n");
    forms.Form1->PlayItem(QStringLiteral("https://youtu.be/abc"), link);
    ASSERT_TRUE(WaitLoaded());
    // clip2's own sound and the separate stream.
    EXPECT_EQ(AudioTracks(), 2);
    EXPECT_EQ(forms.Form1->State().FCurrentFile, "https://youtu.be/abc");
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

TEST_F(OpeningReal, ItemThatCannotBeOpenedIsReportedAndTheNextStarts)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"b.mkv", "corrupt.mkv"}, {"c.mkv", "clip2.mkv"}});
    forms.Form1->PlayItem(folder);
    ASSERT_TRUE(WaitFor([this] { return Label("TotalTime") == "00:00:04"; }, 10000));
    QStringList messages;
    QObject::connect(forms.Form1->findChild<QStatusBar *>(QStringLiteral("StatusBar1")), &QStatusBar::messageChanged,
                     [&messages](const QString &text) { messages << text; });
    // The broken item in the middle, started by hand after a longer one had loaded.
    forms.Form1->PlayItem(folder + QStringLiteral("/b.mkv"));
    ASSERT_TRUE(WaitFor([&messages] { return !messages.isEmpty(); }, 10000));
    EXPECT_TRUE(messages.first().startsWith("Cannot play b.mkv: ")) << messages.first().toStdString();
    EXPECT_GT(messages.first().size(), QStringLiteral("Cannot play b.mkv: ").size()); // libmpv's reason
    // It is passed over as at its end: the next item loads, the message goes.
    ASSERT_TRUE(WaitFor([this] { return forms.Form1->State().FCurrentFile.endsWith("/c.mkv") && !forms.Form1->State().FOpening; },
                        10000));
    EXPECT_EQ(Label("TotalTime"), "00:00:02");
    EXPECT_TRUE(StatusText().isEmpty());
}

TEST_F(OpeningReal, PlaylistOfOnlyBrokenItemsMakesOneRoundAndStops)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"x1.mkv", "corrupt.mkv"}, {"x2.mkv", "corrupt.mkv"}, {"x3.mkv", "corrupt.mkv"}});
    forms.Form1->PlayItem(folder);
    ASSERT_TRUE(WaitFor([this] { return Label("TotalTime") == "00:00:04"; }, 10000));
    // Only broken items from now on, looping over the whole list.
    forms.Form1->findChild<QAbstractButton *>(QStringLiteral("BtnLoop"))->click();
    forms.Form1->findChild<QAbstractButton *>(QStringLiteral("BtnLoop"))->click();
    ASSERT_EQ(forms.Form1->State().FLoopMode, 2);
    QFile::remove(folder + QStringLiteral("/a.mkv"));
    QFile::copy(folder + QStringLiteral("/x1.mkv"), folder + QStringLiteral("/a.mkv"));
    int starts = 0;
    forms.Form1->Player()->OnStartFile = [&starts](QObject *) { ++starts; };
    forms.Form1->PlayItem(folder + QStringLiteral("/x1.mkv"));

    // x1, x2, x3, a: each once, then nothing more.
    ASSERT_TRUE(WaitFor([this] { return StatusText().startsWith("Cannot play a.mkv: "); }, 15000));
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(starts, 4);
    EXPECT_FALSE(forms.Form1->State().FOpening);
    EXPECT_FALSE(forms.Form1->State().FPlaying);
    EXPECT_EQ(Label("CurTime"), "00:00:00");
    EXPECT_EQ(Label("TotalTime"), "00:00:00");
}

TEST_F(OpeningReal, FolderRowCaptionAndNextFollowTheFilePlaying)
{
    QTemporaryDir tmp;
    const QString folder = MakeFolder(tmp, {{"a.mkv", "clip.mkv"}, {"b.mkv", "clip2.mkv"}, {"c.mkv", "clip2.mkv"}});
    forms.Form1->PlayItem(folder);
    ASSERT_TRUE(WaitLoaded());
    const QString first = folder + QStringLiteral("/a.mkv");
    EXPECT_EQ(forms.Form1->State().FCurrentFile, first);
    EXPECT_EQ(forms.Form1->windowTitle(), "a.mkv - Corvena Video Player");
    EXPECT_EQ(forms.Form1->findChild<QTableView *>(QStringLiteral("SG"))->currentIndex().row(), 0);

    // "Next clip" goes on from the file playing, as the end of the item would.
    forms.Form1->findChild<QAbstractButton *>(QStringLiteral("BtnNext"))->click();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(forms.Form1->State().FCurrentFile, folder + QStringLiteral("/b.mkv"));
    EXPECT_EQ(forms.Form1->findChild<QTableView *>(QStringLiteral("SG"))->currentIndex().row(), 1);
}
