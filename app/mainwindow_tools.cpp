// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include "common/timetext.h"
#include "dialogs/configdlg.h"
#include "dialogs/infodlg.h"
#include "dialogs/moviedlg.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "player/mpvclient.h"
#include "player/mpvplayer.h"
#include "tools/filecopy.h"
#include "tools/pathrules.h"
#include "tools/screenshot.h"
#include "tools/thumbsheet.h"
#include "tools/videofilters.h"
#include "tools/videoinfo.h"
#include "ui_configdlg.h"
#include "ui_infodlg.h"
#include "ui_mainwindow.h"

namespace {

bool FileOrLinkExists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// How long the tools' reports stay in the status bar.
constexpr int kToolMessageMs = 15000;

// The player has an item to show facts of or take pictures from.
bool ItemIsOpen(TMPVPlayer &player)
{
    return player.IsInitialized() && !player.FileName().isEmpty();
}

} // namespace

void TMainWindow::BindTools()
{
    connect(ui->actionVideoScreenshot, &QAction::triggered, this, [this] { VideoScreenshotClick(); });
    connect(ui->actionVideoLocateScreenshot, &QAction::triggered, this, [this] { VideoLocateScreenshotClick(); });
    connect(ui->actionInfoVideo, &QAction::triggered, this, [this] { InfoVideoClick(); });
    connect(ui->actionFileSaveAs, &QAction::triggered, this, [this] { FileSaveAsClick(); });
    connect(ui->actionVideoThumbnails, &QAction::triggered, this, [this] { VideoThumbnailsClick(); });
    connect(ui->actionInfoMovie, &QAction::triggered, this, [this] { InfoMovieClick(); });
    // Only the sheet waits for seeks to finish.
    mpv->OnPlaybackRestart = [this](QObject *) {
        if (FSheet)
            FSheet->PlaybackRestarted();
    };
    for (const TFilterMenuItem &item : FilterMenuItems) {
        QAction *action = findChild<QAction *>(QString::fromLatin1(item.Component));
        action->setCheckable(true); // the check mark mirrors the filter's bit
        action->setChecked(false);
        connect(action, &QAction::triggered, this, [this, action, bit = item.Bit] { FilterItemClick(action, bit); });
    }
    for (const TZoomMenuItem &item : ZoomMenuItems) {
        QAction *action = findChild<QAction *>(QString::fromLatin1(item.Component));
        connect(action, &QAction::triggered, this,
                [this, option = QString::fromLatin1(item.Option)] { SendLastingOption(option); });
    }
}

void TMainWindow::VideoScreenshotClick()
{
    // The settings dialog's controls are read at the moment of each screenshot.
    const TConfigDlg *config = FDialogs.ConfigDlg;
    const int location = config ? config->ScreenshotLocationIndex() : slSameAsVideo;
    QString path;
    if (location == slAlwaysAsk) {
        // Asking for a name would only end in a failure.
        if (!ItemIsOpen(*mpv)) {
            ui->statusBar->showMessage(QStringLiteral("Screenshot not taken: nothing is playing"), kToolMessageMs);
            return;
        }
        if (!ScreenshotSaveDialog.Execute(FPrompts, this))
            return;
        path = AbsoluteAgainst(ScreenshotSaveDialog.FileName, QDir::currentPath());
    } else {
        const TScreenshotPlace place{location, FCurrentFile, FIsAddress, config ? config->ui->screenshotFolderEdit->text() : QString(),
                                     &platform::PicturesFolder};
        path = ScreenshotPath(place, QDateTime::currentDateTime(), QDir::currentPath(), &FileOrLinkExists);
    }
    FLastScreenshot = path;
    const TScreenshotWrite write = WriteScreenshotSafely(path, [this](const QString &target) {
        mpv->ScreenshotToFile(target, 1);
        return int(mpv->LastError());
    });
    const qint32 result = write.Result;
    if (result >= 0) {
        ui->statusBar->showMessage(QStringLiteral("Screenshot saved to ") + QDir::toNativeSeparators(path),
                                    kToolMessageMs);
        mpv->ShowText(QStringLiteral("Screenshot saved"));
        return;
    }
    TScreenshotFailure failure;
    failure.Loaded = ItemIsOpen(*mpv);
    for (const TMPVPlayerTrackInfo &track : mpv->TrackList())
        failure.HasVideo = failure.HasVideo || track.TrackType == 0;
    if (!write.Problem.isEmpty())
        failure.LibraryText = write.Problem;
    else if (MPVClient.mpv_error_string)
        failure.LibraryText = QString::fromUtf8(MPVClient.mpv_error_string(result));
    const auto isFolder = [](const QString &folder) { return QFileInfo(folder).isDir(); };
    ui->statusBar->showMessage(ScreenshotFailureMessage(path, failure, isFolder), kToolMessageMs);
    mpv->ShowText(QStringLiteral("Screenshot not taken"));
}

