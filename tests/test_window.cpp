// Window modes and input against the fake libmpv: the control-panel layout,
// fullscreen, the sliding panel, fit to video, the keyboard table and paste.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QWindow>

#include "dialogs/webdlg.h"
#include "dialogs/tubedlg.h"
#include "formtest.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

struct Window : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        Form().show();
        QCoreApplication::processEvents();
    }

    // A key press as the window system delivers it: to the focused control first. X11
    // gives the physical key's code and the layout's symbol with it; code makes none.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 keyCode = 0, quint32 keysym = 0)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != &Form())
            target = &Form();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, keyCode, keysym, 0);
        QCoreApplication::sendEvent(target, &event);
    }

    int MenuBar() { return platform::MenuBarHeight(Form()); }

    // Loads an item with these media properties and tracks.
    void LoadVideo(const char *width, const char *height, const char *fps, const char *codec)
    {
        fake.SetProperty("width", width);
        fake.SetProperty("height", height);
        fake.SetProperty("container-fps", fps);
        fake.AddTrack((std::string("id=1;type=video;codec=") + codec).c_str());
        Form().PlayItem(QStringLiteral("/media/v.mkv"));
        Loaded();
    }
};

} // namespace

TEST_F(Window, ControlPanelFollowsTheWidth)
{
    // The time labels size themselves to their text; 54 px as designed.
    const int label = Find<QLabel>("totalTimeLabel")->width();
    struct Case {
        int width;
        int right[5]; // fullscreen, speed, loop, playlist, sound
        int slider;
        int next; // -1 for previous: hidden
        int previous;
    };
    const Case cases[] = {
        {600, {560, 520, 480, 440, 400}, 312, 208, 168},
        // Too narrow for both: next keeps its place, P still goes back.
        {480, {440, 400, 360, 320, 280}, 192, 168, -1},
    };
    const char *buttons[] = {"fullscreenButton", "speedButton", "loopButton", "playlistButton", "muteButton"};
    for (const Case &c : cases) {
        Form().resize(c.width, Form().height());
        QCoreApplication::processEvents();
        ASSERT_EQ(Form().width(), c.width);
        EXPECT_EQ(Find<QFrame>("seekBar")->x(), label + 16) << c.width;
        EXPECT_EQ(Find<QFrame>("seekBar")->width(), c.width - 2 * (label + 16)) << c.width;
        EXPECT_EQ(Find<QLabel>("totalTimeLabel")->x(), c.width - label - 8) << c.width;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Find<QToolButton>(buttons[i])->x(), c.right[i]) << c.width << buttons[i];
        EXPECT_EQ(Find<QToolButton>("unmuteButton")->x(), c.right[4]);
        EXPECT_EQ(Find<QLabel>("volumeBar")->x(), c.slider);
        EXPECT_EQ(Find<QLabel>("volumeBarFill")->x(), c.slider);
        // The left-hand controls keep their places.
        EXPECT_EQ(Find<QToolButton>("playButton")->x(), 12);
        EXPECT_EQ(Find<QToolButton>("nextButton")->x(), c.next) << c.width;
        EXPECT_EQ(Find<QToolButton>("previousButton")->isVisible(), c.previous >= 0) << c.width;
        if (c.previous >= 0) {
            EXPECT_EQ(Find<QToolButton>("previousButton")->x(), c.previous) << c.width;
        }
        EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->x(), 12);
    }
}

