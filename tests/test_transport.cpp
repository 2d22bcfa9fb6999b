// The control panel against the fake libmpv: play and pause, stop, jumps, speed,
// the volume slider and mute, the seek bar and the position label.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "dialogs/gototimedlg.h"
#include "formtest.h"
#include "platform/platform.h"

namespace {

struct Transport : FormTest {
    QToolButton *play = nullptr;
    QToolButton *paused = nullptr;
    QLabel *image1 = nullptr;
    QLabel *image2 = nullptr;
    QToolButton *sound = nullptr;
    QToolButton *noSound = nullptr;

    void SetUp() override
    {
        FormTest::SetUp();
        Form().show();
        play = Find<QToolButton>("playButton");
        paused = Find<QToolButton>("pauseButton");
        image1 = Find<QLabel>("volumeBar");
        image2 = Find<QLabel>("volumeBarFill");
        sound = Find<QToolButton>("muteButton");
        noSound = Find<QToolButton>("unmuteButton");
    }

    void Open(const char *duration = "4")
    {
        Form().PlayItem(QStringLiteral("/media/a.mkv"));
        Loaded(duration);
        fake.SetProperty("pause", "no");
        fake.ClearCalls();
    }

    QString Prop(const char *name)
    {
        const QStringList sets = fake.CallsStartingWith(QStringLiteral("mpv_set_property(%1,").arg(QLatin1String(name)));
        return sets.isEmpty() ? QString() : sets.last();
    }
};

} // namespace

TEST_F(Transport, PlayButtonVideoClickAndContextMenuToggle)
{
    Open();
    ASSERT_TRUE(paused->isVisible());

    paused->click(); // playing: pauses
    EXPECT_EQ(Prop("pause"), "mpv_set_property(pause,flag=1)");
    EXPECT_FALSE(State().FPlaying);
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(paused->isVisible());

    // A click on the video does the same once no double click can follow.
    fake.ClearCalls();
    Mpv().OnClick(&Mpv());
    EXPECT_TRUE(Prop("pause").isEmpty());
    ASSERT_TRUE(WaitFor([this] { return Prop("pause") == "mpv_set_property(pause,flag=0)"; }));
    EXPECT_TRUE(paused->isVisible());

    // The first click of a double click never toggles: fullscreen keeps playback as it was.
    fake.ClearCalls();
    Mpv().OnClick(&Mpv());
    Mpv().OnDblClick(&Mpv());
    EXPECT_TRUE(State().FFullscreen);
    WaitFor([] { return false; }, 2 * QApplication::doubleClickInterval()); // past the interval
    EXPECT_TRUE(Prop("pause").isEmpty());
    EXPECT_TRUE(State().FPlaying);
    Mpv().OnDblClick(&Mpv());
    EXPECT_FALSE(State().FFullscreen);

    // "Play" on a playing item does nothing; "Pause" on a paused one resumes.
    fake.ClearCalls();
    Find<QAction>("actionVideoMenuPlay")->trigger();
    EXPECT_TRUE(Prop("pause").isEmpty());
    Find<QAction>("actionVideoMenuPause")->trigger();
    EXPECT_EQ(Prop("pause"), "mpv_set_property(pause,flag=1)");
    Find<QAction>("actionVideoMenuPause")->trigger();
    EXPECT_EQ(Prop("pause"), "mpv_set_property(pause,flag=0)");
    EXPECT_TRUE(State().FPlaying);

    // Stop pauses and rewinds; the labels wait for the next time change.
    Find<QLabel>("elapsedTimeLabel")->setText(QStringLiteral("00:00:03"));
    Find<QToolButton>("stopButton")->click();
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=0)");
    EXPECT_FALSE(State().FPlaying);
    EXPECT_TRUE(play->isVisible());
    EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->text(), "00:00:03");
}

