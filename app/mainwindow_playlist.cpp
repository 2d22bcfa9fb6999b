// Playlist: the grid beside the video, adding items and advancing by loop mode, and
// the playlist file behind the grid's context menu.
#include "app/mainwindow.h"

#include "app/eventhook.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/accessibility.h"
#include "app/itemrules.h"
#include "common/detachedwork.h"
#include "playlist/itemaddress.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/playlistfile.h"
#include "playlist/foreignplaylist.h"
#include "playlist/medialist.h"
#include "playlist/playlistfolder.h"
#include "playlist/playlistfilter.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistorder.h"
#include "ui_mainwindow.h"

namespace {

constexpr int kNumberColumnWidth = 40;
// Long enough to read after the playlist has moved on to the next item.
constexpr int kEndedEarlyShownMs = 10000;
constexpr int kLeftOutShownMs = 10000;

// Names of dropped files; other dropped addresses (a link dragged from a browser) as text.
QStringList DroppedNames(const QMimeData *mime)
{
    QStringList names;
    for (const QUrl &url : mime->urls())
        names << (url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : url.toString());
    return names;
}

} // namespace

void TMainWindow::BindPlaylist()
{
    FPlaylist = new TPlaylistModel(this);
    FPlaylistView = new TPlaylistFilter(FPlaylist, this);
    ui->playlistGrid->setModel(FPlaylistView);
    QHeaderView *header = ui->playlistGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed); // column widths follow the grid only
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    ui->playlistGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // cheap for long lists
    ui->playlistGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are moved between others, never dropped onto one.
    ui->playlistGrid->setDragDropOverwriteMode(false);
    ui->playlistGrid->setDropIndicatorShown(true);
    PlaylistGridResize();

    // Files dragged in from outside are taken wherever they land; the grid's own row
    // drags carry no file names and pass on to the view.
    const auto takeFileDrop = [this](QEvent *event, const QWidget *receiver) {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
            return false;
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasUrls())
            return false;
        e->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            FormDropFiles(DroppedNames(e->mimeData()), receiver->mapToGlobal(e->position().toPoint()));
        return true;
    };
    // Only events the user causes reach the window's state: the grid's focus and
    // activation events still come while the window is being torn down.
    QWidget *viewport = ui->playlistGrid->viewport();
    (new TEventHook(this,
                    {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease, QEvent::Resize,
                     QEvent::DragEnter, QEvent::DragMove, QEvent::Drop},
                    TEventHook::TFilter([this, viewport, takeFileDrop](QObject *, QEvent *event) {
                        // The grid still sees every mouse event: it selects and may start a row drag.
                        switch (event->type()) {
                        case QEvent::MouseButtonPress:
                        case QEvent::MouseMove:
                        case QEvent::MouseButtonRelease: {
                            const auto *e = static_cast<QMouseEvent *>(event);
                            const QPoint p = e->position().toPoint();
                            if (event->type() == QEvent::MouseButtonPress)
                                PlaylistGridMouseDown(e->button(), p.x(), p.y());
                            else if (event->type() == QEvent::MouseMove)
                                PlaylistGridMouseMove(p.x(), p.y());
                            else
                                PlaylistGridMouseUp(e->button(), p.x(), p.y());
                            return false;
                        }
                        default:
                            break;
                        }
                        if (event->type() == QEvent::Resize) {
                            PlaylistGridResize();
                            return false;
                        }
                        return takeFileDrop(event, viewport);
                    })))
        ->Watch(viewport);
    setAcceptDrops(true);
    (new TEventHook(this, {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop},
                    TEventHook::TFilter([this, takeFileDrop](QObject *, QEvent *event) { return takeFileDrop(event, this); })))
        ->Watch(this);

    connect(ui->nextButton, &QAbstractButton::clicked, this, [this] { NextButtonClick(); });
    connect(ui->previousButton, &QAbstractButton::clicked, this, [this] { PreviousButtonClick(); });
    connect(ui->loopButton, &QAbstractButton::clicked, this, [this] { LoopButtonClick(); });
    connect(ui->playlistButton, &QAbstractButton::clicked, this, [this] { PlaylistButtonClick(); });
    connect(ui->actionPlaylistSave, &QAction::triggered, this, [this] { PlaylistSaveClick(); });
    connect(ui->actionPlaylistLoad, &QAction::triggered, this, [this] { PlaylistLoadClick(); });
    connect(ui->actionPlaylistClear, &QAction::triggered, this, [this] { PlaylistClearClick(); });
    connect(ui->actionPlaylistAddFiles, &QAction::triggered, this, [this] { PlaylistAddFilesClick(); });
    connect(ui->actionPlaylistAddFolder, &QAction::triggered, this, [this] { PlaylistAddFolderClick(); });
    connect(ui->actionPlaylistRemove, &QAction::triggered, this, [this] { PlaylistRemoveClick(); });
    connect(ui->actionPlaylistRemoveMissing, &QAction::triggered, this, [this] { PlaylistRemoveMissingClick(); });
    connect(ui->actionPlaylistShuffle, &QAction::triggered, this, [this] { PlaylistShuffleClick(); });
    connect(ui->actionPlaylistSortName, &QAction::triggered, this, [this] { PlaylistSortClick(TPlaylistSort::Name); });
    connect(ui->actionPlaylistSortLength, &QAction::triggered, this, [this] { PlaylistSortClick(TPlaylistSort::Length); });
    connect(ui->actionPlaylistSortDate, &QAction::triggered, this, [this] { PlaylistSortClick(TPlaylistSort::Date); });
    connect(ui->actionPlaylistFind, &QAction::triggered, this, [this] { PlaylistFindClick(); });
    addAction(ui->actionPlaylistFind); // Ctrl+F anywhere in the window, fullscreen too

    // One look at the listed files at a time; the items that start one wait for it.
    FPlaylistLook = new TDetachedWork(this);
    connect(FPlaylistLook, &TDetachedWork::RunningChanged, this, [this](bool running) {
        ui->actionPlaylistSortDate->setEnabled(!running);
        ui->actionPlaylistRemoveMissing->setEnabled(!running);
        if (running)
            ui->statusBar->showMessage(QStringLiteral("Looking at the playlist's files..."));
        else
            ui->statusBar->clearMessage();
    });

    // The find box filters the rows as one types; Enter plays the first row shown, Down
    // goes to the rows, Escape closes the box and shows every row again.
    connect(FPlaylistFind, &QLineEdit::textChanged, this, [this](const QString &text) {
        FPlaylistView->SetFindText(text);
        if (const int row = FPlaylistView->ViewRow(FPlaylist->IndexOf(FCurrentFile)); row >= 0)
            ui->playlistGrid->scrollTo(FPlaylistView->index(row, TPlaylistModel::ColItem));
    });
    (new TEventHook(this, {QEvent::KeyPress}, TEventHook::TFilter([this](QObject *, QEvent *event) {
                        switch (static_cast<QKeyEvent *>(event)->key()) {
                        case Qt::Key_Escape:
                            ClosePlaylistFind();
                            return true;
                        case Qt::Key_Return:
                        case Qt::Key_Enter:
                            if (const int row = FPlaylistView->ItemRow(0); row >= 0)
                                PlayItem(FPlaylist->Item(row));
                            return true;
                        case Qt::Key_Down:
                            if (FPlaylistView->ItemRow(0) >= 0) {
                                ui->playlistGrid->setFocus();
                                ui->playlistGrid->selectionModel()->setCurrentIndex(
                                    FPlaylistView->index(0, TPlaylistModel::ColItem),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                            }
                            return true;
                        default:
                            return false;
                        }
                    })))
        ->Watch(FPlaylistFind);
    // Delete acts on the grid's rows only while the grid has the focus.
    ui->actionPlaylistRemove->setShortcutContext(Qt::WidgetShortcut);
    ui->playlistGrid->addAction(ui->actionPlaylistRemove);
    mpv->OnEndFile = [this](QObject *, qint32 reason) { mpvEndFile(reason); };
}

