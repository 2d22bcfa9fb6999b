// What assistive technology and keyboard users get: the spoken texts, the keys of a
// focused slider, menu accelerators beside the player's keys, and the window's
// accessible controls against the fake libmpv.
#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>

#include "app/accessibility.h"
#include "common/keytable.h"
#include "formtest.h"
#include "playlist/playlistmodel.h"

TEST(SpokenText, DurationsPositionsVolumesAndRows)
{
    const struct {
        QString actual, expected;
    } cases[] = {
        {SpokenDuration(0), "0 seconds"},
        {SpokenDuration(999), "0 seconds"},
        {SpokenDuration(1000), "1 second"},
        {SpokenDuration(59'999), "59 seconds"},
        {SpokenDuration(60'000), "1 minute"},
        {SpokenDuration(83'000), "1 minute 23 seconds"},
        {SpokenDuration(300'000), "5 minutes"},
        {SpokenDuration(3'600'000), "1 hour"},
        {SpokenDuration(3'725'400), "1 hour 2 minutes 5 seconds"},
        {SpokenDuration(90'000'000), "25 hours"}, // no wrap after a day, unlike the labels
        {SpokenDuration(-5000), "0 seconds"},
        {SeekValueText(83'000, 300'000), "1 minute 23 seconds of 5 minutes"},
        {SeekValueText(0, 7'200'000), "0 seconds of 2 hours"},
        {SeekValueText(61'000, 0), "1 minute 1 second"}, // nothing loaded, or a live stream
        {VolumeValueText(70), "70 percent"},
        {VolumeValueText(0), "0 percent"},
        {VolumeValueText(130), "100 percent"},
        {PlaylistRowText("/media/films/clip.mkv", std::nullopt), "clip.mkv"},
        {PlaylistRowText("/media/films/clip.mkv", 125'000), "clip.mkv, 2 minutes 5 seconds"},
        {PlaylistRowText("https://example.org/live/stream.m3u8", 0), "https://example.org/live/stream.m3u8"},
        {LoopButtonName(0), "Loop mode: Don't loop"},
        {LoopButtonName(2), "Loop mode: Loop playlist"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(SliderKeys, ArrowsHomeEndAndNothingElse)
{
    using S = TSliderStep;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<S> step;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, S::Decrease},   {Qt::Key_Down, Qt::NoModifier, S::Decrease},
        {Qt::Key_Right, Qt::NoModifier, S::Increase},  {Qt::Key_Up, Qt::ShiftModifier, S::Increase},
        {Qt::Key_Home, Qt::NoModifier, S::ToMinimum},  {Qt::Key_End, Qt::NoModifier, S::ToMaximum},
        {Qt::Key_Right, Qt::ControlModifier, std::nullopt}, {Qt::Key_Left, Qt::AltModifier, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, std::nullopt}, {Qt::Key_PageDown, Qt::NoModifier, std::nullopt},
        {Qt::Key_M, Qt::NoModifier, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliderStepForKey(c.key, c.modifiers), c.step) << c.key;
}

TEST(Mnemonics, LetterAndDisplayedCaption)
{
    EXPECT_EQ(MnemonicLetter("&Video"), QChar('V'));
    EXPECT_EQ(MnemonicLetter("Fi&le"), QChar('L'));
    EXPECT_EQ(MnemonicLetter("Salt && pepper"), std::nullopt);
    EXPECT_EQ(MnemonicLetter("A && B &c"), QChar('C'));
    EXPECT_EQ(MnemonicLetter("Plain"), std::nullopt);
    EXPECT_EQ(DisplayedCaption("Open from &URL"), "Open from URL");
    EXPECT_EQ(DisplayedCaption("Salt && pepper"), "Salt & pepper");
}

namespace {

struct Access : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        Form().show();
        QApplication::setActiveWindow(&Form());
        QCoreApplication::processEvents();
    }

    QAccessibleInterface *Face(const char *name)
    {
        QWidget *w = Form().findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }

    void Key(int key)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

} // namespace

// Alt plus a menu title's letter opens that menu and nothing else: no title takes a
// letter the player acts on with Alt held (F toggles fullscreen with any modifier).
// Inside a menu every item's letter is its own.
TEST_F(Access, MenuAcceleratorsLeaveThePlayersKeysAlone)
{
    const QMenuBar *bar = Find<QMenuBar>("menuBar");
    QSet<QChar> titles;
    for (const QAction *title : bar->actions()) {
        const std::optional<QChar> letter = MnemonicLetter(title->text());
        ASSERT_TRUE(letter) << title->text().toStdString();
        EXPECT_FALSE(titles.contains(*letter)) << title->text().toStdString();
        titles.insert(*letter);
        EXPECT_EQ(KeyActionFor(letter->unicode(), Qt::AltModifier, Qt::NoButton), TKeyAction::None)
            << title->text().toStdString();
    }
    QList<const QMenu *> menus;
    for (const QMenu *menu : Form().findChildren<QMenu *>())
        menus << menu;
    ASSERT_GE(menus.size(), 10);
    for (const QMenu *menu : menus) {
        QSet<QChar> letters;
        for (const QAction *item : menu->actions()) {
            if (const std::optional<QChar> letter = MnemonicLetter(item->text())) {
                EXPECT_FALSE(letters.contains(*letter))
                    << menu->objectName().toStdString() << ": " << item->text().toStdString();
                letters.insert(*letter);
            }
        }
    }
}

TEST_F(Access, PanelControlsAreNamedAndTheSlidersSpeak)
{
    for (const char *name : {"playButton", "pauseButton", "stopButton", "rewindButton", "forwardButton", "nextButton", "playlistButton",
                             "loopButton", "unmuteButton", "muteButton", "speedButton", "fullscreenButton", "seekBar", "volumeBar",
                             "playlistGrid", "mpv"}) {
        QAccessibleInterface *face = Face(name);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_FALSE(face->text(QAccessible::Description).isEmpty()) << name;
    }
    EXPECT_EQ(Face("rewindButton")->text(QAccessible::Name), "Back 10 seconds");
    EXPECT_EQ(Face("loopButton")->text(QAccessible::Name), "Loop mode: Don't loop");
    Find<QToolButton>("loopButton")->click();
    EXPECT_EQ(Face("loopButton")->text(QAccessible::Name), "Loop mode: Loop song/clip");

    QAccessibleInterface *seek = Face("seekBar");
    EXPECT_EQ(seek->role(), QAccessible::Slider);
    EXPECT_EQ(seek->childCount(), 0); // the fill is drawing, not a part
    Form().PlayItem(QStringLiteral("/media/films/a.mkv"));
    Loaded("300");
    fake.SetProperty("time-pos", "83.4");
    WaitFor([&] { return seek->text(QAccessible::Value) == "1 minute 23 seconds of 5 minutes"; });
    EXPECT_EQ(seek->text(QAccessible::Value), "1 minute 23 seconds of 5 minutes");
    EXPECT_EQ(seek->valueInterface()->maximumValue().toDouble(), 300);

    // The playlist row reads the name and, once loaded, the length.
    const QAbstractItemModel *rows = Find<QAbstractItemView>("playlistGrid")->model();
    EXPECT_EQ(rows->index(0, TPlaylistModel::ColItem).data(Qt::AccessibleTextRole).toString(), "a.mkv, 5 minutes");

    QAccessibleInterface *volume = Face("volumeBar");
    EXPECT_EQ(volume->role(), QAccessible::Slider);
    EXPECT_EQ(volume->text(QAccessible::Value), "70 percent");
}

// The playlist's find box as a screen reader meets it: each button in it has a name.
TEST_F(Access, TheFindBoxsButtonsAreNamed)
{
    Find<QAction>("actionPlaylistFind")->trigger();
    auto *box = Find<QLineEdit>("playlistFind");
    ASSERT_TRUE(box->isVisible());
    box->setText(QStringLiteral("trip")); // the clear button shows once there is text
    QAccessibleInterface *face = Face("playlistFind");
    ASSERT_NE(face, nullptr);
    int buttons = 0;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        if (!child || child->role() != QAccessible::Button)
            continue;
        ++buttons;
        EXPECT_EQ(child->text(QAccessible::Name), "Clear find text");
        EXPECT_FALSE(child->text(QAccessible::Description).isEmpty());
    }
    EXPECT_EQ(buttons, 1);
}

// A focused slider takes the arrow keys (and the player's letter keys stay with it); a
// focused button is pressed by Enter, while Space stays play/pause and presses nothing.
TEST_F(Access, FocusedControlsTakeTheirKeys)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded("300");
    fake.SetProperty("pause", "no");
    fake.SetProperty("time-pos", "100");
    fake.ClearCalls();
    const auto sets = [this](const char *name) {
        return fake.CallsStartingWith(QStringLiteral("mpv_set_property(%1,").arg(QLatin1String(name)));
    };

    Find<QWidget>("volumeBar")->setFocus();
    Key(Qt::Key_Right);
    EXPECT_EQ(Face("volumeBar")->text(QAccessible::Value), "75 percent");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(State().FVolume, 65);
    Key(Qt::Key_M); // the slider has the focus: no mute
    EXPECT_TRUE(Find<QToolButton>("muteButton")->isVisibleTo(&Form()));
    EXPECT_TRUE(sets("time-pos").isEmpty()); // arrows did not seek

    Find<QWidget>("seekBar")->setFocus();
    Key(Qt::Key_Right);
    ASSERT_FALSE(sets("time-pos").isEmpty());
    EXPECT_EQ(sets("time-pos").last(), "mpv_set_property(time-pos,double=105)");
    EXPECT_EQ(State().FVolume, 65); // Up/Down on the seek bar seek, not change the volume
    Key(Qt::Key_Up);
    EXPECT_EQ(State().FVolume, 65);
    Key(Qt::Key_Home);
    EXPECT_EQ(sets("time-pos").last(), "mpv_set_property(time-pos,double=0)");

    auto *stop = Find<QToolButton>("stopButton");
    stop->setFocus();
    fake.ClearCalls();
    Key(Qt::Key_Space); // play/pause once, the stop button untouched
    EXPECT_EQ(sets("pause"), QStringList{"mpv_set_property(pause,flag=1)"});
    fake.ClearCalls();
    Key(Qt::Key_Return); // stops: back to the start
    EXPECT_EQ(sets("time-pos"), QStringList{"mpv_set_property(time-pos,double=0)"});
}
