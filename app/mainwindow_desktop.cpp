// The desktop's view of the player: media keys, panel widgets and the screensaver.
#include "app/mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

#include "store/settings.h"
#include "common/transportmath.h"
#include "platform/desktopsession.h"
#include "player/mpvplayer.h"
#include "playlist/itemaddress.h"
#include "playlist/playlistmodel.h"
#include "ui_mainwindow.h"

namespace {
// How often the desktop's copy of the state is brought up to date.
constexpr int kSampleMs = 500;
constexpr int kLeftOutShownMs = 10000;
} // namespace

void TMainWindow::EnableDesktopIntegration()
{
    if (FDesktop)
        return;
    platform::TMediaCommands c;
    // While long work moves the player (a sheet), the desktop's commands are refused.
    c.Play = [this] {
        if (RefuseTransport())
            return;
        if (mpv->IsPaused())
            VideoMenuPlayClick();
    };
    c.Pause = [this] {
        if (RefuseTransport())
            return;
        if (mpv->IsInitialized() && !mpv->IsPaused())
            mpv->TogglePause();
    };
    c.PlayPause = [this] {
        if (!RefuseTransport())
            PlayButtonClick();
    };
    c.Stop = [this] {
        if (!RefuseTransport())
            StopButtonClick();
    };
    c.Next = [this] { NextButtonClick(); };
    c.Raise = [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    };
    c.Quit = [this] { close(); };
    c.Seek = [this](qint64 offsetMs) {
        if (RefuseTransport())
            return;
        const qint32 target = JumpTarget(mpv->GetPositionMs(), static_cast<qint32>(std::clamp<qint64>(offsetMs, -INT32_MAX, INT32_MAX)));
        mpv->SeekMs(target, true);
        FDesktop->NotifySeeked(target);
    };
    c.SetPosition = [this](qint64 positionMs) {
        if (RefuseTransport())
            return;
        mpv->SeekMs(static_cast<qint32>(positionMs), true);
        FDesktop->NotifySeeked(positionMs);
    };
    c.SetVolume = [this](double level) {
        if (const std::optional<int> percent = VolumePercentForLevel(level))
            ApplyVolume(static_cast<quint8>(*percent));
    };
    c.SetRate = [this](double rate) {
        if (RefuseTransport())
            return;
        // The window's own speed, so the menu's check and the speed keys go on from it.
        if (const std::optional<int> percent = SpeedPercentForRate(rate))
            SetSpeed(*percent);
    };
    c.OpenItems = [this](const QStringList &items) { OpenHandedItems(items); };
    c.OpenUri = [this](const QString &uri) { OpenSentAddress(uri); };
    FDesktop = new platform::TDesktopSession(QString::fromLatin1(platform::kMediaBusName), std::move(c), this);
    if (!FDesktop->IsConnected())
        return; // no session bus: nothing to tell
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { SampleDesktopState(); });
    timer->start(kSampleMs);
    SampleDesktopState();
}

void TMainWindow::SampleDesktopState()
{
    using Status = platform::TMediaState::Status;
    platform::TMediaState s;
    s.Volume = FVolume / 100.0;
    s.Url = FCurrentFile.isEmpty() ? QString() : ItemUrl(FCurrentFile).toString(QUrl::FullyEncoded);
    s.CanGoNext = NextClipIndex(*FPlaylist, FCurrentFile) >= 0;
    if (mpv->IsInitialized() && !FCurrentFile.isEmpty()) {
        s.LengthMs = FDuration;
        s.PositionMs = mpv->GetPositionMs();
        s.Rate = mpv->GetDoubleProperty("speed");
        if (s.Rate <= 0)
            s.Rate = 1;
        s.Title = mpv->GetPropertyString("media-title");
        if (FPlaying)
            s.PlaybackStatus = Status::Playing;
        else
            s.PlaybackStatus = s.PositionMs == 0 ? Status::Stopped : Status::Paused;
        s.ShowsVideo = !FOpening && PictureKind() == TPictureKind::Moving;
    }
    if (s.Title.isEmpty())
        s.Title = FIsAddress ? FCurrentFile : QFileInfo(FCurrentFile).fileName();

    const qint64 now = FDesktopClock.isValid() ? FDesktopClock.restart() : (FDesktopClock.start(), 0);
    if (platform::IsPositionJump(FDesktop->State(), s, now) && s.PlaybackStatus != Status::Stopped)
        FDesktop->NotifySeeked(s.PositionMs);
    FDesktop->Update(s);
}

void TMainWindow::OpenSentAddress(const QString &uri)
{
    // Any program on the bus may send one, a sandboxed one too: it is trusted no more
    // than a list from the web.
    const QString item = ItemFromInput(uri, QDir::rootPath());
    if (!MayOpenFromList(item)) {
        ui->statusBar->showMessage(LeftOutAddressMessage(), kLeftOutShownMs);
        return;
    }
    OpenHandedItems({item});
}

void TMainWindow::OpenHandedItems(const QStringList &items)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // Absolute already when another start sent them; an MPRIS address may be a file:// URL.
    const QStringList own = ItemsFromInput(items, QDir::rootPath());
    // While long work keeps the item from changing, nothing handed over is lost: it is listed.
    if (Busy() != TBusyWork::None) {
        QHash<QString, qint64> lengths;
        AddTextsToPlaylist(ExpandListFiles(own, lengths));
        ShowListedLengths(lengths);
        RefuseItemChange();
        return;
    }
    OpenItems(own);
}
