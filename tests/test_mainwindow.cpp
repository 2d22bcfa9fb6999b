// The main window and the dialogs as the program creates them: start-up state, the
// missing-library message, the one-time work of the first showing, dialog scaling,
// menus, and the application's guard against exceptions escaping handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

#include "app/accessibility.h"
#include "app/appforms.h"
#include "app/application.h"
#include "widgets/glyphs.h"
#include "widgets/scaling.h"
#include "widgets/videocard.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/playlistmodel.h"
#include "testsupport.h"

namespace {

struct MainWindow : ::testing::Test {
    TFakeMpv fake;
    TScriptedPrompts prompts;
    TAppForms forms; // after the fake: the player lets go of it before it is unloaded

    // An empty library path selects the fake, which records the calls that LoadfileCalls() reads
    // later; any other path is handed on as it is, which is how a missing library is simulated.
    // The default of 96 dpi gives a scale of 100 %, so sizes in most tests are the designed ones.
    void Create(const QStringList &arguments = {}, double dpi = 96, const QString &library = QString())
    {
        forms = CreateAppForms(TMainWindowContext{prompts, library.isEmpty() ? fake.Path() : library, arguments, {}, dpi});
    }
    // Dereferences the owning pointer without a check, so it is valid only once forms has been
    // filled.
    TMainWindow &Form() { return *forms.MainWindow; }

    template <class T>
    T *Find(const char *name)
    {
        // The search goes through all descendants, not only direct children. A wrong name or type
        // is recorded as a failure but still returns null, and the test runs on: a caller that
        // must not dereference null needs an ASSERT of its own.
        T *found = forms.MainWindow->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Each recorded call is text that includes its arguments, so a test can count the files opened
    // and look for a path in the entry.
    QStringList LoadfileCalls() const { return fake.CallsStartingWith(QStringLiteral("mpv_command(loadfile")); }
};

// QImage's comparison is false for different pixel formats even when the pictures look alike. An
// image that has been through an icon and a pixmap may come back in another format, so both sides
// are converted before they are compared.
QImage Argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(MainWindow, StartsWithoutArgumentsInItsDesignedState)
{
    Create();
    Form().show();

    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_EQ(Form().windowTitle(), "Corvena Video Player");
    EXPECT_EQ(Find<QLabel>("elapsedTimeLabel")->text(), "00:00:00");
    EXPECT_EQ(Find<QLabel>("totalTimeLabel")->text(), "00:00:00");
    EXPECT_FALSE(Find<QTableView>("playlistGrid")->isVisible());
    EXPECT_FALSE(Find<QWidget>("playlistSplitterHandle")->isVisible());
    // The empty video area says what to do, over the whole area.
    const auto *card = Find<TVideoCard>("videoCard");
    // The following checks dereference the card, so a missing one has to end the test here.
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->Text().Heading, "Drop files here to play them");
    // The player's rect() starts at 0,0 in its own coordinates, so equality means that the card
    // sits at the origin with the player's full size, not merely somewhere inside it.
    EXPECT_EQ(card->geometry(), Form().Player()->rect());
    // Play and pause, and mute and unmute, are pairs of separate buttons of which one is visible
    // at a time. With nothing playing and the sound on, these are play and mute.
    EXPECT_TRUE(Find<QToolButton>("playButton")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("pauseButton")->isVisible());
    EXPECT_TRUE(Find<QToolButton>("muteButton")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("unmuteButton")->isVisible());

    QToolButton *loop = Find<QToolButton>("loopButton");
    EXPECT_EQ(loop->toolTip(), "Don't loop");
    EXPECT_EQ(Argb(loop->icon().pixmap(24, 24).toImage()), Argb(LoopImage(0)));

    // Every speed button explains itself on hover.
    for (QToolButton *button : Find<QFrame>("controlPanel")->findChildren<QToolButton *>())
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();

    // Client area below the menu bar, control panel, status bar.
    EXPECT_EQ(Form().width(), 600);
    // The menu bar's height is subtracted because it depends on the style and font. What remains,
    // 419, includes the control panel and the status bar checked next.
    EXPECT_EQ(Form().height() - Find<QMenuBar>("menuBar")->height(), 419);
    EXPECT_EQ(Find<QFrame>("controlPanel")->height(), 87);
    EXPECT_EQ(Find<QStatusBar>("statusBar")->height(), 21);
    EXPECT_TRUE(Find<QStatusBar>("statusBar")->isVisible());

