// Playback adjustments against the fake libmpv: subtitle and audio delays, the A-B loop,
// aspect ratio and rotation, the equalizer, hardware decoding, the audio device, what an
// item gets back when it is opened again, the mouse wheel and the key list; and their rules.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include "common/adjustments.h"
#include "common/keytable.h"
#include "dialogs/equalizerdlg.h"
#include "dialogs/keysdlg.h"
#include "formtest.h"
#include "player/audiodevices.h"
#include "playlist/playlistmodel.h"
#include "store/itemmemory.h"
#include "store/inifile.h"
#include "store/settings.h"
#include "widgets/chaptermarks.h"

namespace {

struct Adjust : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        Form().show();
    }

    void Open(const char *item = "/media/a.mkv", const char *duration = "600")
    {
        Form().PlayItem(QString::fromUtf8(item));
        Loaded(duration);
        fake.SetProperty("pause", "no");
    }

    // The last value a property was set to with libmpv's "set" command; empty when never.
    QString LastSet(const char *name)
    {
        const QStringList sets = fake.CallsStartingWith(QStringLiteral("mpv_command(set,%1,").arg(QLatin1String(name)));
        return sets.isEmpty() ? QString() : sets.last().section(QLatin1Char(','), 2).chopped(1);
    }

    QString Status() { return Find<QStatusBar>("statusBar")->currentMessage(); }
    QString Osd()
    {
        const QStringList shown = fake.CallsStartingWith(QStringLiteral("mpv_command(show-text,"));
        return shown.isEmpty() ? QString() : shown.last().section(QLatin1Char(','), 1, 1);
    }
};

