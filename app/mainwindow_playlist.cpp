// Playlist: the grid beside the video, adding items and advancing by loop mode, and
// the playlist file behind the grid's context menu.
#include "app/mainwindow.h"

#include "app/eventhook.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <functional>
#include <utility>

#include "app/accessibility.h"
#include "app/itemrules.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistfolder.h"
#include "playlist/playlistmodel.h"
#include "ui_mainwindow.h"

namespace {

constexpr int kNumberColumnWidth = 40;
// Long enough to read after the playlist has moved on to the next item.
constexpr int kEndedEarlyShownMs = 10000;

// Names of dropped files; other dropped addresses (a link dragged from a browser) as text.
QStringList DroppedNames(const QMimeData *mime)
{
    QStringList names;
    for (const QUrl &url : mime->urls())
        names << (url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : url.toString());
    return names;
}

} // namespace

void TForm1::BindPlaylist()
{
    FPlaylist = new TPlaylistModel(this);
    ui->SG->setModel(FPlaylist);
    QHeaderView *header = ui->SG->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed); // column widths follow the grid only
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    ui->SG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // cheap for long lists
    ui->SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are moved between others, never dropped onto one.
    ui->SG->setDragDropOverwriteMode(false);
    ui->SG->setDropIndicatorShown(true);
    SGResize();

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
    QWidget *viewport = ui->SG->viewport();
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
                                SGMouseDown(e->button(), p.x(), p.y());
                            else if (event->type() == QEvent::MouseMove)
                                SGMouseMove(p.x(), p.y());
                            else
                                SGMouseUp(e->button(), p.x(), p.y());
                            return false;
                        }
                        default:
                            break;
                        }
                        if (event->type() == QEvent::Resize) {
                            SGResize();
                            return false;
                        }
                        return takeFileDrop(event, viewport);
                    })))
        ->Watch(viewport);
    setAcceptDrops(true);
    (new TEventHook(this, {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop},
                    TEventHook::TFilter([this, takeFileDrop](QObject *, QEvent *event) { return takeFileDrop(event, this); })))
        ->Watch(this);

    connect(ui->BtnNext, &QAbstractButton::clicked, this, [this] { BtnNextClick(); });
    connect(ui->BtnLoop, &QAbstractButton::clicked, this, [this] { BtnLoopClick(); });
    connect(ui->BtnPlaylist, &QAbstractButton::clicked, this, [this] { BtnPlaylistClick(); });
    connect(ui->MenuItem37, &QAction::triggered, this, [this] { MenuItem37Click(); });
    connect(ui->MenuItem38, &QAction::triggered, this, [this] { MenuItem38Click(); });
    connect(ui->MenuItem39, &QAction::triggered, this, [this] { MenuItem39Click(); });
    mpv->OnEndFile = [this](QObject *, qint32 reason) { mpvEndFile(reason); };
}

void TForm1::AddToPlaylist(const QString &item, bool showGrid)
{
    if (showGrid)
        ui->SG->show(); // the splitter handle comes with it
    if (IsFolder(item)) {
        AddFolderToPlaylist(item);
        return;
    }
    SelectPlaylistRow(FPlaylist->Add(item));
}

void TForm1::AddFolderToPlaylist(const QString &folder)
{
    AddItemsToGrid(ListFolderEntries(folder));
}

void TForm1::AddTextsToPlaylist(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    ui->SG->show();
    AddItemsToGrid(ExpandPlaylistTexts(texts));
}

void TForm1::AddItemsToGrid(const QStringList &items)
{
    if (items.isEmpty())
        return;
    ui->SG->show();
    SelectPlaylistRow(FPlaylist->Add(items));
}

void TForm1::SelectPlaylistRow(int index)
{
    if (index < 0)
        return;
    const QModelIndex cell = FPlaylist->index(index, TPlaylistModel::ColItem);
    ui->SG->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->SG->scrollTo(cell);
}

void TForm1::FormDropFiles(const QStringList &names, const QPoint &globalPos)
{
    const QWidget *target = childAt(mapFromGlobal(globalPos));
    if (target && (target == ui->SG || ui->SG->isAncestorOf(target))) {
        AddTextsToPlaylist(names);
        return;
    }
    if (!names.isEmpty())
        PlayItem(names.first());
}

