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

#include "app/eventhook.h"
#include "app/pointerrules.h"
#include "app/settings.h"
#include "app/timetext.h"
#include "app/transportmath.h"
#include "platform/idle.h"
#include "platform/platform.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

struct TForm1::TTransportParts {
    platform::TIdleClock IdleClock;
    // The platform's double-click interval is the one that tells the two apart.
    TClickSorter Clicks{QApplication::doubleClickInterval()};
    QTimer ClickTimer;
    QElapsedTimer Clock;
    TSeekScrub Scrub;
};

namespace {

// The slider's drag flag lives in the background image's tag, as the form keeps it.
constexpr char kTag[] = "Tag";
constexpr int kDragging = 999;
// Idle time after which the pointer is moved off the screen during playback.
constexpr quint32 kParkAfterMs = 5000;

int EventX(QEvent *event)
{
    return static_cast<QMouseEvent *>(event)->position().toPoint().x();
}

} // namespace

void TForm1::BindTransport()
{
    FTransport = std::make_shared<TTransportParts>();
    FTransport->Clock.start();
    FTransport->ClickTimer.setSingleShot(true);
    FTransport->ClickTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTransport->ClickTimer, &QTimer::timeout, this, [this] {
        TTransportParts &t = *FTransport;
        if (t.Clicks.TakeDue(t.Clock.elapsed()))
            mpvClick();
        else if (t.Clicks.Waiting())
            t.ClickTimer.start(t.Clicks.RemainingMs(t.Clock.elapsed()));
    });

    for (QToolButton *play : {ui->BtnPlay, ui->BtnPaused})
        connect(play, &QToolButton::clicked, this, [this] { BtnPlayClick(); });
    connect(ui->BtnStop, &QToolButton::clicked, this, [this] { BtnStopClick(); });
    connect(ui->BtnMinus10, &QToolButton::clicked, this, [this] { BtnMinus10Click(); });
    connect(ui->BtnPlus10, &QToolButton::clicked, this, [this] { BtnPlus10Click(); });
    connect(ui->BtnSpeed, &QToolButton::clicked, this, [this] { BtnSpeedClick(); });
    for (QToolButton *sound : {ui->BtnSound, ui->BtnNoSound})
        connect(sound, &QToolButton::clicked, this, [this] { BtnSoundClick(); });
    auto *speeds = new QActionGroup(PopupMenu1);
    for (QAction *speed : PopupMenu1->actions()) {
        speed->setCheckable(true);
        speeds->addAction(speed);
        connect(speed, &QAction::triggered, this, [this, speed] { MenuSpeedClick(speed); });
    }
    ShowSpeed();
    connect(ui->MenuItem43, &QAction::triggered, this, [this] { MenuItem43Click(); });
    connect(ui->MenuItem41, &QAction::triggered, this, [this] { MenuItem41Click(); });
    connect(ui->MenuItem42, &QAction::triggered, this, [this] { MenuItem42Click(); });

    // Both slider images take the same mouse handlers; so do both seek-bar panels.
    (new TEventHook(this, {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease},
                    [this](QObject *, QEvent *event) {
                        if (event->type() == QEvent::MouseButtonPress)
                            Image1MouseDown(EventX(event));
                        else if (event->type() == QEvent::MouseMove)
                            Image1MouseMove(EventX(event));
                        else
                            Image1MouseUp();
                    }))
        ->Watch(ui->Image1)
        ->Watch(ui->Image2);
    (new TEventHook(this, {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease},
                    [this](QObject *, QEvent *event) {
                        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton
                            && event->type() != QEvent::MouseMove)
                            return;
                        if (event->type() == QEvent::MouseButtonPress)
                            Panel1MouseDown(EventX(event));
                        else if (event->type() == QEvent::MouseMove)
                            Panel1MouseMove(EventX(event));
                        else
                            Panel1MouseUp(EventX(event));
                    }))
        ->Watch(ui->Panel1)
        ->Watch(ui->Panel2);

    mpv->OnPlay = [this](QObject *) { mpvPlay(); };
    mpv->OnPause = [this](QObject *) { mpvPause(); };
    mpv->OnStop = [this](QObject *) { mpvStop(); };
    mpv->OnTimeChanged = [this](QObject *, qint32 position) { mpvTimeChanged(position); };
    mpv->OnClick = [this](QObject *) { VideoClicked(); };
}

