// Opening items: what PlayItem sends to the player, the caption, the fields it
// keeps, the track menus it clears, File > Open and Exit, and the file-loaded handler.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "formtest.h"
#include "playlist/playlistmodel.h"

namespace {

struct Opening : FormTest {
    void PlaceTool(const QString &body)
    {
        QFile f(QDir(toolFolder.path()).filePath(QStringLiteral("yt-dlp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Form().SetYtDlpPlace(toolFolder.path(), {noTools.path()}, 2000);
    }
    QTemporaryDir toolFolder;
    // Opens a video-site page and waits for yt-dlp's answer to be acted on.
    void PlayPage(const QString &page)
    {
        Form().PlayItem(page);
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
    }
};

} // namespace

TEST_F(Opening, CaptionFieldsAndPlayerForEachKindOfItem)
{
    struct Case {
        const char *item;
        const char *caption;
        bool web;
    };
    const Case cases[] = {
        {"/media/Movies/clip.mkv", "clip.mkv - Corvena Video Player", false},
        {"https://example.org/live/index.m3u8", "Web Playback - Corvena Video Player", true},
        {"/srv/http/show.mkv", "show.mkv - Corvena Video Player", false},
        {"my http clip.mkv", "my http clip.mkv - Corvena Video Player", false},
    };
    for (const Case &c : cases) {
        fake.ClearCalls();
        Form().PlayItem(QString::fromUtf8(c.item));
        EXPECT_EQ(Form().windowTitle().toStdString(), c.caption);
        EXPECT_EQ(State().FCurrentFile, c.item);
        EXPECT_EQ(State().FIsAddress, c.web) << c.item;
        EXPECT_TRUE(State().FOpening);
        // Direct addresses go to the player as they are, without yt-dlp.
        EXPECT_EQ(Loadfiles(), QStringList{QStringLiteral("mpv_command(loadfile,%1)").arg(c.item)});
    }
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

TEST_F(Opening, VolumeAndResumeFollowTheOpenForEveryItem)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    QStringList calls = fake.Calls();
    const int load = calls.indexOf("mpv_command(loadfile,/media/a.mkv)");
    const int volume = calls.indexOf("mpv_set_property(volume,int64=70)");
    ASSERT_GE(load, 0);
    EXPECT_GT(volume, load);

    // A paused player starts playing the new item.
    fake.SetProperty("pause", "yes");
    fake.ClearCalls();
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    calls = fake.Calls();
    EXPECT_TRUE(calls.contains("mpv_set_property(pause,flag=0)")) << calls.join('\n').toStdString();
    EXPECT_TRUE(State().FPlaying);
    EXPECT_TRUE(Find<QToolButton>("pauseButton")->isVisibleTo(&Form()));
}

TEST_F(Opening, SameFileTwiceRestartsItWithoutASecondRow)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    EXPECT_EQ(Loadfiles().size(), 2);
    EXPECT_EQ(State().FPlaylist->Items(), QStringList{"/media/a.mkv"});
}

TEST_F(Opening, ResolvedLinkGoesToThePlayerAndThePageEverywhereElse)
{
    const QString page = QStringLiteral("https://www.youtube.com/watch?v=abc");
    Form().PlayItem(page, QStringLiteral("https://r1.googlevideo.com/v?x=1\r\n"));
    // The link's line break is not part of the address.
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,https://r1.googlevideo.com/v?x=1)"});
    EXPECT_EQ(State().FCurrentFile, page);
    EXPECT_EQ(Form().windowTitle(), "Web Playback - Corvena Video Player");
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

TEST_F(Opening, SeparateAudioStreamIsLoadedWithTheItem)
{
    const QString audio = QStringLiteral("https://a.googlevideo.com/audio?sparams=a,b:c&n=%2C");
    Form().PlayItem(QStringLiteral("https://youtu.be/abc"),
                    QStringLiteral("https://a.googlevideo.com/video\r\n") + audio + QStringLiteral("\r\n"));
    // The arguments by name, which every libmpv since 0.35 reads the same way; the
    // address is one value, commas and colons included.
    EXPECT_EQ(Loadfiles(), QStringList());
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_command_node")),
              QStringList{QStringLiteral("mpv_command_node({name=loadfile,url=https://a.googlevideo.com/video,"
                                         "flags=replace,options={audio-files-append=%1}})")
                              .arg(audio)});
    EXPECT_EQ(State().FCurrentFile, "https://youtu.be/abc");
    EXPECT_EQ(Form().Player()->FileName(), "https://a.googlevideo.com/video");
}

TEST_F(Opening, UnresolvablePageChangesNothing)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    fake.ClearCalls();
    ASSERT_FALSE(State().FOpening);