void TMainWindow::AddToPlaylist(const QString &item, bool showGrid)
{
    if (showGrid)
        ShowPlaylist(true);
    if (IsFolder(item)) {
        AddFolderToPlaylist(item);
        return;
    }
    SelectPlaylistRow(FPlaylist->Add(item));
}

void TMainWindow::AddFolderToPlaylist(const QString &folder)
{
    AddItemsToGrid(ListFolderEntries(folder));
}

void TMainWindow::AddTextsToPlaylist(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    ShowPlaylist(true);
    AddItemsToGrid(ExpandPlaylistTexts(texts));
}

void TMainWindow::AddItemsToGrid(const QStringList &items)
{
    if (items.isEmpty())
        return;
    ShowPlaylist(true);
    SelectPlaylistRow(FPlaylist->Add(items));
}

void TMainWindow::ShowPlaylist(bool visible)
{
    FPlaylistPanel->setVisible(visible); // the splitter handle comes and goes with it
}

int TMainWindow::PlaylistItemAt(int y) const
{
    return FPlaylistView->ItemRow(ui->playlistGrid->rowAt(y));
}

QList<int> TMainWindow::SelectedPlaylistItems() const
{
    QList<int> rows;
    for (const QModelIndex &index : ui->playlistGrid->selectionModel()->selectedRows())
        if (const int row = FPlaylistView->ItemRow(index.row()); row >= 0)
            rows << row;
    return rows;
}