TEST_F(Transport, JumpsAndSpeeds)
{
    Open("100");
    fake.SetProperty("time-pos", "25");
    Find<QToolButton>("forwardButton")->click();
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=35)");
    fake.SetProperty("time-pos", "25");
    Find<QToolButton>("rewindButton")->click();
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=15)");
    // Near the start the jump back stops at 0.
    fake.SetProperty("time-pos", "4");
    Find<QToolButton>("rewindButton")->click();
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=0)");

    const std::pair<const char *, const char *> speeds[] = {
        {"actionSpeed025", "0.25"}, {"actionSpeed050", "0.5"}, {"actionSpeed075", "0.75"}, {"actionSpeed100", "1"},  {"actionSpeed125", "1.25"},
        {"actionSpeed150", "1.5"}, {"actionSpeed200", "2"},   {"actionSpeed300", "3"},    {"actionSpeed400", "4"},
    };
    QToolButton *speedButton = Find<QToolButton>("speedButton");
    EXPECT_EQ(speedButton->toolTip(), "Speed 1x");
    EXPECT_TRUE(Find<QAction>("actionSpeed100")->isChecked());
    for (const auto &[name, value] : speeds) {
        QAction *item = Find<QAction>(name);
        item->trigger();
        EXPECT_EQ(Prop("speed"), QStringLiteral("mpv_set_property(speed,double=%1)").arg(QLatin1String(value))) << name;
        // The menu checks the speed in force and the button says it.
        for (QAction *other : Find<QMenu>("speedMenu")->actions())
            EXPECT_EQ(other->isChecked(), other == item) << name;
        EXPECT_EQ(speedButton->toolTip(), QStringLiteral("Speed ") + item->text()) << name;
    }
    // The chosen speed goes with the next item as the volume does.
    Find<QAction>("actionSpeed200")->trigger();
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    EXPECT_EQ(Prop("speed"), "mpv_set_property(speed,double=2)");

    // The speed keys walk the same values, say the speed, and Backspace is 1x again.
    const auto key = [this](int which) {
        // Where the window's keys go first: its focus widget.
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != &Form())
            target = &Form();
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    };
    key(Qt::Key_BracketRight);
    EXPECT_EQ(Prop("speed"), "mpv_set_property(speed,double=3)");
    EXPECT_TRUE(Find<QAction>("actionSpeed300")->isChecked());
    EXPECT_EQ(Find<QStatusBar>("statusBar")->currentMessage(), "Speed 3x");
    key(Qt::Key_BracketLeft);
    key(Qt::Key_BracketLeft);
    EXPECT_EQ(Prop("speed"), "mpv_set_property(speed,double=1.5)");
    EXPECT_EQ(speedButton->toolTip(), "Speed 1.5x");
    key(Qt::Key_Backspace);
    EXPECT_EQ(Prop("speed"), "mpv_set_property(speed,double=1)");
    EXPECT_TRUE(Find<QAction>("actionSpeed100")->isChecked());

    // The speed menu opens just below the button's left edge.
    Form().move(0, 0);
    speedButton->click();
    QMenu *menu = Find<QMenu>("speedMenu");
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), speedButton->mapToGlobal(QPoint(0, speedButton->height())));
    menu->hide();
}

// Go to time seeks exactly to what was typed; text that is no time is refused in the
// dialog, which stays open with the reason and seeks nowhere.
TEST_F(Transport, GoToTimeSeeksExactlyAndRefusesWhatIsNoTime)
{
    Open("600");
    fake.SetProperty("time-pos", "65");
    Find<QAction>("actionVideoGoToTime")->trigger();
    auto *dialog = Form().findChild<TGoToTimeDlg *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto *edit = Child<QLineEdit>(dialog, "timeEdit");
    EXPECT_EQ(edit->text(), "00:01:05");
    auto *problem = Child<QLabel>(dialog, "problemLabel");

    fake.ClearCalls();
    for (const char *bad : {"soon", "11:00", "1:61:00"}) {
        edit->setText(QString::fromLatin1(bad));
        Child<QPushButton>(dialog, "okButton")->click();
        EXPECT_TRUE(dialog->isVisible()) << bad;
        EXPECT_FALSE(problem->isHidden()) << bad;
        EXPECT_TRUE(problem->text().contains(QString::fromLatin1(bad))) << problem->text().toStdString();
    }
    EXPECT_TRUE(fake.CallsStartingWith("mpv_set_property(time-pos").isEmpty());
    EXPECT_TRUE(fake.CallsStartingWith("mpv_command(seek").isEmpty());

    edit->setText(QStringLiteral("25%"));
    Child<QPushButton>(dialog, "okButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=150)");
}

