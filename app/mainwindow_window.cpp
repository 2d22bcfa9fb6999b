// Window modes and input: fullscreen, fit to video, the panel layout, keys and paste.
#include "app/mainwindow.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include "app/accessiblewidgets.h"
#include "app/eventhook.h"
#include "app/itemrules.h"
#include "common/keytable.h"
#include "common/windowmath.h"
#include "dialogs/webdlg.h"
#include "dialogs/tubedlg.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"
#include "ui_webdlg.h"
#include "ui_tubedlg.h"

void TMainWindow::BindWindow()
{
    connect(ui->fullscreenButton, &QToolButton::clicked, this, [this] { FullscreenButtonClick(); });
    connect(ui->actionVideoMenuFullscreen, &QAction::triggered, this, [this] { VideoMenuFullscreenClick(); });
    connect(ui->actionVideoResizeWindow, &QAction::triggered, this, [this] { VideoResizeWindowClick(); });
    connect(ui->actionOptionsAlwaysOnTop, &QAction::triggered, this, [this] { OptionsAlwaysOnTopClick(); });
    mpv->OnDblClick = [this](QObject *) { VideoDoubleClicked(); };
    mpv->OnMouseMove = [this](QObject *, Qt::KeyboardModifiers, int, int y) { mpvMouseMove(y); };

    (new TEventHook(this, {QEvent::Resize}, [this](QObject *, QEvent *) { FormResize(); }))->Watch(this);
    // Key preview: the window sees each key before the focused control, which still
    // gets it afterwards.
    (new TEventHook(this, {QEvent::KeyPress},
                    TEventHook::TFilter([this](QObject *receiver, QEvent *event) {
                        if (!IsFirstKeyReceiver(receiver))
                            return false;
                        // The menu bar in keyboard use (after Alt) takes letters as its
                        // mnemonics and Escape as "leave the menu bar"; a text box in the
                        // window (the playlist's find box) takes every key it is typed.
                        const QWidget *focus = QApplication::focusWidget();
                        if (qobject_cast<const QMenuBar *>(focus) ||
                            (qobject_cast<const QLineEdit *>(focus) && focus->window() == this))
                            return false;
                        const QPointer<const QWidget> focusBefore = focus;
                        const auto *key = static_cast<QKeyEvent *>(event);
                        FormKeyDown(platform::VirtualKeyOf(*key), key->modifiers());
                        // What the key did moved the focus (a dialog came and went; a
                        // desktop dialog leaves none in the window until it is active
                        // again): its work is done. Sent on up the parents, one of them
                        // would count as the first receiver and the key act again (S, a
                        // second Save dialog after the first).
                        return QApplication::focusWidget() != focusBefore.data();
                    })))
        ->Watch(qApp);
}

bool TMainWindow::IsFirstKeyReceiver(QObject *receiver) const
{
    // A key goes to the focus widget first and then up its parents; act once.
    if (!receiver->isWidgetType() || static_cast<QWidget *>(receiver)->window() != this)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return receiver == this;
    return receiver == focus;
}

void TMainWindow::FormResize()
{
    TControlPanelSizes sizes;
    sizes.TimeLabelWidth = ui->totalTimeLabel->width();
    sizes.FullscreenWidth = ui->fullscreenButton->width();
    sizes.SpeedWidth = ui->speedButton->width();
    sizes.LoopWidth = ui->loopButton->width();
    sizes.PlaylistWidth = ui->playlistButton->width();
    sizes.SoundWidth = ui->muteButton->width();
    sizes.SliderWidth = ui->volumeBar->width();
    sizes.PreviousWidth = ui->previousButton->width();
    sizes.NextWidth = ui->nextButton->width();
    const TControlPanelLayout l = LayoutControlPanel(width(), sizes);

    ui->seekBar->setGeometry(l.SeekLeft, ui->seekBar->y(), l.SeekWidth, ui->seekBar->height());
    ui->fullscreenButton->move(l.FullscreenLeft, ui->fullscreenButton->y());
    ui->speedButton->move(l.SpeedLeft, ui->speedButton->y());
    ui->loopButton->move(l.LoopLeft, ui->loopButton->y());
    ui->playlistButton->move(l.PlaylistLeft, ui->playlistButton->y());
    ui->muteButton->move(l.SoundLeft, ui->muteButton->y());
    ui->unmuteButton->move(l.SoundLeft, ui->unmuteButton->y());
    ui->volumeBar->move(l.SliderLeft, ui->volumeBar->y());
    ui->volumeBarFill->move(l.SliderLeft, ui->volumeBarFill->y());
    ui->totalTimeLabel->move(l.TotalTimeLeft, ui->totalTimeLabel->y());
    ui->previousButton->move(l.PreviousLeft, ui->previousButton->y());
    ui->previousButton->setVisible(l.PreviousShown);
    ui->nextButton->move(l.NextLeft, ui->nextButton->y());
}