void TMainWindow::SelectPlaylistRow(int index)
{
    const int row = FPlaylistView->ViewRow(index);
    if (row < 0)
        return; // not listed, or hidden by the find box
    const QModelIndex cell = FPlaylistView->index(row, TPlaylistModel::ColItem);
    ui->playlistGrid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->playlistGrid->scrollTo(cell);
}

void TMainWindow::FormDropFiles(const QStringList &names, const QPoint &globalPos)
{
    const QWidget *target = childAt(mapFromGlobal(globalPos));
    const bool onGrid = target && (target == ui->playlistGrid || ui->playlistGrid->isAncestorOf(target));
    const bool subtitlesOnly =
        std::all_of(names.cbegin(), names.cend(), [](const QString &name) { return IsSubtitleFileName(name); });
    if (!onGrid || subtitlesOnly) {
        OpenItems(names);
        return;
    }
    // Taken in where they are let go: before the row under the pointer, or after it
    // in its lower half; below the last row, at the end.
    const QPoint at = ui->playlistGrid->viewport()->mapFromGlobal(globalPos);
    const int viewRow = ui->playlistGrid->rowAt(at.y());
    int dest = FPlaylistView->ItemRow(viewRow);
    if (dest >= 0 && at.y() > ui->playlistGrid->rowViewportPosition(viewRow) + ui->playlistGrid->rowHeight(viewRow) / 2)
        ++dest;
    InsertIntoPlaylist(names, dest);
}

void TMainWindow::InsertIntoPlaylist(const QStringList &names, int dest)
{
    QHash<QString, qint64> lengths;
    const QStringList items = ExpandPlaylistTexts(ExpandListFiles(names, lengths));
    if (items.isEmpty())
        return;
    ShowPlaylist(true);
    SelectPlaylistRow(FPlaylist->Insert(items, dest < 0 ? FPlaylist->Count() : dest));
    ShowListedLengths(lengths);
}

// A press starts its row's item when it is let go without having become a row drag; a
// click thus plays at once, and moving a row does not restart it.
void TMainWindow::PlaylistGridMouseDown(Qt::MouseButton button, int x, int y)
{
    FGridPress.reset();
    if (button == Qt::RightButton)
        return; // the context menu opens
    if (const int row = PlaylistItemAt(y); row >= 0)
        FGridPress = TGridPress{row, QPoint(x, y)};
}

void TMainWindow::PlaylistGridMouseMove(int x, int y)
{
    if (FGridPress && (QPoint(x, y) - FGridPress->At).manhattanLength() >= QApplication::startDragDistance())
        FGridPress.reset(); // the grid starts a row drag from here
}

