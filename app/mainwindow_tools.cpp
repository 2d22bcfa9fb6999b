// Media tools: screenshots, thumbnail sheet, file details, movie information, filters, zoom, save as.
#include "app/mainwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLocale>
#include <QStatusBar>

#include "app/busycursor.h"
#include "app/timetext.h"
#include "dialogs/moviedlg.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "tools/thumbsheet.h"
#include "ui_mainwindow.h"

namespace {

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

void TForm1::BindTools()
{
    connect(ui->MenuItem22, &QAction::triggered, this, [this] { MenuItem22Click(); });
    connect(ui->MenuItem46, &QAction::triggered, this, [this] { MenuItem46Click(); });
}

TFileDialogRequest TForm1::SaveDialog1()
{
    return TFileDialogRequest{QStringLiteral("PNG Image|*.png"), QStringLiteral(".png"), QString()};
}

// Movie thumbnails: a sheet of nine frames of the loaded movie.
void TForm1::MenuItem22Click()
{
    const qint64 width = mpv->GetVideoWidth();
    const qint64 height = mpv->GetVideoHeight();
    if (width <= 0 || height <= 0) {
        FPrompts.ShowMessage(this, QStringLiteral("There is no video to make thumbnails of."));
        return;
    }
    const qint32 saved = mpv->GetPositionMs();
    mpv->Stop();
    const QString target = FPrompts.AskSaveFile(this, SaveDialog1());
    if (target.isEmpty())
        return;

    QString problem;
    {
        TBusyState busy(ui->StatusBar1);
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

void TForm1::MenuItem46Click()
{
    TMovieDlg *dlg = FDialogs.MovieDlg;
    if (FCurrentFile.isEmpty() || !dlg)
        return;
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
