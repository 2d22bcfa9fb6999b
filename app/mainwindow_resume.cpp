// Resume and recent items: where each item was left, File › Recent, and the state file
// that keeps both between runs.
#include "app/mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include "app/accessibility.h"
#include "store/fileavailability.h"
#include "playlist/itemaddress.h"
#include "store/resume.h"
#include "common/menucaption.h"
#include "tools/filecopy.h"
#include "common/timetext.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

namespace {

// How often the position is kept while it moves: a crash or a power cut loses no more.
constexpr qint64 kResumeSaveEveryMs = 5000;
constexpr int kResumedMessageMs = 10000;
constexpr int kRecentCaptionChars = 80;
const char *const kForgetResumeQuestion = "Also forget where each item was left off?";

// A recent entry's caption: the item as opened, shortened in the middle, ampersands shown.
QString RecentCaption(const QString &item)
{
    QString text = item;
    if (text.size() > kRecentCaptionChars) {
        const int keep = (kRecentCaptionChars - 3) / 2;
        text = text.left(keep) + QStringLiteral("...") + text.right(keep);
    }
    return LiteralCaption(text);
}

} // namespace

void TMainWindow::BindResume()
{
    ui->separatorFileRecentClear->setSeparator(true);
    connect(ui->actionFileRecentClear, &QAction::triggered, this, [this] { FileRecentClearClick(); });
    connect(ui->actionOptionsResume, &QAction::triggered, this, [this](bool on) {
        if (!on)
            ForgetResumePoints();
    });
    // Entries whose file went away are shown disabled. The files are looked at again
    // whenever the menus open, in the background: the menu opens at once and its entries
    // follow the answers.
    FRecentAvailability = new TFileAvailability(RecentItemAvailable, this);
    connect(FRecentAvailability, &TFileAvailability::Changed, this, [this] { ShowRecentAvailability(); });
    connect(ui->menuFile, &QMenu::aboutToShow, this, [this] { LookAtRecentFiles(); });
    connect(ui->menuFileRecent, &QMenu::aboutToShow, this, [this] { LookAtRecentFiles(); });
    RebuildRecentMenu();
}

void TMainWindow::LoadState()
{
    FStateFile = StateFilePathFor(FConfigFile);
    // What saves and copies of a copy of the program that was killed left behind.
    RemoveLeftoverTemporaries(FStateFile, FConfigFile);
    RemoveTemporariesOfKilledCopies(FStateFile.isEmpty() ? QString() : QFileInfo(FStateFile).path());
    // Until this user's own file exists, what sits beside a read-only config.ini counts.
    const QString source = QFileInfo::exists(FStateFile) ? FStateFile : StateFilePathFor(ConfigSourceFile());
    TStateLoad load = LoadStateFile(source);
    FPlayerState = std::move(load.State);
    RebuildRecentMenu();
    if (!load.Problem.isEmpty())
        FPrompts.ShowMessage(this, load.Problem);
    // Resume turned off while the points stayed (config.ini edited, an older version).
    if (!ui->actionOptionsResume->isChecked() && !FPlayerState.Resume.isEmpty())
        ForgetResumePoints();
}

void TMainWindow::ForgetResumePoints()
{
    ChangeState(TStateChange::TKind::ClearResume, QString());
    WriteState();
}

void TMainWindow::WriteState()
{
    const QStringList recent = FPlayerState.Recent;
    const QString problem = StoreState();
    if (!problem.isEmpty())
        ui->statusBar->showMessage(problem);
    // What another copy saved meanwhile is now ours too.
    else if (FPlayerState.Recent != recent)
        RebuildRecentMenu();
}

QString TMainWindow::StoreState()
{
    if (FStateFile.isEmpty())
        return {};
    TStateSave save = SaveStateChanges(FStateFile, FPlayerState, FStateChanges);
    if (!save.Saved)
        return QStringLiteral("Could not save %1: %2").arg(FStateFile, save.Error);
    FStateChanges.clear();
    FPlayerState = std::move(save.State);
    return {};
}

void TMainWindow::ChangeState(TStateChange::TKind kind, const QString &item, qint32 positionMs,
                              const TItemMemory &memory)
{
    MakeStateChange(FPlayerState, FStateChanges,
                    TStateChange{kind, item, positionMs, QDateTime::currentMSecsSinceEpoch(), memory});
}

qint32 TMainWindow::PrepareOpen(const QString &item)
{
    // The playing item chosen again (its row with Enter, Recent, Next on a one-item list)
    // starts over: going back to where it is now would make a restart impossible.
    const bool again = !FResumeItem.isEmpty() && item == FResumeItem;
    if (!FResumeItem.isEmpty() && !again)
        RememberResumePoint(mpv->GetPositionMs());
    FResumeItem.clear();
    FResumeSeenMs.reset();
    ClearChapters();

    // An item that fails to open (a text file, a broken one) never joins Recent.
    FRecentPending = item;

    // A folder plays as several files: there is no one position to go back to.
    const bool resumable = ui->actionOptionsResume->isChecked() && !again && !QFileInfo(item).isDir();
    FResumeStartMs = resumable ? ResumePosition(FPlayerState.Resume, item).value_or(0) : 0;
    // The item chosen again keeps what was chosen for it a moment ago.
    FItemMemory = again ? std::optional(CurrentItemMemory())
                        : resumable ? ResumeMemory(FPlayerState.Resume, item) : std::nullopt;
    WriteState();
    return FResumeStartMs;
}

