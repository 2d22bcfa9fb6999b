// Transport and time: play, pause, stop, jumps, speed, volume, seek bar and time labels.
#include "app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "app/eventhook.h"
#include "dialogs/gototimedlg.h"
#include "common/pointerrules.h"
#include "store/settings.h"
#include "common/timetext.h"
#include "common/transportmath.h"
#include "platform/idle.h"
#include "platform/platform.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

// Ties the transport controls, slider mouse events and player callbacks to the window's playback
// state, and keeps buttons, bars and labels in step with it. BindTransport has to run first,
// because it creates the FTransport state that the click, seek-bar and time handlers use without a
// check. Play and pause requests go to the player, whose callbacks set FPlaying; volume and speed
// are stored in the window, sent to the player and shown at once. A click on the picture waits on
// a timer so that a double click can still cancel it.
struct TMainWindow::TTransportParts {
    platform::TIdleClock IdleClock;
    // The platform's double-click interval is the one that tells the two apart.
    TClickSorter Clicks{QApplication::doubleClickInterval()};
    QTimer ClickTimer;
    QElapsedTimer Clock;
    TSeekScrub Scrub;
};

namespace {
// How long a key's report stays in the status bar.
constexpr int kKeyMessageMs = 3000;

// The slider's drag flag lives in the background image's tag, as the form keeps it.
constexpr char kTag[] = "Tag";
constexpr int kDragging = 999;
// Idle time after which the pointer is moved off the screen during playback.
constexpr quint32 kParkAfterMs = 5000;

// The cast is unchecked, so only mouse events may come in; both hooks below ask for nothing else.
// The x is relative to the widget that got the event. FormResize gives volumeBar and volumeBarFill
// the same left edge, so x means the same on either.
int EventX(QEvent *event)
{
    return static_cast<QMouseEvent *>(event)->position().toPoint().x();
}

} // namespace

void TMainWindow::BindTransport()
{
    FTransport = std::make_shared<TTransportParts>();
    // Click times are read from this one running clock, so restarting it while a click waits would
    // upset the wait.
    FTransport->Clock.start();
    FTransport->ClickTimer.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent, some 25 ms on a 500 ms wait.
    FTransport->ClickTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTransport->ClickTimer, &QTimer::timeout, this, [this] {
        TTransportParts &t = *FTransport;
        // A timeout that finds the click not yet due starts the timer again for the remaining
        // time, so an early one does not lose the click.
        if (t.Clicks.TakeDue(t.Clock.elapsed()))
            mpvClick();
        else if (t.Clicks.Waiting())
            t.ClickTimer.start(t.Clicks.RemainingMs(t.Clock.elapsed()));
    });

    for (QToolButton *play : {ui->playButton, ui->pauseButton})
        connect(play, &QToolButton::clicked, this, [this] { PlayButtonClick(); });
    connect(ui->stopButton, &QToolButton::clicked, this, [this] { StopButtonClick(); });
    connect(ui->rewindButton, &QToolButton::clicked, this, [this] { RewindButtonClick(); });
    connect(ui->forwardButton, &QToolButton::clicked, this, [this] { ForwardButtonClick(); });
    connect(ui->speedButton, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
    for (QToolButton *sound : {ui->muteButton, ui->unmuteButton})
        connect(sound, &QToolButton::clicked, this, [this] { ToggleMuteClick(); });
    // An action group is exclusive by default: checking one speed clears the one before.
    auto *speeds = new QActionGroup(SpeedMenu);
    for (QAction *speed : SpeedMenu->actions()) {
        speed->setCheckable(true);
        speeds->addAction(speed);
        connect(speed, &QAction::triggered, this, [this, speed] { SpeedItemClick(speed); });
    }
    ShowSpeed();
    connect(ui->actionVideoGoToTime, &QAction::triggered, this, [this] { VideoGoToTimeClick(); });
    // Their shortcuts work in fullscreen too, where the menu bar is hidden.
    addActions({ui->actionVideoGoToTime, ui->actionFileExit});
    connect(ui->actionVideoMenuPlay, &QAction::triggered, this, [this] { VideoMenuPlayClick(); });
    connect(ui->actionVideoMenuPause, &QAction::triggered, this, [this] { VideoMenuPauseClick(); });
    connect(ui->actionVideoMenuScreenshot, &QAction::triggered, this, [this] { VideoMenuScreenshotClick(); });

    // Both slider images take the same mouse handlers; so do both seek-bar panels.
    (new TEventHook(this, {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease},
                    [this](QObject *, QEvent *event) {
                        if (event->type() == QEvent::MouseButtonPress)
                            VolumeBarMouseDown(EventX(event));
                        else if (event->type() == QEvent::MouseMove)
                            VolumeBarMouseMove(EventX(event));
                        else
                            VolumeBarMouseUp();
                    }))
        ->Watch(ui->volumeBar)
        ->Watch(ui->volumeBarFill);
    (new TEventHook(this, {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease},
                    [this](QObject *, QEvent *event) {
                        // A move event reports no button of its own, so testing it for the left
                        // button would drop every drag. Whether a move counts is left to the scrub
                        // state.
                        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton
                            && event->type() != QEvent::MouseMove)
                            return;
                        if (event->type() == QEvent::MouseButtonPress)
                            SeekBarMouseDown(EventX(event));
                        else if (event->type() == QEvent::MouseMove)
                            SeekBarMouseMove(EventX(event));
                        else
                            SeekBarMouseUp(EventX(event));
                    }))
        ->Watch(ui->seekBar)
        ->Watch(ui->seekBarFill);

    mpv->OnPlay = [this](QObject *) { mpvPlay(); };
    mpv->OnPause = [this](QObject *) { mpvPause(); };
    mpv->OnStop = [this](QObject *) { mpvStop(); };
    mpv->OnTimeChanged = [this](QObject *, qint32 position) { mpvTimeChanged(position); };
    // Bound to VideoClicked, not to mpvClick: the click must wait first, and the timer calls
    // mpvClick when it is due.
    mpv->OnClick = [this](QObject *) { VideoClicked(); };
}

