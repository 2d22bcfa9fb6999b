// Long work: one piece at a time, the window live, the conflicting commands refused.
#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "ui_mainwindow.h"

namespace {
// How long a refusal stays in the status bar.
constexpr int kRefusalMs = 5000;
} // namespace

bool TMainWindow::BeginBusy(TBusyWork work, std::function<void()> cancel)
{
    if (FBusy != TBusyWork::None) {
        ui->statusBar->showMessage(QStringLiteral("Wait until this is done: ") + BusyText(FBusy), kRefusalMs);
        return false;
    }
    FBusy = work;
    FCancelBusy = std::move(cancel);
    // The window stays usable, so the pointer says "working" rather than "wait".
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ui->statusBar->showMessage(BusyText(work));
    ShowBusyActions();
    return true;
}

void TMainWindow::EndBusy()
{
    if (FBusy == TBusyWork::None)
        return;
    FBusy = TBusyWork::None;
    FCancelBusy = nullptr;
    QApplication::restoreOverrideCursor();
    ui->statusBar->clearMessage();
    ShowBusyActions();
}

void TMainWindow::CancelBusy()
{
    if (FBusy == TBusyWork::None)
        return;
    // Taken first: the cancel may end the work's own state.
    const std::function<void()> cancel = std::move(FCancelBusy);
    if (cancel)
        cancel();
    EndBusy();
}

bool TMainWindow::RefuseItemChange()
{
    return RefuseIf(BusyRules(FBusy).ItemChanges);
}

bool TMainWindow::RefuseTransport()
{
    return RefuseIf(BusyRules(FBusy).Transport);
}

bool TMainWindow::RefuseIf(bool refused)
{
    if (refused)
        ui->statusBar->showMessage(QStringLiteral("Not now: ") + BusyText(FBusy), kRefusalMs);
    return refused;
}

void TMainWindow::ShowBusyActions()
{
    const bool idle = FBusy == TBusyWork::None;
    const TBusyRules rules = BusyRules(FBusy);
    // One piece of long work at a time.
    for (QAction *action : {ui->actionFileSaveAs, ui->actionVideoThumbnails, ui->actionInfoMovie})
        action->setEnabled(idle);
    for (QAction *action : {ui->actionFileOpen, ui->actionFileOpenUrl, ui->actionFileOpenYoutube,
                            ui->actionPlaylistLoad, ui->menuFileRecent->menuAction()})
        action->setEnabled(!rules.ItemChanges);
    ui->nextButton->setEnabled(!rules.ItemChanges);
    ui->previousButton->setEnabled(!rules.ItemChanges);
}