    const TMainWindowState &s = Form().State();
    EXPECT_EQ(s.FDuration, 0);
    EXPECT_EQ(s.FFilters, 0u);
    EXPECT_EQ(s.FVolume, 70);
    EXPECT_EQ(s.FLoopMode, 0);
    EXPECT_FALSE(s.FPlaying);
    EXPECT_FALSE(s.FFullscreen);
    EXPECT_FALSE(s.FFitSize);
    EXPECT_FALSE(s.FOpening);
    EXPECT_TRUE(s.FCurrentFile.isEmpty());
    EXPECT_TRUE(s.FPlaylist->IsEmpty());
    EXPECT_EQ(s.FSavedCursorPos, QPoint(-1, -1));
    EXPECT_FALSE(s.FCursorParked);
    EXPECT_EQ(s.FScalePercent, 100);
    // Set by the show() above: after creation alone it is still false, as the test of the first
    // showing checks.
    EXPECT_TRUE(s.FShown);

    TMPVPlayer *mpv = Form().Player();
    EXPECT_EQ(mpv->RendererMode(), rmEmbedding);
    EXPECT_TRUE(mpv->AutoLoadSubtitle);
    EXPECT_EQ(mpv->PopupMenu, Find<QMenu>("videoMenu"));
    // Nothing given, nothing opened.
    EXPECT_TRUE(LoadfileCalls().isEmpty());
}

TEST_F(MainWindow, GridHasTheHeaderRowAndNoItems)
{
    Create();
    // The model exists and answers without the window being shown, so this test stops at Create().
    const QAbstractItemModel *model = Find<QTableView>("playlistGrid")->model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->columnCount(), 2);
    // rowCount() leaves the header out and is not the number of playlist items: the playlist is
    // empty here and the model still reports its blank rows.
    EXPECT_EQ(model->rowCount(), 4); // four empty rows below the header
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Playlist");
}

TEST_F(MainWindow, SplitterComesAndGoesWithTheGrid)
{
    Create();
    Form().show();
    QTableView *grid = Find<QTableView>("playlistGrid");
    QWidget *splitter = Find<QWidget>("playlistSplitterHandle");

    // The same button opens and closes the playlist: the first click shows the grid with its
    // splitter, the second takes both away.
    Find<QToolButton>("playlistButton")->click();
    QCoreApplication::processEvents(); // the splitter lays out on its next turn
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_EQ(splitter->width(), 15);
    EXPECT_EQ(grid->width(), 300);

    Find<QToolButton>("playlistButton")->click();
    // Needed after closing as well, since the splitter reacts only when the event loop turns.
    QCoreApplication::processEvents();
    EXPECT_FALSE(splitter->isVisible());
    // Closing the playlist must leave the video area standing.
    EXPECT_TRUE(Form().Player()->isVisible());
}