void TMainWindow::PlaylistGridMouseUp(Qt::MouseButton button, int, int y)
{
    const std::optional<TGridPress> press = std::exchange(FGridPress, std::nullopt);
    if (button == Qt::RightButton || !press || PlaylistItemAt(y) != press->Row || press->Row >= FPlaylist->Count())
        return;
    const QString item = FPlaylist->Item(press->Row);
    // A click on the row that is playing only selects it; Enter restarts it.
    if (IsPlayingItem(item))
        return;
    PlayItem(item);
}

bool TMainWindow::IsPlayingItem(const QString &item)
{
    // On its way, or loaded and not yet at its end (libmpv holds an ended item open).
    return item == FCurrentFile &&
           (FOpening || (!mpv->GetPropertyString("path").isEmpty() && !mpv->GetFlagProperty("eof-reached")));
}

void TMainWindow::PlaylistGridResize()
{
    ui->playlistGrid->setColumnWidth(TPlaylistModel::ColNumber, kNumberColumnWidth);
    ui->playlistGrid->setColumnWidth(TPlaylistModel::ColItem, qMax(0, ui->playlistGrid->viewport()->width() - kNumberColumnWidth));
}

void TMainWindow::NextButtonClick()
{
    if (FShuffle) {
        if (const std::optional<QString> next = FShuffleOrder.Next(*FPlaylist, FCurrentFile, true))
            PlayItem(*next);
        return;
    }
    const int i = NextClipIndex(*FPlaylist, FCurrentFile);
    if (i < 0)
        return;
    const QString item = FPlaylist->Item(i);
    PlayItem(item);
}

void TMainWindow::PreviousButtonClick()
{
    if (FShuffle) {
        if (const std::optional<QString> previous = FShuffleOrder.Previous(*FPlaylist, FCurrentFile))
            PlayItem(*previous);
        return;
    }
    const int i = PreviousClipIndex(*FPlaylist, FCurrentFile);
    if (i < 0)
        return;
    PlayItem(FPlaylist->Item(i));
}

void TMainWindow::LoopButtonClick()
{
    FLoopMode = quint8(NextLoopMode(FLoopMode));
    ShowLoopMode();
}

void TMainWindow::ShowLoopMode()
{
    ui->loopButton->setIcon(QIcon(LoopImages.at(FLoopMode)));
    // An A-B loop runs inside whatever the mode says; the hint tells of both.
    QString hint = QString::fromUtf8(LoopHints[FLoopMode]);
    if (FAdjust.Loop.Active())
        hint += QStringLiteral("; ") + ABLoopText(FAdjust.Loop);
    ui->loopButton->setToolTip(hint);
    ui->loopButton->setAccessibleName(LoopButtonName(FLoopMode));
}

void TMainWindow::PlaylistButtonClick()
{
    ShowPlaylist(!FPlaylistPanel->isVisible());
}

void TMainWindow::PlaylistShuffleClick()
{
    FShuffle = ui->actionPlaylistShuffle->isChecked();
    if (FShuffle)
        FShuffleOrder.Restart(*FPlaylist, FCurrentFile); // a fresh round from the playing item
    ui->statusBar->showMessage(FShuffle ? QStringLiteral("Shuffle on") : QStringLiteral("Shuffle off"), 3000);
}

void TMainWindow::PlaylistSortClick(TPlaylistSort by)
{
    switch (by) {
    case TPlaylistSort::Name:
        SortPlaylistBy({});
        break;
    case TPlaylistSort::Length:
        SortPlaylistBy(FPlaylist->Lengths()); // unknown until an item has loaded
        break;
    case TPlaylistSort::Date:
        FPlaylistLook->Run([this, items = FPlaylist->Items()] {
            const QList<qint64> times = ModificationTimes(items);
            return std::function<void()>([this, items, times] {
                // The list may have changed meanwhile: each item keeps the time found for it.
                QHash<QString, qint64> timeOf;
                for (int i = 0; i < items.size(); ++i)
                    timeOf.insert(items[i], times[i]);
                QList<qint64> keys;
                for (const QString &item : FPlaylist->Items())
                    keys.append(timeOf.value(item, -1));
                SortPlaylistBy(keys);
            });
        });
        break;
    }
}

