// Playback adjustments: subtitle and audio delays, the A-B loop, aspect ratio, rotation,
// the picture equalizer, hardware decoding, the audio output device, the mouse wheel
// and Help › Keyboard shortcuts. Each goes to libmpv's own property.
#include "app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>
#include <QWheelEvent>

#include <utility>

#include "app/eventhook.h"
#include "common/menucaption.h"
#include "common/timetext.h"
#include "dialogs/equalizerdlg.h"
#include "dialogs/keysdlg.h"
#include "player/mpvplayer.h"
#include "store/itemmemory.h"
#include "widgets/chaptermarks.h"
#include "ui_mainwindow.h"

namespace {
// A later message replaces an earlier one at once, so quick repeated steps do not queue up behind
// this time.
constexpr int kAdjustMessageMs = 3000;
// One notch of a common wheel; finer wheels and touchpads add up to it.
constexpr int kWheelNotch = 120;
constexpr int kWheelSeekMs = 5000;
constexpr int kWheelVolumeStep = 5;

// Each adjustment's one way to libmpv, for a change and for a new item alike.
void SendDelay(TMPVPlayer &player, const char *property, qint32 ms)
{
    // The whole delay is sent, not the step, so sending it twice does no harm. QString::number
    // ignores the locale and writes a decimal point; 'g' also drops trailing zeros.
    player.Command({QStringLiteral("set"), QString::fromLatin1(property), QString::number(DelaySeconds(ms), 'g', 12)});
}
void SendAspect(TMPVPlayer &player, int index)
{
    // The index is used unchecked, so callers pass FAdjust.AspectIndex, which SetAspect keeps
    // inside the table.
    player.Command({QStringLiteral("set"), QStringLiteral("video-aspect-override"), QString::fromLatin1(kAspectChoices[index].Value)});
}
void SendRotation(TMPVPlayer &player, int degrees)
{
    player.Command({QStringLiteral("set"), QStringLiteral("video-rotate"), qint64(degrees)});
}
} // namespace

