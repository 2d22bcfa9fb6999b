// The rules behind everyday input: a click told from a double click, a drag on the
// seek bar, the keys that need a free focus, volume steps, speed captions, where an
// open-file dialog starts, and the font the settings preview shows.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTemporaryDir>

#include "app/itemrules.h"
#include "common/keytable.h"
#include "common/pointerrules.h"
#include "common/transportmath.h"
#include "dialogs/configdlg.h"
#include "testsupport.h"

TEST(ClickSorter, ASingleClickActsOnceAfterTheIntervalAndADoubleClickDropsIt)
{
    TClickSorter clicks(400);
    EXPECT_EQ(clicks.Click(1000), 400);
    // A timer may fire early: the click is not due before its time.
    EXPECT_FALSE(clicks.TakeDue(1390));
    EXPECT_EQ(clicks.RemainingMs(1390), 10);
    EXPECT_TRUE(clicks.TakeDue(1400));
    EXPECT_FALSE(clicks.TakeDue(1500)); // once only

    // The first click of a double click never acts, however late the timer comes.
    clicks.Click(2000);
    clicks.DoubleClick();
    EXPECT_FALSE(clicks.Waiting());
    EXPECT_FALSE(clicks.TakeDue(5000));

    // A later click starts its own interval.
    clicks.Click(6000);
    clicks.Click(6300);
    EXPECT_FALSE(clicks.TakeDue(6500));
    EXPECT_TRUE(clicks.TakeDue(6700));
}