void Wheel(QWidget *widget, int angle)
{
    QWheelEvent event(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(AdjustmentRules, DelaysAspectsRotationAndTheLoopsSteps)
{
    EXPECT_EQ(DelayText(0), "0 ms");
    EXPECT_EQ(DelayText(100), "+100 ms");
    EXPECT_EQ(DelayText(-1200), "-1200 ms");
    EXPECT_EQ(DelayMsFromSeconds(-0.3), -300);
    EXPECT_EQ(DelayMsFromSeconds(std::numeric_limits<double>::quiet_NaN()), 0);

    EXPECT_EQ(AspectIndexOf("16:9"), 2);
    EXPECT_EQ(AspectIndexOf("2.35"), 4);
    EXPECT_EQ(AspectIndexOf("7:5"), 0); // unknown reads as Auto

    const struct {
        int from, step, to;
    } turns[] = {{0, 90, 90}, {270, 90, 0}, {0, -90, 270}, {45, 90, 90}, {720, 90, 90}};
    for (const auto &t : turns)
        EXPECT_EQ(TurnedBy(t.from, t.step), t.to) << t.from << " " << t.step;

    // A, then B, then off; B before A makes a forward loop; B at A keeps only A.
    TABLoop loop;
    loop = loop.Pressed(5000);
    EXPECT_EQ(loop, (TABLoop{5000, std::nullopt}));
    EXPECT_EQ(ABLoopText(loop), "A-B loop: A at 00:00:05");
    EXPECT_EQ(loop.Pressed(5000), loop);
    EXPECT_EQ(loop.Pressed(2000), (TABLoop{2000, 5000}));
    loop = loop.Pressed(65000);
    EXPECT_TRUE(loop.Active());
    EXPECT_EQ(ABLoopText(loop), "A-B loop: 00:00:05 to 00:01:05");
    EXPECT_EQ(loop.Pressed(1), TABLoop{});
    EXPECT_EQ(ABLoopText(TABLoop{}), "A-B loop off");

    // The previous item wraps from the first to the last.
    TPlaylistModel list;
    list.Add({"/m/1.mkv", "/m/2.mkv", "/m/3.mkv"});
    EXPECT_EQ(PreviousClipIndex(list, "/m/2.mkv"), 0);
    EXPECT_EQ(PreviousClipIndex(list, "/m/1.mkv"), 2);
    EXPECT_EQ(PreviousClipIndex(list, "/elsewhere.mkv"), 2);
    EXPECT_EQ(PreviousClipIndex(TPlaylistModel(), "/m/1.mkv"), -1);
}

TEST(AdjustmentRules, RememberedTracksAreFoundByIdLanguageAndTitle)
{
    const auto track = [](int type, int id, const char *lang, const char *title, bool selected = false) {
        TMPVPlayerTrackInfo t;
        t.TrackType = type;
        t.ID = id;
        t.Lang = QString::fromUtf8(lang);
        t.Title = QString::fromUtf8(title);
        t.Selected = selected;
        return t;
    };
    const TMPVPlayerTrackList tracks{track(0, 1, "", ""), track(1, 1, "eng", ""), track(1, 2, "ger", "Commentary", true),
                                     track(2, 1, "eng", "SDH"), track(2, 2, "eng", "")};
    EXPECT_EQ(ChosenTrack(tracks, 1), (TTrackChoice{2, "ger", "Commentary"}));
    EXPECT_EQ(ChosenTrack(tracks, 2), TTrackChoice{}); // subtitles off is a choice
    EXPECT_EQ(ChosenTrack({track(1, 1, "eng", "", true)}, 2), std::nullopt);

    const struct {
        TTrackChoice choice;
        int type;
        int index;
    } cases[] = {
        {{2, "ger", "Commentary"}, 1, 2}, // the same track
        {{5, "ger", "Commentary"}, 1, 2}, // renumbered: found by language and title
        {{2, "fre", ""}, 1, -1},          // id 2 is another language now: nothing fits
        {{1, "eng", ""}, 2, 4},           // id 1 is the SDH track: the plain English one fits
        {{0, "", ""}, 2, -1},             // none
    };
    for (const auto &c : cases)
        EXPECT_EQ(RememberedTrackIndex(tracks, c.type, c.choice), c.index) << c.choice.Id << c.choice.Lang.toStdString();
}

TEST(AdjustmentRules, AudioDeviceListAndTheKeyList)
{
    mpv_node names[4]{};
    char *fields[2] = {const_cast<char *>("name"), const_cast<char *>("description")};
    names[0].format = MPV_FORMAT_STRING;
    names[0].u.string = const_cast<char *>("auto");
    names[1].format = MPV_FORMAT_STRING;
    names[1].u.string = const_cast<char *>("Autoselect device");
    names[2].format = MPV_FORMAT_STRING;
    names[2].u.string = const_cast<char *>("pulse/usb");
    names[3].format = MPV_FORMAT_INT64; // a description of the wrong kind: the name stands in
    mpv_node_list first{2, names, fields};
    mpv_node_list second{2, names + 2, fields};
    mpv_node entries[3]{};
    entries[0].format = MPV_FORMAT_NODE_MAP;
    entries[0].u.list = &first;
    entries[1].format = MPV_FORMAT_NODE_MAP;
    entries[1].u.list = &second;
    entries[2].format = MPV_FORMAT_STRING; // not a map: left out
    entries[2].u.string = const_cast<char *>("x");
    mpv_node_list array{3, entries, nullptr};
    mpv_node list{};
    list.format = MPV_FORMAT_NODE_ARRAY;
    list.u.list = &array;
    const QVector<TAudioDevice> devices = ReadAudioDeviceList(list);
    EXPECT_EQ(devices, (QVector<TAudioDevice>{{"auto", "Autoselect device"}, {"pulse/usb", "pulse/usb"}}));
    EXPECT_TRUE(AudioDeviceAvailable({}, "auto"));
    EXPECT_TRUE(AudioDeviceAvailable(devices, "pulse/usb"));
    EXPECT_FALSE(AudioDeviceAvailable(devices, "alsa/gone"));
    mpv_node text{};
    text.format = MPV_FORMAT_STRING;
    text.u.string = const_cast<char *>("auto");
    EXPECT_TRUE(ReadAudioDeviceList(text).isEmpty());

    // Every row of the key table is listed, with a key a user can read and what it does.
    const QVector<TKeyHelp> keys = KeyTableHelp();
    for (const TKeyHelp &key : keys) {
        EXPECT_FALSE(key.Keys.isEmpty());
        EXPECT_FALSE(key.Does.isEmpty()) << key.Keys.toStdString();
    }
    EXPECT_TRUE(keys.contains(TKeyHelp{"Ctrl+V", "Play the file or address on the clipboard"}));
    EXPECT_TRUE(keys.contains(TKeyHelp{"Page Up", "Previous chapter"}));
    EXPECT_TRUE(keys.contains(TKeyHelp{"P", "Previous item of the playlist"}));
}

// Each delay steps by 100 ms through its menu items and keys, says where it is in the
// status bar, over the picture and in its menu's title, and starts at none for the next item.
TEST_F(Adjust, DelaysStepSayTheirValueAndStartOverWithTheNextItem)
{
    EXPECT_EQ(Find<QAction>("actionSubtitlesDelayLater")->shortcut(), QKeySequence(Qt::Key_X));
    EXPECT_EQ(Find<QAction>("actionSubtitlesDelayEarlier")->shortcut(), QKeySequence(Qt::Key_Z));
    EXPECT_EQ(Find<QAction>("actionAudioDelayLater")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    EXPECT_EQ(Find<QAction>("actionAudioDelayEarlier")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    Open();
    for (int i = 0; i < 3; ++i)
        Find<QAction>("actionSubtitlesDelayLater")->trigger();
    Find<QAction>("actionSubtitlesDelayEarlier")->trigger();
    EXPECT_EQ(LastSet("sub-delay"), "0.2");
    EXPECT_EQ(Status(), "Subtitle delay: +200 ms");
    EXPECT_EQ(Osd(), "Subtitle delay: +200 ms");
    EXPECT_EQ(Find<QMenu>("menuSubtitlesDelay")->title(), "&Delay: +200 ms");

    Find<QAction>("actionAudioDelayEarlier")->trigger();
    EXPECT_EQ(LastSet("audio-delay"), "-0.1");
    EXPECT_EQ(Find<QMenu>("menuAudioDelay")->title(), "&Delay: -100 ms");
    Find<QAction>("actionAudioDelayReset")->trigger();
    EXPECT_EQ(LastSet("audio-delay"), "0");
    EXPECT_EQ(Status(), "Audio delay: 0 ms");

    // The next item (nothing remembered for it) starts without a delay.
    fake.ClearCalls();
    Open("/media/b.mkv");
    EXPECT_EQ(LastSet("sub-delay"), "0");
    EXPECT_EQ(LastSet("audio-delay"), "0");
    EXPECT_EQ(Find<QMenu>("menuSubtitlesDelay")->title(), "&Delay: 0 ms");
}

// L sets A, then B (the loop starts at A and runs until cleared), then clears; the seek
// bar marks both points and the loop button's hint tells of the loop. A pause drops it,
// as the player clears it then.
TEST_F(Adjust, ABLoopSetsAThenBThenClearsAndShowsOnTheSeekBar)
{
    QAction *loopItem = Find<QAction>("actionVideoABLoop");
    EXPECT_EQ(loopItem->shortcut(), QKeySequence(Qt::Key_L));
    loopItem->trigger(); // nothing playing
    EXPECT_EQ(Status(), "A-B loop: nothing is playing");

    Open();
    auto *marks = Find<TChapterMarks>("chapterMarks");
    fake.SetProperty("time-pos", "60");
    fake.ClearCalls();
    loopItem->trigger();
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_option_string(ab-loop").isEmpty()); // A alone loops nothing yet
    EXPECT_EQ(marks->LoopPositions().size(), 1);
    EXPECT_EQ(loopItem->text(), "Set A-&B loop end");
    EXPECT_EQ(Status(), "A-B loop: A at 00:01:00");

    fake.SetProperty("time-pos", "90");
    loopItem->trigger();
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_option_string(ab-loop"),
              (QStringList{"mpv_set_option_string(ab-loop-a,00:01:00.000)", "mpv_set_option_string(ab-loop-b,00:01:30.000)",
                           "mpv_set_option_string(ab-loop-count,inf)"}));
    const int width = marks->width();
    EXPECT_EQ(marks->LoopPositions(), (QVector<int>{60 * width / 600, 90 * width / 600}));
    EXPECT_TRUE(Find<QToolButton>("loopButton")->toolTip().endsWith("A-B loop: 00:01:00 to 00:01:30"));
    EXPECT_EQ(loopItem->text(), "Clear A-&B loop");

    fake.ClearCalls();
    loopItem->trigger();
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_option_string(ab-loop"),
              (QStringList{"mpv_set_option_string(ab-loop-a,no)", "mpv_set_option_string(ab-loop-b,no)"}));
    EXPECT_TRUE(marks->LoopPositions().isEmpty());
    EXPECT_EQ(Find<QToolButton>("loopButton")->toolTip(), "Don't loop");

    // Set again, then paused: the player has cleared it, and nothing here still shows it.
    loopItem->trigger();
    fake.SetProperty("time-pos", "120");
    loopItem->trigger();
    Find<QToolButton>("pauseButton")->click();
    EXPECT_TRUE(marks->LoopPositions().isEmpty());
    EXPECT_EQ(loopItem->text(), "Set A-&B loop start");
}

// libmpv keeps ab-loop-a and ab-loop-b over items and over a frame step's pause: however
// the window's loop goes, libmpv's goes with it, and L starts a new one.
TEST_F(Adjust, TheLoopGoesInLibmpvWheneverItGoesInTheWindow)
{
    const auto frameStep = [this] {
        // Where the window's keys go first: its focus widget.
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != &Form())
            target = &Form();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &key);
        EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_command(frame-step")).size(), 1);
    };
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Next", [this] { Open("/media/b.mkv"); }},
        {"the item ended and the next one opened", [this] {
             fake.SetProperty("eof-reached", "yes");
             fake.QueueFlag("eof-reached", 1);
             fake.Deliver();
             fake.SetProperty("eof-reached", "no");
             EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_command(loadfile,/media/b.mkv")).size(), 1);
         }},
        {"a frame step", frameStep},
    };
    for (const auto &[way, loopGoes] : ways) {
        SCOPED_TRACE(way);
        // Opened as libmpv reports it: started, then loaded; another item after it.
        Form().OpenItems({QStringLiteral("/media/a.mkv"), QStringLiteral("/media/b.mkv")});
        fake.QueueEvent(MPV_EVENT_START_FILE);
        Loaded("600");
        fake.SetProperty("pause", "no");
        fake.SetProperty("time-pos", "60");
        Find<QAction>("actionVideoABLoop")->trigger();
        fake.SetProperty("time-pos", "90");
        Find<QAction>("actionVideoABLoop")->trigger();
        fake.ClearCalls();
        loopGoes();
        // What libmpv was last told of each mark (nothing: it keeps the old one).
        for (const char *mark : {"ab-loop-a", "ab-loop-b"}) {
            const QStringList sets = fake.CallsStartingWith(QStringLiteral("mpv_set_option_string(%1,").arg(QLatin1String(mark)));
            EXPECT_EQ(sets.isEmpty() ? QString() : sets.last(), QStringLiteral("mpv_set_option_string(%1,no)").arg(QLatin1String(mark)));
        }
        EXPECT_EQ(Find<QAction>("actionVideoABLoop")->text(), "Set A-&B loop start");
        EXPECT_TRUE(Find<TChapterMarks>("chapterMarks")->LoopPositions().isEmpty());
    }
}

TEST_F(Adjust, AspectRotationAndEqualizerGoToLibmpvAndResetWithTheNextItem)
{
    Open();
    Find<QAction>("actionVideoAspect2")->trigger();
    EXPECT_EQ(LastSet("video-aspect-override"), "16:9");
    EXPECT_TRUE(Find<QAction>("actionVideoAspect2")->isChecked());
    EXPECT_EQ(Status(), "Aspect ratio: 16:9");
    Find<QAction>("actionVideoRotateRight")->trigger();
    Find<QAction>("actionVideoRotateRight")->trigger();
    EXPECT_EQ(LastSet("video-rotate"), "180");
    EXPECT_TRUE(Find<QAction>("actionVideoRotation180")->isChecked());
    Find<QAction>("actionVideoRotation270")->trigger();
    EXPECT_EQ(LastSet("video-rotate"), "270");
    EXPECT_EQ(Find<QAction>("actionVideoRotateRight")->shortcut(), QKeySequence(Qt::Key_R));

    Find<QAction>("actionVideoEqualizer")->trigger();
    auto *dialog = Form().findChild<TEqualizerDlg *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    Child<QSlider>(dialog, "contrastSlider")->setValue(25);
    Child<QSlider>(dialog, "hueSlider")->setValue(-40);
    EXPECT_EQ(LastSet("contrast"), "25");
    EXPECT_EQ(LastSet("hue"), "-40");
    EXPECT_EQ(Child<QLabel>(dialog, "contrastValue")->text(), "25");
    Child<QPushButton>(dialog, "resetButton")->click();
    EXPECT_EQ(LastSet("contrast"), "0");
    EXPECT_EQ(LastSet("hue"), "0");
    Child<QSlider>(dialog, "gammaSlider")->setValue(10);

    // The next item starts with the picture as its file says.
    fake.ClearCalls();
    Open("/media/b.mkv");
    EXPECT_EQ(LastSet("video-aspect-override"), "-1");
    EXPECT_EQ(LastSet("video-rotate"), "0");
    EXPECT_EQ(LastSet("gamma"), "0");
    EXPECT_EQ(Child<QSlider>(dialog, "gammaSlider")->value(), 0);
    EXPECT_TRUE(Find<QAction>("actionVideoAspect0")->isChecked());
    EXPECT_TRUE(Find<QAction>("actionVideoRotation0")->isChecked());
}

TEST_F(Adjust, HardwareDecodingAndTheAudioDeviceGoToEveryInstance)
{
    // On by default, sent before the first open like every lasting option.
    EXPECT_TRUE(Find<QAction>("actionOptionsHardwareDecoding")->isChecked());
    EXPECT_TRUE(Mpv().Options().contains("hwdec=auto-safe"));
    Open();
    fake.SetProperty("hwdec-current", "no");
    Find<QAction>("actionOptionsHardwareDecoding")->trigger(); // off
    EXPECT_TRUE(Mpv().Options().contains("hwdec=no"));
    EXPECT_TRUE(fake.Calls().contains("mpv_set_option_string(hwdec,no)"));
    EXPECT_EQ(Status(), "Hardware decoding: off (decoding in software)");

    fake.SetProperty("audio-device-list", "maps:name=auto;description=Autoselect device|name=pulse/usb;description=USB headset");
    QMenu *menu = Find<QMenu>("menuAudioDevice");
    emit menu->aboutToShow();
    QStringList captions;
    for (const QAction *item : menu->actions())
        captions << item->text() + (item->isChecked() ? "*" : "");
    EXPECT_EQ(captions, (QStringList{"Default*", "USB headset"}));
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(fake.Calls().contains("mpv_set_option_string(audio-device,pulse/usb)"));
    EXPECT_TRUE(Mpv().Options().contains("audio-device=pulse/usb"));
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
}

// A remembered device that is gone gives way to the default, with a word in the status
// bar; the choice itself stays for when the device is back. Both options come back
// from config.ini.
TEST(AdjustSettings, ARememberedDeviceThatIsGoneFallsBackToTheDefault)
{
    TFakeMpv fake;
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString config = dir.filePath("config.ini");
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Player]\nHardwareDecoding=0\nAudioDevice=alsa/gone\n");
    }
    TAppForms forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), {}, {}, 96});
    forms.MainWindow->SetConfigFile(config);
    forms.MainWindow->show();
    TMainWindow &form = *forms.MainWindow;
    EXPECT_FALSE(form.findChild<QAction *>("actionOptionsHardwareDecoding")->isChecked());
    EXPECT_TRUE(form.Player()->Options().contains("hwdec=no"));
    EXPECT_TRUE(form.Player()->Options().contains("audio-device=alsa/gone"));
    fake.SetProperty("audio-device-list", "maps:name=auto;description=Autoselect device");
    form.PlayItem("/media/a.mkv");
    fake.SetProperty("duration", "60");
    fake.QueueEvent(MPV_EVENT_FILE_LOADED);
    fake.Deliver();
    EXPECT_TRUE(fake.Calls().contains("mpv_set_option_string(audio-device,auto)"));
    EXPECT_EQ(form.findChild<QStatusBar *>("statusBar")->currentMessage(),
              "The audio device alsa/gone is not there; sound plays on the default device");
    form.close();
    std::optional<TIniFile> ini = LoadIniFile(config);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->Value("Player", "AudioDevice"), QString("alsa/gone"));
    EXPECT_EQ(ini->Value("Player", "HardwareDecoding"), QString("0"));
}