TEST_F(MainWindow, FormsAreCreatedInOrderWithTheirCaptions)
{
    QStringList created;
    // Starts as true so that the test also fails when the callback is not called with the main
    // window at all.
    bool dialogsExistedAtMainWindowCreation = true;
    // Calls CreateAppForms directly because Create() passes no callback. The callback receives
    // each form as it is created, and the list it builds keeps that order.
    forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), {}, {}, 96}, [&](QWidget *form) {
        created << form->objectName() + "|" + form->windowTitle();
        // The cast succeeds for the main window only. Its dialog pointers must still be null then;
        // the first and the last dialog in the creation order are looked at.
        if (auto *main = qobject_cast<TMainWindow *>(form))
            dialogsExistedAtMainWindowCreation = main->Dialogs().ConfigDlg || main->Dialogs().MovieDlg;
    });

    const QStringList expected = {
        "MainWindow|Corvena Video Player", "ConfigDlg|Config",   "InfoDlg|File details",
        "WebDlg|Open video from Internet", "AboutDlg|About", "TubeDlg|Open video from Youtube",
        "MovieDlg|Movie information",
    };
    EXPECT_EQ(created, expected);
    EXPECT_FALSE(dialogsExistedAtMainWindowCreation);

    // The window's pointers must be the very objects that forms owns. A second instance of a
    // dialog would open from the menu but miss what is done to the one in forms.
    const TDialogs &d = Form().Dialogs();
    EXPECT_EQ(d.ConfigDlg, forms.ConfigDlg.get());
    EXPECT_EQ(d.InfoDlg, forms.InfoDlg.get());
    EXPECT_EQ(d.WebDlg, forms.WebDlg.get());
    EXPECT_EQ(d.AboutDlg, forms.AboutDlg.get());
    EXPECT_EQ(d.TubeDlg, forms.TubeDlg.get());
    EXPECT_EQ(d.MovieDlg, forms.MovieDlg.get());

    // Five dialogs stay above other windows. The movie dialog is the exception, so it is checked
    // separately for the opposite.
    const QWidget *onTop[] = {forms.ConfigDlg.get(), forms.InfoDlg.get(), forms.WebDlg.get(), forms.AboutDlg.get(),
                              forms.TubeDlg.get()};
    for (const QWidget *dialog : onTop)
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint) << dialog->objectName().toStdString();
    EXPECT_FALSE(forms.MovieDlg->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindow, MissingLibraryIsReportedBeforeTheWindowAndTheWindowStillOpens)
{
    // The file name is given together with a folder that does not exist, to show that the message
    // names the file alone: "libmpv-gone.so.2", without "/nonexistent/folder/".
    Create({QStringLiteral("/media/clip.mkv")}, 96, QStringLiteral("/nonexistent/folder/libmpv-gone.so.2"));

    // Reported during creation, while the window is not yet visible.
    EXPECT_EQ(prompts.Messages, QStringList{"libmpv-gone.so.2 is missing"});
    EXPECT_FALSE(Form().isVisible());

    Form().show();
    EXPECT_TRUE(Form().isVisible());
    // The command-line item is taken all the same; the player without a library opens nothing.
    EXPECT_EQ(Form().windowTitle(), "clip.mkv - Corvena Video Player");
    // The state keeps the full path, while the title shows only the file name.
    EXPECT_EQ(Form().State().FCurrentFile, "/media/clip.mkv");
    EXPECT_FALSE(Form().Player()->IsInitialized());
    // Still the one message from creation: neither the showing nor the attempt to open the
    // argument adds another.
    EXPECT_EQ(prompts.Messages.size(), 1);
}

TEST_F(MainWindow, FirstShowingOpensTheArgumentsAndScalesFiveDialogsOnce)
{
    // 120 dpi is 120 / 96 = 1.25 times the designed density, hence the 125 % below. The percentage
    // is known at creation, but the dialogs keep their designed size until the window is first
    // shown.
    Create({QStringLiteral("/media/first.mkv"), QStringLiteral("/media/second.mkv")}, 120);
    EXPECT_EQ(Form().State().FScalePercent, 125);
    EXPECT_FALSE(Form().State().FShown);

    QWidget *scaled[] = {forms.TubeDlg.get(), forms.WebDlg.get(), forms.InfoDlg.get(), forms.AboutDlg.get(),
                         forms.ConfigDlg.get()};
    // The sizes have to be taken before show(), because the first showing changes them.
    QList<QSize> designed;
    for (QWidget *dialog : scaled)
        designed << dialog->size();
    const QSize movieSize = forms.MovieDlg->size();
    const int webFont = forms.WebDlg->font().pixelSize();
    // The later expectation of 15 pixels is 12 * 125 / 100, so it means something only if the font
    // starts at 12.
    ASSERT_EQ(webFont, 12);
    EXPECT_TRUE(LoadfileCalls().isEmpty());

    // Compares with the designed sizes rather than the previous ones, so a repeated scaling shows
    // up. The about box, designed 544 wide, must be 680 after every showing; scaled twice it would
    // be 850.
    auto checkScaledOnce = [&] {
        for (int i = 0; i < designed.size(); ++i) {
            const QSize want(MulDiv(designed[i].width(), 125, 100), MulDiv(designed[i].height(), 125, 100));
            EXPECT_EQ(scaled[i]->size(), want) << scaled[i]->objectName().toStdString();
        }
        // The movie dialog is left out of the scaling and keeps its designed size.
        EXPECT_EQ(forms.MovieDlg->size(), movieSize);
        EXPECT_EQ(forms.WebDlg->font().pixelSize(), 15);
        // The first argument is opened, once; every argument joins the playlist in its order.
        const QStringList opened = LoadfileCalls();
        // Keeps opened[0] within the list. Inside a lambda a failed ASSERT leaves only the lambda,
        // so the test itself goes on to the next showing.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].contains("/media/first.mkv"));
        EXPECT_EQ(Form().State().FCurrentFile, "/media/first.mkv");
        EXPECT_EQ(Form().State().FPlaylist->Items(), (QStringList{"/media/first.mkv", "/media/second.mkv"}));
    };

    Form().show();
    EXPECT_TRUE(Form().State().FShown);
    checkScaledOnce();

    // Showing the window again must repeat none of the one-time work: no further scaling, no
    // second opening of the file, no duplicate playlist items.
    Form().hide();
    Form().show();
    checkScaledOnce();

    // Minimizing and restoring is another way for a window to be shown again.
    Form().showMinimized();
    Form().showNormal();
    checkScaledOnce();

    int closed = 0;
    // The slot runs directly inside close(), so the count can be read right after it without
    // turning the event loop.
    QObject::connect(&Form(), &TMainWindow::Closed, [&] { ++closed; });
    Form().close();
    EXPECT_EQ(closed, 1);
}