void TMainWindow::SortPlaylistBy(const QList<qint64> &keys)
{
    FPlaylist->ApplyOrder(SortOrder(FPlaylist->Items(), keys));
    if (const QModelIndex current = ui->playlistGrid->currentIndex(); current.isValid())
        ui->playlistGrid->scrollTo(current);
}

void TMainWindow::PlaylistRemoveMissingClick()
{
    FPlaylistLook->Run([this, items = FPlaylist->Items()] {
        QStringList missing;
        for (const QString &item : items)
            if (!IsAddress(item) && !QFileInfo::exists(item))
                missing << item;
        return std::function<void()>([this, missing] {
            QList<int> rows;
            for (const QString &item : missing)
                if (const int row = FPlaylist->IndexOf(item); row >= 0)
                    rows << row;
            const int removed = FPlaylist->RemoveItems(rows);
            ui->statusBar->showMessage(removed == 0 ? QStringLiteral("No missing files")
                                                    : QStringLiteral("Missing files removed: %1").arg(removed),
                                       3000);
        });
    });
}

void TMainWindow::PlaylistFindClick()
{
    ShowPlaylist(true);
    FPlaylistFind->show();
    FPlaylistFind->setFocus();
    FPlaylistFind->selectAll();
}

void TMainWindow::ClosePlaylistFind()
{
    FPlaylistFind->clear();
    FPlaylistFind->hide();
    ui->playlistGrid->setFocus();
    if (const QModelIndex current = ui->playlistGrid->currentIndex(); current.isValid())
        ui->playlistGrid->scrollTo(current);
}

void TMainWindow::PlaylistAddFilesClick()
{
    AddTextsToPlaylist(AskMediaFilesWhereTheUserIs());
}

void TMainWindow::PlaylistAddFolderClick()
{
    if (const QString folder = AskFolderWhereTheUserIs(); !folder.isEmpty())
        AddTextsToPlaylist({folder});
}

void TMainWindow::PlaylistRemoveClick()
{
    const QList<int> rows = SelectedPlaylistItems();
    if (rows.isEmpty())
        return;
    const int first = *std::min_element(rows.cbegin(), rows.cend());
    // The playing item plays on; it is simply no longer listed.
    FPlaylist->RemoveItems(rows);
    SelectPlaylistRow(std::min(first, FPlaylist->Count() - 1));
}

void TMainWindow::PlaylistSaveClick()
{
    TSaveDialog dialog{QString::fromLatin1(PlaylistFilter) + QString::fromLatin1(kM3uFilter),
                       QString::fromLatin1(PlaylistDefaultExt), QString()};
    if (!dialog.Execute(FPrompts, this))
        return;
    const QString path = dialog.FileName;
    TPlaylistWriteResult written;
    if (ListFormatOf(path) == TListFormat::M3u) {
        QVector<TListEntry> entries;
        for (int i = 0; i < FPlaylist->Count(); ++i)
            entries.append({FPlaylist->Item(i), PlaylistItemName(FPlaylist->Item(i)), FPlaylist->Length(i).value_or(-1)});
        written = WriteM3uFile(path, entries);
    } else {
        written = WritePlaylistFile(path, FPlaylist->Items());
    }
    if (!written.Message.isEmpty())
        FPrompts.ShowMessage(this, written.Message);
}

std::optional<QStringList> TMainWindow::ReadListFile(const QString &path, QHash<QString, qint64> &lengths)
{
    const TPlaylistReadResult read = ReadAnyPlaylistFile(path);
    switch (read.Status) {
    case TPlaylistReadResult::Failed:
        FPrompts.ShowMessage(this, read.Error);
        return std::nullopt;
    case TPlaylistReadResult::InvalidFormat:
        FPrompts.ShowMessage(this, QString::fromLatin1(InvalidPlaylistMessage));
        return std::nullopt;
    case TPlaylistReadResult::Ok:
        break;
    }
    if (!read.LeftOut.isEmpty())
        ui->statusBar->showMessage(LeftOutEntriesMessage(QFileInfo(path).fileName(), read.LeftOut.size()),
                                   kLeftOutShownMs);
    // A playlist file's relative items are beside the file, wherever the program was started.
    const QStringList items = ItemsFromInput(read.Items, QFileInfo(path).absolutePath());
    for (int i = 0; i < read.LengthsMs.size() && i < items.size(); ++i)
        if (read.LengthsMs[i] > 0)
            lengths.insert(items[i], read.LengthsMs[i]);
    return items;
}

