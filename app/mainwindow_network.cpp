// Network sources: the URL and Youtube dialogs and yt-dlp.
#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>

#include "app/eventhook.h"
#include "dialogs/webdlg.h"
#include "dialogs/tubedlg.h"
#include "net/ytdlp.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "playlist/itemaddress.h"
#include "ui_mainwindow.h"

void TMainWindow::BindNetwork()
{
    // The starting place for yt-dlp. SetYtDlpPlace replaces it, so it has to be called after this.
    FYtDlpFolder = platform::ProgramFolder();
    connect(ui->actionFileOpenUrl, &QAction::triggered, this, [this] { FileOpenUrlClick(); });
    connect(ui->actionFileOpenYoutube, &QAction::triggered, this, [this] { FileOpenYoutubeClick(); });
}

// Runs once, when SetDialogs hands the dialogs over (before the first showing).
void TMainWindow::BindNetworkDialogs()
{
    // A dialog that was not handed over is null and is passed by. A relative path typed here
    // counts from the current folder.
    if (TWebDlg *web = FDialogs.WebDlg)
        web->PlayItem = [this](const QString &item) { PlayItem(ItemFromInput(item, QDir::currentPath())); };
    if (TTubeDlg *tube = FDialogs.TubeDlg) {
        tube->OpenPage = [this, tube](const QString &page) {
            // The dialog stays open with its text when the page gave nothing, so the user can try again.
            ResolveAndPlay(page, tube, [tube = QPointer<TTubeDlg>(tube)](bool opened) {
                if (opened && tube)
                    tube->close();
            });
        };
    }
}

void TMainWindow::FileOpenUrlClick()
{
    ShowPlain(FDialogs.WebDlg);
}

void TMainWindow::FileOpenYoutubeClick()
{
    ShowPlain(FDialogs.TubeDlg);
}

// Only stores the values; ResolveAndPlay hands them over at each start, so a run under way keeps
// its own.
void TMainWindow::SetYtDlpPlace(const QString &folder, const QStringList &searchPaths, int timeoutMs)
{
    FYtDlpFolder = folder;
    FYtDlpSearchPaths = searchPaths;
    FYtDlpTimeoutMs = timeoutMs;
}

// Asks yt-dlp about the page and plays the answer when it comes. If other work is running it
// returns at once and done is not called.
void TMainWindow::ResolveAndPlay(const QString &page, QWidget *messageParent, std::function<void(bool opened)> done)
{
    if (!BeginBusy(TBusyWork::ResolvingPage, [this] { FYtDlp->Cancel(); }))
        return;
    if (!FYtDlp)
        FYtDlp = std::make_unique<TYtDlpRunner>();
    FYtDlp->SetSettings(TYtDlpSettings{FYtDlpFolder, FYtDlpSearchPaths, FYtDlpTimeoutMs});
    // The dialog may be gone before the answer arrives; the pointer then turns null and the
    // message appears over the main window.
    const QPointer<QWidget> parent = messageParent;
    FYtDlp->OnFinished = [this, page, parent, done = std::move(done)](const TYtDlpResult &result) {
        // Ends the busy state before PlayItem, since its rules can refuse a change of item.
        EndBusy();
        QWidget *over = parent ? parent.data() : this;
        QString failure;
        if (result.Missing)
            failure = YtDlpMissingMessage(FYtDlpFolder, platform::IsInstalledProgramFolder(FYtDlpFolder));
        else if (!result.StartError.isEmpty())
            failure = QStringLiteral("yt-dlp could not be started: ") + result.StartError;
        // A tool that had to be stopped gave no answer: the usual failure follows.
        else if (!IsGoodYtDlpAnswer(result.Text))
            failure = YtDlpFailureMessage();
        if (failure.isEmpty())
            PlayItem(page, result.Text);
        // Told before the message box is shown, so the caller knows the outcome first.
        if (done)
            done(failure.isEmpty());
        if (!failure.isEmpty())
            FPrompts.ShowMessage(over, failure);
    };
    // Started last, with the settings and the finish handler in place.
    FYtDlp->Start(page);
}