void TMainWindow::VideoLocateScreenshotClick()
{
    if (FLastScreenshot.isEmpty())
        return;
    const QString folder = ContainingFolder(FLastScreenshot, QDir::currentPath());
    if (!platform::OpenFolder(folder))
        ui->statusBar->showMessage(QStringLiteral("Could not open the folder %1: no file manager was found")
                                        .arg(QDir::toNativeSeparators(folder)),
                                    kToolMessageMs);
}

void TMainWindow::InfoVideoClick()
{
    TInfoDlg *dlg = FDialogs.InfoDlg;
    if (!dlg)
        return;
    // With nothing open every box would be blank.
    if (!ItemIsOpen(*mpv)) {
        ui->statusBar->showMessage(QStringLiteral("No video information: nothing is playing"), kToolMessageMs);
        return;
    }
    TVideoInfoInput in;
    in.StillImage = PictureKind() != TPictureKind::Moving;
    // The size on screen: a clip filmed upright is 720x1280 however it is stored.
    const QSize shown = mpv->GetDisplaySize();
    in.Width = shown.width();
    in.Height = shown.height();
    in.DurationMs = FDuration;
    in.Fps = mpv->GetFps();
    in.FrameCount = mpv->GetFrameCount();
    in.FileFormat = mpv->GetPropertyString("file-format");
    in.Tracks = mpv->TrackList();
    const TVideoInfoTexts texts = VideoInfoTexts(in);
    dlg->ui->resolutionEdit->setText(texts.Resolution);
    dlg->ui->durationEdit->setText(texts.Duration);
    dlg->ui->fpsEdit->setText(texts.Fps);
    dlg->ui->framesEdit->setText(texts.Frames);
    dlg->ui->containerEdit->setText(texts.Container);
    dlg->ui->videoCodecEdit->setText(texts.VideoCodec);
    dlg->ui->audioCodecEdit->setText(texts.AudioCodec);
    ShowPlain(dlg);
}

// Movie thumbnails: a sheet of nine frames of the loaded movie, taken frame by frame as
// libmpv shows them, with a progress dialog whose Cancel puts everything back.
void TMainWindow::VideoThumbnailsClick()
{
    if (FBusy != TBusyWork::None)
        return;
    // The cells take the picture's shape as shown.
    const QSize shown = mpv->GetDisplaySize();
    const qint64 width = shown.width();
    const qint64 height = shown.height();
    if (width <= 0 || height <= 0) {
        FPrompts.ShowMessage(this, QStringLiteral("There is no video to make thumbnails of."));
        return;
    }
    const qint32 saved = mpv->GetPositionMs();
    const bool wasPlaying = mpv->IsPlaying();
    mpv->Stop();
    if (!ScreenshotSaveDialog.Execute(FPrompts, this)) {
        // Cancelled: back where it was, playing or paused as before.
        mpv->SeekMs(saved, true);
        if (wasPlaying)
            mpv->TogglePause();
        return;
    }
    const QString target = ScreenshotSaveDialog.FileName;

    const QFileInfo file(FCurrentFile);
    TSheetFacts facts;
    facts.FileName = file.fileName();
    facts.Size = file.isFile() ? file.size() : -1;
    facts.DurationMs = FDuration;
    facts.Fps = mpv->GetFps();
    facts.VideoWidth = width;
    facts.VideoHeight = height;
    facts.Tracks = mpv->TrackList();
    // The last sheet's reports may still be on the stack (a message it showed is up):
    // it goes once they are done.
    if (FSheet)
        QTimer::singleShot(0, this, [done = std::shared_ptr<TSheetMaker>(std::move(FSheet))] {});
    FSheet = std::make_unique<TSheetMaker>(
        *mpv, TSheetComposer(SheetHeaderLines(facts, QLocale().decimalPoint()), mpv->GetDurationMs(), width, height,
                             SheetFont()));

    // Back where it was, paused; the window sees play, then pause.
    const auto putBack = [this, saved] {
        // The position kept for resuming is the one the user left, not a frame the sheet
        // looked at, even when the window closes before the seek back is reported.
        if (FResumeSeenMs)
            FResumeSeenMs = saved;
        mpv->TogglePause();
        mpv->SeekMs(saved, true);
        mpv->TogglePause();
    };
    BeginBusy(TBusyWork::MakingSheet, [this, putBack] {
        FSheet->Cancel();
        CloseWorkProgress();
        putBack();
    });
    // Modal to the window: input meant for the player is not taken (nor kept for later).
    ShowWorkProgress(QStringLiteral("Making thumbnails..."), ThumbnailCount, Qt::WindowModal);
    FSheet->OnProgress = [this](int index, qint32 ms) {
        const QString text =
            QStringLiteral("Making thumbnail %1 of %2 (%3)...").arg(index + 1).arg(ThumbnailCount).arg(TimeText(ms));
        ui->statusBar->showMessage(text);
        if (FWorkProgress) {
            FWorkProgress->setLabelText(text);
            FWorkProgress->setValue(index);
        }
    };
    FSheet->OnFinished = [this, target, putBack](const TSheetResult &result) {
        QString problem;
        if (!result.Problem.isEmpty()) {
            problem = QStringLiteral("The thumbnail sheet was not made: ") + result.Problem + QLatin1Char('.');
        } else {
            const QString failure = WriteSheet(result.Sheet, target);
            if (!failure.isEmpty())
                problem = QStringLiteral("The thumbnail sheet could not be written to %1: %2").arg(target, failure);
        }
        CloseWorkProgress();
        EndBusy();
        putBack();
        if (!problem.isEmpty())
            FPrompts.ShowMessage(this, problem);
    };
    FSheet->Start();
}