TEST_F(Transport, VolumeSliderClicksAndDragsWithinItsEnds)
{
    Open();
    ASSERT_EQ(image1->width(), 80);
    struct Step {
        QEvent::Type type;
        int x;
        int volume;
        int fill;
    };
    const Step steps[] = {
        {QEvent::MouseButtonPress, 40, 50, 40},
        {QEvent::MouseMove, 200, 100, 80}, // past the right end
        {QEvent::MouseMove, -30, 0, 0},    // past the left end
        {QEvent::MouseMove, 20, 25, 20},
    };
    for (const Step &s : steps) {
        SendMouse(image1, s.type, s.x);
        EXPECT_EQ(State().FVolume, s.volume) << s.x;
        EXPECT_EQ(Prop("volume"), QStringLiteral("mpv_set_property(volume,int64=%1)").arg(s.volume)) << s.x;
        EXPECT_EQ(image2->width(), s.fill) << s.x;
        EXPECT_EQ(sound->isVisible(), s.volume != 0) << s.x;
        EXPECT_EQ(noSound->isVisible(), s.volume == 0) << s.x;
    }
    // Released: moving the pointer changes nothing; the fill image takes clicks too.
    SendMouse(image1, QEvent::MouseButtonRelease, 20);
    SendMouse(image1, QEvent::MouseMove, 70);
    EXPECT_EQ(State().FVolume, 25);
    SendMouse(image2, QEvent::MouseButtonPress, 10);
    EXPECT_EQ(State().FVolume, 12); // 12.5 % rounds to the even neighbour
}

TEST_F(Transport, MuteThenUnmuteRestoresVolumeAndFill)
{
    Open();
    SendMouse(image1, QEvent::MouseButtonPress, 60);
    SendMouse(image1, QEvent::MouseButtonRelease, 60);
    ASSERT_EQ(State().FVolume, 75);

    sound->click();
    EXPECT_EQ(Prop("volume"), "mpv_set_property(volume,int64=0)");
    EXPECT_EQ(State().FVolume, 0);
    EXPECT_EQ(image2->width(), 0);
    EXPECT_TRUE(noSound->isVisible());
    EXPECT_FALSE(sound->isVisible());

    noSound->click();
    EXPECT_EQ(Prop("volume"), "mpv_set_property(volume,int64=75)");
    EXPECT_EQ(State().FVolume, 75);
    EXPECT_EQ(image2->width(), 60);
    EXPECT_TRUE(sound->isVisible());

    // Dragging while muted sets the new volume and does not bring the old one back.
    sound->click();
    SendMouse(image1, QEvent::MouseButtonPress, 8);
    SendMouse(image1, QEvent::MouseButtonRelease, 8);
    EXPECT_EQ(State().FVolume, 10);
    EXPECT_TRUE(sound->isVisible());
    EXPECT_EQ(image2->width(), 8);
}

TEST_F(Transport, MuteBeforeTheFirstItemKeepsTheVolume)
{
    image2->resize(56, image2->height());
    sound->click();
    EXPECT_EQ(State().FVolume, 0);
    EXPECT_EQ(State().FMutedVolume, 70);
    noSound->click();
    EXPECT_EQ(State().FVolume, 70);
    EXPECT_EQ(image2->width(), 56);
    // The next item gets the user's volume, not silence.
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    EXPECT_EQ(Prop("volume"), "mpv_set_property(volume,int64=70)");
}

TEST_F(Transport, SeekBarClickAndTimeChanges)
{
    Open("7200"); // two hours
    QFrame *track = Find<QFrame>("seekBar");
    QFrame *fill = Find<QFrame>("seekBarFill");
    const int w = track->width(); // follows the time labels' width
    ASSERT_EQ(w % 4, 0);

    SendMouse(track, QEvent::MouseButtonPress, w / 2);
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=3600)");
    SendMouse(track, QEvent::MouseButtonRelease, w / 2);
    SendMouse(fill, QEvent::MouseButtonPress, w / 4);
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=1800)");
    SendMouse(fill, QEvent::MouseButtonRelease, w / 4);

    Mpv().OnTimeChanged(&Mpv(), 3600000);
    EXPECT_EQ(fill->width(), w / 2);
    EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->text(), "01:00:00");
    Mpv().OnTimeChanged(&Mpv(), 3725400);
    EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->text(), "01:02:05");
}