TEST(SeekScrub, PressSeeksExactlyDragSeeksToKeyframesReleaseExactly)
{
    // A 100 s item on a 400 px bar: 250 ms per pixel.
    TSeekScrub scrub;
    const TScrubSeek press = scrub.Press(100, 100'000, 400);
    EXPECT_EQ(press.PositionMs, 25'000);
    EXPECT_TRUE(press.Exact);
    EXPECT_TRUE(scrub.Active());

    EXPECT_FALSE(scrub.Move(100)); // same place: nothing new to seek
    struct Step {
        int x;
        qint32 want;
    };
    // Beyond either end the position stays at the ends.
    for (const Step s : {Step{200, 50'000}, Step{460, 100'000}, Step{-30, 0}, Step{300, 75'000}}) {
        const std::optional<TScrubSeek> seek = scrub.Move(s.x);
        ASSERT_TRUE(seek) << s.x;
        EXPECT_EQ(seek->PositionMs, s.want) << s.x;
        EXPECT_FALSE(seek->Exact) << s.x;
        EXPECT_EQ(scrub.TargetMs(), s.want);
    }
    const std::optional<TScrubSeek> release = scrub.Release(320);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->PositionMs, 80'000);
    EXPECT_TRUE(release->Exact);
    EXPECT_FALSE(scrub.Active());
    // Without the button held the pointer means nothing.
    EXPECT_FALSE(scrub.Move(10));
    EXPECT_FALSE(scrub.Release(10));

    // A plain click: the press did the seek, the release adds none.
    scrub.Press(40, 100'000, 400);
    EXPECT_FALSE(scrub.Release(40));
    // Nothing loaded: every position is 0.
    EXPECT_EQ(scrub.Press(200, 0, 400).PositionMs, 0);
}

TEST(KeyTable, ArrowsAndMActOnlyWithAFreeFocus)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool focusTakesKeys;
        TKeyAction want;
    };
    const Case cases[] = {
        {vk::Left, Qt::NoModifier, false, TKeyAction::SeekBack},
        {vk::Right, Qt::ShiftModifier, false, TKeyAction::SeekForward},
        {vk::Up, Qt::KeypadModifier, false, TKeyAction::VolumeUp},
        {vk::Down, Qt::NoModifier, false, TKeyAction::VolumeDown},
        {vk::M, Qt::NoModifier, false, TKeyAction::Mute},
        // A text box, list or slider keeps them.
        {vk::Left, Qt::NoModifier, true, TKeyAction::None},
        {vk::Up, Qt::NoModifier, true, TKeyAction::None},
        {vk::M, Qt::NoModifier, true, TKeyAction::None},
        {vk::PageUp, Qt::NoModifier, true, TKeyAction::None},
        {vk::PageDown, Qt::NoModifier, true, TKeyAction::None},
        {vk::PageUp, Qt::NoModifier, false, TKeyAction::PreviousChapter},
        {vk::PageDown, Qt::NoModifier, false, TKeyAction::NextChapter},
        {vk::BracketLeft, Qt::NoModifier, false, TKeyAction::SpeedDown},
        {vk::BracketRight, Qt::NoModifier, false, TKeyAction::SpeedUp},
        {vk::Backspace, Qt::NoModifier, false, TKeyAction::SpeedNormal},
        // A text box keeps Backspace.
        {vk::Backspace, Qt::NoModifier, true, TKeyAction::None},
        // Left to the system and the controls with Ctrl or Alt.
        {vk::Right, Qt::ControlModifier, false, TKeyAction::None},
        {vk::M, Qt::AltModifier, false, TKeyAction::None},
        // The older rows act whatever has the focus.
        {vk::Space, Qt::NoModifier, true, TKeyAction::PlayPause},
        {vk::F, Qt::NoModifier, true, TKeyAction::ToggleFullscreen},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyActionFor(c.key, c.mods, Qt::NoButton, c.focusTakesKeys), c.want)
            << c.key << " " << int(c.mods) << " " << c.focusTakesKeys;
}

TEST(TransportSteps, VolumeStepsStayInRangeAndSpeedsReadAsTheMenuDoes)
{
    EXPECT_EQ(SteppedVolume(70, 5), 75);
    EXPECT_EQ(SteppedVolume(98, 5), 100);
    EXPECT_EQ(SteppedVolume(3, -5), 0);
    EXPECT_EQ(SteppedVolume(0, 5), 5);
    const std::pair<int, const char *> speeds[] = {{25, "0.25x"}, {50, "0.5x"}, {100, "1x"}, {125, "1.25x"}, {200, "2x"}, {400, "4x"}};
    for (const auto &[percent, caption] : speeds)
        EXPECT_EQ(SpeedCaption(percent), QString::fromLatin1(caption));
}

TEST(OpenDialogFolder, ThePlayingItemsFolderElseTheLastOne)
{
    QTemporaryDir media, last;
    ASSERT_TRUE(media.isValid() && last.isValid());
    const QString clip = media.path() + QStringLiteral("/clip.mkv"); // need not exist
    EXPECT_EQ(OpenDialogFolder(clip, false, last.path()), media.path());
    // A folder item is its own folder.
    EXPECT_EQ(OpenDialogFolder(media.path(), false, last.path()), media.path());
    // A web address, nothing playing, or a folder that went away: the last folder.
    EXPECT_EQ(OpenDialogFolder(QStringLiteral("http://host/a.mp4"), true, last.path()), last.path());
    EXPECT_EQ(OpenDialogFolder(QString(), false, last.path()), last.path());
    EXPECT_EQ(OpenDialogFolder(media.path() + QStringLiteral("/gone/clip.mkv"), false, last.path()), last.path());
    // No usable folder at all: the platform chooses.
    EXPECT_EQ(OpenDialogFolder(QString(), false, last.path() + QStringLiteral("/gone")), QString());
}

TEST(PreviewFont, KeepsTheScaledSizeAndShrinksOnlyWhatWouldNotFit)
{
    const QString text = QStringLiteral("Lorem ipsum dolor sit");
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(20);
    // Fits: the stored size at the dialog's scale.
    EXPECT_DOUBLE_EQ(PreviewFont(arial, 1.0, text, QSize(425, 52)).pointSizeF(), 20.0);
    EXPECT_DOUBLE_EQ(PreviewFont(arial, 1.25, text, QSize(531, 65)).pointSizeF(), 25.0);
    // Any size fits the room, in both directions.
    for (const int points : {8, 36, 72, 150, 400}) {
        QFont big = arial;
        big.setPointSize(points);
        for (const double scale : {1.0, 1.5}) {
            const QSize room(int(425 * scale), int(52 * scale));
            const QFontMetricsF m(PreviewFont(big, scale, text, room));
            EXPECT_LE(m.horizontalAdvance(text), room.width()) << points << " " << scale;
            EXPECT_LE(m.height(), room.height()) << points << " " << scale;
        }
    }
    // The font itself stays the chosen one.
    QFont italic = arial;
    italic.setItalic(true);
    italic.setPointSize(300);
    const QFont shown = PreviewFont(italic, 1.0, text, QSize(425, 52));
    EXPECT_EQ(shown.family(), arial.family());
    EXPECT_TRUE(shown.italic());
}