TEST_F(Window, FullscreenAndBackRestoresEverything)
{
    Form().setGeometry(120, 90, 640, 470);
    QCoreApplication::processEvents();
    const QRect before = Form().geometry();
    const QPoint framePos = Form().pos();
    QFrame *panel = Find<QFrame>("controlPanel");
    QStatusBar *status = Find<QStatusBar>("statusBar");
    QMenuBar *menu = Find<QMenuBar>("menuBar");

    Key(Qt::Key_F);
    QCoreApplication::processEvents();
    EXPECT_TRUE(State().FFullscreen);
    EXPECT_TRUE(Form().isFullScreen());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(Form().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(State().FNormalPos, framePos);

    // Resize window does not move a fullscreen window.
    const QRect full = Form().geometry();
    Find<QAction>("actionVideoResizeWindow")->trigger();
    EXPECT_TRUE(State().FFitSize);
    EXPECT_EQ(Form().geometry(), full);

    Key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(State().FFullscreen);
    EXPECT_TRUE(Form().isVisible()) << "Escape in fullscreen only leaves it";
    EXPECT_EQ(Form().geometry(), before);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(Form().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // The status bar is below the control panel again.
    EXPECT_GE(status->mapTo(&Form(), QPoint(0, 0)).y(), panel->mapTo(&Form(), QPoint(0, panel->height())).y());
}

TEST_F(Window, EveryRouteTogglesFullscreen)
{
    Find<QToolButton>("fullscreenButton")->click();
    EXPECT_TRUE(State().FFullscreen);
    Mpv().OnDblClick(&Mpv());
    EXPECT_FALSE(State().FFullscreen);
    Find<QAction>("actionVideoMenuFullscreen")->trigger();
    EXPECT_TRUE(State().FFullscreen);
    // The hidden panel's button still works from the video's menu.
    Find<QAction>("actionVideoMenuFullscreen")->trigger();
    EXPECT_FALSE(State().FFullscreen);
}

TEST_F(FormTest, FullscreenBeforeTheFirstShowing)
{
    // As the settings may ask while the window is being shown the first time.
    Form().EnterFullscreen();
    Form().show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form().isFullScreen());
    EXPECT_TRUE(Form().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    Form().LeaveFullscreen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form().isFullScreen());
    EXPECT_FALSE(Form().windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Form().findChild<QMenuBar *>(QStringLiteral("menuBar"))->isVisible());
}

TEST_F(Window, MaximisedWindowComesBackMaximised)
{
    Form().showMaximized();
    QCoreApplication::processEvents();
    if (!Form().isMaximized())
        GTEST_SKIP() << "this platform plugin does not maximise";
    Form().EnterFullscreen();
    Form().LeaveFullscreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form().isMaximized());
}

TEST_F(Window, PanelSlidesInAtTheBottomInFullscreenOnly)
{
    QFrame *panel = Find<QFrame>("controlPanel");
    Mpv().OnMouseMove(&Mpv(), Qt::NoModifier, 10, 5);
    EXPECT_TRUE(panel->isVisible()) << "the normal window never hides it";

    Form().EnterFullscreen();
    QCoreApplication::processEvents();
    const int h = Form().height();
    Mpv().OnMouseMove(&Mpv(), Qt::NoModifier, 10, h - 10);
    EXPECT_TRUE(panel->isVisible());
    Mpv().OnMouseMove(&Mpv(), Qt::NoModifier, 10, h - 87);
    EXPECT_FALSE(panel->isVisible());
    Form().LeaveFullscreen();
}

