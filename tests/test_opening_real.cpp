// Opening through the main window with the real libmpv ("vo=null", "ao=null"):
// the item loads, the duration label follows, and a separate audio stream of a
// resolved link plays with the item.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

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