void TMainWindow::RememberResumePoint(qint32 positionMs)
{
    FResumeClock.start();
    if (FResumeItem.isEmpty() || !ui->actionOptionsResume->isChecked())
        return;
    switch (ResumeDecision(positionMs, FResumeDurationMs, FResumeStill)) {
    case TResumeDecision::Ignore:
        break;
    case TResumeDecision::Forget:
        ChangeState(TStateChange::TKind::Forget, FResumeItem);
        break;
    case TResumeDecision::Remember:
        ChangeState(TStateChange::TKind::Remember, FResumeItem, positionMs, CurrentItemMemory());
        break;
    }
}

void TMainWindow::ResumeFileLoaded()
{
    FResumeItem = QFileInfo(FCurrentFile).isDir() ? QString() : FCurrentFile;
    FResumeDurationMs = FDuration;
    // Sound-only items and sound with a cover keep their place; a picture has none.
    FResumeStill = PictureKind() == TPictureKind::StillImage;
    FResumeSeenMs.reset();
    FResumeClock.start();
    if (FResumeStartMs > 0)
        ui->statusBar->showMessage(QStringLiteral("Resumed at ") + TimeText(FResumeStartMs), kResumedMessageMs);
    FResumeStartMs = 0;
    if (!FRecentPending.isEmpty()) {
        ChangeState(TStateChange::TKind::AddRecent, FRecentPending);
        FRecentPending.clear();
        RebuildRecentMenu();
        WriteState();
    }
}

void TMainWindow::ResumeTimeChanged(qint32 positionMs)
{
    if (!FResumeItem.isEmpty())
        FResumeSeenMs = positionMs;
    if (FResumeItem.isEmpty() || !FResumeClock.isValid() || FResumeClock.elapsed() < kResumeSaveEveryMs)
        return;
    RememberResumePoint(positionMs);
    // With Resume off there is nothing to keep, and the file is left alone.
    if (!FStateChanges.isEmpty())
        WriteState();
}

void TMainWindow::ResumeClose()
{
    if (!FResumeItem.isEmpty())
        RememberResumePoint(mpv->GetPositionMs());
    // Nothing may change the point once it is kept: an item opened late (a desktop-bus
    // Next on its way during the close) would otherwise store its own start over it.
    FResumeItem.clear();
    WriteState();
}

QStringList TMainWindow::SaveAtDisplayLoss()
{
    // Before the first report the item is where it was opened: its entry stands as it is.
    if (!FResumeItem.isEmpty() && FResumeSeenMs)
        RememberResumePoint(*FResumeSeenMs);
    QStringList problems;
    for (const QString &problem : {StoreState(), StoreSettings()})
        if (!problem.isEmpty())
            problems << problem;
    return problems;
}

void TMainWindow::RebuildRecentMenu()
{
    QMenu *menu = ui->menuFileRecent;
    // Entries are made here and carry no object name; the designed items keep theirs.
    for (QAction *action : menu->actions())
        if (action->objectName().isEmpty()) {
            // Possibly the entry being chosen right now: it goes once its signal is done.
            menu->removeAction(action);
            action->deleteLater();
        }
    for (const QString &item : FPlayerState.Recent) {
        auto *action = new QAction(RecentCaption(item), menu);
        action->setData(item);
        action->setToolTip(LiteralToolTip(item));
        connect(action, &QAction::triggered, this, [this, item] { PlayItem(item); });
        menu->insertAction(ui->separatorFileRecentClear, action);
    }
    ui->separatorFileRecentClear->setVisible(!FPlayerState.Recent.isEmpty());
    ui->actionFileRecentClear->setEnabled(!FPlayerState.Recent.isEmpty());
    ShowRecentAvailability();
    LookAtRecentFiles();
}

void TMainWindow::LookAtRecentFiles()
{
    QStringList files;
    for (const QString &item : FPlayerState.Recent)
        if (!IsAddress(item))
            files << item;
    if (!files.isEmpty())
        FRecentAvailability->Refresh(files);
}

void TMainWindow::ShowRecentAvailability()
{
    for (QAction *action : ui->menuFileRecent->actions())
        if (action->objectName().isEmpty())
            action->setEnabled(FRecentAvailability->Available(action->data().toString()).value_or(true));
}

void TMainWindow::FileRecentClearClick()
{
    if (!FPlayerState.Resume.isEmpty() && FPrompts.AskYesNo(this, QString::fromUtf8(kForgetResumeQuestion)))
        ChangeState(TStateChange::TKind::ClearResume, QString());
    ChangeState(TStateChange::TKind::ClearRecent, QString());
    RebuildRecentMenu();
    WriteState();
}
