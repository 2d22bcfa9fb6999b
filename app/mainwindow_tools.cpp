// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QStatusBar>

#include "app/busycursor.h"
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

// Keeps the window painting during a long copy, with a busy pointer, the share done
// in the status bar and, once it has taken a moment, a dialog whose Cancel ends it.
// While that dialog is not up no user input is taken, so no handler runs re-entrantly;
// once it is up it is modal to the whole program.
class TCopyProgressView {
public:
    TCopyProgressView(QWidget *window, QStatusBar *status, const QString &target)
        : FStatus(status)
        , FText(QStringLiteral("Saving %1").arg(QFileInfo(target).fileName()))
        , FDialog(FText + QStringLiteral("..."), QStringLiteral("Cancel"), 0, 1000, window)
    {
        FDialog.setWindowModality(Qt::ApplicationModal);
        FDialog.setMinimumDuration(700);
        FDialog.setAutoClose(false);
        FDialog.setAutoReset(false);
        FDialog.setValue(0);
    }
    ~TCopyProgressView() { FStatus->clearMessage(); }
    TCopyProgressView(const TCopyProgressView &) = delete;
    TCopyProgressView &operator=(const TCopyProgressView &) = delete;

    bool Report(qint64 done, qint64 total)
    {
        const int permille = total > 0 ? static_cast<int>(qMin<qint64>(1000, done * 1000 / total)) : 1000;
        if (permille != FShown) {
            FShown = permille;
            FStatus->showMessage(QStringLiteral("%1: %2%").arg(FText).arg(permille / 10));
            FDialog.setValue(permille); // shows the dialog once the copy has taken a while
        }
        QCoreApplication::processEvents(FDialog.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !FDialog.wasCanceled();
    }

private:
    const TBusyCursor FBusy;
    QStatusBar *FStatus;
    QString FText;
    QProgressDialog FDialog;
    int FShown = -1;
};

// While a long command runs: a busy pointer and a line in the status bar, both
// taken back however the command ends.
class TBusyState {
public:
    explicit TBusyState(QStatusBar *bar)
        : FBar(bar)
    {
    }
    ~TBusyState() { FBar->clearMessage(); }
    TBusyState(const TBusyState &) = delete;
    TBusyState &operator=(const TBusyState &) = delete;
    void Show(const QString &text) { FBar->showMessage(text); }

private:
    const TBusyCursor FCursor;
    QStatusBar *FBar;
};

} // namespace

void TMainWindow::BindTools()
{
    connect(ui->actionVideoScreenshot, &QAction::triggered, this, [this] { VideoScreenshotClick(); });
    connect(ui->actionVideoLocateScreenshot, &QAction::triggered, this, [this] { VideoLocateScreenshotClick(); });
    connect(ui->actionInfoVideo, &QAction::triggered, this, [this] { InfoVideoClick(); });
    connect(ui->actionFileSaveAs, &QAction::triggered, this, [this] { FileSaveAsClick(); });
    connect(ui->actionVideoThumbnails, &QAction::triggered, this, [this] { VideoThumbnailsClick(); });
    connect(ui->actionInfoMovie, &QAction::triggered, this, [this] { InfoMovieClick(); });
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

// Movie thumbnails: a sheet of nine frames of the loaded movie.
void TMainWindow::VideoThumbnailsClick()
{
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

    QString problem;
    {
        TBusyState busy(ui->statusBar);
        const QFileInfo file(FCurrentFile);
        TSheetFacts facts;
        facts.FileName = file.fileName();
        facts.Size = file.isFile() ? file.size() : -1;
        facts.DurationMs = FDuration;
        facts.Fps = mpv->GetFps();
        facts.VideoWidth = width;
        facts.VideoHeight = height;
        facts.Tracks = mpv->TrackList();

        TPlayerFrameGrabber grabber(*mpv);
        const TSheetResult result = ComposeSheet(
            SheetHeaderLines(facts, QLocale().decimalPoint()), mpv->GetDurationMs(), width, height, SheetFont(),
            [&grabber](qint32 ms, QString *why) { return grabber.Grab(ms, why); },
            [&busy](int index, qint32 ms) {
                busy.Show(QStringLiteral("Making thumbnail %1 of %2 (%3)...")
                              .arg(index + 1)
                              .arg(ThumbnailCount)
                              .arg(TimeText(ms)));
            });
        if (!result.Problem.isEmpty()) {
            problem = QStringLiteral("The thumbnail sheet was not made: ") + result.Problem + QLatin1Char('.');
        } else {
            const QString failure = WriteSheet(result.Sheet, target);
            if (!failure.isEmpty())
                problem = QStringLiteral("The thumbnail sheet could not be written to %1: %2").arg(target, failure);
        }
    }

    // Back where it was, paused; the window sees play, then pause.
    mpv->TogglePause();
    mpv->SeekMs(saved, true);
    mpv->TogglePause();
    if (!problem.isEmpty())
        FPrompts.ShowMessage(this, problem);
}

void TMainWindow::InfoMovieClick()
{
    TMovieDlg *dlg = FDialogs.MovieDlg;
    if (!dlg)
        return;
    if (FCurrentFile.isEmpty()) {
        ui->statusBar->showMessage(QStringLiteral("No movie information: nothing is playing"), kToolMessageMs);
        return;
    }
    QString failure;
    bool known = false;
    {
        const TBusyCursor busy;
        known = dlg->LookupMovie(FCurrentFile, &failure);
    }
    if (known)
        ShowPlain(dlg);
    else
        FPrompts.ShowMessage(this, failure.isEmpty() ? QStringLiteral("Could not find information about this movie")
                                                     : failure);
}

void TMainWindow::FileSaveAsClick()
{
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
    TCopyResult result;
    {
        TCopyProgressView view(this, ui->statusBar, target);
        result = CopyFileSafely(source, target,
                                [&view](qint64 done, qint64 total) { return view.Report(done, total); });
    }
    if (result.Ok)
        ui->statusBar->showMessage(QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(target),
                                    kToolMessageMs);
    else if (!result.Cancelled)
        FPrompts.ShowMessage(this, QStringLiteral("Could not save a copy of %1 as %2: %3")
                                       .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                            result.Error));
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
