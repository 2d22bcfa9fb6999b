// Network sources: the URL and Youtube dialogs and yt-dlp.
#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include "app/busycursor.h"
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
    FYtDlpFolder = platform::ProgramFolder();
    connect(ui->actionFileOpenUrl, &QAction::triggered, this, [this] { FileOpenUrlClick(); });
    connect(ui->actionFileOpenYoutube, &QAction::triggered, this, [this] { FileOpenYoutubeClick(); });
}

// Runs once, when SetDialogs hands the dialogs over (before the first showing).
void TMainWindow::BindNetworkDialogs()
{
    if (TWebDlg *web = FDialogs.WebDlg)
        web->PlayItem = [this](const QString &item) { PlayItem(ItemFromInput(item, QDir::currentPath())); };
    if (TTubeDlg *tube = FDialogs.TubeDlg) {
        tube->RunYtDlp = [this](const QString &page, QString &answer) { return RunYtDlpFor(page, answer); };
        tube->PlayItem = [this](const QString &item, const QString &link) { PlayItem(item, link); };
        tube->ShowMessage = [this, tube](const QString &text) { FPrompts.ShowMessage(tube, text); };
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

void TMainWindow::SetYtDlpPlace(const QString &folder, const QStringList &searchPaths, int timeoutMs)
{
    FYtDlpFolder = folder;
    FYtDlpSearchPaths = searchPaths;
    FYtDlpTimeoutMs = timeoutMs;
}

QString TMainWindow::GetYtDlpLink(const QString &pageAddress)
{
    QString answer;
    RunYtDlpFor(pageAddress, answer);
    return answer;
}

bool TMainWindow::RunYtDlpFor(const QString &pageAddress, QString &answer)
{
    TYtDlpResult result;
    {
        const TBusyCursor busy;
        result = RunYtDlp(pageAddress, TYtDlpSettings{FYtDlpFolder, FYtDlpSearchPaths, FYtDlpTimeoutMs});
    }
    if (result.Missing) {
        FPrompts.ShowMessage(this,
                             YtDlpMissingMessage(FYtDlpFolder, platform::IsInstalledProgramFolder(FYtDlpFolder)));
        answer.clear();
        return false;
    }
    if (!result.StartError.isEmpty()) {
        FPrompts.ShowMessage(this, QStringLiteral("yt-dlp could not be started: ") + result.StartError);
        answer.clear();
        return false;
    }
    // A tool that had to be stopped gave no answer: the usual failure follows.
    answer = result.Text;
    return true;
}
