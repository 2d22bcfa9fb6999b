// Resume and recent items: where each item was left, File › Recent, and the state file
// that keeps both between runs.
#include "app/mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

#include "app/accessibility.h"
#include "app/fileavailability.h"
#include "playlist/itemaddress.h"
#include "app/resume.h"
#include "app/timetext.h"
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

void TForm1::BindResume()
{
    ui->SeparatorRecent->setSeparator(true);
    connect(ui->MenuRecentClear, &QAction::triggered, this, [this] { MenuRecentClearClick(); });
    connect(ui->MenuResume, &QAction::triggered, this, [this](bool on) {
        if (!on)
            ForgetResumePoints();
    });
    // Entries whose file went away are shown disabled. The files are looked at again
    // whenever the menus open, in the background: the menu opens at once and its entries
    // follow the answers.
    FRecentAvailability = new TFileAvailability(RecentItemAvailable, this);
    connect(FRecentAvailability, &TFileAvailability::Changed, this, [this] { ShowRecentAvailability(); });
    connect(ui->MenuItem1, &QMenu::aboutToShow, this, [this] { LookAtRecentFiles(); });
    connect(ui->MenuRecent, &QMenu::aboutToShow, this, [this] { LookAtRecentFiles(); });
    RebuildRecentMenu();
}

void TForm1::LoadState()
{
    FStateFile = StateFilePathFor(FConfigFile);
    // Until this user's own file exists, what sits beside a read-only config.ini counts.
    const QString source = QFileInfo::exists(FStateFile) ? FStateFile : StateFilePathFor(ConfigSourceFile());
    TStateLoad load = LoadStateFile(source);
    FPlayerState = std::move(load.State);
    RebuildRecentMenu();
    if (!load.Problem.isEmpty())
        FPrompts.ShowMessage(this, load.Problem);
    // Resume turned off while the points stayed (config.ini edited, an older version).
    if (!ui->MenuResume->isChecked() && !FPlayerState.Resume.isEmpty())
        ForgetResumePoints();
}

void TForm1::ForgetResumePoints()
{
    ChangeState(TStateChange::TKind::ClearResume, QString());
    WriteState();
}

void TForm1::WriteState()
{
    const QStringList recent = FPlayerState.Recent;
    const QString problem = StoreState();
    if (!problem.isEmpty())
        ui->StatusBar1->showMessage(problem);
    // What another copy saved meanwhile is now ours too.
    else if (FPlayerState.Recent != recent)
        RebuildRecentMenu();
}

QString TForm1::StoreState()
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

void TForm1::ChangeState(TStateChange::TKind kind, const QString &item, qint32 positionMs)
{
    const TStateChange change{kind, item, positionMs, QDateTime::currentMSecsSinceEpoch()};
    ApplyStateChange(FPlayerState, change);
    FStateChanges.append(change);
}

qint32 TForm1::PrepareOpen(const QString &item)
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
    const bool resumable = ui->MenuResume->isChecked() && !again && !QFileInfo(item).isDir();
    FResumeStartMs = resumable ? ResumePosition(FPlayerState.Resume, item).value_or(0) : 0;
    WriteState();
    return FResumeStartMs;
}

void TForm1::RememberResumePoint(qint32 positionMs)
{
    FResumeClock.start();
    if (FResumeItem.isEmpty() || !ui->MenuResume->isChecked())
        return;
    switch (ResumeDecision(positionMs, FResumeDurationMs, FResumeStill)) {
    case TResumeDecision::Ignore:
        break;
    case TResumeDecision::Forget:
        ChangeState(TStateChange::TKind::Forget, FResumeItem);
        break;
    case TResumeDecision::Remember:
        ChangeState(TStateChange::TKind::Remember, FResumeItem, positionMs);
        break;
    }
}

void TForm1::ResumeFileLoaded()
{
    FResumeItem = QFileInfo(FCurrentFile).isDir() ? QString() : FCurrentFile;
    FResumeDurationMs = FDuration;
    // Sound-only items and sound with a cover keep their place; a picture has none.
    FResumeStill = PictureKind() == TPictureKind::StillImage;
    FResumeSeenMs.reset();
    FResumeClock.start();
    if (FResumeStartMs > 0)
        ui->StatusBar1->showMessage(QStringLiteral("Resumed at ") + TimeText(FResumeStartMs), kResumedMessageMs);
    FResumeStartMs = 0;
    if (!FRecentPending.isEmpty()) {
        ChangeState(TStateChange::TKind::AddRecent, FRecentPending);
        FRecentPending.clear();
        RebuildRecentMenu();
        WriteState();
    }
}

void TForm1::ResumeTimeChanged(qint32 positionMs)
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

void TForm1::ResumeClose()
{
    if (!FResumeItem.isEmpty())
        RememberResumePoint(mpv->GetPositionMs());
    // Nothing may change the point once it is kept: an item opened late (a desktop-bus
    // Next on its way during the close) would otherwise store its own start over it.
    FResumeItem.clear();
    WriteState();
}

QStringList TForm1::SaveAtDisplayLoss()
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

void TForm1::RebuildRecentMenu()
{
    QMenu *menu = ui->MenuRecent;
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
        action->setToolTip(item);
        action->setEnabled(FRecentAvailability->Available(item).value_or(true));
        connect(action, &QAction::triggered, this, [this, item] { PlayItem(item); });
        menu->insertAction(ui->SeparatorRecent, action);
    }
    ui->SeparatorRecent->setVisible(!FPlayerState.Recent.isEmpty());
    ui->MenuRecentClear->setEnabled(!FPlayerState.Recent.isEmpty());
    LookAtRecentFiles();
}

void TForm1::LookAtRecentFiles()
{
    QStringList files;
    for (const QString &item : FPlayerState.Recent)
        if (!IsAddress(item))
            files << item;
    if (!files.isEmpty())
        FRecentAvailability->Refresh(files);
}

void TForm1::ShowRecentAvailability()
{
    for (QAction *action : ui->MenuRecent->actions())
        if (action->objectName().isEmpty())
            action->setEnabled(FRecentAvailability->Available(action->data().toString()).value_or(true));
}

void TForm1::MenuRecentClearClick()
{
    if (!FPlayerState.Resume.isEmpty() && FPrompts.AskYesNo(this, QString::fromUtf8(kForgetResumeQuestion)))
        ChangeState(TStateChange::TKind::ClearResume, QString());
    ChangeState(TStateChange::TKind::ClearRecent, QString());
    RebuildRecentMenu();
    WriteState();
}