void TMainWindow::EnterFullscreen()
{
    if (FFullscreen)
        return;
    // Taken before anything changes: leaving restores exactly this.
    const platform::TNormalBounds bounds = platform::NormalBounds(*this);
    FNormalGeometry = bounds.Geometry;
    FNormalMaximized = bounds.Maximized;
    FNormalPos = pos();
    FNormalSize = QPoint(width(), height() - platform::MenuBarHeight(*this));

    ui->controlPanel->hide();
    ui->statusBar->hide();
    ui->menuBar->hide();
    platform::ShowFullscreen(*this);
    FFullscreen = true;
}

void TMainWindow::LeaveFullscreen()
{
    if (!FFullscreen)
        return;
    ui->controlPanel->show();
    ui->statusBar->show();
    ui->menuBar->show();
    platform::ShowNormalAgain(*this, {FNormalGeometry, FNormalMaximized});
    // Fullscreen's own "on top" ends with it; the user's choice stays.
    if (ui->actionOptionsAlwaysOnTop->isChecked())
        platform::SetStaysOnTop(*this, true);
    FFullscreen = false;
}

void TMainWindow::ToggleFullscreen()
{
    if (FFullscreen)
        LeaveFullscreen();
    else
        EnterFullscreen();
}

void TMainWindow::FullscreenButtonClick()
{
    ToggleFullscreen();
}

void TMainWindow::mpvDblClick()
{
    ToggleFullscreen();
}

void TMainWindow::VideoMenuFullscreenClick()
{
    ui->fullscreenButton->click();
}

void TMainWindow::mpvMouseMove(int y)
{
    // Fullscreen is told by the hidden status bar.
    if (!ui->statusBar->isHidden())
        return;
    const int windowHeight = height() - (ui->menuBar->isHidden() ? 0 : platform::MenuBarHeight(*this));
    ui->controlPanel->setVisible(ShowPanelAtPointer(windowHeight, ui->controlPanel->height(), y));
}

void TMainWindow::OptionsAlwaysOnTopClick()
{
    // Fullscreen is on top anyway; leaving it applies the choice.
    if (!FFullscreen)
        platform::SetStaysOnTop(*this, ui->actionOptionsAlwaysOnTop->isChecked());
}

void TMainWindow::VideoResizeWindowClick()
{
    // The action's own check mark has already flipped when it triggers.
    FFitSize = ui->actionVideoResizeWindow->isChecked();
    FitWindowToVideo();
}

void TMainWindow::FitWindowToVideo()
{
    // A fullscreen window keeps covering the screen; the next fit after leaving applies.
    if (!FFitSize || FFullscreen)
        return;
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    const int menuBar = platform::MenuBarHeight(*this);
    // A picture, or sound with or without a cover, gets the window's own size.
    if (PictureKind() != TPictureKind::Moving) {
        resize(500, 400 + menuBar);
        // Centred by the size the window really took.
        const TWindowPlacement p =
            CentreWindow(screen.PrimarySize.width(), screen.WorkAreaHeight, width(), height() - menuBar);
        move(p.Left, p.Top);
        return;
    }
    TFitInput in;
    const QSize shown = mpv->GetDisplaySize();
    in.VideoWidth = shown.width();
    in.VideoHeight = shown.height();
    in.PanelHeight = ui->controlPanel->height();
    in.StatusHeight = ui->statusBar->height();
    in.MenuBarHeight = menuBar;
    in.Available = this->screen() ? this->screen()->availableGeometry()
                                  : QRect(QPoint(0, 0), QSize(screen.PrimarySize.width(), screen.WorkAreaHeight));
    // Before the window manager has framed the window, its caption is all we know of it.
    const QRect frame = frameGeometry();
    in.FrameWidth = std::max(0, frame.width() - width());
    in.FrameHeight = frame.height() > height() ? frame.height() - height() : platform::CaptionHeight(*this);
    const TWindowPlacement p = FitToVideo(in);
    resize(p.Width, p.Height);
    // Centred by the size the window really took: its minimum size may have held.
    move(CentredFramePosition(in.Available, size(), in.FrameWidth, in.FrameHeight));
}

