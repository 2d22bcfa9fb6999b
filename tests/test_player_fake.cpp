// What the player sends to libmpv and how it turns libmpv's events into its own,
// checked against the recording fake library.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "player/mpvclient.h"
#include "player/mpvplayer.h"
#include "playertestaccess.h"
#include "testsupport.h"

namespace {

// The player is declared after the fake library and so is destroyed before it, which lets its last
// calls still reach a live library. The handlers write into one list, so a test can check the
// order of different notifications and not only that each came.
struct PlayerFake : ::testing::Test {
    TFakeMpv fake;
    std::unique_ptr<TMPVPlayer> mpv;
    QStringList raised;

    void SetUp() override
    {
        mpv = std::make_unique<TMPVPlayer>(nullptr, fake.Path());
        mpv->OnPause = [this](QObject *) { raised << "pause"; };
        mpv->OnPlay = [this](QObject *) { raised << "play"; };
        mpv->OnStop = [this](QObject *) { raised << "stop"; };
        // The number is libmpv's end reason: "end 0" is the end of the file and "end 4" an error.
        mpv->OnEndFile = [this](QObject *, qint32 p) { raised << QStringLiteral("end %1").arg(p); };
        mpv->OnFileLoaded = [this](QObject *) { raised << "loaded"; };
        mpv->OnStartFile = [this](QObject *) { raised << "start"; };
    }

    // The first OpenMedia creates and initializes the libmpv handle. The calls it makes are
    // dropped, so a test that begins with Open sees only what it causes itself.
    void Open(qint32 startMs = 0)
    {
        mpv->OpenMedia(QStringLiteral("/media/a.mkv"), startMs);
        ASSERT_TRUE(mpv->IsInitialized());
        fake.ClearCalls();
    }
};

} // namespace

TEST_F(PlayerFake, InitializeSendsOptionsInOrder)
{
    mpv->OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    const QStringList expected = {
        "mpv_create",
        "mpv_set_option_string(hr-seek-framedrop,no)",
        "mpv_set_option_string(hr-seek,yes)",
        "mpv_set_option_string(hwdec,no)",
        "mpv_set_option_string(keep-open,always)",
        "mpv_set_option_string(seekbarkeyframes,no)",
        "mpv_set_option_string(vd-lavc-dr,no)",
        "mpv_set_option_string(ytdl,yes)",
        "mpv_set_option_string(sub,no)",
    };
    const QStringList calls = fake.Calls();
    // Guards the index reads below: nine calls in the first group, then the window option and nine
    // more, 19 in all.
    ASSERT_GE(calls.size(), expected.size() + 10);
    EXPECT_EQ(calls.mid(0, expected.size()), expected);
    const QStringList rest = calls.mid(expected.size());
    // Only the start is compared, because the window number differs from run to run.
    EXPECT_TRUE(rest[0].startsWith("mpv_set_option(wid,int64="));
    // The last number is libmpv's value format: 3 is a flag, 4 an integer and 0 none, which
    // announces a change without its value. Options, window and observed properties come before
    // mpv_initialize, and loadfile comes last, when log messages and the wakeup callback are
    // already in place.
    EXPECT_EQ(rest.mid(1, 9), (QStringList{
                                  "mpv_observe_property(0,eof-reached,3)",
                                  "mpv_observe_property(0,cache-buffering-state,4)",
                                  "mpv_observe_property(0,track-list,0)",
                                  "mpv_observe_property(0,aid,0)",
                                  "mpv_observe_property(0,sid,0)",
                                  "mpv_initialize",
                                  "mpv_request_log_messages(status)",
                                  "mpv_set_wakeup_callback(set)",
                                  "mpv_command(loadfile,/media/a.mkv)",
                              }));
    EXPECT_EQ(mpv->FileName(), "/media/a.mkv");
}

TEST_F(PlayerFake, PublishedSwitchesAddOptionsAndHostsOverrideByName)
{
    // These fields and the added options must be set before the first OpenMedia, which is where
    // they are turned into calls.
    mpv->AutoStartPlayback = false;
    mpv->AutoLoadSubtitle = true;
    mpv->KeepAspect = false;
    mpv->LogLevel = llTrace;
    mpv->AddOption(QStringLiteral("vo=gpu"));
    mpv->AddOption(QStringLiteral("vo=null"));
    mpv->AddOption(QStringLiteral("ao=null"));
    mpv->AddOption(QStringLiteral("ao=null"));
    mpv->OpenMedia(QStringLiteral("x"), 0);
    const QStringList options = fake.CallsStartingWith("mpv_set_option_string");
    // Added options are kept by name and the last value wins: vo=gpu followed by vo=null sends vo
    // once, as null. Adding ao=null twice sends it once too.
    EXPECT_EQ(options.filter("(vo,").join(" "), "mpv_set_option_string(vo,null)");
    EXPECT_EQ(options.filter("(ao,").size(), 1);
    EXPECT_EQ(options.mid(options.size() - 2),
              (QStringList{"mpv_set_option_string(pause,)", "mpv_set_option_string(no-keepaspect,)"}));
    EXPECT_TRUE(fake.Calls().contains("mpv_request_log_messages(trace)"));
}