TEST(ScalePercent, RoundsScreenDpiToNearestPercentTiesToEven)
{
    // The percentage is dpi * 100 / 96. The two ties are needed together: rounding halves up would
    // give 113 for 108 dpi, and rounding them down 137 for 132 dpi, so only ties to even passes
    // both. The 72 dpi case shows that a scale below 100 % is not raised to it.
    const struct {
        double dpi;
        int percent;
    } cases[] = {
        {96, 100}, {120, 125}, {144, 150}, {192, 200}, {72, 75},
        {108, 112}, // 112.5: ties go to the even neighbour, down here
        {132, 138}, // 137.5: and up here
        {97, 101},  // 101.04
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScalePercentForDpi(c.dpi), c.percent) << c.dpi;
}

TEST(ScaleBy, ScalesSizesPositionsAndOwnFontsButKeepsTheFormsPlace)
{
    QWidget form;
    form.setGeometry(30, 40, 200, 100);
    // A fixed size sets the minimum and maximum as well. ScaleBy has to move these limits, or the
    // form would stay at 200 x 100 whatever size it is given.
    form.setFixedSize(200, 100);
    // The form and the label "big" have fonts of their own, while "plain" takes the form's. This
    // covers both ways in which a widget comes by its font height.
    SetFontHeight(&form, 12);
    auto *box = new QFrame(&form);
    box->setGeometry(10, 20, 40, 30);
    auto *big = new QLabel(QStringLiteral("big"), box);
    big->setGeometry(2, 4, 10, 6);
    SetFontHeight(big, 20);
    auto *plain = new QLabel(QStringLiteral("plain"), &form);
    plain->setGeometry(100, 50, 60, 20);

    // Equal numerator and denominator must leave the geometry as it is.
    ScaleBy(&form, 100, 100);
    EXPECT_EQ(box->geometry(), QRect(10, 20, 40, 30));

    ScaleBy(&form, 125, 100);
    // Only children have their position scaled. The form's own position is its place on the screen
    // and stays, where scaling would move it to 38,50.
    EXPECT_EQ(form.pos(), QPoint(30, 40));
    EXPECT_EQ(form.size(), QSize(250, 125));
    EXPECT_EQ(box->geometry(), QRect(13, 25, 50, 38)); // halves round away from zero
    // Position and size are scaled and rounded separately: 2 becomes 2.5 and then 3, the width 10
    // becomes 12.5 and then 13. The right end is thus 3 + 13 = 16, although 12 * 1.25 is 15, so
    // neighbouring edges can shift by a pixel.
    EXPECT_EQ(big->geometry(), QRect(3, 5, 13, 8));
    EXPECT_EQ(plain->geometry(), QRect(125, 63, 75, 25));
    EXPECT_EQ(form.font().pixelSize(), 15);
    EXPECT_EQ(big->font().pixelSize(), 25);
    // An inherited height follows the form's from 12 to 15. Scaling the label's font too would
    // take it on to 19.
    EXPECT_EQ(plain->font().pixelSize(), 15); // inherited, not scaled twice
}