// Opened again, an item gets back its tracks, delays, aspect and rotation; a track that
// no longer fits is left as libmpv chose.
TEST_F(Adjust, AnItemOpenedAgainGetsItsChoicesBack)
{
    fake.AddTrack("id=1;type=video");
    fake.AddTrack("id=1;type=audio;lang=eng;selected=1");
    fake.AddTrack("id=2;type=audio;lang=ger;title=Commentary");
    fake.AddTrack("id=1;type=sub;lang=eng;selected=1");
    Open("/media/a.mkv");
    Find<QAction>("actionSubtitlesDelayLater")->trigger();
    Find<QAction>("actionAudioDelayEarlier")->trigger();
    Find<QAction>("actionAudioDelayEarlier")->trigger();
    Find<QAction>("actionVideoAspect1")->trigger();
    Find<QAction>("actionVideoRotation90")->trigger();
    // The user picks the commentary and turns subtitles off; libmpv reports the new list.
    fake.Reset();
    fake.AddTrack("id=1;type=video");
    fake.AddTrack("id=1;type=audio;lang=eng");
    fake.AddTrack("id=2;type=audio;lang=ger;title=Commentary;selected=1");
    fake.AddTrack("id=1;type=sub;lang=eng");
    fake.QueueInt64("track-list", 0);
    fake.Deliver();
    fake.SetProperty("time-pos", "300");

    Open("/media/b.mkv"); // leaves a at 5:00 with its choices
    fake.Reset();
    fake.AddTrack("id=1;type=video");
    fake.AddTrack("id=1;type=audio;lang=eng;selected=1");
    fake.AddTrack("id=2;type=audio;lang=ger;title=Commentary");
    fake.AddTrack("id=1;type=sub;lang=eng;selected=1");
    Form().PlayItem("/media/a.mkv");
    EXPECT_EQ(LastSet("sub-delay"), "0.1");
    EXPECT_EQ(LastSet("audio-delay"), "-0.2");
    EXPECT_EQ(LastSet("video-aspect-override"), "4:3");
    EXPECT_EQ(LastSet("video-rotate"), "90");
    EXPECT_EQ(Find<QMenu>("menuAudioDelay")->title(), "&Delay: -200 ms");
    Loaded("600");
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(aid,int64=2)"));
    EXPECT_EQ(LastSet("sid"), "no");

    // A file changed since: the remembered audio track is gone, and libmpv's choice stands.
    fake.Reset();
    fake.AddTrack("id=1;type=video");
    fake.AddTrack("id=1;type=audio;lang=eng");
    fake.AddTrack("id=2;type=audio;lang=ger;title=Commentary;selected=1");
    fake.QueueInt64("track-list", 0);
    fake.Deliver();
    fake.SetProperty("time-pos", "300");
    Open("/media/b.mkv");
    fake.Reset();
    fake.AddTrack("id=1;type=video");
    fake.AddTrack("id=1;type=audio;lang=eng;selected=1");
    fake.AddTrack("id=2;type=audio;lang=fre");
    Form().PlayItem("/media/a.mkv");
    Loaded("600");
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property(aid").isEmpty());
}

TEST_F(Adjust, TheWheelSeeksOverTheVideoAndTheBarAndSetsTheVolumeOverTheSlider)
{
    Open();
    fake.SetProperty("time-pos", "60");
    fake.ClearCalls();
    Wheel(&Mpv(), 120);
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(time-pos"), QStringList{"mpv_set_property(time-pos,double=65)"});
    Wheel(Find<QWidget>("seekBarFill"), -240); // two notches back from 65, taken once though the bar is its parent
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(time-pos").last(), "mpv_set_property(time-pos,double=55)");
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(time-pos").size(), 2);
    // A fine wheel adds up to a notch before it acts.
    fake.ClearCalls();
    Wheel(&Mpv(), 60);
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property(time-pos").isEmpty());
    Wheel(&Mpv(), 60);
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(time-pos").size(), 1);

    const int volume = State().FVolume;
    Wheel(Find<QWidget>("volumeBar"), 120);
    EXPECT_EQ(State().FVolume, volume + 5);
    EXPECT_EQ(Osd(), QStringLiteral("Volume %1%").arg(volume + 5));
}

// Help › Keyboard shortcuts lists the key table and every menu shortcut, by menu path.
TEST_F(Adjust, TheKeyListComesFromTheKeyTableAndTheMenus)
{
    Find<QAction>("actionHelpKeys")->trigger();
    auto *dialog = Form().findChild<TKeysDlg *>();
    ASSERT_NE(dialog, nullptr);
    auto *list = Child<QTreeWidget>(dialog, "keyList");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " = " + list->topLevelItem(i)->text(1);
    for (const char *row : {"Space = Play or pause", "[ = Slower", "N = Next item of the playlist", "Ctrl+G = Video \u203a Go to time",
                            "Z = Subtitles \u203a Delay \u203a Earlier by 100 ms", "L = Video \u203a Set A-B loop start",
                            "Ctrl++, Ctrl+= = Audio \u203a Delay \u203a Later by 100 ms", "Ctrl+Q = File \u203a Exit"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << rows.join("\n").toStdString();
    // Menu items whose key the table answers show it, and the list has it once, from the table.
    EXPECT_EQ(Find<QAction>("actionVideoScreenshot")->shortcut(), QKeySequence(Qt::Key_S));
    EXPECT_EQ(Find<QAction>("actionVideoMenuFullscreen")->shortcut(), QKeySequence(Qt::Key_F));
    // One line per key: no key is both in the table and a menu shortcut.
    QStringList keys;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (const QString &key : list->topLevelItem(i)->text(0).split(", "))
            keys << key;
    EXPECT_EQ(keys.size(), QSet<QString>(keys.cbegin(), keys.cend()).size()) << keys.join(" ").toStdString();
}