TEST_F(PlayerFake, SetOptionSplitsAtTheFirstEquals)
{
    Open();
    // Text without an equals sign is sent as a name with an empty value. Only the first equals
    // sign divides, so "a=b=c" sets a to "b=c", and empty text sends nothing.
    mpv->SetOption(QStringLiteral("pause"));
    mpv->SetOption(QStringLiteral("a=b=c"));
    mpv->SetOption(QString());
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_set_option_string(pause,)", "mpv_set_option_string(a,b=c)"}));
}

TEST_F(PlayerFake, NothingReachesLibmpvBeforeTheFirstOpen)
{
    mpv->SetOption(QStringLiteral("sub-pos=95"));
    mpv->SetVolume(50);
    EXPECT_EQ(mpv->GetVolume(), 0);
    EXPECT_EQ(mpv->GetDurationMs(), 0);
    EXPECT_EQ(mpv->GetPositionMs(), 0);
    EXPECT_FALSE(mpv->IsPaused());
    EXPECT_EQ(mpv->GetPropertyString("path"), QString());
    EXPECT_EQ(mpv->GetVideoWidth(), 0);
    // The high value is the index of the last track, so an empty list gives -1 and not 0.
    EXPECT_EQ(mpv->TrackListHigh(), -1);
    // The state-changing operations still tell their listeners.
    mpv->Stop();
    EXPECT_EQ(raised, (QStringList{"pause", "stop"}));
    EXPECT_TRUE(fake.Calls().isEmpty());

    EXPECT_EQ(mpv->Command({QStringLiteral("stop")}), MPV_ERROR_UNINITIALIZED);
    EXPECT_EQ(mpv->LastError(), MPV_ERROR_UNINITIALIZED);
    // An empty command is refused before anything is recorded: it returns the invalid-parameter
    // error, while LastError still holds the one from the stop command above.
    EXPECT_EQ(mpv->Command({}), MPV_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mpv->LastError(), MPV_ERROR_UNINITIALIZED); // left alone
}

TEST_F(PlayerFake, CommandArgumentsAndAsyncReplies)
{
    Open();
    EXPECT_EQ(mpv->Command({QStringLiteral("seek"), qint64(-5), QChar('x')}), 0);
    // A reply id other than 0 selects libmpv's asynchronous call and travels with it. The seek
    // above leaves the id out and goes through the synchronous call. Property reads and writes
    // follow the same rule.
    mpv->Command({QStringLiteral("frame-step")}, 7);
    mpv->GetDoubleProperty("speed", 3);
    mpv->SetInt64Property("volume", 40, 4);
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_command(seek,-5,x)", "mpv_command_async(7,frame-step)",
                                         "mpv_get_property_async(3,speed)",
                                         "mpv_set_property_async(4,volume,int64=40)"}));
    fake.SetCommandResult(MPV_ERROR_COMMAND);
    EXPECT_EQ(mpv->Command({QStringLiteral("stop")}), MPV_ERROR_COMMAND);
    EXPECT_EQ(mpv->LastError(), MPV_ERROR_COMMAND);
}

