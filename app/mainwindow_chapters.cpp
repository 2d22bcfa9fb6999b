// Chapters: Video › Chapters, Page Up / Page Down and the marks on the seek bar.
#include "app/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "widgets/chaptermarks.h"
#include "player/chapters.h"
#include "player/mpvplayer.h"
#include "ui_mainwindow.h"

void TMainWindow::BindChapters()
{
    FChapterGroup = new QActionGroup(this);
    // One chapter checked at a time, none before the first chapter.
    FChapterGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    ChapterMarks = new TChapterMarks(ui->seekBar);
    ShowChapters();
}

void TMainWindow::ClearChapters()
{
    FChapters.clear();
    ShowChapters();
}

void TMainWindow::ChaptersFileLoaded()
{
    FChapters = ReadChapterList(*mpv);
    ShowChapters();
    ChaptersTimeChanged(mpv->GetPositionMs());
}

void TMainWindow::ShowChapters()
{
    QMenu *menu = ui->menuVideoChapters;
    for (QAction *action : menu->actions()) {
        menu->removeAction(action);
        // Possibly the item being chosen right now: it goes once its signal is done.
        action->deleteLater();
    }
    for (int i = 0; i < FChapters.size(); ++i) {
        auto *action = new QAction(ChapterCaption(FChapters, i), menu);
        action->setCheckable(true);
        FChapterGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { GoToChapter(i); });
        menu->addAction(action);
    }
    menu->menuAction()->setEnabled(!FChapters.isEmpty());
    FCurrentChapter = -1;
    ChapterMarks->SetChapters(FChapters, FDuration);
}

void TMainWindow::ChaptersTimeChanged(qint32 positionMs)
{
    const int current = ChapterAt(FChapters, positionMs);
    if (current == FCurrentChapter)
        return;
    FCurrentChapter = current;
    const QList<QAction *> items = ui->menuVideoChapters->actions();
    if (current >= 0 && current < items.size())
        items[current]->setChecked(true);
    else if (QAction *checked = FChapterGroup->checkedAction())
        checked->setChecked(false);
}

void TMainWindow::GoToChapter(int index)
{
    if (index < 0 || index >= FChapters.size())
        return;
    mpv->SeekMs(FChapters[index].StartMs, true);
    // Choosing the checked item again unchecks it: check it afresh.
    FCurrentChapter = -2;
    ChaptersTimeChanged(FChapters[index].StartMs);
}

void TMainWindow::NextChapterKey()
{
    GoToChapter(NextChapter(FChapters, mpv->GetPositionMs()));
}

void TMainWindow::PreviousChapterKey()
{
    GoToChapter(PreviousChapter(FChapters, mpv->GetPositionMs()));
}