// A press starts its row's item when it is let go without having become a row drag; a
// click thus plays at once, and moving a row does not restart it.
void TForm1::SGMouseDown(Qt::MouseButton button, int x, int y)
{
    FGridPress.reset();
    if (button == Qt::RightButton)
        return; // the context menu opens
    const int row = ui->SG->rowAt(y);
    if (row >= 0 && row < FPlaylist->Count())
        FGridPress = TGridPress{row, QPoint(x, y)};
}

void TForm1::SGMouseMove(int x, int y)
{
    if (FGridPress && (QPoint(x, y) - FGridPress->At).manhattanLength() >= QApplication::startDragDistance())
        FGridPress.reset(); // the grid starts a row drag from here
}

void TForm1::SGMouseUp(Qt::MouseButton button, int, int y)
{
    const std::optional<TGridPress> press = std::exchange(FGridPress, std::nullopt);
    if (button == Qt::RightButton || !press || ui->SG->rowAt(y) != press->Row || press->Row >= FPlaylist->Count())
        return;
    const QString item = FPlaylist->Item(press->Row);
    // A click on the row that is playing only selects it; Enter restarts it.
    if (IsPlayingItem(item))
        return;
    PlayItem(item);
}

bool TForm1::IsPlayingItem(const QString &item)
{
    // On its way, or loaded and not yet at its end (libmpv holds an ended item open).
    return item == FCurrentFile &&
           (FOpening || (!mpv->GetPropertyString("path").isEmpty() && !mpv->GetFlagProperty("eof-reached")));
}

void TForm1::SGResize()
{
    ui->SG->setColumnWidth(TPlaylistModel::ColNumber, kNumberColumnWidth);
    ui->SG->setColumnWidth(TPlaylistModel::ColItem, qMax(0, ui->SG->viewport()->width() - kNumberColumnWidth));
}

void TForm1::BtnNextClick()
{
    const int i = NextClipIndex(*FPlaylist, FCurrentFile);
    if (i < 0)
        return;
    const QString item = FPlaylist->Item(i);
    PlayItem(item);
}

void TForm1::BtnLoopClick()
{
    FLoopMode = quint8(NextLoopMode(FLoopMode));
    ShowLoopMode();
}

void TForm1::ShowLoopMode()
{
    ui->BtnLoop->setIcon(QIcon(ImageList1.at(FLoopMode)));
    ui->BtnLoop->setToolTip(QString::fromUtf8(LoopHints[FLoopMode]));
    ui->BtnLoop->setAccessibleName(LoopButtonName(FLoopMode));
}

void TForm1::BtnPlaylistClick()
{
    ui->SG->setVisible(!ui->SG->isVisible());
}

void TForm1::MenuItem37Click()
{
    TSaveDialog dialog{QString::fromLatin1(PlaylistFilter), QString::fromLatin1(PlaylistDefaultExt), QString()};
    if (!dialog.Execute(FPrompts, this))
        return;
    const QString path = dialog.FileName;
    const TPlaylistWriteResult written = WritePlaylistFile(path, FPlaylist->Items());
    if (!written.Message.isEmpty())
        FPrompts.ShowMessage(this, written.Message);
}

void TForm1::MenuItem38Click()
{
    const QString path = FPrompts.AskOpenFile(
        this, {QString::fromLatin1(PlaylistFilter), QString::fromLatin1(PlaylistDefaultExt), QString()});
    if (path.isEmpty())
        return;
    const TPlaylistReadResult read = ReadPlaylistFile(path);
    switch (read.Status) {
    case TPlaylistReadResult::Failed:
        FPrompts.ShowMessage(this, read.Error);
        return;
    case TPlaylistReadResult::InvalidFormat:
        FPrompts.ShowMessage(this, QString::fromLatin1(InvalidPlaylistMessage));
        return;
    case TPlaylistReadResult::Ok:
        MenuItem39Click();
        // A playlist file's relative items are beside the file, wherever the program was started.
        AddTextsToPlaylist(ItemsFromInput(read.Items, QFileInfo(path).absolutePath()));
        return;
    }
}

void TForm1::MenuItem39Click()
{
    FPlaylist->Clear();
}

void TForm1::mpvEndFile(qint32 reason)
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
            ui->StatusBar1->showMessage(EndedEarlyMessage(ended), kEndedEarlyShownMs);
        FFailedInRow = 0;
    }
    if (const std::optional<QString> next = ItemAfterEnd(*FPlaylist, ended, FLoopMode)) {
        const int failedInRow = FFailedInRow;
        PlayItem(*next);
        FFailedInRow = failedInRow;
    }
}