// Shows one button of the pair, judged by FPlaying alone, so callers that change the state set
// FPlaying first.
void TMainWindow::UpdatePlayButtons()
{
    ui->pauseButton->setVisible(FPlaying);
    ui->playButton->setVisible(!FPlaying);
}

void TMainWindow::mpvPlay()
{
    FPlaying = true;
    UpdatePlayButtons();
}

void TMainWindow::mpvPause()
{
    FPlaying = false;
    UpdatePlayButtons();
    // Also a frame step's pause, which libmpv's loop would outlive.
    ClearABLoop();
}

void TMainWindow::mpvStop()
{
    FPlaying = false;
    UpdatePlayButtons();
    ClearABLoop();
}

void TMainWindow::PlayButtonClick()
{
    if (mpv->IsPaused())
        mpv->Resume(false);
    else
        mpv->TogglePause();
    // FPlaying is set by mpvPlay and mpvPause, not here; a callback that comes later updates the
    // buttons once more.
    UpdatePlayButtons();
    mpv->ShowText(mpv->IsPaused() ? QStringLiteral("Paused") : QStringLiteral("Playing"));
}

void TMainWindow::mpvClick()
{
    PlayButtonClick();
}

void TMainWindow::VideoClicked()
{
    TTransportParts &t = *FTransport;
    // Starting a running timer restarts it, so a further click replaces the pending timeout
    // instead of adding a second one.
    t.ClickTimer.start(t.Clicks.Click(t.Clock.elapsed()));
}

void TMainWindow::VideoDoubleClicked()
{
    // The first click of the pair never acts: the pause state stays as it was.
    FTransport->Clicks.DoubleClick();
    FTransport->ClickTimer.stop();
    mpvDblClick();
}

void TMainWindow::VideoMenuPlayClick()
{
    mpv->Resume(false);
}

void TMainWindow::VideoMenuPauseClick()
{
    mpv->TogglePause();
}

void TMainWindow::VideoMenuScreenshotClick()
{
    // Goes through the other menu's action, so both entries share one handler.
    ui->actionVideoScreenshot->trigger();
}

void TMainWindow::StopButtonClick()
{
    // Position label and seek bar follow the next time-changed event.
    mpv->Stop();
}