    // No yt-dlp anywhere: the user is told how to get it, not to update it.
    PlayPage(QStringLiteral("https://www.youtube.com/watch?v=abc"));
    EXPECT_EQ(prompts.Messages, QStringList{"Could not get link to the video: yt-dlp is not installed.\nOn Debian and "
                                            "Ubuntu install it with \"sudo apt install yt-dlp\", or put yt-dlp in "
                                            + noTools.path() + "."});
    EXPECT_TRUE(Loadfiles().isEmpty());
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property").isEmpty());
    EXPECT_EQ(State().FCurrentFile, "/media/a.mkv");
    EXPECT_EQ(Form().windowTitle(), "a.mkv - Corvena Video Player");
    EXPECT_FALSE(State().FOpening);
    EXPECT_FALSE(State().FIsAddress);
}

TEST_F(Opening, PageIsResolvedByTheToolAndTheLinkIsNeverKept)
{
    PlaceTool(QStringLiteral("echo https://r3.googlevideo.com/videoplayback?id=7"));
    const QString page = QStringLiteral("https://www.youtube.com/watch?v=abc");
    PlayPage(page);
    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,https://r3.googlevideo.com/videoplayback?id=7)"});
    EXPECT_EQ(State().FCurrentFile, page);
    EXPECT_TRUE(State().FIsAddress);

    // A bad answer and a tool that never ends both count as failures.
    for (const char *body : {"echo https://example.org/not-media", "exec sleep 60"}) {
        prompts.Messages.clear();
        fake.ClearCalls();
        PlaceTool(QString::fromLatin1(body));
        PlayPage(QStringLiteral("https://youtu.be/other"));
        EXPECT_EQ(prompts.Messages, QStringList{"Could not get link to the video. Please update yt-dlp"}) << body;
        EXPECT_TRUE(Loadfiles().isEmpty()) << body;
        EXPECT_EQ(State().FCurrentFile, page) << body;
    }
}

TEST_F(Opening, ToolThatCannotStartIsReportedOnce)
{
    PlaceTool(QStringLiteral("echo https://r3.googlevideo.com/x"));
    QFile::setPermissions(QDir(toolFolder.path()).filePath(QStringLiteral("yt-dlp")), QFileDevice::ReadOwner);
    PlayPage(QStringLiteral("https://www.youtube.com/watch?v=abc"));
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].startsWith("yt-dlp could not be started: ")) << prompts.Messages[0].toStdString();
    EXPECT_TRUE(Loadfiles().isEmpty());
}

TEST_F(Opening, TrackMenusLoseOnlyTheirRunTimeItems)
{
    QMenu *subtitles = Find<QMenu>("menuSubtitles");
    QMenu *audio = Find<QMenu>("menuAudio");
    QAction *separator = Find<QAction>("separatorSubtitlesTracks");
    for (QMenu *menu : {subtitles, audio})
        for (int i = 0; i < 3; ++i)
            menu->addAction(new QAction(QStringLiteral("track %1").arg(i), menu));
    const int designedSubtitleItems = 4; // "Load from file", "Delay", the separator and "None"
    const QStringList designedAudioItems{"menuAudioDelay", "menuAudioDevice", "separatorAudioTracks"};

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    EXPECT_EQ(subtitles->actions().size(), designedSubtitleItems);
    EXPECT_EQ(subtitles->actions().at(0)->objectName(), "actionSubtitlesLoadFile");
    EXPECT_TRUE(separator->isVisible());
    QStringList audioItems;
    for (const QAction *item : audio->actions())
        audioItems << (item->menu() ? item->menu()->objectName() : item->objectName());
    EXPECT_EQ(audioItems, designedAudioItems);
    // The menus themselves are still in the menu bar.
    EXPECT_TRUE(subtitles->menuAction()->isVisible());
    EXPECT_TRUE(audio->menuAction()->isVisible());
}