TEST_F(MainWindow, AboutBoxKeepsTheCreditsBelowLabel2AtAnyScale)
{
    Create();
    TAboutDlg &about = *forms.AboutDlg;
    const QWidget *credits = about.findChild<QLabel *>("creditsLabel");
    const QWidget *memo = about.findChild<QPlainTextEdit *>("creditsText");
    const QWidget *band = about.findChild<QFrame *>("bandPanel");
    // The lambda below dereferences all three, so the test stops here if one is missing.
    ASSERT_TRUE(credits && memo && band);
    auto check = [&] {
        // The gap of 4 pixels is not scaled: it is the same at 100 % and at 150 %.
        EXPECT_EQ(memo->y(), credits->y() + credits->height() + 4);
        // 8 px below the credits at the designed size, scaled with the dialog.
        EXPECT_EQ(memo->y() + memo->height(), about.height() - 8 * about.width() / 544);
        EXPECT_EQ(band->height(), about.height());
    };
    about.show();
    EXPECT_EQ(about.size(), QSize(544, 432));
    check();
    // The dialog is scaled while hidden, as it is when the main window does this at its first
    // showing.
    about.hide();
    ScaleBy(&about, 150, 100);
    about.show();
    EXPECT_EQ(about.size(), QSize(816, 648));
    check();
    // A picture that failed to load would leave a null pixmap and just an empty space in the
    // dialog.
    EXPECT_FALSE(about.findChild<QLabel *>("logoImage")->pixmap().isNull());
    // The program's licence is named; a rights notice of a closed program would contradict it.
    const QString rights = about.findChild<QLabel *>("rightsLabel")->text();
    EXPECT_TRUE(rights.contains("GPL-2.0-or-later") && !rights.contains("All rights reserved")) << rights.toStdString();
    EXPECT_TRUE(about.findChild<QLabel *>("descriptionLabel")->text().contains("GNU General Public License, version 2 or later"));
}

TEST_F(MainWindow, AboutAndConfigureShowTheirDialogsAndOkHidesThem)
{
    Create();
    Form().show();
    // trigger() does what choosing the menu entry does. The check after it is reached with the
    // dialog still open, so the dialog must not run a modal loop of its own.
    Find<QAction>("actionHelpAbout")->trigger();
    EXPECT_TRUE(forms.AboutDlg->isVisible());
    Find<QAction>("actionOptionsConfigure")->trigger();
    EXPECT_TRUE(forms.ConfigDlg->isVisible());
    Find<QAction>("actionOptionsConfigure")->trigger(); // already open: stays open
    EXPECT_TRUE(forms.ConfigDlg->isVisible());

    forms.ConfigDlg->findChild<QPushButton *>("okButton")->click();
    EXPECT_FALSE(forms.ConfigDlg->isVisible());
    // Opened directly rather than through its menu entry, since only its OK button is under test
    // here.
    forms.InfoDlg->show();
    forms.InfoDlg->findChild<QPushButton *>("okButton")->click();
    EXPECT_FALSE(forms.InfoDlg->isVisible());
}

namespace {

// "name:caption" per item, "name:-" per separator, "name>title" per submenu, and
// "@tag" when the item carries one. Captions as displayed, without mnemonic markers.
QStringList Describe(const QList<QAction *> &actions)
{
    QStringList out;
    // The submenu question comes first because a submenu is described by the name of its menu
    // object, not by that of the action which stands for it in the parent menu.
    for (const QAction *a : actions) {
        QString item;
        if (a->menu())
            item = a->menu()->objectName() + ">" + DisplayedCaption(a->text());
        else if (a->isSeparator())
            item = a->objectName() + ":-";
        else
            item = a->objectName() + ":" + DisplayedCaption(a->text());
        // Validity is what counts, not the value: a tag of 0 is valid and appears as "@0", as with
        // the first rotation, while an action without data gets no suffix.
        if (a->data().isValid())
            item += "@" + a->data().toString();
        out << item;
    }
    return out;
}

} // namespace