TPictureKind TMainWindow::PictureKind()
{
    return PictureKindOf(mpv->TrackList());
}

namespace {

// Controls that use arrow keys and letters themselves (the seek bar and the volume too).
bool FocusTakesKeys(const QWidget *focus)
{
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractItemView *>(focus)
           || qobject_cast<const QAbstractSlider *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus)
           || qobject_cast<const QComboBox *>(focus) || qobject_cast<const QTextEdit *>(focus)
           || qobject_cast<const QPlainTextEdit *>(focus) || TSliderAccess::Of(focus);
}

} // namespace

void TMainWindow::FormKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    switch (KeyActionFor(virtualKey, modifiers, QApplication::mouseButtons(), FocusTakesKeys(QApplication::focusWidget()))) {
    case TKeyAction::Screenshot:
        ui->actionVideoScreenshot->trigger();
        break;
    case TKeyAction::EscapeKey:
        if (FFullscreen)
            LeaveFullscreen();
        else
            close();
        break;
    case TKeyAction::ToggleFullscreen:
        ToggleFullscreen();
        break;
    case TKeyAction::PlayPause:
        PlayButtonClick();
        break;
    case TKeyAction::FrameBack:
        mpv->StepBackward(1);
        break;
    case TKeyAction::FrameForward:
        mpv->StepForward(1);
        break;
    case TKeyAction::Paste:
        PasteClipboard();
        break;
    case TKeyAction::PreviousChapter:
        PreviousChapterKey();
        break;
    case TKeyAction::NextChapter:
        NextChapterKey();
        break;
    case TKeyAction::SeekBack:
        JumpBy(-KeySeekMs);
        break;
    case TKeyAction::SeekForward:
        JumpBy(KeySeekMs);
        break;
    case TKeyAction::VolumeUp:
        StepVolume(KeyVolumeStep);
        break;
    case TKeyAction::VolumeDown:
        StepVolume(-KeyVolumeStep);
        break;
    case TKeyAction::Mute:
        ToggleMuteClick();
        break;
    case TKeyAction::SpeedDown:
        StepSpeed(-1);
        break;
    case TKeyAction::SpeedUp:
        StepSpeed(1);
        break;
    case TKeyAction::SpeedNormal:
        StepSpeed(0);
        break;
    case TKeyAction::PreviousItem:
        PreviousButtonClick();
        break;
    case TKeyAction::NextItem:
        NextButtonClick();
        break;
    case TKeyAction::None:
        break;
    }
}

void TMainWindow::PasteClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    const QString item = ItemFromInput(text.trimmed(), QDir::currentPath());
    const auto fileExists = [&item](const QString &) { return QFileInfo(item).isFile(); };
    switch (ClassifyPaste(text, fileExists)) {
    case TPasteAction::VideoSiteDialog:
        if (FDialogs.TubeDlg) {
            FDialogs.TubeDlg->ui->addressEdit->setText(text);
            ShowPlain(FDialogs.TubeDlg);
        }
        break;
    case TPasteAction::WebDialog:
        if (FDialogs.WebDlg) {
            FDialogs.WebDlg->ui->addressEdit->setText(text);
            ShowPlain(FDialogs.WebDlg);
        }
        break;
    case TPasteAction::PlayFile:
        PlayItem(item);
        break;
    case TPasteAction::None:
        break;
    }
}
