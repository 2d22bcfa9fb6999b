// The player against the real libmpv on media made by ffmpeg (no picture or sound
// devices: "vo=null", "ao=null").
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "player/mpvplayer.h"
#include "testsupport.h"

namespace {

struct PlayerReal : ::testing::Test {
    std::unique_ptr<TMPVPlayer> mpv;
    int loaded = 0;
    QList<qint32> ends;
    QString clip;

    void SetUp() override
    {
        clip = Fixture(QStringLiteral("clip.mkv"));
        if (clip.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        mpv = std::make_unique<TMPVPlayer>(nullptr, QString());
        mpv->AddOption(QStringLiteral("vo=null"));
        mpv->AddOption(QStringLiteral("ao=null"));
        mpv->OnFileLoaded = [this](QObject *) { ++loaded; };
        mpv->OnEndFile = [this](QObject *, qint32 reason) { ends << reason; };
    }

    void OpenAndWait(const QString &path, qint32 startMs = 0)
    {
        const int before = loaded;
        mpv->OpenMedia(path, startMs);
        ASSERT_TRUE(mpv->IsInitialized());
        ASSERT_TRUE(WaitFor([&] { return loaded > before; }, 10000)) << "no file-loaded for " << path.toStdString();
    }
};

} // namespace

TEST_F(PlayerReal, PlaysSeeksAndReportsTheMedia)
{
    OpenAndWait(clip, 1000);
    EXPECT_NEAR(mpv->GetDurationMs(), 4000, 100);
    EXPECT_TRUE(WaitFor([&] { return mpv->GetPositionMs() >= 1000; }));
    EXPECT_EQ(mpv->GetVideoWidth(), 320);
    EXPECT_EQ(mpv->GetVideoHeight(), 240);
    EXPECT_DOUBLE_EQ(mpv->GetFps(), 25.0);
    EXPECT_EQ(mpv->GetPropertyString("file-format"), "mkv");

    mpv->TogglePause();
    EXPECT_TRUE(mpv->IsPaused());
    mpv->SeekMs(2000, true);
    EXPECT_TRUE(WaitFor([&] { return std::abs(mpv->GetPositionMs() - 2000) <= 40; }));
    const qint32 before = mpv->GetPositionMs();
    mpv->StepForward(1);
    // A frame step unpauses for one frame and pauses again.
    EXPECT_TRUE(WaitFor([&] { return mpv->GetPositionMs() > before && mpv->IsPaused(); }));
    mpv->StepForward(5); // 5 frames at 25 fps
    EXPECT_TRUE(WaitFor([&] { return std::abs(mpv->GetPositionMs() - (before + 40 + 200)) <= 40; }));

    mpv->SetSpeed(150);
    EXPECT_DOUBLE_EQ(mpv->GetDoubleProperty("speed"), 1.5);
    mpv->SetVolume(35);
    EXPECT_EQ(mpv->GetVolume(), 35);

    mpv->TogglePause();
    EXPECT_FALSE(mpv->IsPaused());
}

// The frame rate of the container is missing for sound and for a bare stream alike:
// the track list tells them apart.
TEST_F(PlayerReal, WhatTheVideoAreaShowsComesFromTheTrackList)
{
    const struct {
        const char *fixture;
        TPictureKind kind;
    } cases[] = {
        {"clip.mkv", TPictureKind::Moving},
        {"bare.h264", TPictureKind::Moving},
        {"still.png", TPictureKind::StillImage},
        {"cover.flac", TPictureKind::AlbumArt},
        {"audio.flac", TPictureKind::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = Fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(path.isEmpty()) << "fixtures missing: run scripts/make-fixtures";
        OpenAndWait(path);
        mpv->RefreshTrackList();
        EXPECT_EQ(PictureKindOf(mpv->TrackList()), c.kind);
    }
}

// A clip filmed upright is stored 320x180 and shown 180x320: the size on screen is known
// as soon as the file has loaded (from the track list) and stays the same once the
// video output has it.
TEST_F(PlayerReal, DisplaySizeIsTheTurnedSize)
{
    QSize atLoad;
    mpv->OnFileLoaded = [this, &atLoad](QObject *) {
        ++loaded;
        mpv->RefreshTrackList();
        atLoad = mpv->GetDisplaySize();
    };
    OpenAndWait(Fixture(QStringLiteral("rotated.mp4")));
    EXPECT_EQ(atLoad, QSize(180, 320));
    EXPECT_EQ(mpv->GetVideoWidth(), 320);
    EXPECT_TRUE(WaitFor([&] { return mpv->GetInt64Property("dwidth") > 0; }));
    EXPECT_EQ(mpv->GetDisplaySize(), QSize(180, 320));
}

TEST_F(PlayerReal, TrackListOfTheFixture)
{
    OpenAndWait(clip);
    mpv->RefreshTrackList();
    ASSERT_EQ(mpv->TrackListHigh(), 4);
    const TMPVPlayerTrackList &t = mpv->TrackList();
    QList<int> types;
    for (const auto &track : t)
        types << track.TrackType;
    EXPECT_EQ(types, (QList<int>{0, 1, 1, 2, 2}));
    EXPECT_EQ(t[1].Lang, "eng");
    EXPECT_EQ(mpv->GetTrackTitle(1), "eng");
    EXPECT_EQ(mpv->GetTrackTitle(2), "Commentary");
    EXPECT_EQ(mpv->GetTrackTitle(3), "English");
    EXPECT_EQ(t[4].Lang, "ger");
    EXPECT_TRUE(t[0].Selected);
    EXPECT_EQ(t[0].Codec, "mpeg4");

    mpv->SelectTrack(2);
    EXPECT_EQ(mpv->GetInt64Property("aid"), t[2].ID);
}

TEST_F(PlayerReal, ScreenshotIsAPngOfTheVideoSize)
{
    OpenAndWait(clip);
    // A screenshot needs a decoded frame, which comes a little after file-loaded.
    ASSERT_TRUE(WaitFor([&] { return mpv->GetPositionMs() >= 80; }));
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    mpv->ScreenshotToFile(shot, 1);
    EXPECT_EQ(mpv->LastError(), 0);
    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240));
}

TEST_F(PlayerReal, EndOfFilePausesAndReportsZero)
{
    OpenAndWait(clip, 3500);
    ASSERT_TRUE(WaitFor([&] { return !ends.isEmpty(); }, 10000));
    EXPECT_EQ(ends.first(), 0);
    EXPECT_TRUE(mpv->IsPaused());
    // Playing again from the end starts over.
    mpv->Resume(true);
    EXPECT_TRUE(WaitFor([&] { return mpv->GetPositionMs() < 1000 && !mpv->IsPaused(); }));
}

TEST_F(PlayerReal, CorruptFileGivesAnEndAndNoCrash)
{
    mpv->OpenMedia(Fixture(QStringLiteral("corrupt.mkv")), 0);
    ASSERT_TRUE(WaitFor([&] { return !ends.isEmpty(); }, 10000));
    EXPECT_EQ(ends.first(), MPV_END_FILE_REASON_ERROR);
    EXPECT_EQ(loaded, 0);
    // The player still opens the next item.
    OpenAndWait(clip);
}
