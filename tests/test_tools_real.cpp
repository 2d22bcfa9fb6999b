// File details of the fixtures and screenshots through the main window with the real
// libmpv ("vo=null", "ao=null").
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>

#include "app/appforms.h"
#include "app/mainwindow.h"
#include "formtest.h"
#include "dialogs/configdlg.h"
#include "dialogs/infodlg.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "testsupport.h"
#include "tools/screenshot.h"

namespace {

struct ToolsReal : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;

    void SetUp() override
    {
        for (const char *name : {"clip.mkv", "audio.flac", "still.png", "clip2.mkv"})
            if (Fixture(QString::fromLatin1(name)).isEmpty())
                SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
    }

    void Play(const char *name)
    {
        forms.MainWindow->PlayItem(Fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(WaitFor([this] { return !forms.MainWindow->State().FOpening; }, 10000)) << name;
    }

    // The seven boxes after Info > Video Info.
    QStringList Details()
    {
        forms.MainWindow->findChild<QAction *>(QStringLiteral("actionInfoVideo"))->trigger();
        QStringList boxes;
        for (const char *name : {"resolutionEdit", "durationEdit", "fpsEdit", "framesEdit", "videoCodecEdit", "audioCodecEdit", "containerEdit"})
            boxes << Child<QLineEdit>(forms.InfoDlg.get(), name)->text();
        return boxes;
    }
};

TEST_F(ToolsReal, DetailsOfEachKindOfItem)
{
    // Nothing loaded: no form of blank boxes, the status bar says why.
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionInfoVideo"))->trigger();
    EXPECT_FALSE(forms.InfoDlg->isVisible());
    EXPECT_EQ(forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(),
              "No video information: nothing is playing");

    Play("clip.mkv");
    EXPECT_EQ(Details(), (QStringList{"320x240", "00:00:04", "25.000", "100", "mpeg4", "aac", "mkv"}));
    EXPECT_TRUE(forms.InfoDlg->isVisible());

    Play("audio.flac");
    const QStringList audio = Details();
    EXPECT_EQ(audio[0], "");
    EXPECT_EQ(audio[1], "00:00:03");
    EXPECT_EQ(audio[4], ""); // no video track
    EXPECT_EQ(audio[5], "flac");
    EXPECT_FALSE(audio[6].isEmpty());

    Play("still.png");
    const QStringList still = Details();
    EXPECT_EQ(still[0], ""); // a still picture has no resolution here
    EXPECT_EQ(still[4], "png");
    EXPECT_EQ(still[5], ""); // the audio codec of the earlier item is gone
}

// A format this program cannot decode is still a good screenshot: it is kept, and no
// failure is reported.
TEST_F(ToolsReal, AskedWebPScreenshotIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.webp"));
    forms.ConfigDlg->SetScreenshotLocationIndex(slAlwaysAsk);
    Play("clip.mkv");
    TMPVPlayer &mpv = *forms.MainWindow->Player();
    ASSERT_TRUE(WaitFor([&] { return mpv.GetPositionMs() > 200; }, 10000)); // a frame is out
    prompts.SaveAnswers = {dir.filePath(QStringLiteral("shot.webp"))};
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionVideoScreenshot"))->trigger();

    EXPECT_EQ(forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(),
              "Screenshot saved to " + path);
    QFile shot(path);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly)) << "the screenshot was removed";
    const QByteArray head = shot.read(12);
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WEBP")) << head.toHex().toStdString();
    EXPECT_EQ(PictureFileState(path), TPictureState::Whole);
    EXPECT_EQ(forms.MainWindow->State().FLastScreenshot, path);
}

} // namespace