QStringList TMainWindow::ExpandListFiles(const QStringList &items, QHash<QString, qint64> &lengths)
{
    QStringList out;
    for (const QString &item : items) {
        if (IsPlaylistFileName(item) && QFileInfo(item).isFile())
            out += ReadListFile(item, lengths).value_or(QStringList());
        else
            out << item;
    }
    return out;
}

void TMainWindow::ShowListedLengths(const QHash<QString, qint64> &lengths)
{
    for (auto it = lengths.cbegin(); it != lengths.cend(); ++it) {
        const int row = FPlaylist->IndexOf(it.key());
        if (row >= 0 && !FPlaylist->Length(row))
            FPlaylist->SetLength(it.key(), it.value());
    }
}

void TMainWindow::PlaylistLoadClick()
{
    const QString path = FPrompts.AskOpenFile(
        this, {QString::fromLatin1(PlaylistFilter) + QString::fromLatin1(kM3uFilter) + QString::fromLatin1(kPlsFilter),
               QString::fromLatin1(PlaylistDefaultExt), QString()});
    if (path.isEmpty())
        return;
    QHash<QString, qint64> lengths;
    if (const std::optional<QStringList> items = ReadListFile(path, lengths)) {
        PlaylistClearClick();
        AddTextsToPlaylist(*items);
        ShowListedLengths(lengths);
    }
}

void TMainWindow::PlaylistClearClick()
{
    FPlaylist->Clear();
}

void TMainWindow::mpvEndFile(qint32 reason)
{
    QString ended = FCurrentFile;
    if (const QString failure = mpv->OpenFailure(); !failure.isEmpty()) {
        // Nothing will load, so nothing else would ever clear FOpening: the item is
        // reported and the playlist moves on as at its end, one round at most.
        const QString failed = mpv->EndedFile();
        if (FPlaylist->IndexOf(failed) >= 0)
            ended = failed; // a file of a folder given to libmpv
        ShowItemFailure(CannotPlayMessage(failed.isEmpty() ? FCurrentFile : failed, failure));
        if (RoundHasFailed(++FFailedInRow, FPlaylist->Count(), FLoopMode))
            return;
    } else if (FOpening || TMPVPlayer::EndedByCommand(reason)) {
        // Swallows the end of an item being replaced, and every end until the next load.
        // An item opened and replaced at once (Next pressed twice) may load before its
        // end arrives: that end says "replaced", and the playlist must not move on.
        return;
    } else if (const std::optional<TItemEnd> &end = mpv->HeldEnd(); end && NothingPlayed(*end)) {
        // Cut off before its first frame: the last item's picture would stay on screen,
        // and a round of such items must end like a round of failures.
        mpv->Unload();
        ShowItemFailure(EndedEarlyMessage(ended));
        if (RoundHasFailed(++FFailedInRow, FPlaylist->Count(), FLoopMode))
            return;
    } else {
        if (end && EndedEarly(*end))
            ui->statusBar->showMessage(EndedEarlyMessage(ended), kEndedEarlyShownMs);
        FFailedInRow = 0;
    }
    const std::optional<QString> next = FShuffle && FLoopMode != 1 ? FShuffleOrder.Next(*FPlaylist, ended, FLoopMode == 2)
                                                                   : ItemAfterEnd(*FPlaylist, ended, FLoopMode);
    if (next) {
        const int failedInRow = FFailedInRow;
        PlayItem(*next);
        FFailedInRow = failedInRow;
    }
}