void TMainWindow::ForwardButtonClick()
{
    mpv->SeekMs(10'000, false);
}

void TMainWindow::RewindButtonClick()
{
    // Sent as an absolute position, unlike the forward jump, which passes a relative offset.
    mpv->SeekMs(JumpTarget(mpv->GetPositionMs(), -10'000), true);
}

void TMainWindow::SpeedButtonClick()
{
    // popup() returns at once; the choice arrives later through SpeedItemClick.
    SpeedMenu->popup(ui->speedButton->mapToGlobal(QPoint(0, ui->speedButton->height())));
}

void TMainWindow::SpeedItemClick(QAction *sender)
{
    SetSpeed(static_cast<int>(sender->data().toUInt()));
}

void TMainWindow::StepSpeed(int direction)
{
    // The keys walk through the speed menu's own values; Backspace (0) is 1x.
    QList<int> steps;
    for (QAction *speed : SpeedMenu->actions())
        steps << static_cast<int>(speed->data().toUInt());
    // The menu's order need not be ascending, so the values are sorted before the next one up or
    // down is looked for.
    std::sort(steps.begin(), steps.end());
    SetSpeed(direction == 0 ? 100 : SteppedSpeed(steps, FSpeedPercent, direction));
    // Said where it changes, so a key press is never silent.
    ui->statusBar->showMessage(QStringLiteral("Speed ") + SpeedCaption(FSpeedPercent), kKeyMessageMs);
    mpv->ShowText(QStringLiteral("Speed ") + SpeedCaption(FSpeedPercent));
}

// Menu and keys both end here. FSpeedPercent is stored before ShowSpeed, which reads it for the
// check marks; the value must fit 16 bits.
void TMainWindow::SetSpeed(int percent)
{
    FSpeedPercent = static_cast<quint16>(percent);
    mpv->SetSpeed(FSpeedPercent);
    ShowSpeed();
}

void TMainWindow::ShowSpeed()
{
    // setChecked does not emit triggered, so this cannot call SpeedItemClick again. A speed that
    // is not in the menu leaves no item checked.
    for (QAction *speed : SpeedMenu->actions())
        speed->setChecked(speed->data().toUInt() == FSpeedPercent);
    ui->speedButton->setToolTip(QStringLiteral("Speed ") + SpeedCaption(FSpeedPercent));
}

// Volume and fill width both come from x, so the fill follows the pointer; ApplyVolume works the
// other way and derives the width from the volume.
void TMainWindow::SetVolumeFromSlider(int x)
{
    const int sliderWidth = ui->volumeBar->width();
    FVolume = static_cast<quint8>(SliderVolume(x, sliderWidth));
    mpv->SetVolume(FVolume);
    ui->volumeBarFill->resize(SliderFill(x, sliderWidth), ui->volumeBarFill->height());
    ShowSoundButtons();
}

// Volume 0 shows the unmute button however it was reached. ToggleMuteClick decides by the button
// shown, so this also settles what its next click does.
void TMainWindow::ShowSoundButtons()
{
    ui->muteButton->setVisible(FVolume != 0);
    ui->unmuteButton->setVisible(FVolume == 0);
    const QString hint = QStringLiteral("Volume %1%").arg(FVolume);
    ui->volumeBar->setToolTip(hint);
    ui->volumeBarFill->setToolTip(hint);
    ShowVolumeValue();
}

void TMainWindow::ApplyVolume(quint8 volume)
{
    FVolume = volume;
    mpv->SetVolume(FVolume);
    ui->volumeBarFill->resize(VolumeFillWidth(ui->volumeBar->width(), FVolume), ui->volumeBarFill->height());
    ShowSoundButtons();
}

void TMainWindow::StepVolume(int delta)
{
    // The step starts from FVolume, so after a mute it counts from the muted level, not from
    // FMutedVolume.
    ApplyVolume(static_cast<quint8>(SteppedVolume(FVolume, delta)));
    mpv->ShowText(QStringLiteral("Volume %1%").arg(FVolume));
}

void TMainWindow::JumpBy(qint32 deltaMs)
{
    const qint32 target = JumpTarget(mpv->GetPositionMs(), deltaMs);
    mpv->SeekMs(target, true);
    // Only the text is capped: a target of 63000 ms in a 60000 ms item is reported as 60000. With
    // no known duration the target is shown as it is.
    mpv->ShowText(TimeText(std::min<qint64>(target, FDuration > 0 ? FDuration : target)) + QStringLiteral(" / ")
                  + TimeText(FDuration));
}

void TMainWindow::VolumeBarMouseDown(int x)
{
    SetVolumeFromSlider(x);
    ui->volumeBar->setProperty(kTag, kDragging);
}

void TMainWindow::VolumeBarMouseMove(int x)
{
    // Before the first press the property is unset and reads as 0, so moves without a press change
    // nothing.
    if (ui->volumeBar->property(kTag).toInt() != kDragging)
        return;
    SetVolumeFromSlider(x);
}

void TMainWindow::VolumeBarMouseUp()
{
    ui->volumeBar->setProperty(kTag, 0);
}

void TMainWindow::ToggleMuteClick()
{
    // Before the first item the player reports 0 for any volume; what the window
    // set is then the volume in effect.
    const auto volumeNow = [this](quint8 setByUs) { return mpv->IsInitialized() ? mpv->GetVolume() : setByUs; };
    // Told by which button is shown, also while the panel is hidden in fullscreen.
    if (!ui->muteButton->isHidden()) {
        // Must be read before SetVolume(0), or there would be nothing to restore. Before the first
        // item, muting at 70 stores 70 here and sets FVolume to 0; the next click takes the other
        // branch and brings back 70.
        FMutedVolume = volumeNow(FVolume);
        FMutedSliderWidth = static_cast<quint8>(ui->volumeBarFill->width());
        ui->muteButton->hide();
        ui->unmuteButton->show();
        mpv->SetVolume(0);
        ui->volumeBarFill->resize(0, ui->volumeBarFill->height());
        FVolume = volumeNow(0);
    } else {
        ui->muteButton->show();
        ui->unmuteButton->hide();
        mpv->SetVolume(FMutedVolume);
        ui->volumeBarFill->resize(FMutedSliderWidth, ui->volumeBarFill->height());
        FVolume = volumeNow(FMutedVolume);
    }
    ShowSoundButtons();
}

void TMainWindow::SeekBarMouseDown(int x)
{
    // Press takes the duration and bar width, so Move and Release need only x. The press itself
    // already seeks, without waiting for a move.
    const TScrubSeek seek = FTransport->Scrub.Press(x, FDuration, ui->seekBar->width());
    mpv->SeekMs(seek.PositionMs, true);
    ShowPosition(seek.PositionMs);
}

void TMainWindow::SeekBarMouseMove(int x)
{
    // While the button is held: fast keyframe seeks, and the label follows the pointer.
    if (const std::optional<TScrubSeek> seek = FTransport->Scrub.Move(x)) {
        // mpv takes seconds here: 83456 ms is sent as "83.456". QString::number ignores the
        // locale, so the separator is a point everywhere.
        mpv->Command({QStringLiteral("seek"), QString::number(seek->PositionMs / 1000.0, 'f', 3),
                      QStringLiteral("absolute+keyframes")});
        ShowPosition(seek->PositionMs);
    }
}

void TMainWindow::SeekBarMouseUp(int x)
{
    if (const std::optional<TScrubSeek> seek = FTransport->Scrub.Release(x)) {
        // The drag's seeks landed on keyframes, so the final position is sent once more through
        // SeekMs.
        mpv->SeekMs(seek->PositionMs, true);
        ShowPosition(seek->PositionMs);
    }
}

// Changes the display only and never seeks, so player events, drags and the go-to-time dialog can
// all use it.
void TMainWindow::ShowPosition(qint32 position)
{
    ui->seekBarFill->resize(SeekBarFill(ui->seekBar->width(), position, FDuration), ui->seekBarFill->height());
    ui->elapsedTimeLabel->setText(TimeText(position));
    ShowSeekValue(position);
}

void TMainWindow::mpvTimeChanged(qint32 position)
{
    // A drag on the seek bar shows where the pointer is, not where the player got to.
    if (!FTransport->Scrub.Active())
        ShowPosition(position);
    // Idle time is checked only when a time event arrives, so no separate timer is needed. At
    // exactly 5000 ms the pointer still counts as in use.
    if (IdleMilliseconds() <= kParkAfterMs)
        RestoreCursor();
    else
        ParkCursor();
    ResumeTimeChanged(position);
    ChaptersTimeChanged(position);
}

quint32 TMainWindow::IdleMilliseconds()
{
    return FTransport->IdleClock.IdleMilliseconds();
}

void TMainWindow::ParkCursor()
{
    // Time events call this again and again while the user is idle. Without the check, the second
    // call would save the parked position and the real one would be lost.
    if (FCursorParked)
        return;
    FSavedCursorPos = platform::PointerPosition();
    FCursorParked = true;
    // Past the right edge of the primary screen; the system keeps it at the edge.
    platform::SetPointerPosition(QPoint(platform::GetScreenMetrics().PrimarySize.width() + 10, 0));
}

void TMainWindow::RestoreCursor()
{
    // Called on time events while the pointer is in use; without the check it would keep pulling
    // the pointer back to an old position.
    if (!FCursorParked)
        return;
    platform::SetPointerPosition(FSavedCursorPos);
    FCursorParked = false;
}

void TMainWindow::VideoGoToTimeClick()
{
    if (FCurrentFile.isEmpty() || !mpv->IsInitialized()) {
        ui->statusBar->showMessage(QStringLiteral("Go to time: nothing is playing"), kKeyMessageMs);
        return;
    }
    // Created on first use and then kept. The callbacks read FDuration and the player when called,
    // so they also fit a later item.
    if (!FGoToTime) {
        FGoToTime = new TGoToTimeDlg(this);
        FGoToTime->DurationMs = [this] { return FDuration; };
        FGoToTime->GoTo = [this](qint64 positionMs) {
            if (RefuseTransport())
                return;
            // Capped at 2147483647 ms, about 24.8 days, before narrowing to 32 bits; a larger
            // value would not fit.
            mpv->SeekMs(static_cast<qint32>(std::min<qint64>(positionMs, INT32_MAX)), true);
            ShowPosition(static_cast<qint32>(std::min<qint64>(positionMs, INT32_MAX)));
        };
    }
    FGoToTime->Ask(mpv->GetPositionMs());
}