TEST_F(PlayerFake, FilterChainsLoopsAndScreenshots)
{
    Open();
    struct Case {
        quint32 mask;
        const char *sent;
    } filters[] = {
        {0, "mpv_set_option_string(vf,)"},
        {3, "mpv_set_option_string(vf,hflip,vflip)"},
        {1u << 9, "mpv_set_option_string(vf,oscilloscope=x=0.5:y=0:s=1)"},
        {(1u << 13) | (1u << 20), "mpv_set_option_string(vf,vibrance=intensity=0.5)"},
    };
    for (const Case &c : filters) {
        fake.ClearCalls();
        mpv->SetVideoFilters(c.mask);
        EXPECT_EQ(fake.Calls(), QStringList{c.sent}) << c.mask;
    }

    fake.SetProperty("pause", "no");
    fake.ClearCalls();
    // With start and end equal there is no loop: both points are switched off and the count of 5
    // is not sent.
    mpv->SetABLoop(0, 0, 5);
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_set_option_string(ab-loop-a,no)", "mpv_set_option_string(ab-loop-b,no)"}));
    fake.ClearCalls();
    // No count loops until cleared: libmpv's own count 0 would turn the loop off.
    mpv->SetABLoop(1000, 5000, 0);
    // Playback first jumps to the loop's start and then the points are set. Milliseconds become
    // seconds for the seek (1000 gives 1) but a clock text for the loop points.
    EXPECT_EQ(fake.CallsStartingWith("mpv_set"),
              (QStringList{"mpv_set_property(time-pos,double=1)", "mpv_set_option_string(ab-loop-a,00:00:01.000)",
                           "mpv_set_option_string(ab-loop-b,00:00:05.000)", "mpv_set_option_string(ab-loop-count,inf)"}));
    fake.ClearCalls();
    // 3723004 ms is 1 hour (3600000), 2 minutes (120000), 3 seconds (3000) and 4 ms, hence
    // 01:02:03.004.
    mpv->SetABLoop(3723004, 3723500, 3);
    EXPECT_TRUE(fake.Calls().contains("mpv_set_option_string(ab-loop-a,01:02:03.004)"));
    EXPECT_TRUE(fake.Calls().contains("mpv_set_option_string(ab-loop-count,3)"));

    struct Shot {
        int mode;
        // A mode outside 0 to 2 falls back to "video", as the 7 shows, so libmpv is not sent an
        // unknown flag.
        const char *flag;
    } shots[] = {{0, "subtitles"}, {1, "video"}, {2, "window"}, {7, "video"}};
    for (const Shot &s : shots) {
        fake.ClearCalls();
        mpv->ScreenshotToFile(QStringLiteral("/tmp/s.png"), s.mode);
        EXPECT_EQ(fake.Calls(), QStringList{QStringLiteral("mpv_command(screenshot-to-file,/tmp/s.png,%1)").arg(s.flag)});
    }
}

TEST_F(PlayerFake, TimeTexts)
{
    EXPECT_EQ(MsToTimeText(0), "00:00:00.000");
    EXPECT_EQ(MsToTimeText(3723004), "01:02:03.004");
    EXPECT_EQ(MsToTimeText(59999), "00:00:59.999");
    // Hours are neither wrapped at 24 nor cut to two digits; two is only the least width.
    EXPECT_EQ(MsToTimeText(100 * 3600000), "100:00:00.000");
}

TEST_F(PlayerFake, PlaybackArithmetic)
{
    Open();
    // Durations and positions round to the nearest millisecond, ties to even.
    fake.SetProperty("duration", "2.0625");
    fake.SetProperty("time-pos", "1.1875");
    // Both values are exact in binary, so these are true ties: 2062.5 goes down to the even 2062,
    // and 1187.5 below goes up to the even 1188. Plain half-up rounding would give 2063 for the
    // first.
    EXPECT_EQ(mpv->GetDurationMs(), 2062);
    EXPECT_EQ(mpv->GetPositionMs(), 1188);

    fake.SetProperty("volume", "130");
    EXPECT_EQ(mpv->GetVolume(), 130);
    fake.SetProperty("volume", "300");
    // The result carries only the low eight bits of libmpv's volume: 300 - 256 = 44, while 130
    // fits unchanged.
    EXPECT_EQ(mpv->GetVolume(), 44);

    // Resume at the end rewinds first; Resume(false) while playing does nothing.
    fake.SetProperty("pause", "no");
    fake.ClearCalls();
    mpv->Resume(false);
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set").isEmpty());
    fake.SetProperty("duration", "4");
    fake.SetProperty("time-pos", "4");
    mpv->Resume(true);
    // The rewind has to come before the unpause: playback released at the end would have nothing
    // left to play.
    EXPECT_EQ(fake.CallsStartingWith("mpv_set"),
              (QStringList{"mpv_set_property(time-pos,double=0)", "mpv_set_property(pause,flag=0)"}));

    // At the last frame of a video the position stays short of the duration;
    // libmpv's end-of-file flag still counts as the end.
    fake.SetProperty("time-pos", "3.96");
    fake.SetProperty("eof-reached", "yes");
    fake.ClearCalls();
    mpv->Resume(true);
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(time-pos,double=0)"));
    // Unset again, since a flag left at "yes" would keep marking the end for the steps that
    // follow.
    fake.UnsetProperty("eof-reached");

    fake.SetProperty("container-fps", "25");
    fake.SetProperty("time-pos", "1");
    fake.ClearCalls();
    // At 25 frames a second five frames last 5 / 25 = 0.2 s, so 1 becomes 1.2. The step back
    // starts from the 1.2 just written, not from the 1 set above, and so returns to 1.
    mpv->StepForward(5);
    mpv->StepBackward(5);
    EXPECT_EQ(fake.CallsStartingWith("mpv_set"),
              (QStringList{"mpv_set_property(time-pos,double=1.2)", "mpv_set_property(time-pos,double=1)"}));
    fake.SetProperty("container-fps", "0");
    fake.ClearCalls();
    // A frame rate of 0 gives no frame length to step by, so no seek is sent.
    mpv->StepForward(5);
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set").isEmpty());

    // A single frame step goes through libmpv and reports the pause it causes.
    fake.SetProperty("pause", "yes");
    raised.clear();
    mpv->StepBackward(1);
    EXPECT_TRUE(fake.Calls().contains("mpv_command(frame-back-step)"));
    EXPECT_EQ(raised, QStringList{"pause"});

    fake.ClearCalls();
    // Speed is given in percent: 150 is sent as 1.5.
    mpv->SetSpeed(150);
    EXPECT_EQ(fake.Calls(), QStringList{"mpv_set_property(speed,double=1.5)"});
}