TEST_F(Opening, LoadedItemShowsItsDurationAndPlays)
{
    struct Case {
        const char *duration;
        const char *text;
        qint64 field;
    };
    const Case cases[] = {
        {"3725.4", "01:02:05", 3725400},
        {nullptr, "00:00:00", 0}, // a live stream has no duration
        {"90061", "01:01:01", 90061000}, // more than a day wraps the hours
    };
    for (const Case &c : cases) {
        Form().PlayItem(QStringLiteral("/media/a.mkv"));
        Loaded(c.duration);
        EXPECT_EQ(Find<QLabel>("totalTimeLabel")->text().toStdString(), c.text);
        EXPECT_EQ(State().FDuration, c.field);
        EXPECT_FALSE(State().FOpening);
        EXPECT_TRUE(State().FPlaying);
        EXPECT_TRUE(Find<QToolButton>("pauseButton")->isVisibleTo(&Form()));
        EXPECT_FALSE(Find<QToolButton>("playButton")->isVisibleTo(&Form()));
    }
}

TEST_F(Opening, EndOfTheReplacedItemDoesNotAdvance)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    fake.ClearCalls();
    fake.QueueEndFile(MPV_END_FILE_REASON_STOP);
    fake.Deliver();
    EXPECT_TRUE(State().FOpening);
    EXPECT_TRUE(Loadfiles().isEmpty());
    EXPECT_EQ(State().FCurrentFile, "/media/b.mkv");

    // Next pressed twice: the first item loads before the end that replaced it arrives.
    // That end says "replaced": the playlist stays on the item chosen last.
    Loaded();
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    fake.ClearCalls();
    fake.QueueEndFile(MPV_END_FILE_REASON_STOP);
    fake.Deliver();
    EXPECT_TRUE(Loadfiles().isEmpty());
    EXPECT_EQ(State().FCurrentFile, "/media/a.mkv");
}

// Every end names its entry: the replaced item's error is not the new item's failure,
// and the new item's own is reported with libmpv's reason and moves the playlist on.
TEST_F(Opening, OnlyTheItemStartedLastCanFailToOpen)
{
    fake.HoldEvents(true);
    Form().OpenItems({QStringLiteral("/media/a.mkv"), QStringLiteral("/media/b.mkv"), QStringLiteral("/media/c.mkv")});
    const int64_t a = fake.LastEntry();
    fake.QueueStartFile(a);
    ASSERT_TRUE(fake.Release());
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    const int64_t b = fake.LastEntry();
    fake.ClearCalls();
    fake.QueueEndFile(a, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED);
    ASSERT_TRUE(fake.Release());
    EXPECT_TRUE(State().FOpening);
    EXPECT_EQ(Find<QStatusBar>("statusBar")->currentMessage(), "");
    EXPECT_TRUE(Loadfiles().isEmpty());

    fake.QueueStartFile(b);
    fake.QueueEndFile(b, MPV_END_FILE_REASON_ERROR, MPV_ERROR_UNKNOWN_FORMAT);
    ASSERT_TRUE(fake.Release(2));
    EXPECT_EQ(Find<QStatusBar>("statusBar")->currentMessage(), "Cannot play b.mkv: fake error -17");
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,/media/c.mkv)"});
    EXPECT_EQ(State().FCurrentFile, "/media/c.mkv");
}

TEST_F(Opening, FileOpenAndExit)
{
    Form().show();
    // Cancelled: nothing happens.
    Find<QAction>("actionFileOpen")->trigger();
    EXPECT_TRUE(Loadfiles().isEmpty());

    prompts.OpenAnswers << QStringLiteral("/media/chosen.mkv");
    Find<QAction>("actionFileOpen")->trigger();
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,/media/chosen.mkv)"});
    EXPECT_EQ(Form().windowTitle(), "chosen.mkv - Corvena Video Player");
    ASSERT_EQ(prompts.AskedRequests.size(), 2);
    // The media list's filter first, every file as the last choice.
    const QStringList filter = prompts.AskedRequests[1].Filter.split('|');
    ASSERT_GE(filter.size(), 4);
    EXPECT_EQ(filter[0], "Media files");
    for (const char *mask : {"*.mkv", "*.mp4", "*.wmv", "*.m4a", "*.mp3", "*.m3u"})
        EXPECT_TRUE(filter[1].split(';').contains(QLatin1String(mask))) << mask;
    EXPECT_EQ(filter.mid(filter.size() - 2), (QStringList{"All files", "*"}));

    Find<QAction>("actionFileExit")->trigger();
    EXPECT_FALSE(Form().isVisible());
}