void TForm1::UpdatePlayButtons()
{
    ui->BtnPaused->setVisible(FPlaying);
    ui->BtnPlay->setVisible(!FPlaying);
}

void TForm1::mpvPlay()
{
    FPlaying = true;
    UpdatePlayButtons();
}

void TForm1::mpvPause()
{
    FPlaying = false;
    UpdatePlayButtons();
}

void TForm1::mpvStop()
{
    FPlaying = false;
    UpdatePlayButtons();
}

void TForm1::BtnPlayClick()
{
    if (mpv->IsPaused())
        mpv->Resume(false);
    else
        mpv->TogglePause();
    UpdatePlayButtons();
}

void TForm1::mpvClick()
{
    BtnPlayClick();
}

void TForm1::VideoClicked()
{
    TTransportParts &t = *FTransport;
    t.ClickTimer.start(t.Clicks.Click(t.Clock.elapsed()));
}

void TForm1::VideoDoubleClicked()
{
    // The first click of the pair never acts: the pause state stays as it was.
    FTransport->Clicks.DoubleClick();
    FTransport->ClickTimer.stop();
    mpvDblClick();
}

void TForm1::MenuItem43Click()
{
    mpv->Resume(false);
}

void TForm1::MenuItem41Click()
{
    mpv->TogglePause();
}

void TForm1::MenuItem42Click()
{
    ui->MenuItem47->trigger();
}

void TForm1::BtnStopClick()
{
    // Position label and seek bar follow the next time-changed event.
    mpv->Stop();
}

