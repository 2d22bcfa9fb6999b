// Settings: config.ini is read at the first showing and written at close.
#include "app/mainwindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

#include "store/inifile.h"
#include "store/settings.h"
#include "common/windowmath.h"
#include "dialogs/configdlg.h"
#include "dialogs/moviedlg.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/tracks.h"
#include "ui_mainwindow.h"
#include "ui_configdlg.h"

// Runs once, when SetDialogs hands the dialogs over (before the first showing).
void TMainWindow::BindConfigDialog()
{
    TConfigDlg *dlg = FDialogs.ConfigDlg;
    if (!dlg)
        return;
    dlg->Prompts = &FPrompts;
    dlg->OnSubtitleFontChanged = [this] { ApplySubtitleStyle(); };
}

QString TMainWindow::ConfigSourceFile() const
{
    if (FConfigSeedFile.isEmpty() || QFileInfo::exists(FConfigFile))
        return FConfigFile;
    return FConfigSeedFile;
}

void TMainWindow::LoadSettings()
{
    TConfigDlg *dlg = FDialogs.ConfigDlg;

    // A missing or unreadable file reads as empty: every key takes its default.
    TIniFile ini;
    if (!FConfigFile.isEmpty())
        if (std::optional<TIniFile> loaded = LoadIniFile(ConfigSourceFile()))
            ini = std::move(*loaded);
    const TSettings s = ReadSettings(ini);
    if (FDialogs.MovieDlg)
        FDialogs.MovieDlg->Hosts = ReadMovieInfoHosts(ini);

    if (dlg) {
        TFontChoice font = dlg->SubtitleFont();
        font.Font.setPointSize(s.SubtitleSize);
        // Older copies stored the family as Qt names it, foundry and all.
        font.Font.setFamily(FontconfigFamily(s.SubtitleName));
        font.Color = ColorFromBgr(s.SubtitleColor);
        dlg->SetSubtitleFont(font);
        dlg->SetScreenshotLocationIndex(s.ScreenshotLocation);
        dlg->ui->screenshotFolderEdit->setText(s.ScreenshotPath);
        dlg->ui->saveWindowCheck->setChecked(s.SaveSize);
    }
    if (s.SaveSize) {
        // The client area's bounds, as they are written. A position given to move() means
        // the frame once the frame is known and the client area before, so it would creep
        // by the frame's size from run to run on some platforms.
        const TSettings d;
        const TWindowBounds b = UsableWindowBounds({s.Left, s.Top, s.Width, s.Height},
                                                   {d.Left, d.Top, d.Width, d.Height},
                                                   platform::AvailableScreenAreas());
        setGeometry(b.Left, b.Top, b.Width, b.Height);
        // Once the first showing is over: switched while the window is being shown,
        // the window system recreates the main window without the video panel's own
        // native window, whose id libmpv is then given.
        if (s.Fullscreen)
            QMetaObject::invokeMethod(this, [this] { EnterFullscreen(); }, Qt::QueuedConnection);
        if (dlg)
            dlg->ui->startFullscreenCheck->setChecked(s.Fullscreen);
    }
    FVolume = quint8(s.Volume);
    ui->actionVideoResizeWindow->setChecked(s.FitSize);
    FFitSize = ui->actionVideoResizeWindow->isChecked();
    const bool startsFullscreen = dlg && dlg->ui->startFullscreenCheck->isChecked();
    if (!startsFullscreen && ui->actionVideoResizeWindow->isChecked())
        setGeometry(QRect(CentredPosition(platform::GetScreenMetrics().PrimarySize, size()), size()));
    ApplyVolume(FVolume);
    FLoopMode = quint8(s.Loop);
    ShowLoopMode();
    FShuffle = s.Shuffle;
    ui->actionPlaylistShuffle->setChecked(FShuffle);
    ApplySubtitleStyle();
    ui->actionOptionsResume->setChecked(s.Resume);
    ui->actionOptionsAlwaysOnTop->setChecked(s.AlwaysOnTop);
    // Only turned on here: the first showing may itself be fullscreen's, already on top.
    if (s.AlwaysOnTop)
        OptionsAlwaysOnTopClick();
    ui->actionOptionsHardwareDecoding->setChecked(s.HardwareDecoding);
    mpv->AddOption(s.HardwareDecoding ? QStringLiteral("hwdec=auto-safe") : QStringLiteral("hwdec=no"));
    ui->actionOptionsOneWindow->setChecked(s.OneWindow);
    FAudioDevice = s.AudioDevice;
    if (!FAudioDevice.isEmpty())
        mpv->AddOption(QStringLiteral("audio-device=") + FAudioDevice);
}

void TMainWindow::SaveSettings()
{
    const QString problem = StoreSettings();
    if (!problem.isEmpty())
        FPrompts.ShowMessage(this, problem);
}

QString TMainWindow::StoreSettings()
{
    if (FConfigFile.isEmpty())
        return {};
    const auto fail = [this](const QString &reason) {
        return QStringLiteral("Could not save the settings to %1: %2").arg(FConfigFile, reason);
    };
    // Read afresh: keys and sections that belong to others stay as they are now.
    QString error;
    std::optional<TIniFile> ini = LoadIniFile(ConfigSourceFile(), &error);
    if (!ini)
        return fail(error);

    TSettings s;
    if (const TConfigDlg *dlg = FDialogs.ConfigDlg) {
        const TFontChoice &font = dlg->SubtitleFont();
        s.SubtitleSize = font.Font.pointSize();
        s.SubtitleName = FontconfigFamily(font.Font.family());
        s.SubtitleColor = BgrFromColor(font.Color);
        s.ScreenshotLocation = dlg->ScreenshotLocationIndex();
        s.ScreenshotPath = dlg->ui->screenshotFolderEdit->text();
        s.SaveSize = dlg->ui->saveWindowCheck->isChecked();
        s.Fullscreen = dlg->ui->startFullscreenCheck->isChecked();
    }
    // A maximised window stores the bounds it returns to; fullscreen stores the screen.
    const bool maximised = windowState().testFlag(Qt::WindowMaximized) && !windowState().testFlag(Qt::WindowFullScreen);
    const QRect bounds = maximised ? normalGeometry() : geometry();
    s.Left = bounds.x();
    s.Top = bounds.y();
    s.Width = bounds.width();
    s.Height = bounds.height();
    s.FitSize = ui->actionVideoResizeWindow->isChecked();
    s.Volume = FVolume;
    s.Loop = FLoopMode;
    s.Shuffle = FShuffle;
    s.Resume = ui->actionOptionsResume->isChecked();
    s.AlwaysOnTop = ui->actionOptionsAlwaysOnTop->isChecked();
    s.HardwareDecoding = ui->actionOptionsHardwareDecoding->isChecked();
    s.AudioDevice = FAudioDevice;
    s.OneWindow = ui->actionOptionsOneWindow->isChecked();

    WriteSettings(*ini, s);
    if (!SaveIniFile(*ini, FConfigFile, &error))
        return fail(error);
    return {};
}