TEST_F(MainWindow, MenusHoldTheirItemsInOrder)
{
    Create();
    // The expected contents right after creation, before any file is loaded. The entry ":-" in the
    // rotation menu is a separator without an object name. Colons inside captions, as in "4:3", do
    // no harm because the descriptions are compared whole and not taken apart.
    const struct {
        const char *menu;
        QStringList items;
    } menus[] = {
        {"menuFile",
         {"actionFileOpen:Open", "actionFileOpenFolder:Open folder...", "menuFileRecent>Recent", "actionFileSaveAs:Save as", "separatorFileAddresses:-", "actionFileOpenUrl:Open from URL",
          "actionFileOpenYoutube:Open from Youtube", "separatorFileExit:-", "actionFileExit:Exit"}},
        {"menuVideo",
         {"menuVideoFilters>Filters", "menuVideoZoom>Zoom", "menuVideoAspect>Aspect ratio", "menuVideoRotation>Rotation",
          "actionVideoEqualizer:Equalizer...", "menuVideoChapters>Chapters", "actionVideoGoToTime:Go to time...",
          "actionVideoABLoop:Set A-B loop start", "actionVideoResizeWindow:Resize window", "separatorVideoScreenshot:-",
          "actionVideoScreenshot:Screenshot", "actionVideoLocateScreenshot:Locate screenshot", "actionVideoThumbnails:Movie thumbnails"}},
        {"menuVideoFilters",
         {"actionVideoFilterSharpen:Sharpen", "actionVideoFilterBlur:Blur", "actionVideoFilterSmartBlur:Smart Blur", "actionVideoFilterDenoise:Denoise",
          "actionVideoFilterVibrance:Vibrance", "actionVideoFilterVintage:Vintage"}},
        {"menuVideoZoom", {"actionVideoZoom100:100%", "actionVideoZoom125:125%", "actionVideoZoom150:150%", "actionVideoZoom200:200%"}},
        {"menuSubtitles", {"actionSubtitlesLoadFile:Load from file", "menuSubtitlesDelay>Delay: 0 ms", "separatorSubtitlesTracks:-", "actionSubtitlesNone:None"}},
        {"menuSubtitlesDelay", {"actionSubtitlesDelayLater:Later by 100 ms", "actionSubtitlesDelayEarlier:Earlier by 100 ms", "actionSubtitlesDelayReset:Reset"}},
        {"menuAudio", {"menuAudioDelay>Delay: 0 ms", "menuAudioDevice>Output device", "separatorAudioTracks:-"}},
        {"menuAudioDelay", {"actionAudioDelayLater:Later by 100 ms", "actionAudioDelayEarlier:Earlier by 100 ms", "actionAudioDelayReset:Reset"}},
        {"menuVideoAspect", {"actionVideoAspect0:Auto", "actionVideoAspect1:4:3", "actionVideoAspect2:16:9", "actionVideoAspect3:1.85:1", "actionVideoAspect4:2.35:1"}},
        {"menuVideoRotation", {"actionVideoRotation0:0\u00b0@0", "actionVideoRotation90:90\u00b0@90", "actionVideoRotation180:180\u00b0@180", "actionVideoRotation270:270\u00b0@270", ":-", "actionVideoRotateRight:Turn right"}},
        {"menuInfo", {"actionInfoVideo:Video Info", "actionInfoMovie:Movie Info"}},
        {"menuOptions", {"actionOptionsConfigure:Configure", "actionOptionsResume:Resume playback", "actionOptionsAlwaysOnTop:Always on top", "actionOptionsHardwareDecoding:Hardware decoding", "actionOptionsOneWindow:Use one window"}},
        {"menuFileRecent", {"separatorFileRecentClear:-", "actionFileRecentClear:Clear list"}},
        {"menuVideoChapters", {}},
        {"menuHelp", {"actionHelpKeys:Keyboard shortcuts", "actionHelpAbout:About"}},
        {"speedMenu",
         {"actionSpeed025:0.25x@25", "actionSpeed050:0.5x@50", "actionSpeed075:0.75x@75", "actionSpeed100:1x@100",
          "actionSpeed125:1.25x@125", "actionSpeed150:1.5x@150", "actionSpeed200:2x@200", "actionSpeed300:3x@300",
          "actionSpeed400:4x@400"}},
        {"playlistMenu", {"actionPlaylistSave:Save Playlist", "actionPlaylistLoad:Load Playlist", "separatorPlaylistSave:-", "actionPlaylistAddFiles:Add files...", "actionPlaylistAddFolder:Add folder...", "actionPlaylistRemove:Remove",
                          "actionPlaylistRemoveMissing:Remove missing files", "separatorPlaylistFind:-", "actionPlaylistFind:Find...",
                          "actionPlaylistShuffle:Shuffle", "separatorPlaylistSort:-", "actionPlaylistSortName:Sort by name",
                          "actionPlaylistSortLength:Sort by length", "actionPlaylistSortDate:Sort by date", "separatorPlaylistClear:-",
                          "actionPlaylistClear:Clear Playlist"}},
        {"videoMenu",
         {"actionVideoMenuScreenshot:Screenshot", "separatorVideoMenuPlay:-", "actionVideoMenuPlay:Play", "actionVideoMenuPause:Pause", "separatorVideoMenuFullscreen:-",
          "actionVideoMenuFullscreen:Fullscreen"}},
    };
    for (const auto &m : menus) {
        const QMenu *menu = Find<QMenu>(m.menu);
        ASSERT_NE(menu, nullptr);
        // Comparing complete lists makes a missing, an added and a moved item fail alike, so a
        // change to a menu has to be made in the table too.
        EXPECT_EQ(Describe(menu->actions()), m.items) << m.menu;
    }
    EXPECT_EQ(Describe(Find<QMenuBar>("menuBar")->actions()),
              (QStringList{"menuFile>File", "menuVideo>Video", "menuSubtitles>Subtitles", "menuAudio>Audio",
                           "menuInfo>Info", "menuOptions>Options", "menuHelp>Help"}));

    // actions() includes hidden entries, so the list above contains this separator although it is
    // not shown while there are no subtitle tracks.
    EXPECT_FALSE(Find<QAction>("separatorSubtitlesTracks")->isVisible());
    EXPECT_TRUE(Find<QAction>("actionVideoResizeWindow")->isCheckable());
    EXPECT_TRUE(Find<QAction>("actionOptionsResume")->isCheckable());
    EXPECT_TRUE(Find<QAction>("actionOptionsResume")->isChecked());
    // A submenu is enabled or greyed out through the action that represents it in its parent. The
    // chapters menu has no items yet, so its entry is disabled.
    EXPECT_FALSE(Find<QMenu>("menuVideoChapters")->menuAction()->isEnabled());
    EXPECT_FALSE(Find<QAction>("actionVideoResizeWindow")->isChecked());
}