void TMainWindow::ShowWorkProgress(const QString &text, int steps, Qt::WindowModality modality)
{
    CloseWorkProgress();
    FWorkProgress = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, steps, this);
    // The text may name a file: a label of its own that never reads it as markup.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    FWorkProgress->setLabel(label);
    FWorkProgress->setWindowModality(modality);
    // A modal one shows at once, so no input slips through before it does.
    FWorkProgress->setMinimumDuration(modality == Qt::NonModal ? 700 : 0);
    FWorkProgress->setAutoClose(false);
    FWorkProgress->setAutoReset(false);
    FWorkProgress->setValue(0);
    connect(FWorkProgress, &QProgressDialog::canceled, this, [this] { CancelBusy(); });
}

void TMainWindow::CloseWorkProgress()
{
    if (QProgressDialog *dialog = FWorkProgress) {
        FWorkProgress = nullptr;
        dialog->disconnect(this);
        dialog->hide();
        dialog->deleteLater();
    }
}

void TMainWindow::InfoMovieClick()
{
    TMovieDlg *dlg = FDialogs.MovieDlg;
    if (!dlg || FBusy != TBusyWork::None)
        return;
    if (FCurrentFile.isEmpty()) {
        ui->statusBar->showMessage(QStringLiteral("No movie information: nothing is playing"), kToolMessageMs);
        return;
    }
    BeginBusy(TBusyWork::LookingUpMovie, [dlg = QPointer<TMovieDlg>(dlg)] {
        if (dlg)
            dlg->CancelLookup();
    });
    dlg->StartLookup(FCurrentFile, [this, dlg](bool known, const QString &failure) {
        EndBusy();
        if (known)
            ShowPlain(dlg);
        else
            FPrompts.ShowMessage(this, failure.isEmpty()
                                           ? QStringLiteral("Could not find information about this movie")
                                           : failure);
    });
}

void TMainWindow::FileSaveAsClick()
{
    if (FBusy != TBusyWork::None)
        return;
    if (FCurrentFile.isEmpty()) {
        ui->statusBar->showMessage(QStringLiteral("No copy saved: nothing is playing"), kToolMessageMs);
        return;
    }
    if (FIsAddress) {
        ui->statusBar->showMessage(QStringLiteral("No copy saved: only a local file can be saved, not an address"),
                                    kToolMessageMs);
        return;
    }
    // The item may end and the next one open while the dialog and the copy run: what is
    // copied is the item the name and extension were chosen for.
    const QString source = FCurrentFile;
    CopySaveDialog.Filter = SaveAsFilter(source);
    CopySaveDialog.DefaultExt = UpperExtension(source);
    if (!CopySaveDialog.Execute(FPrompts, this))
        return;
    const QString target = CopySaveDialog.FileName;
    if (!FCopy) {
        FCopy = std::make_unique<TFileCopyJob>();
        FCopy->RecordFolder = FStateFile.isEmpty() ? QString() : QFileInfo(FStateFile).path();
    }
    BeginBusy(TBusyWork::SavingCopy, [this] {
        FCopy->Cancel();
        CloseWorkProgress();
    });
    const QString text = QStringLiteral("Saving %1").arg(QFileInfo(target).fileName());
    // Not modal: the window goes on playing while the copy runs.
    ShowWorkProgress(text + QStringLiteral("..."), 1000, Qt::NonModal);
    FCopy->OnProgress = [this, text](qint64 done, qint64 total) {
        const int permille = total > 0 ? static_cast<int>(qMin<qint64>(1000, done * 1000 / total)) : 1000;
        ui->statusBar->showMessage(QStringLiteral("%1: %2%").arg(text).arg(permille / 10));
        if (FWorkProgress)
            FWorkProgress->setValue(permille); // shows the dialog once the copy has taken a while
    };
    FCopy->OnFinished = [this, source, target](const TCopyResult &result) {
        CloseWorkProgress();
        EndBusy();
        if (result.Ok)
            ui->statusBar->showMessage(QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(target),
                                        kToolMessageMs);
        else
            FPrompts.ShowMessage(this, QStringLiteral("Could not save a copy of %1 as %2: %3")
                                           .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                                result.Error));
    };
    FCopy->Start(source, target);
}

void TMainWindow::FilterItemClick(QAction *sender, int bit)
{
    // The item's check mark has already flipped with the click.
    FFilters = WithFilterBit(FFilters, bit, sender->isChecked());
    // Kept for an instance created later, so the check marks never lie.
    mpv->AddOption(QStringLiteral("vf=") + VideoFilterChain(FFilters));
    mpv->SetVideoFilters(FFilters);
}

void TMainWindow::SendLastingOption(const QString &text)
{
    mpv->AddOption(text);
    mpv->SetOption(text);
}