TEST_F(Transport, DragOnTheSeekBarSeeksAlongAndTheLabelFollows)
{
    Open("7200");
    QFrame *track = Find<QFrame>("seekBar");
    QFrame *fill = Find<QFrame>("seekBarFill");
    QLabel *label = Find<QLabel>("elapsedTimeLabel");
    const int w = track->width();
    const auto seeks = [this] { return fake.CallsStartingWith(QStringLiteral("mpv_command(seek")); };

    SendMouse(fill, QEvent::MouseButtonPress, w / 4, Qt::LeftButton);
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=1800)");
    fake.ClearCalls();
    // While held: keyframe seeks, label and fill at the pointer; the player's own
    // position reports do not pull them back.
    QMouseEvent move(QEvent::MouseMove, QPointF(w / 2, 1), track->mapToGlobal(QPointF(w / 2, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fill, &move);
    EXPECT_EQ(seeks(), QStringList({"mpv_command(seek,3600.000,absolute+keyframes)"}));
    EXPECT_EQ(label->text(), "01:00:00");
    EXPECT_EQ(fill->width(), w / 2);
    Mpv().OnTimeChanged(&Mpv(), 1800000);
    EXPECT_EQ(label->text(), "01:00:00");
    QMouseEvent beyond(QEvent::MouseMove, QPointF(w + 50, 1), track->mapToGlobal(QPointF(w + 50, 1)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fill, &beyond);
    EXPECT_EQ(seeks().last(), "mpv_command(seek,7200.000,absolute+keyframes)");
    EXPECT_EQ(label->text(), "02:00:00");

    // The release seeks exactly; then the player's reports count again.
    SendMouse(fill, QEvent::MouseButtonRelease, 3 * w / 4);
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=5400)");
    EXPECT_EQ(label->text(), "01:30:00");
    Mpv().OnTimeChanged(&Mpv(), 5401000);
    EXPECT_EQ(label->text(), "01:30:01");
    // A move without the button held is no drag.
    fake.ClearCalls();
    SendMouse(track, QEvent::MouseMove, 10);
    EXPECT_TRUE(seeks().isEmpty());
}

TEST_F(Transport, NothingLoadedSeeksToZeroAndDrawsNoFill)
{
    Form().PlayItem(QStringLiteral("/media/live"));
    Loaded(nullptr);
    fake.ClearCalls();
    SendMouse(Find<QFrame>("seekBar"), QEvent::MouseButtonPress, 200);
    EXPECT_EQ(Prop("time-pos"), "mpv_set_property(time-pos,double=0)");
    SendMouse(Find<QFrame>("seekBar"), QEvent::MouseButtonRelease, 200);
    Mpv().OnTimeChanged(&Mpv(), 59999);
    EXPECT_EQ(Find<QFrame>("seekBarFill")->width(), 0);
    EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->text(), "00:00:59");
}

TEST_F(Transport, PointerIsParkedOnceAndRestoredToItsPlace)
{
    platform::SetPointerPosition(QPoint(100, 120));
    Form().ParkCursor();
    EXPECT_TRUE(State().FCursorParked);
    EXPECT_EQ(State().FSavedCursorPos, QPoint(100, 120));
    const QPoint parked = platform::PointerPosition();
    EXPECT_GE(parked.x(), platform::GetScreenMetrics().PrimarySize.width() - 1);
    // Parking again keeps the first saved place.
    Form().ParkCursor();
    EXPECT_EQ(State().FSavedCursorPos, QPoint(100, 120));

    Form().RestoreCursor();
    EXPECT_FALSE(State().FCursorParked);
    EXPECT_EQ(platform::PointerPosition(), QPoint(100, 120));
    Form().RestoreCursor();
    EXPECT_EQ(platform::PointerPosition(), QPoint(100, 120));
}