TEST_F(Window, ResizeWindowFitsEachVideo)
{
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    const int sw = screen.PrimarySize.width();
    const int wa = screen.WorkAreaHeight;

    // Nothing loaded counts as a still picture: 500 x 400, centred in the work area.
    Find<QAction>("actionVideoResizeWindow")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(State().FFitSize);
    EXPECT_EQ(Form().width(), 500);
    EXPECT_EQ(Form().height() - MenuBar(), 400);
    EXPECT_EQ(Form().pos(), QPoint((sw - 500) / 2, (wa - 400) / 2));

    // Too big for the screen: the whole window fits the available area, the video keeps
    // its shape, and the window is centred.
    const QRect available = Form().screen()->availableGeometry();
    const int around = MenuBar() + Find<QWidget>("controlPanel")->height() + Find<QWidget>("statusBar")->height();
    LoadVideo("4000", "3000", "25", "h264");
    EXPECT_LE(Form().height(), available.height());
    EXPECT_LE(Form().width(), available.width());
    EXPECT_NEAR(double(Form().height() - around) / Form().width(), 0.75, 0.01);
    EXPECT_NEAR(Form().x() + Form().width() / 2, available.center().x(), 12);

    // Shown turned a quarter: the size on screen is what counts.
    fake.Reset();
    fake.SetProperty("dwidth", "600");
    fake.SetProperty("dheight", "800");
    LoadVideo("800", "600", "25", "h264");
    EXPECT_NEAR(double(Form().height() - around) / Form().width(), 800.0 / 600, 0.01);
    fake.SetProperty("dwidth", "");
    fake.SetProperty("dheight", "");

    // Small: the minimum width holds, and the window is centred by its real size.
    fake.Reset();
    LoadVideo("320", "240", "25", "h264");
    EXPECT_EQ(Form().width(), 480);
    EXPECT_NEAR(Form().x() + Form().width() / 2, available.center().x(), 12);

    // A PNG with a frame rate is still a picture; the new track list decides.
    fake.Reset();
    LoadVideo("320", "240", "25", "png");
    EXPECT_EQ(Form().width(), 500);
    EXPECT_EQ(Form().height() - MenuBar(), 400);

    // Switched off: the window stays as it is.
    Find<QAction>("actionVideoResizeWindow")->trigger();
    EXPECT_FALSE(State().FFitSize);
    EXPECT_FALSE(Find<QAction>("actionVideoResizeWindow")->isChecked());
    fake.Reset();
    LoadVideo("320", "240", "25", "h264");
    EXPECT_EQ(Form().width(), 500);
}

TEST_F(Window, KeysReachTheWindowOnceWhateverHasFocus)
{
    int screenshots = 0;
    QObject::connect(Find<QAction>("actionVideoScreenshot"), &QAction::triggered, [&] { ++screenshots; });
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(screenshots, 0);
    Key(Qt::Key_S);
    EXPECT_EQ(screenshots, 1);

    // With the grid focused, F still toggles exactly once.
    QTableView *grid = Find<QTableView>("playlistGrid");
    grid->show();
    grid->setFocus();
    QCoreApplication::processEvents();
    Key(Qt::Key_F);
    EXPECT_TRUE(State().FFullscreen);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(State().FFullscreen);

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    fake.SetProperty("pause", "no");
    fake.ClearCalls();
    Key(Qt::Key_Space);
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(pause,flag=1)"));
    Key(Qt::Key_Space);
    EXPECT_TRUE(fake.Calls().contains("mpv_set_property(pause,flag=0)"));
    Key(Qt::Key_Comma);
    Key(Qt::Key_Period);
    EXPECT_TRUE(fake.Calls().contains("mpv_command(frame-back-step)"));
    EXPECT_TRUE(fake.Calls().contains("mpv_command(frame-step)"));

    // Keys of other windows are theirs.
    forms.WebDlg->show();
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
    QCoreApplication::sendEvent(Child<QLineEdit>(forms.WebDlg.get(), "addressEdit"), &f);
    EXPECT_FALSE(State().FFullscreen);
}

// What a key does can move the focus before the key has gone up the parents: a desktop
// (GTK) dialog opened for S leaves no focus in the window when it closes. S acted again
// at the window itself then, and a second Save dialog followed the first.
TEST_F(Window, AKeyActsOnceWhenWhatItDidMovedTheFocus)
{
    QTableView *grid = Find<QTableView>("playlistGrid");
    grid->show();
    for (QWidget *focusAtStart : {static_cast<QWidget *>(grid), static_cast<QWidget *>(&Form())}) {
        focusAtStart->setFocus();
        QCoreApplication::processEvents();
        int screenshots = 0;
        const QMetaObject::Connection counting =
            QObject::connect(Find<QAction>("actionVideoScreenshot"), &QAction::triggered, [&] {
                ++screenshots;
                if (QWidget *focus = QApplication::focusWidget())
                    focus->clearFocus();
            });
        Key(Qt::Key_S);
        EXPECT_EQ(screenshots, 1) << (focusAtStart == grid ? "from the grid" : "from the window");
        QObject::disconnect(counting);
    }
}