TEST_F(PlayerFake, ToggleStopAndRendererModeFreeze)
{
    // Before the first open the mode may change freely and the last one set counts, here
    // rmEmbedding. Once the player is initialized a further change is ignored.
    mpv->SetRendererMode(rmOpenGL);
    mpv->SetRendererMode(rmEmbedding);
    Open();
    mpv->SetRendererMode(rmOpenGL);
    EXPECT_EQ(mpv->RendererMode(), rmEmbedding);

    fake.SetProperty("pause", "no");
    mpv->TogglePause();
    EXPECT_EQ(raised.last(), "pause");
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_option_string").size(), 2); // A-B loop cleared
    // Nothing is set by the test between the two toggles, so this one has to find the pause that
    // the first one caused and undo it.
    mpv->TogglePause();
    EXPECT_EQ(raised.last(), "play");
    raised.clear();
    fake.ClearCalls();
    mpv->Stop();
    EXPECT_EQ(raised, (QStringList{"pause", "stop"}));
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(time-pos,double=0)"));
}

TEST_F(PlayerFake, TrackListIsReadFromTheNode)
{
    Open();
    // libmpv numbers tracks separately for each type, so id 1 occurs three times here. A track's
    // place in the list is therefore not its id, and the calls below take the place.
    fake.AddTrack("id=1;type=video;codec=mpeg4;selected=1");
    fake.AddTrack("id=1;type=audio;lang=eng;decoder-desc=aac;demux-channels=mono");
    fake.AddTrack("id=2;type=audio;title=Commentary;lang=eng");
    fake.AddTrack("id=1;type=sub");
    fake.AddTrack("id=9;title=Data;type=data");
    fake.AddTrack("id=4");
    mpv->RefreshTrackList();
    ASSERT_EQ(mpv->TrackListHigh(), 5);
    const TMPVPlayerTrackList &t = mpv->TrackList();
    EXPECT_EQ(t[0].TrackType, 0);
    EXPECT_TRUE(t[0].Selected);
    EXPECT_EQ(t[0].Codec, "mpeg4");
    EXPECT_EQ(t[1].DecoderDesc, "aac");
    EXPECT_EQ(t[1].DemuxChannels, "mono");
    EXPECT_FALSE(t[1].Selected);
    // The data track at place 4 is "Unknown". The one at 5 came without a type and keeps type 0,
    // which reads as "Video". Place 6 is past the end and gives empty text instead of a read
    // outside the list.
    const QStringList names = {mpv->GetTrackTypeName(0), mpv->GetTrackTypeName(1), mpv->GetTrackTypeName(3),
                               mpv->GetTrackTypeName(4), mpv->GetTrackTypeName(5), mpv->GetTrackTypeName(6)};
    EXPECT_EQ(names, (QStringList{"Video", "Audio", "Subtitle", "Unknown", "Video", ""}));
    // The title is the first that exists of the track's own title, its language and "Default".
    // Track 2 has both of the first two and shows its title.
    EXPECT_EQ(mpv->GetTrackTitle(1), "eng");
    EXPECT_EQ(mpv->GetTrackTitle(2), "Commentary");
    EXPECT_EQ(mpv->GetTrackTitle(3), "Default");
    EXPECT_EQ(mpv->GetTrackTitle(-1), "");
    // The node's memory belongs to libmpv and is released after reading, so the texts checked
    // above must be the player's own copies.
    EXPECT_TRUE(fake.Calls().contains("mpv_free_node_contents"));

    fake.ClearCalls();
    // The place selects the property by type and sends the id: place 2 becomes aid 2 and place 3
    // becomes sid 1. The data track at 4 has no such property, and 6 and -1 lie outside the list,
    // so these three send nothing.
    for (int i : {0, 2, 3, 4, 6, -1})
        mpv->SelectTrack(i);
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_set_property(vid,int64=1)", "mpv_set_property(aid,int64=2)",
                                         "mpv_set_property(sid,int64=1)"}));

    fake.ClearCalls();
    // Type 2 is added as a subtitle and type 1 as audio. Type 3 has no command, and the last call
    // has an empty path; neither sends anything.
    mpv->AddTrack(2, QStringLiteral("/s.srt"));
    mpv->AddTrack(1, QStringLiteral("/a.ogg"));
    mpv->AddTrack(3, QStringLiteral("/x"));
    mpv->AddTrack(0, QString());
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_command(sub-add,/s.srt)", "mpv_command(audio-add,/a.ogg)"}));

    // A failed read keeps the list; uninitializing empties it.
    fake.SetProperty("track-list-error", "-10");
    mpv->RefreshTrackList();
    EXPECT_EQ(mpv->TrackListHigh(), 5);
    EXPECT_EQ(mpv->LastError(), -10);
    mpv->Uninitialize();
    EXPECT_EQ(mpv->TrackListHigh(), -1);
}

