// Accessibility and keyboard access: what assistive technology hears of the window and
// how every panel control is reached and worked from the keyboard.
#include "app/mainwindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/accessibility.h"
#include "app/accessiblewidgets.h"
#include "app/eventhook.h"
#include "common/keytable.h"
#include "common/transportmath.h"
#include "player/mpvplayer.h"
#include "playlist/playlistfilter.h"
#include "playlist/playlistmodel.h"
#include "ui_mainwindow.h"

void TMainWindow::BindAccessibility()
{
    FSeekAccess = new TSliderAccess(ui->seekBar);
    FSeekAccess->OnStep = [this](TSliderStep step) {
        switch (step) {
        case TSliderStep::Decrease:
            JumpBy(-KeySeekMs);
            break;
        case TSliderStep::Increase:
            JumpBy(KeySeekMs);
            break;
        case TSliderStep::ToMinimum:
            mpv->SeekMs(0, true);
            break;
        case TSliderStep::ToMaximum:
            if (FDuration > 0)
                mpv->SeekMs(static_cast<qint32>(FDuration), true);
            break;
        }
    };
    FSeekAccess->OnSetValue = [this](double seconds) {
        mpv->SeekMs(static_cast<qint32>(qBound<qint64>(0, qRound64(seconds * 1000), qMax<qint64>(0, FDuration))), true);
    };
    FVolumeAccess = new TSliderAccess(ui->volumeBar);
    FVolumeAccess->OnStep = [this](TSliderStep step) {
        switch (step) {
        case TSliderStep::Decrease:
            StepVolume(-KeyVolumeStep);
            break;
        case TSliderStep::Increase:
            StepVolume(KeyVolumeStep);
            break;
        case TSliderStep::ToMinimum:
            StepVolume(-100);
            break;
        case TSliderStep::ToMaximum:
            StepVolume(100);
            break;
        }
    };
    FVolumeAccess->OnSetValue = [this](double percent) { StepVolume(qBound(0, qRound(percent), 100) - FVolume); };
    ShowSeekValue(0);
    ShowVolumeValue();

    // Names after the sliders are attached: naming a widget makes its accessible face.
    for (const TControlText &text : ControlTexts()) {
        QWidget *control = findChild<QWidget *>(QLatin1String(text.ObjectName));
        if (!control)
            continue;
        if (text.Name)
            control->setAccessibleName(QString::fromUtf8(text.Name));
        control->setAccessibleDescription(QString::fromUtf8(text.Description));
    }

    // The find box's clear button is Qt's own: an icon with no text, which a screen
    // reader would call only "button".
    for (QToolButton *clear : FPlaylistFind->findChildren<QToolButton *>()) {
        clear->setAccessibleName(QStringLiteral("Clear find text"));
        clear->setAccessibleDescription(QStringLiteral("Empties the find box: every playlist row shows again"));
    }

    // Panel controls are reached with Tab; a click leaves the focus where it was, so
    // the arrow keys stay the player's after using the mouse.
    QWidget *const order[] = {mpv.get(),       ui->playlistGrid,          ui->seekBar,     ui->playButton,     ui->pauseButton,
                              ui->stopButton,     ui->rewindButton,  ui->forwardButton,  ui->previousButton, ui->nextButton,     ui->playlistButton,
                              ui->loopButton,     ui->volumeBar,      ui->unmuteButton, ui->muteButton,    ui->speedButton,
                              ui->fullscreenButton};
    for (QWidget *control : order)
        if (control->parentWidget() == ui->controlPanel)
            control->setFocusPolicy(Qt::TabFocus);
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Tab leaves the grid instead of walking its cells.
    ui->playlistGrid->setTabKeyNavigation(false);
    new TFocusRing(ui->controlPanel);
    // The window opens with the video focused: every player key works at once.
    mpv->setFocus(Qt::OtherFocusReason);

    // Play/pause and mute/unmute are pairs of buttons in one place: when the focused one
    // gives way to the other, the focus goes to the other once it is shown.
    const std::pair<QWidget *, QWidget *> pairs[] = {{ui->playButton, ui->pauseButton}, {ui->pauseButton, ui->playButton},
                                                     {ui->muteButton, ui->unmuteButton}, {ui->unmuteButton, ui->muteButton}};
    for (const auto &[button, partner] : pairs) {
        (new TEventHook(this, {QEvent::Hide}, [partner = QPointer<QWidget>(partner)](QObject *watched, QEvent *) {
            if (!static_cast<QWidget *>(watched)->hasFocus())
                return;
            QTimer::singleShot(0, partner, [partner] {
                if (partner && partner->isVisible())
                    partner->setFocus(Qt::TabFocusReason);
            });
        }))->Watch(button);
    }

    // A focused button is pressed with Enter. Space stays the player's play/pause key
    // (the key preview has acted on it), so it does not press the button as well.
    auto *buttonKeys = new TEventHook(this, {QEvent::KeyPress, QEvent::KeyRelease},
                                      TEventHook::TFilter([](QObject *watched, QEvent *event) {
                                          const auto *key = static_cast<QKeyEvent *>(event);
                                          if (key->key() == Qt::Key_Space)
                                              return true;
                                          if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                                              return false;
                                          if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                                              static_cast<QToolButton *>(watched)->click();
                                          return true;
                                      }));
    for (QToolButton *button : ui->controlPanel->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        buttonKeys->Watch(button);

    // Enter on the grid plays the selected item, as a click on its row does.
    (new TEventHook(this, {QEvent::KeyPress}, TEventHook::TFilter([this](QObject *, QEvent *event) {
                        const int key = static_cast<QKeyEvent *>(event)->key();
                        if (key != Qt::Key_Return && key != Qt::Key_Enter)
                            return false;
                        const int row = FPlaylistView->ItemRow(ui->playlistGrid->currentIndex().row());
                        if (row >= 0) {
                            const QString item = FPlaylist->Item(row);
                            PlayItem(item);
                        }
                        return true;
                    })))
        ->Watch(ui->playlistGrid);
    FPlaylist->SetRowReader(PlaylistRowText);

    // Status messages are announced: the bar paints its message itself, so its
    // accessible name carries it, and the name change is the announcement.
    connect(ui->statusBar, &QStatusBar::messageChanged, this, [this](const QString &message) {
        ui->statusBar->setAccessibleName(message.isEmpty() ? QStringLiteral("Status") : message);
    });
}

void TMainWindow::ShowSeekValue(qint32 positionMs)
{
    if (!FSeekAccess)
        return;
    TSliderAccess::TValue value;
    value.Current = positionMs / 1000;
    value.Maximum = qMax<qint64>(0, FDuration) / 1000;
    value.Step = KeySeekMs / 1000;
    value.Text = SeekValueText(positionMs, FDuration);
    FSeekAccess->SetValue(value);
}

void TMainWindow::ShowVolumeValue()
{
    if (!FVolumeAccess)
        return;
    TSliderAccess::TValue value;
    value.Current = FVolume;
    value.Maximum = 100;
    value.Step = KeyVolumeStep;
    value.Text = VolumeValueText(FVolume);
    FVolumeAccess->SetValue(value);
}

void TMainWindow::AccessibilityFileLoaded()
{
    if (FDuration > 0)
        FPlaylist->SetLength(FCurrentFile, FDuration);
    ShowSeekValue(mpv->GetPositionMs());
}