TEST(LoopImages, OnePerModeAndOnlyNoLoopIsCrossedOutInRed)
{
    // Looks for one clearly red pixel. The alpha limit skips faint edge pixels and transparent
    // ones, whose colour is not seen, and the green and blue limits keep white and light greys
    // from counting as red.
    auto hasRed = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    QList<QImage> images;
    // The checks below index images 0 to 2, so they depend on there being at least three modes.
    for (int mode = 0; mode < LoopModeCount; ++mode) {
        images << Argb(LoopImage(mode));
        EXPECT_EQ(images.last().size(), QSize(24, 24));
    }
    EXPECT_TRUE(hasRed(images[0]));
    EXPECT_FALSE(hasRed(images[1]));
    EXPECT_FALSE(hasRed(images[2]));
    EXPECT_NE(images[1], images[2]); // the "1" tells the item loop from the playlist loop
    // Valid modes run from 0 to LoopModeCount - 1. The values just outside at both ends give a
    // null image.
    EXPECT_TRUE(LoopImage(LoopModeCount).isNull());
    EXPECT_TRUE(LoopImage(-1).isNull());
}

TEST(RunGuarded, ShowsTheEscapedExceptionAndEndsTheCommand)
{
    TScriptedPrompts prompts;
    // When nothing is thrown, the command's own result is passed on and no message appears.
    EXPECT_TRUE(RunGuarded(prompts, [] { return true; }));
    EXPECT_TRUE(prompts.Messages.isEmpty());

    // The body only throws, so the return type has to be written out; otherwise it would be
    // deduced as void. The exception's what() text becomes the message unchanged.
    EXPECT_FALSE(RunGuarded(prompts, []() -> bool { throw std::runtime_error("Cannot read file /x/y.png"); }));
    EXPECT_EQ(prompts.Messages, QStringList{"Cannot read file /x/y.png"});

    // An int is not a std::exception and carries no text, so the guard must catch other types as
    // well and supply some wording itself. Only its being non-empty is required.
    EXPECT_FALSE(RunGuarded(prompts, []() -> bool { throw 42; }));
    // The count is asserted first because the next line reads the second message.
    ASSERT_EQ(prompts.Messages.size(), 2);
    EXPECT_FALSE(prompts.Messages[1].isEmpty());
}