TEST_F(PlayerFake, PropertyTextIsCopiedAndFreed)
{
    Open();
    fake.SetProperty("file-format", "matroska,webm");
    EXPECT_EQ(mpv->GetPropertyString("file-format"), "matroska,webm");
    // libmpv allocates the text it returns and expects it back through mpv_free. The value
    // compared above is used after that, so it has to be a copy.
    EXPECT_EQ(fake.Calls(), (QStringList{"mpv_get_property(file-format)", "mpv_free"}));
    EXPECT_EQ(mpv->GetPropertyString("missing"), "");
}

TEST_F(PlayerFake, FileLoadedStartsTheTimerAndSeeksToTheStart)
{
    Open(5000);
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    fake.Deliver();
    EXPECT_EQ(raised, QStringList{"loaded"});
    EXPECT_TRUE(TMPVPlayerTestAccess::PositionTimerActive(*mpv));
    // -1 marks that no position has been reported for this file yet; 0 could not do so, being a
    // real position.
    EXPECT_EQ(TMPVPlayerTestAccess::LastTimePos(*mpv), -1);
    // The start given to Open in milliseconds is kept until the file is loaded and then sent in
    // seconds, 5000 as 5. Seeking needs a loaded file.
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(time-pos,double=5)"));

    // The next file opened at 0 is not seeked.
    mpv->OpenMedia(QStringLiteral("/media/b.mkv"), 0);
    fake.ClearCalls();
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    fake.Deliver();
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property(time-pos").isEmpty());

    // Without a listener the timer reports nothing and keeps no position.
    TMPVPlayerTestAccess::TimerTick(*mpv);
    EXPECT_EQ(TMPVPlayerTestAccess::LastTimePos(*mpv), -1);
    QList<qint32> times;
    mpv->OnTimeChanged = [&](QObject *, qint32 pos) { times << pos; };
    fake.SetProperty("time-pos", "1.5");
    TMPVPlayerTestAccess::TimerTick(*mpv);
    TMPVPlayerTestAccess::TimerTick(*mpv);
    // Two ticks at the same position make one report: the first stores 1500 as the last position
    // and the second finds it unchanged.
    EXPECT_EQ(times, QList<qint32>{1500});
    EXPECT_TRUE(TMPVPlayerTestAccess::PositionTimerActive(*mpv));
}

TEST_F(PlayerFake, EndOfFilePausesThenReportsTheEnd)
{
    Open();
    fake.QueueEvent(MPV_EVENT_START_FILE);
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    fake.Deliver();
    raised.clear();
    fake.ClearCalls();
    // The player reads the flag again when its event arrives, so the property has to agree with
    // the queued event for the end to count.
    fake.SetProperty("eof-reached", "yes");
    QList<qint32> buffering;
    QStringList logs;
    mpv->OnBuffering = [&](QObject *, qint32 v) { buffering << v; };
    mpv->OnLogMessage = [&](QObject *, const QString &p, const QString &l, const QString &t) {
        logs << p + "|" + l + "|" + t;
    };
    fake.QueueFlag("eof-reached", 0);
    // Only a flag that turns to 1 is an end; the 0 queued before it causes no notification.
    fake.QueueFlag("eof-reached", 1);
    fake.QueueInt64("cache-buffering-state", 42);
    fake.QueueLog("cplayer", "status", "hello");
    fake.QueueEndFile(MPV_END_FILE_REASON_ERROR);
    fake.Deliver();
    // With keep-open set to always, libmpv holds the file at its end and sends no end event, so
    // "end 0" is made from the flag, after the pause. "end 4" comes from the real end event queued
    // last, and causes no second pause.
    EXPECT_EQ(raised, (QStringList{"pause", "end 0", "end 4"}));
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property"), QStringList{"mpv_set_property(pause,flag=1)"});
    EXPECT_EQ(buffering, QList<qint32>{42});
    EXPECT_EQ(logs, QStringList{"cplayer|status|hello"});
}

// libmpv's end-of-file flag is observed, not tied to an item: the one an item sets as
// it reaches its end can come after a newer loadfile. Taken for the new item's end it
// paused the new item before it began, and a playlist in loop mode stood still there.
TEST_F(PlayerFake, AnEndFlagOfTheItemBeingReplacedChangesNothing)
{
    Open();
    fake.QueueEvent(MPV_EVENT_START_FILE);
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    fake.Deliver();
    raised.clear();

    struct Step {
        const char *when;
        int eventBefore; // delivered ahead of the flag; MPV_EVENT_NONE for none
        const char *flagNow; // what libmpv answers for the flag when it is read
    };
    // The steps build on one another, each adding its event to the state the last one left. In the
    // first, libmpv still answers "yes", because the old item stands at its end, so reading the
    // flag again is not enough and the player must also know that its new item has not loaded. In
    // the other two the answer "no" exposes the late flag.
    const Step stale[] = {
        {"the next loadfile not started yet", MPV_EVENT_NONE, "yes"},
        {"the next item started, not loaded", MPV_EVENT_START_FILE, "no"},
        {"the next item loaded and playing", MPV_EVENT_FILE_LOADED, "no"},
    };
    mpv->OpenMedia(QStringLiteral("/media/b.mkv"), 0);
    fake.ClearCalls();
    for (const Step &step : stale) {
        if (step.eventBefore != MPV_EVENT_NONE)
            fake.QueueEvent(static_cast<mpv_event_id>(step.eventBefore));
        fake.SetProperty("eof-reached", step.flagNow);
        fake.QueueFlag("eof-reached", 1);
        fake.Deliver();
        EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property(pause").isEmpty()) << step.when;
        EXPECT_FALSE(raised.contains("end 0")) << step.when;
    }

    // The new item's own end is one.
    raised.clear();
    fake.SetProperty("eof-reached", "yes");
    fake.QueueFlag("eof-reached", 1);
    fake.Deliver();
    EXPECT_EQ(raised, (QStringList{"pause", "end 0"}));
}

TEST_F(PlayerFake, ShutdownStopsDrainingAndUninitializes)
{
    Open();
    fake.QueueEvent(MPV_EVENT_SHUTDOWN);
    fake.QueueEvent(MPV_EVENT_START_FILE);
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    // Wakeup goes the way of a real libmpv callback, handing the work to the event loop, so the
    // test has to let the loop run.
    fake.Wakeup();
    WaitFor([this] { return !mpv->IsInitialized(); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(mpv->IsInitialized());
    EXPECT_TRUE(raised.isEmpty());
    // Handling stops at the shutdown event: the two queued behind it are never taken, since the
    // handle they belong to is gone.
    EXPECT_EQ(fake.PendingEvents(), 2);
    EXPECT_EQ(fake.LiveHandles(), 0);
    EXPECT_FALSE(TMPVPlayerTestAccess::PositionTimerActive(*mpv));
    // The callback is cleared so that libmpv cannot call into a player that has let go of its
    // handle.
    EXPECT_TRUE(fake.Calls().contains("mpv_set_wakeup_callback(clear)"));
}

TEST_F(PlayerFake, QuickWakeupsHandleEveryEvent)
{
    Open();
    fake.QueueEvent(MPV_EVENT_START_FILE);
    fake.Wakeup();
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    // The second wakeup comes before the event loop has handled the first. Whether the two are
    // merged or not, both events must be taken, once each and in order.
    fake.Wakeup();
    WaitFor([this] { return raised.size() == 2; });
    EXPECT_EQ(raised, (QStringList{"start", "loaded"}));

    // A dispatch still queued when the notifier goes away does nothing.
    fake.QueueEvent(MPV_EVENT_START_FILE);
    fake.Wakeup();
    mpv->Uninitialize();
    mpv.reset();
    // The call queued by the last wakeup is due only now, after the player is destroyed. It must
    // find that out and do nothing, so the list stays at two entries.
    QCoreApplication::processEvents();
    EXPECT_EQ(raised.size(), 2);
}

TEST(PlayerWithoutLibrary, OpenDoesNothing)
{
    TMPVPlayer mpv(nullptr, QStringLiteral("/nonexistent/libmpv.so"));
    // The failed load is already known after construction, without any attempt to open a file.
    EXPECT_EQ(mpv.LastError(), MPV_ERROR_GENERIC);
    EXPECT_FALSE(mpv.LoadEngine());
    bool raised = false;
    mpv.OnFileLoaded = [&](QObject *) { raised = true; };
    mpv.OpenMedia(QStringLiteral("/media/a.mkv"), 0);
    EXPECT_FALSE(mpv.IsInitialized());
    EXPECT_FALSE(raised);
}

TEST(PlayerWithoutLibrary, FailedCreateUnloadsForGood)
{
    TFakeMpv fake;
    TMPVPlayer mpv(nullptr, fake.Path());
    fake.SetCreateFails(true);
    mpv.OpenMedia(QStringLiteral("a"), 0);
    EXPECT_EQ(mpv.LastError(), MPV_ERROR_UNSUPPORTED);
    EXPECT_FALSE(IsClientLibraryLoaded());
    fake.SetCreateFails(false);
    // Creating a handle would succeed now, but the library was unloaded after the first failure
    // and this player does not load it again.
    mpv.OpenMedia(QStringLiteral("a"), 0);
    EXPECT_FALSE(mpv.IsInitialized());
}

// The fake's playlist follows the commands the way libmpv's does, so that tests of the
// item's owner can name items by libmpv's entry ids.
TEST_F(PlayerFake, FakePlaylistEntriesFollowTheCommands)
{
    Open(); // entry 1
    struct Step {
        QStringList command;
        QStringList playlist;
    };
    // Ids are handed out in the order of loading and not reused: /c is 3 although it stands before
    // /b, and /d gets 4 after 3 was removed. The number in playlist-remove is a place counted from
    // 0, not an id, so "1" removes /c. Clearing the playlist leaves the current entry.
    const Step steps[] = {
        {{"loadfile", "/b", "append"}, {"1 /media/a.mkv current", "2 /b"}},
        {{"loadfile", "/c", "insert-next"}, {"1 /media/a.mkv current", "3 /c", "2 /b"}},
        {{"playlist-remove", "1"}, {"1 /media/a.mkv current", "2 /b"}},
        {{"playlist-clear"}, {"1 /media/a.mkv current"}},
        {{"loadfile", "/d", "replace"}, {"4 /d current"}},
        {{"playlist-remove", "current"}, {}},
        {{"loadfile", "/e", "append-play"}, {"5 /e current"}}, // idle: it plays
        {{"loadfile", "/f", "append-play"}, {"5 /e current", "6 /f"}},
        {{"stop"}, {}},
    };
    for (const Step &step : steps) {
        QVector<TMPVCommandArg> args;
        for (const QString &word : step.command)
            args << word;
        mpv->Command(args);
        EXPECT_EQ(fake.Playlist(), step.playlist) << step.command.join(' ').toStdString();
    }
    // A refused loadfile makes no entry; the separate-audio form and an async one do.
    fake.SetCommandResult(MPV_ERROR_COMMAND);
    mpv->OpenMedia(QStringLiteral("/g"), 0);
    fake.SetCommandResult(0);
    // The refused /g used up no id, so the next accepted file becomes entry 7.
    EXPECT_EQ(fake.LastEntry(), 6);
    mpv->OpenMedia(QStringLiteral("/h"), 0, QStringLiteral("/h.ogg"));
    mpv->Command({QStringLiteral("loadfile"), QStringLiteral("/i"), QStringLiteral("append")}, 9);
    EXPECT_EQ(fake.Playlist(), (QStringList{"7 /h current", "8 /i"}));

    // Playing from its start until its end is taken.
    fake.HoldEvents(true);
    fake.QueueStartFile(7);
    fake.QueueEndFile(7, MPV_END_FILE_REASON_EOF);
    // Each Release lets one event through unless told otherwise, which makes the state between
    // start and end visible.
    ASSERT_TRUE(fake.Release());
    EXPECT_EQ(fake.Playlist(), (QStringList{"7 /h current playing", "8 /i"}));
    ASSERT_TRUE(fake.Release());
    EXPECT_EQ(fake.Playlist(), (QStringList{"7 /h current", "8 /i"}));
    EXPECT_EQ(raised, (QStringList{"start", "end 0"}));
}

// An entry's own values are what reads return from its start or load on; held events
// come out only as released, however often the player is woken.
TEST_F(PlayerFake, HeldEntryEventsBringTheirEntrysValues)
{
    Open();
    const int64_t a = fake.LastEntry();
    mpv->OpenMedia(QStringLiteral("/media/b.mkv"), 0);
    const int64_t b = fake.LastEntry();
    fake.SetEntryProperty(a, "duration", "10");
    fake.AddEntryTrack(a, "id=1;type=video");
    fake.SetEntryProperty(b, "duration", "20");
    fake.SetEntryProperty(b, "path", "/media/b-redirected.mkv");

    QStringList paths;
    mpv->OnFileLoaded = [&](QObject *) {
        // The values are read inside the handler, as an owner of the player would, so they show
        // what libmpv answers at the moment the event is handled.
        mpv->RefreshTrackList();
        paths << QStringLiteral("%1 %2 %3").arg(mpv->GetPropertyString("path")).arg(mpv->GetDurationMs()).arg(mpv->TrackListHigh() + 1);
    };
    fake.HoldEvents(true);
    fake.QueueStartFile(a);
    fake.QueueFileLoaded(a);
    // Entry b gets no start event here: its load alone is enough to bring in its values.
    fake.QueueFileLoaded(b);
    fake.Wakeup();
    fake.Wakeup();
    // Two events are let through, both of entry a. The load of b stays pending but not
    // deliverable, even though the player was woken after it was queued.
    ASSERT_TRUE(fake.Release(2));
    EXPECT_EQ(fake.DeliverableEvents(), 0);
    EXPECT_EQ(fake.PendingEvents(), 1);
    ASSERT_TRUE(fake.Release());
    EXPECT_EQ(fake.PendingEvents(), 0);
    // Entry a has no path of its own and answers with the file it was opened with, while b answers
    // with the one set for it. Durations of 10 and 20 s become 10000 and 20000 ms, and the track
    // added to a is not seen in b.
    EXPECT_EQ(paths, (QStringList{"/media/a.mkv 10000 1", "/media/b-redirected.mkv 20000 0"}));
}

// Only an error of the entry libmpv started last, before it loaded, with no newer
// loadfile sent since, is the failure of the item being opened.
TEST_F(PlayerFake, OpenFailureBelongsToTheEntryStartedLastAlone)
{
    // o: open the next file; s, l: start, load entry n; e: entry n ends with this reason
    // and error, and the player reports this failure and ended file.
    struct Step {
        char op;
        int n = 0;
        int reason = 0;
        int error = 0;
        // Left empty, these two mean that the player must report no open failure and no ended
        // file.
        const char *failure = "";
        const char *ended = "";
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const int kError = MPV_END_FILE_REASON_ERROR;
    // In the second case, entry 1 fails after file 2 was sent, so its error is reported without
    // failure text or file name. Entry 2 then starts and fails before loading, and its error -17
    // is the open's own. In the third case both files were sent and entry 2 has started, so a late
    // error of entry 1 again names nothing.
    const Case cases[] = {
        {"a failure before loading is the open's",
         {{'o'}, {'s', 1}, {'e', 1, kError, MPV_ERROR_UNKNOWN_FORMAT, "fake error -17", "/media/1.mkv"}}},
        {"the replaced item's failure is not the new one's, whose own is",
         {{'o'}, {'s', 1}, {'o'}, {'e', 1, kError, MPV_ERROR_LOADING_FAILED},
          {'s', 2}, {'e', 2, kError, MPV_ERROR_UNKNOWN_FORMAT, "fake error -17", "/media/2.mkv"}}},
        {"an end of an older entry after the newest started",
         {{'o'}, {'s', 1}, {'o'}, {'s', 2}, {'e', 1, kError, MPV_ERROR_LOADING_FAILED}}},
        {"an error after loading is no open failure",
         {{'o'}, {'s', 1}, {'l', 1}, {'e', 1, kError, MPV_ERROR_LOADING_FAILED, "", "/media/1.mkv"}}},
        {"a stop is no failure", {{'o'}, {'s', 1}, {'e', 1, MPV_END_FILE_REASON_STOP, 0, "", "/media/1.mkv"}}},
        // libmpv has dropped the replaced entry: its end names no file of the list.
        {"a replaced item ends as replaced",
         {{'o'}, {'s', 1}, {'l', 1}, {'o'}, {'e', 1, MPV_END_FILE_REASON_STOP}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old player goes before the fake is reset, since it still holds a handle of it. The
        // reset starts the entry ids at 1 again, which the cases rely on when they name entries by
        // number.
        mpv.reset();
        fake.Reset();
        mpv = std::make_unique<TMPVPlayer>(nullptr, fake.Path());
        QStringList seen, expected;
        mpv->OnEndFile = [&](QObject *, qint32 reason) {
            // OpenFailure and EndedFile are read inside the handler, because they describe the end
            // being reported at that moment.
            seen << QStringLiteral("%1 [%2] [%3]").arg(reason).arg(mpv->OpenFailure(), mpv->EndedFile());
        };
        fake.HoldEvents(true);
        int opened = 0;
        for (const Step &s : c.steps) {
            switch (s.op) {
            case 'o':
                mpv->OpenMedia(QStringLiteral("/media/%1.mkv").arg(++opened), 0);
                ASSERT_EQ(fake.LastEntry(), opened);
                // Opening queues no event, so it must skip the Release below, which is asserted to
                // have one to let through.
                continue;
            case 's':
                fake.QueueStartFile(s.n);
                break;
            case 'l':
                fake.QueueFileLoaded(s.n);
                break;
            case 'e':
                fake.QueueEndFile(s.n, s.reason, s.error);
                expected << QStringLiteral("%1 [%2] [%3]").arg(s.reason).arg(s.failure, s.ended);
                break;
            }
            ASSERT_TRUE(fake.Release());
        }
        // Comparing whole lists also catches an end reported twice, left out or out of order.
        EXPECT_EQ(seen, expected);
    }
}