void TForm1::BtnPlus10Click()
{
    mpv->SeekMs(10'000, false);
}

void TForm1::BtnMinus10Click()
{
    mpv->SeekMs(JumpTarget(mpv->GetPositionMs(), -10'000), true);
}

void TForm1::BtnSpeedClick()
{
    PopupMenu1->popup(ui->BtnSpeed->mapToGlobal(QPoint(0, ui->BtnSpeed->height())));
}

void TForm1::MenuSpeedClick(QAction *sender)
{
    FSpeedPercent = static_cast<quint16>(sender->data().toUInt());
    mpv->SetSpeed(FSpeedPercent);
    ShowSpeed();
}

void TForm1::ShowSpeed()
{
    for (QAction *speed : PopupMenu1->actions())
        speed->setChecked(speed->data().toUInt() == FSpeedPercent);
    ui->BtnSpeed->setToolTip(QStringLiteral("Speed ") + SpeedCaption(FSpeedPercent));
}

void TForm1::SetVolumeFromSlider(int x)
{
    const int sliderWidth = ui->Image1->width();
    FVolume = static_cast<quint8>(SliderVolume(x, sliderWidth));
    mpv->SetVolume(FVolume);
    ui->Image2->resize(SliderFill(x, sliderWidth), ui->Image2->height());
    ShowSoundButtons();
}

void TForm1::ShowSoundButtons()
{
    ui->BtnSound->setVisible(FVolume != 0);
    ui->BtnNoSound->setVisible(FVolume == 0);
    const QString hint = QStringLiteral("Volume %1%").arg(FVolume);
    ui->Image1->setToolTip(hint);
    ui->Image2->setToolTip(hint);
    ShowVolumeValue();
}

void TForm1::ApplyVolume(quint8 volume)
{
    FVolume = volume;
    mpv->SetVolume(FVolume);
    ui->Image2->resize(VolumeFillWidth(ui->Image1->width(), FVolume), ui->Image2->height());
    ShowSoundButtons();
}

void TForm1::StepVolume(int delta)
{
    ApplyVolume(static_cast<quint8>(SteppedVolume(FVolume, delta)));
}

void TForm1::JumpBy(qint32 deltaMs)
{
    mpv->SeekMs(JumpTarget(mpv->GetPositionMs(), deltaMs), true);
}

void TForm1::Image1MouseDown(int x)
{
    SetVolumeFromSlider(x);
    ui->Image1->setProperty(kTag, kDragging);
}

void TForm1::Image1MouseMove(int x)
{
    if (ui->Image1->property(kTag).toInt() != kDragging)
        return;
    SetVolumeFromSlider(x);
}

void TForm1::Image1MouseUp()
{
    ui->Image1->setProperty(kTag, 0);
}

void TForm1::BtnSoundClick()
{
    // Before the first item the player reports 0 for any volume; what the window
    // set is then the volume in effect.
    const auto volumeNow = [this](quint8 setByUs) { return mpv->IsInitialized() ? mpv->GetVolume() : setByUs; };
    // Told by which button is shown, also while the panel is hidden in fullscreen.
    if (!ui->BtnSound->isHidden()) {
        FMutedVolume = volumeNow(FVolume);
        FMutedSliderWidth = static_cast<quint8>(ui->Image2->width());
        ui->BtnSound->hide();
        ui->BtnNoSound->show();
        mpv->SetVolume(0);
        ui->Image2->resize(0, ui->Image2->height());
        FVolume = volumeNow(0);
    } else {
        ui->BtnSound->show();
        ui->BtnNoSound->hide();
        mpv->SetVolume(FMutedVolume);
        ui->Image2->resize(FMutedSliderWidth, ui->Image2->height());
        FVolume = volumeNow(FMutedVolume);
    }
    ShowSoundButtons();
}

void TForm1::Panel1MouseDown(int x)
{
    const TScrubSeek seek = FTransport->Scrub.Press(x, FDuration, ui->Panel1->width());
    mpv->SeekMs(seek.PositionMs, true);
    ShowPosition(seek.PositionMs);
}

void TForm1::Panel1MouseMove(int x)
{
    // While the button is held: fast keyframe seeks, and the label follows the pointer.
    if (const std::optional<TScrubSeek> seek = FTransport->Scrub.Move(x)) {
        mpv->Command({QStringLiteral("seek"), QString::number(seek->PositionMs / 1000.0, 'f', 3),
                      QStringLiteral("absolute+keyframes")});
        ShowPosition(seek->PositionMs);
    }
}

void TForm1::Panel1MouseUp(int x)
{
    if (const std::optional<TScrubSeek> seek = FTransport->Scrub.Release(x)) {
        mpv->SeekMs(seek->PositionMs, true);
        ShowPosition(seek->PositionMs);
    }
}

void TForm1::ShowPosition(qint32 position)
{
    ui->Panel2->resize(SeekBarFill(ui->Panel1->width(), position, FDuration), ui->Panel2->height());
    ui->CurTime->setText(TimeText(position));
    ShowSeekValue(position);
}

void TForm1::mpvTimeChanged(qint32 position)
{
    // A drag on the seek bar shows where the pointer is, not where the player got to.
    if (!FTransport->Scrub.Active())
        ShowPosition(position);
    if (IdleMilliseconds() <= kParkAfterMs)
        RestoreCursor();
    else
        ParkCursor();
    ResumeTimeChanged(position);
    ChaptersTimeChanged(position);
}

quint32 TForm1::IdleMilliseconds()
{
    return FTransport->IdleClock.IdleMilliseconds();
}

void TForm1::ParkCursor()
{
    if (FCursorParked)
        return;
    FSavedCursorPos = platform::PointerPosition();
    FCursorParked = true;
    // Past the right edge of the primary screen; the system keeps it at the edge.
    platform::SetPointerPosition(QPoint(platform::GetScreenMetrics().PrimarySize.width() + 10, 0));
}

void TForm1::RestoreCursor()
{
    if (!FCursorParked)
        return;
    platform::SetPointerPosition(FSavedCursorPos);
    FCursorParked = false;
}