// Makes the menu items that come from tables and ties each action to its handler. The handlers
// hang on triggered, not toggled: ShowAdjustments calls setChecked, which emits toggled but not
// triggered, so showing the state never sends it to the player again.
void TMainWindow::BindAdjustments()
{
    connect(ui->actionSubtitlesDelayLater, &QAction::triggered, this, [this] { StepSubtitleDelay(kDelayStepMs); });
    connect(ui->actionSubtitlesDelayEarlier, &QAction::triggered, this, [this] { StepSubtitleDelay(-kDelayStepMs); });
    // A step of 0 means "back to no delay", so one method serves all three items.
    connect(ui->actionSubtitlesDelayReset, &QAction::triggered, this, [this] { StepSubtitleDelay(0); });
    connect(ui->actionAudioDelayLater, &QAction::triggered, this, [this] { StepAudioDelay(kDelayStepMs); });
    connect(ui->actionAudioDelayEarlier, &QAction::triggered, this, [this] { StepAudioDelay(-kDelayStepMs); });
    connect(ui->actionAudioDelayReset, &QAction::triggered, this, [this] { StepAudioDelay(0); });
    // "+" is Shift+= on most keyboards; Ctrl+= is the same key unshifted.
    ui->actionAudioDelayLater->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(ui->actionVideoEqualizer, &QAction::triggered, this, [this] { VideoEqualizerClick(); });
    connect(ui->actionVideoABLoop, &QAction::triggered, this, [this] { VideoABLoopClick(); });
    connect(ui->actionOptionsHardwareDecoding, &QAction::triggered, this, [this] { OptionsHardwareDecodingClick(); });
    connect(ui->actionHelpKeys, &QAction::triggered, this, [this] { HelpKeysClick(); });

    FAspectGroup = new QActionGroup(ui->menuVideoAspect);
    // The items must be added in table order: ShowAdjustments compares an action's place in the
    // group with FAdjust.AspectIndex.
    for (size_t i = 0; i < kAspectChoices.size(); ++i) {
        QAction *choice = ui->menuVideoAspect->addAction(QString::fromLatin1(kAspectChoices[i].Caption));
        choice->setObjectName(QStringLiteral("actionVideoAspect%1").arg(i));
        choice->setCheckable(true);
        FAspectGroup->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, i] { SetAspect(static_cast<int>(i)); });
    }
    FRotationGroup = new QActionGroup(ui->menuVideoRotation);
    for (int degrees = 0; degrees < 360; degrees += 90) {
        QAction *choice = ui->menuVideoRotation->addAction(QStringLiteral("%1\u00b0").arg(degrees));
        choice->setObjectName(QStringLiteral("actionVideoRotation%1").arg(degrees));
        choice->setCheckable(true);
        // ShowAdjustments finds the checked rotation by this number, not by its place in the
        // group.
        choice->setData(degrees);
        FRotationGroup->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, degrees] { SetRotation(degrees); });
    }
    ui->menuVideoRotation->addSeparator();
    QAction *turn = ui->menuVideoRotation->addAction(QStringLiteral("Turn &right"));
    turn->setObjectName(QStringLiteral("actionVideoRotateRight"));
    turn->setShortcut(QKeySequence(Qt::Key_R));
    // The current rotation is read when the item is chosen, so repeated turns add up. The item is
    // left out of FRotationGroup because it is a step and not a state to check.
    connect(turn, &QAction::triggered, this, [this] { SetRotation(TurnedBy(FAdjust.RotationDegrees, 90)); });

    auto *devices = new QActionGroup(ui->menuAudioDevice);
    // ShowAudioDevices finds the group again by this name. As a child of the menu it outlives the
    // device items, which are made anew at each showing.
    devices->setObjectName(QStringLiteral("audioDeviceGroup"));
    connect(ui->menuAudioDevice, &QMenu::aboutToShow, this, [this] { ShowAudioDevices(); });
    ui->separatorAudioTracks->setSeparator(true);

    // Their shortcuts work in fullscreen too, where the menu bar is hidden.
    addActions({ui->actionSubtitlesDelayLater, ui->actionSubtitlesDelayEarlier, ui->actionSubtitlesDelayReset,
                ui->actionAudioDelayLater, ui->actionAudioDelayEarlier, ui->actionAudioDelayReset,
                ui->actionVideoEqualizer, ui->actionVideoABLoop, turn, ui->actionHelpKeys});

    // The wheel: over the video and the seek bar it seeks, over the volume bar it sets the volume.
    // Taken where it is handled, so a parent that is watched too does not act on it again.
    (new TEventHook(this, {QEvent::Wheel}, TEventHook::TFilter([this](QObject *, QEvent *event) {
        WheelSeek(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    })))->Watch(mpv.get())->Watch(ui->seekBar)->Watch(ui->seekBarFill);
    (new TEventHook(this, {QEvent::Wheel}, TEventHook::TFilter([this](QObject *, QEvent *event) {
        WheelVolume(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    })))->Watch(ui->volumeBar)->Watch(ui->volumeBarFill);
    // Keys of the key table, shown beside their menu items. Only shown: the table answers
    // them (with its focus rules), so the shortcut is live only while its menu is open,
    // where the key is the item's own mnemonic anyway.
    const std::pair<QAction *, QKeySequence> shownKeys[] = {
        {ui->actionVideoScreenshot, QKeySequence(Qt::Key_S)},
        {ui->actionVideoMenuScreenshot, QKeySequence(Qt::Key_S)},
        {ui->actionVideoMenuFullscreen, QKeySequence(Qt::Key_F)},
    };
    for (const auto &[item, key] : shownKeys) {
        item->setShortcut(key);
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    // Decoding on the graphics card where one fits, as the option's check mark says;
    // config.ini may say otherwise at the first showing.
    mpv->AddOption(QStringLiteral("hwdec=auto-safe"));
    // Comes after both groups are filled, since it walks their actions.
    ShowAdjustments();
}

// The adjusting methods call this after storing the new value, so the text tells the value kept,
// not the one asked for.
void TMainWindow::SayAdjustment(const QString &text)
{
    ui->statusBar->showMessage(text, kAdjustMessageMs);
    mpv->ShowText(text);
}

// Changes the stored delay by the step and sends the sum. With 200 stored, a step of 100 gives 300
// and a step of -300 gives -100; a step of 0 gives 0 whatever was stored.
void TMainWindow::StepSubtitleDelay(qint32 deltaMs)
{
    FAdjust.SubtitleDelayMs = deltaMs == 0 ? 0 : FAdjust.SubtitleDelayMs + deltaMs;
    SendDelay(*mpv, "sub-delay", FAdjust.SubtitleDelayMs);
    ShowAdjustments();
    SayAdjustment(QStringLiteral("Subtitle delay: ") + DelayText(FAdjust.SubtitleDelayMs));
}

// Works as StepSubtitleDelay does, on its own field and property, so the two delays do not affect
// each other.
void TMainWindow::StepAudioDelay(qint32 deltaMs)
{
    FAdjust.AudioDelayMs = deltaMs == 0 ? 0 : FAdjust.AudioDelayMs + deltaMs;
    SendDelay(*mpv, "audio-delay", FAdjust.AudioDelayMs);
    ShowAdjustments();
    SayAdjustment(QStringLiteral("Audio delay: ") + DelayText(FAdjust.AudioDelayMs));
}

void TMainWindow::SetAspect(int index)
{
    // An index outside the table becomes 0, the first choice. The lines below read the stored
    // index and not the argument, so player, menu and message agree.
    FAdjust.AspectIndex = index >= 0 && index < int(kAspectChoices.size()) ? index : 0;
    SendAspect(*mpv, FAdjust.AspectIndex);
    ShowAdjustments();
    SayAdjustment(QStringLiteral("Aspect ratio: ") + QString::fromLatin1(kAspectChoices[FAdjust.AspectIndex].Caption));
}

void TMainWindow::SetRotation(int degrees)
{
    // What follows uses the validated value, so the check mark can match one of the menu's items.
    FAdjust.RotationDegrees = ValidRotation(degrees);
    SendRotation(*mpv, FAdjust.RotationDegrees);
    ShowAdjustments();
    SayAdjustment(QStringLiteral("Rotation: %1\u00b0").arg(FAdjust.RotationDegrees));
}

void TMainWindow::VideoEqualizerClick()
{
    // Made at first use and then kept; the window owns it as its parent. While FEqualizer is null,
    // StartItemAdjustments has no dialog to refresh.
    if (!FEqualizer) {
        FEqualizer = new TEqualizerDlg(this);
        FEqualizer->Changed = [this](int control, int value) { SetEqualizer(control, value); };
    }
    // Filled at every opening, so the sliders start from the values held for the current item.
    FEqualizer->ShowValues(FAdjust.Equalizer);
    ShowPlain(FEqualizer);
}

// Called by the dialog for each change. The value is stored as well as sent, so a reopened dialog
// shows it. It lasts for this item: StartItemAdjustments sets every control back to 0, and
// CurrentItemMemory does not carry the equalizer.
void TMainWindow::SetEqualizer(int control, int value)
{
    // The control number indexes both the stored values and the property table, so it is checked
    // before either is touched.
    if (control < 0 || control >= int(kEqualizerControls.size()))
        return;
    FAdjust.Equalizer[control] = value;
    mpv->Command({QStringLiteral("set"), QString::fromLatin1(kEqualizerControls[control].Property), qint64(value)});
}

// One command steps through the loop's states: the next state comes from the old one and the
// playing position, and the player is told just when a full loop begins or ends.
void TMainWindow::VideoABLoopClick()
{
    if (FCurrentFile.isEmpty() || !mpv->IsInitialized() || FDuration <= 0) {
        ui->statusBar->showMessage(QStringLiteral("A-B loop: nothing is playing"), kAdjustMessageMs);
        return;
    }
    if (RefuseTransport())
        return;
    // The old state is kept to tell "a loop was switched off" from "only the start is set". With
    // the start alone, neither state is active and nothing is sent; when an active loop is given
    // up, the second branch stops it in the player.
    const TABLoop before = FAdjust.Loop;
    FAdjust.Loop = before.Pressed(mpv->GetPositionMs());
    if (FAdjust.Loop.Active())
        mpv->SetABLoop(*FAdjust.Loop.AMs, *FAdjust.Loop.BMs, 0);
    else if (before.Active())
        mpv->SetABLoop(0, 0, -1);
    ShowABLoop();
    SayAdjustment(ABLoopText(FAdjust.Loop));
}

void TMainWindow::ClearABLoop()
{
    // libmpv keeps its loop over pauses, frame steps and item changes: it goes there too.
    if (FAdjust.Loop.Active())
        mpv->SetABLoop(0, 0, -1);
    // With no point set there is nothing to redraw. A lone start point does get past this: the
    // player never heard of it, but the seek bar and the menu show it.
    if (FAdjust.Loop == TABLoop{})
        return;
    FAdjust.Loop = {};
    ShowABLoop();
}

// Brings the seek bar marks, the menu caption and the loop mode into line with FAdjust.Loop. The
// caption names what the next press will do, so it has three forms: no point, start only, and
// both.
void TMainWindow::ShowABLoop()
{
    const TABLoop &loop = FAdjust.Loop;
    // The marks are made in BindChapters; before that there is nothing to draw on.
    if (ChapterMarks)
        ChapterMarks->SetLoop(loop.AMs, loop.BMs);
    ui->actionVideoABLoop->setText(loop.Active() ? QStringLiteral("Clear A-&B loop")
                                   : loop.AMs    ? QStringLiteral("Set A-&B loop end")
                                                 : QStringLiteral("Set A-&B loop start"));
    ShowLoopMode();
}

void TMainWindow::OptionsHardwareDecodingClick()
{
    // Qt flips a checkable action before it emits triggered, so this is already the new choice.
    const bool on = ui->actionOptionsHardwareDecoding->isChecked();
    SendLastingOption(on ? QStringLiteral("hwdec=auto-safe") : QStringLiteral("hwdec=no"));
    QString text = on ? QStringLiteral("Hardware decoding: automatic") : QStringLiteral("Hardware decoding: off");
    if (mpv->IsInitialized() && !FCurrentFile.isEmpty()) {
        // The setting is only a wish, so the message adds what the player reports as in use. An
        // empty answer or "no" counts as software decoding.
        const QString current = mpv->GetPropertyString("hwdec-current");
        text += current.isEmpty() || current == QLatin1String("no")
                    ? QStringLiteral(" (decoding in software)")
                    : QStringLiteral(" (decoding with %1)").arg(current);
    }
    ui->statusBar->showMessage(text, kAdjustMessageMs);
}

// Builds the list afresh each time the menu is about to open, so devices plugged in or removed
// since then are reflected.
void TMainWindow::ShowAudioDevices()
{
    QMenu *menu = ui->menuAudioDevice;
    auto *group = menu->findChild<QActionGroup *>(QStringLiteral("audioDeviceGroup"));
    // actions() returns a copy of the list, so deleting items does not upset the loop. A deleted
    // action leaves its menu and its group by itself.
    for (QAction *old : menu->actions())
        delete old;
    QVector<TAudioDevice> devices = mpv->AudioDevices();
    // libmpv lists its default first as "auto"; without a list there is still the default.
    if (devices.isEmpty() || devices.first().Name != QLatin1String(kDefaultAudioDevice))
        devices.prepend({QString::fromLatin1(kDefaultAudioDevice), QString()});
    // An empty FAudioDevice stands for the default. A chosen device that is absent from the list
    // leaves no item checked.
    const QString chosen = FAudioDevice.isEmpty() ? QString::fromLatin1(kDefaultAudioDevice) : FAudioDevice;
    for (const TAudioDevice &device : devices) {
        const bool isDefault = device.Name == QLatin1String(kDefaultAudioDevice);
        QAction *item = menu->addAction(LiteralCaption(isDefault ? QStringLiteral("Default") : device.Description));
        item->setCheckable(true);
        item->setChecked(device.Name == chosen);
        item->setData(device.Name);
        group->addAction(item);
        // The name is captured by value, because the device list is gone by the time an item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, name = device.Name] { SetAudioDevice(name); });
    }
}

void TMainWindow::SetAudioDevice(const QString &name)
{
    // The default is stored as an empty name, which CheckAudioDevice takes as nothing to look for.
    // The player still gets the default's real name in the option.
    FAudioDevice = name == QLatin1String(kDefaultAudioDevice) ? QString() : name;
    SendLastingOption(QStringLiteral("audio-device=") + name);
    ui->statusBar->showMessage(QStringLiteral("Sound plays on ")
                                   + (FAudioDevice.isEmpty() ? QStringLiteral("the default device") : name),
                               kAdjustMessageMs);
}

// Looks once whether the remembered device exists, when a file has loaded. The flag is set only
// when there is a device to look for, so loads with the default chosen do not use up the check.
void TMainWindow::CheckAudioDevice()
{
    if (FAudioDeviceChecked || FAudioDevice.isEmpty())
        return;
    FAudioDeviceChecked = true;
    if (AudioDeviceAvailable(mpv->AudioDevices(), FAudioDevice))
        return;
    // The choice stays remembered: the device may come back (headphones plugged in again).
    SendLastingOption(QStringLiteral("audio-device=") + QString::fromLatin1(kDefaultAudioDevice));
    // Shown without a time limit, unlike the other messages here, so it stays until another
    // message replaces or clears it.
    ui->statusBar->showMessage(
        QStringLiteral("The audio device %1 is not there; sound plays on the default device").arg(FAudioDevice));
}

void TMainWindow::HelpKeysClick()
{
    if (!FKeys)
        FKeys = new TKeysDlg(this);
    // Gathered at each opening, so the list follows the menus as they are now. The wheel has no
    // action to read from; its row is written by hand and must follow the hooks set in
    // BindAdjustments.
    QVector<TKeyHelp> keys = KeyTableHelp();
    keys += MenuKeyHelp(ui->menuBar->actions());
    keys.append({QStringLiteral("Wheel"), QStringLiteral("Over the video or the seek bar: seek; over the volume: volume")});
    FKeys->ShowKeys(keys);
    ShowPlain(FKeys);
}

// Sets up a new item from what was remembered of it, or from the defaults when there is nothing.
// Tracks are left to AdjustmentsFileLoaded, which needs the loaded file's track list.
void TMainWindow::StartItemAdjustments(const std::optional<TItemMemory> &memory)
{
    const TItemMemory m = memory.value_or(TItemMemory{});
    // Must come before FAdjust is reset: it reads the old loop to learn whether the player has one
    // to stop. After the reset the old loop would go on in the new item.
    ClearABLoop();
    FAdjust = {};
    FAdjust.SubtitleDelayMs = m.SubtitleDelayMs;
    FAdjust.AudioDelayMs = m.AudioDelayMs;
    FAdjust.AspectIndex = AspectIndexOf(m.Aspect);
    FAdjust.RotationDegrees = ValidRotation(m.Rotation);
    // libmpv keeps these from item to item: each is set for every item.
    SendDelay(*mpv, "sub-delay", FAdjust.SubtitleDelayMs);
    SendDelay(*mpv, "audio-delay", FAdjust.AudioDelayMs);
    SendAspect(*mpv, FAdjust.AspectIndex);
    SendRotation(*mpv, FAdjust.RotationDegrees);
    // The remembered item holds no equalizer values, so every control goes to 0, matching the
    // values just reset in FAdjust.
    for (const TEqualizerControl &control : kEqualizerControls)
        mpv->Command({QStringLiteral("set"), QString::fromLatin1(control.Property), qint64(0)});
    if (FEqualizer)
        FEqualizer->ShowValues(FAdjust.Equalizer);
    ShowAdjustments();
    ShowABLoop();
}

// Finishes the setup once the file's tracks are known. The device check comes first, because it is
// needed for items with no memory too.
void TMainWindow::AdjustmentsFileLoaded()
{
    CheckAudioDevice();
    if (!FItemMemory)
        return;
    // Taken out as it is read, so it applies to one load; a later load without a new memory keeps
    // the tracks as they are.
    const TItemMemory memory = *std::exchange(FItemMemory, std::nullopt);
    const TMPVPlayerTrackList &tracks = mpv->TrackList();
    if (memory.Audio) {
        const int index = RememberedTrackIndex(tracks, 1, *memory.Audio);
        // No match gives a negative index, and the player's own choice stands. A track already
        // playing is not selected again.
        if (index >= 0 && !tracks[index].Selected)
            mpv->SelectTrack(index);
    }
    if (memory.Subtitle) {
        // Id 0 means subtitles were switched off, which differs from no remembered subtitle: the
        // first turns them off, the second leaves the player's choice.
        if (memory.Subtitle->Id == 0) {
            mpv->Command({QStringLiteral("set"), QStringLiteral("sid"), QStringLiteral("no")});
        } else {
            const int index = RememberedTrackIndex(tracks, 2, *memory.Subtitle);
            if (index >= 0 && !tracks[index].Selected)
                mpv->SelectTrack(index);
        }
    }
}

// Collects what StartItemAdjustments and AdjustmentsFileLoaded later restore. The loop and the
// equalizer are left out and so start anew with each item.
TItemMemory TMainWindow::CurrentItemMemory() const
{
    TItemMemory m;
    m.Audio = ChosenTrack(mpv->TrackList(), 1);
    m.Subtitle = ChosenTrack(mpv->TrackList(), 2);
    m.SubtitleDelayMs = FAdjust.SubtitleDelayMs;
    m.AudioDelayMs = FAdjust.AudioDelayMs;
    // The first choice is left as the empty default rather than written out.
    if (FAdjust.AspectIndex != 0)
        m.Aspect = QString::fromLatin1(kAspectChoices[FAdjust.AspectIndex].Value);
    m.Rotation = FAdjust.RotationDegrees;
    return m;
}

// Redraws the delay titles and the check marks from FAdjust. The loop has its own ShowABLoop.
void TMainWindow::ShowAdjustments()
{
    ui->menuSubtitlesDelay->setTitle(QStringLiteral("&Delay: ") + DelayText(FAdjust.SubtitleDelayMs));
    ui->menuAudioDelay->setTitle(QStringLiteral("&Delay: ") + DelayText(FAdjust.AudioDelayMs));
    const QList<QAction *> aspects = FAspectGroup->actions();
    for (int i = 0; i < aspects.size(); ++i)
        aspects[i]->setChecked(i == FAdjust.AspectIndex);
    for (QAction *rotation : FRotationGroup->actions())
        rotation->setChecked(rotation->data().toInt() == FAdjust.RotationDegrees);
}

// Turns wheel movement into whole notches and keeps the rest. Three moves of 50 make 50, 100 and
// 150: the third gives one notch, a 5 second seek, and leaves 30. Division rounds toward zero, so
// -150 gives -1 and leaves -30.
void TMainWindow::WheelSeek(int angleDelta)
{
    FWheelRest += angleDelta;
    const int notches = FWheelRest / kWheelNotch;
    FWheelRest %= kWheelNotch;
    // RefuseTransport stands last because it shows a message: a partial notch, or a wheel turned
    // with nothing playing, stays silent.
    if (notches == 0 || FCurrentFile.isEmpty() || !mpv->IsInitialized() || RefuseTransport())
        return;
    JumpBy(notches * kWheelSeekMs);
}

// Counts notches as WheelSeek does, but needs no open item, and long work does not refuse it. A
// movement of 240 is two notches and raises the volume by 10.
void TMainWindow::WheelVolume(int angleDelta)
{
    FWheelRest += angleDelta;
    const int notches = FWheelRest / kWheelNotch;
    FWheelRest %= kWheelNotch;
    if (notches != 0)
        StepVolume(notches * kWheelVolumeStep);
}