// Keys as X11 delivers them: the key code of the physical key, the layout's symbol, and
// the Qt key of the character it makes. The table means the key, whatever it makes.
TEST_F(Window, KeysArePhysicalKeysWhateverTheLayoutAndShift)
{
    int screenshots = 0;
    QObject::connect(Find<QAction>("actionVideoScreenshot"), &QAction::triggered, [&] { ++screenshots; });
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    fake.ClearCalls();

    Key(Qt::Key_Less, Qt::ShiftModifier, 59, 0x3c);    // Shift+comma makes "<"
    Key(Qt::Key_Greater, Qt::ShiftModifier, 60, 0x3e); // Shift+full stop makes ">"
    EXPECT_EQ(fake.CallsStartingWith("mpv_command(frame"),
              (QStringList{"mpv_command(frame-back-step)", "mpv_command(frame-step)"}));

    // A Russian layout: S makes "ы", F makes "а", V makes "м".
    Key(0x42b, Qt::NoModifier, 39, 0x6d9);
    EXPECT_EQ(screenshots, 1);
    Key(0x42b, Qt::ShiftModifier, 39, 0x6d9); // S with Shift stays no screenshot
    EXPECT_EQ(screenshots, 1);
    Key(0x410, Qt::NoModifier, 41, 0x6c1);
    EXPECT_TRUE(State().FFullscreen);
    Key(0x410, Qt::NoModifier, 41, 0x6c1);
    EXPECT_FALSE(State().FFullscreen);
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.org/live.m3u8"));
    Key(0x41c, Qt::ControlModifier, 55, 0x6cd);
    EXPECT_TRUE(forms.WebDlg->isVisible());

    // A key the table does not name does nothing, whatever character it makes.
    forms.WebDlg->hide();
    Key(Qt::Key_S, Qt::NoModifier, 38, 's'); // the A key on a layout that puts "s" there
    Key(Qt::Key_F, Qt::NoModifier, 40, 'f');
    EXPECT_EQ(screenshots, 1);
    EXPECT_FALSE(State().FFullscreen);
}

TEST_F(Window, EscapeInTheNormalWindowCloses)
{
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(Window, PasteOpensTheRightDialogOrTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pasted.mkv"));
    QFile(file).open(QIODevice::WriteOnly);

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("https://www.youtube.com/watch?v=abc"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(forms.TubeDlg->isVisible());
    EXPECT_EQ(Child<QLineEdit>(forms.TubeDlg.get(), "addressEdit")->text(), "https://www.youtube.com/watch?v=abc");
    EXPECT_FALSE(forms.WebDlg->isVisible());
    EXPECT_TRUE(Loadfiles().isEmpty()) << "nothing opens before OK";
    forms.TubeDlg->hide();

    // The short link goes to the URL dialog.
    clipboard->setText(QStringLiteral("https://youtu.be/abc"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(forms.WebDlg->isVisible());
    EXPECT_FALSE(forms.TubeDlg->isVisible());
    EXPECT_EQ(Child<QLineEdit>(forms.WebDlg.get(), "addressEdit")->text(), "https://youtu.be/abc");
    forms.WebDlg->hide();

    clipboard->setText(file);
    Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile," + file + ")"});
    EXPECT_EQ(State().FCurrentFile, file);

    fake.ClearCalls();
    for (const QString &text : {dir.filePath(QStringLiteral("missing.mkv")), dir.path(), QString()}) {
        clipboard->setText(text);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_TRUE(Loadfiles().isEmpty());
    EXPECT_FALSE(forms.WebDlg->isVisible());
    EXPECT_FALSE(forms.TubeDlg->isVisible());
}
