// The playlist in the main window against the fake libmpv: drops, clicks on the grid,
// "Next clip", the loop button, the end of an item in each loop mode, clearing, and
// saving and loading through the grid's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include "app/appforms.h"
#include "widgets/glyphs.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/playlistmodel.h"
#include "testsupport.h"

namespace {

QImage Argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

struct PlaylistWindow : ::testing::Test {
    TFakeMpv fake;
    TScriptedPrompts prompts;
    TAppForms forms; // after the fake: the player lets go of it before it is unloaded
    QTemporaryDir tmp;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), {}, {}, 96});
        Form().show();
    }
    TMainWindow &Form() { return *forms.MainWindow; }
    QTableView *Grid() { return Form().findChild<QTableView *>(QStringLiteral("playlistGrid")); }
    QToolButton *Button(const char *name) { return Form().findChild<QToolButton *>(QString::fromLatin1(name)); }
    QAction *Action(const char *name) { return Form().findChild<QAction *>(QString::fromLatin1(name)); }
    const TPlaylistModel &List() { return *Form().State().FPlaylist; }

    // Column text of every row the grid shows.
    QStringList Column(int column)
    {
        QStringList out;
        const QAbstractItemModel *m = Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, column)).toString();
        return out;
    }
    int SelectedRow()
    {
        const QModelIndexList rows = Grid()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // What the player was asked to open, in order.
    QStringList Opened()
    {
        QStringList out;
        for (QString call : fake.CallsStartingWith(QStringLiteral("mpv_command(loadfile,")))
            out << call.mid(int(qstrlen("mpv_command(loadfile,"))).chopped(1);
        return out;
    }

    QString MakeFile(const QString &name)
    {
        const QString path = tmp.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    void Drop(QWidget *target, const QPoint &pos, const QStringList &names)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &n : names)
            urls << QUrl::fromLocalFile(n);
        mime.setUrls(urls);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    void DropOnGrid(const QStringList &names)
    {
        if (!Grid()->isVisible()) // nobody drops on a hidden grid
            Button("playlistButton")->click();
        QCoreApplication::processEvents();
        Drop(Grid()->viewport(), BelowTheRows(), names);
    }
    // A point of the grid below its last row, where a drop adds at the end.
    QPoint BelowTheRows()
    {
        const int rows = Grid()->model()->rowCount();
        const int bottom = rows == 0 ? 0 : Grid()->rowViewportPosition(rows - 1) + Grid()->rowHeight(rows - 1);
        EXPECT_LT(bottom + 3, Grid()->viewport()->height());
        return QPoint(20, bottom + 3);
    }
    // A point in the upper or the lower half of a grid row.
    QPoint OnRow(int row, bool upperHalf)
    {
        const QRect r = Grid()->visualRect(Grid()->model()->index(row, 1));
        return QPoint(r.center().x(), upperHalf ? r.top() + 2 : r.bottom() - 2);
    }
    void Key(QWidget *to, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(to, &release);
    }

    void Press(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *vp = Grid()->viewport();
        const QPoint pos = row < Grid()->model()->rowCount() ? Grid()->visualRect(Grid()->model()->index(row, 1)).center()
                                                             : QPoint(20, vp->height() - 3);
        QMouseEvent press(QEvent::MouseButtonPress, pos, vp->mapToGlobal(pos), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, vp->mapToGlobal(pos), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &release);
    }

    void Loaded(std::source_location where = std::source_location::current())
    {
        fake.SetProperty("eof-reached", "no");
        fake.QueueEvent(MPV_EVENT_START_FILE);
        fake.QueueEvent(MPV_EVENT_FILE_LOADED);
        fake.Deliver(where);
    }
    // libmpv holds the item at its end and says so.
    void PlayedToTheEnd(std::source_location where = std::source_location::current())
    {
        fake.SetProperty("eof-reached", "yes");
        fake.QueueFlag("eof-reached", 1);
        fake.Deliver(where);
    }
    void SetLoopMode(int mode)
    {
        while (Form().State().FLoopMode != mode)
            Button("loopButton")->click();
    }
};

} // namespace

TEST_F(PlaylistWindow, GridShowsPlaceholderRowsAndKeepsItsNumberColumn)
{
    QTableView *grid = Grid();
    QWidget *splitter = Form().findChild<QWidget *>(QStringLiteral("playlistSplitterHandle"));
    EXPECT_FALSE(grid->isVisible());
    // Header row plus four empty rows before anything was added.
    Button("playlistButton")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_EQ(Column(1), QStringList(4, QString()));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Playlist");

    // Widening the grid keeps column 0 at 40 px; column 1 takes the rest.
    auto *area = Form().findChild<QSplitter *>(QStringLiteral("videoArea"));
    ASSERT_NE(area, nullptr);
    for (int width : {300, 420}) {
        area->setSizes({Form().width() - width - area->handleWidth(), width});
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(0), 40);
        EXPECT_EQ(grid->columnWidth(1), grid->viewport()->width() - 40) << width;
    }

    Button("playlistButton")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(splitter->isVisible());
}

TEST_F(PlaylistWindow, DropOnTheGridAddsAndDropElsewherePlaysTheFirst)
{
    const QStringList three{MakeFile("c.mkv"), MakeFile("a.txt"), MakeFile("b.png")};
    DropOnGrid(three);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(List().Items(), three); // in drop order
    EXPECT_EQ(Column(1), (QStringList{"c.mkv", "a.txt", "b.png"})); // shown by name
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_TRUE(Opened().isEmpty());

    // A folder adds every media file under it with its full path (dropped one by one, any
    // file is taken); known entries are not added again.
    MakeFile("sub/inner/z.mkv");
    MakeFile("sub/y.srt");
    QFile::link(tmp.filePath("c.mkv"), tmp.filePath("sub/x-link.mkv"));
    DropOnGrid({tmp.filePath("sub"), three[0]});
    const QStringList entries{tmp.filePath("sub/inner/z.mkv"), tmp.filePath("sub/x-link.mkv")};
    EXPECT_EQ(List().Items(), three + entries);
    EXPECT_EQ(SelectedRow(), 0); // the last name dropped was there already

    // The window finds the control under the drop point: the grid adds...
    const QPoint onGrid = Grid()->viewport()->mapTo(&Form(), Grid()->viewport()->rect().center());
    const QString d = MakeFile("d.mkv");
    Drop(&Form(), onGrid, {d});
    EXPECT_EQ(List().Count(), 6);
    EXPECT_TRUE(Opened().isEmpty());

    // ...the video area plays the first name, and every name joins the list in its order.
    QWidget *video = Form().Player();
    const QPoint onVideo = video->mapTo(&Form(), video->rect().center());
    Drop(&Form(), onVideo, {tmp.filePath("e.mkv"), tmp.filePath("f.mkv")});
    EXPECT_EQ(Opened(), QStringList{tmp.filePath("e.mkv")});
    EXPECT_EQ(Form().State().FCurrentFile, tmp.filePath("e.mkv"));
    EXPECT_EQ(List().Items().mid(6), (QStringList{tmp.filePath("e.mkv"), tmp.filePath("f.mkv")}));

    // A subtitle file dropped on the playing item joins it; it is no item of its own.
    const QString srt = MakeFile("e.en.srt");
    fake.ClearCalls();
    Drop(&Form(), onVideo, {srt});
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_EQ(fake.CallsStartingWith("mpv_command(sub-add"), QStringList{"mpv_command(sub-add," + srt + ")"});
    EXPECT_EQ(List().IndexOf(srt), -1);
    EXPECT_EQ(Form().State().FCurrentFile, tmp.filePath("e.mkv"));
}

// Add files, Add folder and Remove (the Delete key in the grid) change the list only;
// the playing item plays on.
TEST_F(PlaylistWindow, AddFilesAddFolderAndRemove)
{
    const QString a = MakeFile("a.mkv"), b = MakeFile("b.mkv"), c = MakeFile("c.mkv");
    MakeFile("more/d.mkv");
    prompts.OpenAnswers << a + "\n" + b;
    Action("actionPlaylistAddFiles")->trigger();
    EXPECT_EQ(List().Items(), (QStringList{a, b}));
    prompts.FolderAnswers << tmp.filePath("more");
    Action("actionPlaylistAddFolder")->trigger();
    EXPECT_EQ(List().Items(), (QStringList{a, b, tmp.filePath("more/d.mkv")}));
    EXPECT_TRUE(Opened().isEmpty());

    Form().PlayItem(b);
    Form().State().FPlaylist->Add(c);
    Grid()->selectionModel()->select(List().index(1, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Grid()->selectionModel()->select(List().index(3, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Grid()->setFocus();
    Action("actionPlaylistRemove")->trigger();
    EXPECT_EQ(List().Items(), (QStringList{a, tmp.filePath("more/d.mkv")}));
    EXPECT_EQ(Form().State().FCurrentFile, b);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Action("actionPlaylistRemove")->shortcut(), QKeySequence(QKeySequence::Delete));
}

TEST_F(PlaylistWindow, PressOnARowStartsItsItem)
{
    DropOnGrid({"/v/one.mkv", "/v/two.mkv"});
    Press(1);
    EXPECT_EQ(Opened(), QStringList{"/v/two.mkv"});
    EXPECT_EQ(Form().State().FCurrentFile, "/v/two.mkv");
    Press(0, Qt::MiddleButton);
    EXPECT_EQ(Opened(), (QStringList{"/v/two.mkv", "/v/one.mkv"}));

    // The right button opens the menu only; below the last row and the header start nothing.
    fake.ClearCalls();
    Press(0, Qt::RightButton);
    Press(2);
    QWidget *header = Grid()->horizontalHeader();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 5), header->mapToGlobal(QPointF(100, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &press);
    EXPECT_TRUE(Opened().isEmpty());

    // The empty rows of a fresh or cleared grid start nothing either.
    Action("actionPlaylistClear")->trigger();
    Press(0);
    EXPECT_TRUE(Opened().isEmpty());
}

// A press that becomes a row drag moves the row and plays nothing; a press let go where
// it was (within the drag distance) plays at once. The grid selects one whole row.
TEST_F(PlaylistWindow, DraggingARowDoesNotPlayItAndOneWholeRowIsSelected)
{
    DropOnGrid({"/v/one.mkv", "/v/two.mkv", "/v/three.mkv"});
    QWidget *vp = Grid()->viewport();
    const auto mouse = [vp](QEvent::Type type, const QPoint &at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    const QPoint row0 = Grid()->visualRect(Grid()->model()->index(0, 1)).center();
    const QPoint row2 = Grid()->visualRect(Grid()->model()->index(2, 1)).center();

    mouse(QEvent::MouseButtonPress, row0, Qt::LeftButton);
    mouse(QEvent::MouseMove, row2, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, row2, Qt::NoButton);
    EXPECT_TRUE(Opened().isEmpty());

    const QPoint nudged = row2 + QPoint(QApplication::startDragDistance() / 2, 0);
    mouse(QEvent::MouseButtonPress, row2, Qt::LeftButton);
    mouse(QEvent::MouseMove, nudged, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, nudged, Qt::NoButton);
    EXPECT_EQ(Opened(), QStringList{List().Item(2)});

    // Shift and Ctrl do not widen the selection to more than one row.
    for (Qt::KeyboardModifier extend : {Qt::ShiftModifier, Qt::ControlModifier}) {
        QMouseEvent press(QEvent::MouseButtonPress, row0, vp->mapToGlobal(row0), Qt::LeftButton, Qt::LeftButton, extend);
        QCoreApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, row0, vp->mapToGlobal(row0), Qt::LeftButton, Qt::NoButton, extend);
        QCoreApplication::sendEvent(vp, &release);
        EXPECT_LE(Grid()->selectionModel()->selectedRows().size(), 1) << extend;
        EXPECT_LE(Grid()->selectionModel()->selectedIndexes().size(), 2) << extend;
    }
}

// The playing row is marked (bold) whatever row is selected; the item cells show names
// and, once an item has loaded, its length; Clear leaves the header alone.
TEST_F(PlaylistWindow, PlayingRowStaysMarkedAndRowsShowNamesAndLengths)
{
    DropOnGrid({"/v/one.mkv", "/v/two.mkv", "/v/three.mkv"});
    const auto boldRows = [this] {
        QList<int> rows;
        const QAbstractItemModel *m = Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int column : {0, 1})
                if (m->data(m->index(r, column), Qt::FontRole).value<QFont>().bold())
                    rows << r * 10 + column;
        return rows;
    };
    EXPECT_TRUE(boldRows().isEmpty());
    Press(1);
    fake.SetProperty("duration", "125");
    Loaded();
    EXPECT_EQ(boldRows(), (QList<int>{10, 11}));
    EXPECT_EQ(Column(1), (QStringList{"one.mkv", "two.mkv (2:05)", "three.mkv"}));

    // Selection moves elsewhere, items are added: the playing row keeps its mark.
    Grid()->selectRow(2);
    DropOnGrid({"/v/four.mkv"});
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(boldRows(), (QList<int>{10, 11}));

    // "Next clip": the mark goes with the playing item.
    Button("nextButton")->click();
    EXPECT_EQ(boldRows(), (QList<int>{20, 21}));

    Action("actionPlaylistClear")->trigger();
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    fake.ClearCalls();
    Press(0); // nothing below the header starts anything
    EXPECT_TRUE(Opened().isEmpty());
}

TEST_F(PlaylistWindow, LoopButtonStepsThroughThreeModes)
{
    QToolButton *loop = Button("loopButton");
    const char *hints[] = {"Loop song/clip", "Loop playlist", "Don't loop"};
    for (int click = 0; click < 3; ++click) {
        loop->click();
        const int mode = (click + 1) % 3;
        EXPECT_EQ(Form().State().FLoopMode, mode);
        EXPECT_EQ(loop->toolTip(), hints[click]);
        EXPECT_EQ(Argb(loop->icon().pixmap(24, 24).toImage()), Argb(LoopImage(mode))) << mode;
    }
}

TEST_F(PlaylistWindow, NextClipAndTheEndOfAnItemByLoopMode)
{
    // Nothing to go to yet.
    Button("nextButton")->click();
    EXPECT_TRUE(Opened().isEmpty());

    DropOnGrid({"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"});
    Press(2);
    Loaded();
    // "Next clip" wraps to the first in every mode, also in mode 0.
    Button("nextButton")->click();
    Loaded();
    EXPECT_EQ(Opened(), (QStringList{"/v/c.mkv", "/v/a.mkv"}));

    struct TCase {
        int Mode;
        const char *Ended;
        QStringList Then; // what the end of Ended starts
    };
    const TCase cases[] = {
        {0, "/v/a.mkv", {"/v/b.mkv"}},
        {0, "/v/c.mkv", {}},            // after the last: nothing
        {2, "/v/c.mkv", {"/v/a.mkv"}},  // after the last: the first
        {2, "/v/b.mkv", {"/v/c.mkv"}},
        {1, "/v/b.mkv", {"/v/b.mkv"}},  // the same again, never the next
    };
    for (const TCase &c : cases) {
        SetLoopMode(c.Mode);
        Press(List().IndexOf(QString::fromLatin1(c.Ended)));
        Loaded();
        fake.ClearCalls();
        PlayedToTheEnd();
        EXPECT_EQ(Opened(), c.Then) << "mode " << c.Mode << " " << c.Ended;
        Loaded();
    }

    // Mode 1 restarts an item that is no longer in the playlist.
    Action("actionPlaylistClear")->trigger();
    fake.ClearCalls();
    PlayedToTheEnd();
    EXPECT_EQ(Opened(), QStringList{"/v/b.mkv"});
    Loaded();

    // Cleared, in mode 0 and 2: nothing starts; "Next clip" does nothing.
    for (int mode : {0, 2}) {
        SetLoopMode(mode);
        Action("actionPlaylistClear")->trigger();
        fake.ClearCalls();
        PlayedToTheEnd();
        Button("nextButton")->click();
        EXPECT_TRUE(Opened().isEmpty()) << mode;
    }
    EXPECT_EQ(Form().State().FCurrentFile, "/v/b.mkv"); // clearing leaves the current item alone
}

TEST_F(PlaylistWindow, MovedRowsChangeThePlayOrderAndTheSavedFile)
{
    DropOnGrid({"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"});
    // What the grid does with a row dragged from the top to below the last row.
    QAbstractItemModel *model = Grid()->model();
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(0, 0), model->index(0, 1)}));
    ASSERT_TRUE(model->dropMimeData(mime.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(List().Items(), (QStringList{"/v/b.mkv", "/v/c.mkv", "/v/a.mkv"}));

    Press(1);
    Loaded();
    Button("nextButton")->click();
    Loaded();
    fake.ClearCalls();
    PlayedToTheEnd(); // a is last now: mode 0 stops
    EXPECT_TRUE(Opened().isEmpty());

    const QString path = tmp.filePath("moved.cvl");
    prompts.SaveAnswers << path;
    Action("actionPlaylistSave")->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("**CVP Playlist**\r\n/v/b.mkv\r\n/v/c.mkv\r\n/v/a.mkv\r\n"));
}

// The dialog answers the name as typed: ".cvl" is added here, and a list it would
// replace is asked about first.
TEST_F(PlaylistWindow, SavedListGetsItsExtensionAndReplacesOnlyWhenAllowed)
{
    DropOnGrid({"/v/a.mkv"});
    const QString path = tmp.filePath("list.cvl");
    prompts.SaveAnswers << tmp.filePath("list");
    Action("actionPlaylistSave")->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("**CVP Playlist**\r\n/v/a.mkv\r\n"));
    f.close();
    EXPECT_TRUE(prompts.Questions.isEmpty());

    DropOnGrid({"/v/b.mkv"});
    prompts.SaveAnswers << tmp.filePath("list"); // No
    Action("actionPlaylistSave")->trigger();
    EXPECT_EQ(prompts.Questions, QStringList{"list.cvl already exists.\nDo you want to replace it?"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("**CVP Playlist**\r\n/v/a.mkv\r\n"));
    f.close();

    prompts.SaveAnswers << tmp.filePath("list");
    prompts.YesNoAnswers << true;
    Action("actionPlaylistSave")->trigger();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("**CVP Playlist**\r\n/v/a.mkv\r\n/v/b.mkv\r\n"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"list.cvl"});
}

// With "M3U playlist" chosen a bare name becomes an M3U list, asked about like any other
// it would replace; the program's own format stays the first filter's.
TEST_F(PlaylistWindow, TheChosenFilterDecidesABareNamesExtensionAndFormat)
{
    DropOnGrid({"/v/a.mkv"});
    prompts.SaveAnswers << tmp.filePath("list");
    prompts.SaveFilterAnswers << 1;
    Action("actionPlaylistSave")->trigger();
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"list.m3u8"});
    EXPECT_TRUE(ReadAll(tmp.filePath("list.m3u8")).startsWith("#EXTM3U")) << ReadAll(tmp.filePath("list.m3u8")).toStdString();

    prompts.SaveAnswers << tmp.filePath("list"); // No
    prompts.SaveFilterAnswers << 1;
    Action("actionPlaylistSave")->trigger();
    EXPECT_EQ(prompts.Questions, QStringList{"list.m3u8 already exists.\nDo you want to replace it?"});

    prompts.SaveAnswers << tmp.filePath("list");
    prompts.SaveFilterAnswers << 0;
    Action("actionPlaylistSave")->trigger();
    EXPECT_EQ(ReadAll(tmp.filePath("list.cvl")), QByteArray("**CVP Playlist**\r\n/v/a.mkv\r\n"));
}

TEST_F(PlaylistWindow, SaveAndLoadThroughTheGridMenu)
{
    const QString path = tmp.filePath("list.cvl");
    DropOnGrid({"/v/a.mkv", "/v/b.mkv"});
    Press(0);
    Loaded();

    // Cancelled dialogs do nothing.
    Action("actionPlaylistSave")->trigger();
    Action("actionPlaylistLoad")->trigger();
    ASSERT_EQ(prompts.AskedRequests.size(), 2);
    // The program's own format first; M3U beside it, and PLS to read.
    EXPECT_EQ(prompts.AskedRequests[0].Filter, "Corvena Playlist .CVL|*.cvl|M3U playlist|*.m3u8;*.m3u");
    EXPECT_EQ(prompts.AskedRequests[1].Filter, "Corvena Playlist .CVL|*.cvl|M3U playlist|*.m3u8;*.m3u|PLS playlist|*.pls");
    for (const TFileDialogRequest &request : prompts.AskedRequests)
        EXPECT_EQ(request.DefaultExt, ".cvl");
    EXPECT_FALSE(QFile::exists(path));

    prompts.SaveAnswers << path;
    Action("actionPlaylistSave")->trigger();
    EXPECT_TRUE(prompts.Messages.isEmpty());

    // Loading replaces the list, shows the grid, selects the last line's row and plays nothing.
    Action("actionPlaylistClear")->trigger();
    DropOnGrid({"/v/other.mkv"});
    Button("playlistButton")->click();
    ASSERT_FALSE(Grid()->isVisible());
    fake.ClearCalls();
    prompts.OpenAnswers << path;
    Action("actionPlaylistLoad")->trigger();
    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_EQ(List().Items(), (QStringList{"/v/a.mkv", "/v/b.mkv"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2"}));
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_EQ(Form().State().FCurrentFile, "/v/a.mkv");

    // A bad header, an unreadable file and an unwritable place: a message each, nothing changes.
    QFile bad(tmp.filePath("bad.cvl"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("**cvp playlist**\r\n/v/x.mkv\r\n");
    bad.close();
    const QString missing = tmp.filePath("missing.cvl");
    const QString nowhere = tmp.filePath("no/such/dir/list.cvl");
    prompts.OpenAnswers << bad.fileName() << missing;
    prompts.SaveAnswers << nowhere;
    Action("actionPlaylistLoad")->trigger();
    Action("actionPlaylistLoad")->trigger();
    Action("actionPlaylistSave")->trigger();
    ASSERT_EQ(prompts.Messages.size(), 3);
    EXPECT_EQ(prompts.Messages[0], "Invalid playlist format");
    EXPECT_TRUE(prompts.Messages[1].contains(missing)) << prompts.Messages[1].toStdString();
    EXPECT_TRUE(prompts.Messages[2].contains(nowhere)) << prompts.Messages[2].toStdString();
    EXPECT_EQ(List().Items(), (QStringList{"/v/a.mkv", "/v/b.mkv"}));

    // An empty playlist round-trips to the header row alone.
    Action("actionPlaylistClear")->trigger();
    prompts.SaveAnswers << path;
    Action("actionPlaylistSave")->trigger();
    DropOnGrid({"/v/z.mkv"});
    prompts.OpenAnswers << path;
    Action("actionPlaylistLoad")->trigger();
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
}

// An .m3u handed over like a file (command line, file manager, Open) fills the playlist
// with its entries, relative ones beside the list, and the first entry plays.
TEST_F(PlaylistWindow, AnM3uOpensAsTheItemsItLists)
{
    const QString a = MakeFile("media/a.mkv"), b = MakeFile("media/b.mkv");
    const QString list = tmp.filePath("media/list.m3u");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n#EXTINF:90,A\na.mkv\n#EXTINF:30,B\n" + b.toUtf8() + "\n");
    }
    Form().OpenItems({list, tmp.filePath("c.mkv")});
    EXPECT_EQ(Opened(), QStringList{a});
    EXPECT_EQ(List().Items(), (QStringList{a, b, tmp.filePath("c.mkv")}));
    EXPECT_EQ(List().Length(1), 30000);
    EXPECT_EQ(List().IndexOf(list), -1);

    // A list that cannot be read says so and opens nothing of it.
    prompts.Messages.clear();
    Form().OpenItems({MakeFile("empty.pls")});
    EXPECT_EQ(Opened(), QStringList{a});
}

TEST_F(PlaylistWindow, TheFindBoxFiltersAsOneTypesAndKeepsTheWindowsKeysOutOfIt)
{
    DropOnGrid({"/v/one.mkv", "/v/two.mkv", "/v/four.mkv", "/v/forty.mkv"});
    Press(1);
    Loaded();
    auto *find = Form().findChild<QLineEdit *>(QStringLiteral("playlistFind"));
    ASSERT_TRUE(find);
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(Action("actionPlaylistFind")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    Action("actionPlaylistFind")->trigger();
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->hasFocus() || QApplication::focusWidget() == find);

    // Letters and Space are text here, not fullscreen or pause.
    const bool wasPlaying = Form().State().FPlaying;
    for (const QChar c : QStringLiteral("f o"))
        Key(find, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c));
    EXPECT_EQ(find->text(), "f o");
    EXPECT_FALSE(Form().State().FFullscreen);
    EXPECT_EQ(Form().State().FPlaying, wasPlaying);
    EXPECT_EQ(Column(1), (QStringList{"four.mkv", "forty.mkv"}));
    EXPECT_EQ(Column(0), (QStringList{"3", "4"})); // places in the whole list

    // A click on a shown row plays that item; Enter plays the first row shown.
    fake.ClearCalls();
    Press(1);
    EXPECT_EQ(Opened(), QStringList{"/v/forty.mkv"});
    Loaded();
    Key(find, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Opened(), (QStringList{"/v/forty.mkv", "/v/four.mkv"}));
    Loaded();
    // Delete takes out the selected shown row, not the row at that place in the list.
    Grid()->setFocus();
    Grid()->selectRow(1);
    Action("actionPlaylistRemove")->trigger();
    EXPECT_EQ(List().Items(), (QStringList{"/v/one.mkv", "/v/two.mkv", "/v/four.mkv"}));

    // Escape closes the box and shows every row again; the window stays.
    find->setFocus();
    Key(find, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Column(1), (QStringList{"one.mkv", "two.mkv", "four.mkv"}));
}

TEST_F(PlaylistWindow, ShufflePlaysEveryItemOnceInARoundWhileTheListKeepsItsOrder)
{
    const QStringList items{"/v/1.mkv", "/v/2.mkv", "/v/3.mkv", "/v/4.mkv", "/v/5.mkv", "/v/6.mkv"};
    DropOnGrid(items);
    Press(0);
    Loaded();
    Action("actionPlaylistShuffle")->trigger();
    EXPECT_TRUE(Form().State().FShuffle);
    for (int i = 1; i < items.size() - 1; ++i) {
        Button("nextButton")->click();
        Loaded();
    }
    // The last of the round comes by itself at the end of the one before.
    PlayedToTheEnd();
    Loaded();
    const QStringList round = Opened();
    ASSERT_EQ(round.size(), items.size());
    EXPECT_EQ(QSet<QString>(round.cbegin(), round.cend()).size(), items.size()) << round.join(' ').toStdString();
    EXPECT_EQ(List().Items(), items); // the order shown stays

    // The round is over: in loop mode 0 the end of its last item starts nothing.
    fake.ClearCalls();
    PlayedToTheEnd();
    EXPECT_TRUE(Opened().isEmpty());
    // Back goes to the item before in the round.
    Button("previousButton")->click();
    EXPECT_EQ(Opened(), QStringList{round[round.size() - 2]});
    Loaded();
    // Off again: Next is the row after the playing one.
    Action("actionPlaylistShuffle")->trigger();
    EXPECT_FALSE(Form().State().FShuffle);
    fake.ClearCalls();
    Button("nextButton")->click();
    const int at = items.indexOf(round[round.size() - 2]);
    EXPECT_EQ(Opened(), QStringList{items[(at + 1) % items.size()]});
}

TEST_F(PlaylistWindow, DroppedFilesGoWhereTheyAreLetGo)
{
    DropOnGrid({"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"});
    Drop(Grid()->viewport(), OnRow(1, true), {"/v/x.mkv", "/v/y.mkv"});
    EXPECT_EQ(List().Items(), (QStringList{"/v/a.mkv", "/v/x.mkv", "/v/y.mkv", "/v/b.mkv", "/v/c.mkv"}));
    EXPECT_EQ(SelectedRow(), 2); // the last one dropped, as when adding at the end
    Drop(Grid()->viewport(), OnRow(0, false), {"/v/z.mkv", "/v/c.mkv"}); // c is listed: it stays where it is
    EXPECT_EQ(List().Items(), (QStringList{"/v/a.mkv", "/v/z.mkv", "/v/x.mkv", "/v/y.mkv", "/v/b.mkv", "/v/c.mkv"}));
    // A playlist file dropped on a row gives its entries there.
    const QString m3u = MakeFile("list.m3u");
    {
        QFile f(m3u);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n#EXTINF:61,First\none.mkv\n/elsewhere/two.mkv\n");
    }
    Drop(Grid()->viewport(), OnRow(0, true), {m3u});
    EXPECT_EQ(List().Items().mid(0, 3), (QStringList{tmp.filePath("one.mkv"), "/elsewhere/two.mkv", "/v/a.mkv"}));
    EXPECT_EQ(List().Length(0), 61000);
    EXPECT_TRUE(Opened().isEmpty());
}

TEST_F(PlaylistWindow, SortsByNameLengthAndDateAndTakesOutMissingFiles)
{
    const QString c10 = MakeFile("clip10.mkv"), c2 = MakeFile("Clip2.mkv"), c1 = MakeFile("clip1.mkv");
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    for (const auto &[file, offset] : {std::pair{c10, 0}, {c2, 200}, {c1, 100}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(offset), QFileDevice::FileModificationTime));
    }
    const QString gone = tmp.filePath("gone.mkv");
    DropOnGrid({c10, gone, c2});
    Form().AddToPlaylist(QStringLiteral("https://example.org/a.mp4"), true);
    Form().AddToPlaylist(c1, true);
    Press(2); // Clip2 plays: its row stays marked wherever it goes
    Loaded();

    Action("actionPlaylistSortName")->trigger();
    EXPECT_EQ(List().Items(), (QStringList{c1, c2, c10, gone, "https://example.org/a.mp4"}));
    EXPECT_EQ(List().IndexOf(c2), 1);

    Form().State().FPlaylist->SetLength(c10, 5000);
    Form().State().FPlaylist->SetLength(c1, 9000);
    Action("actionPlaylistSortLength")->trigger();
    EXPECT_EQ(List().Items().mid(0, 2), (QStringList{c10, c1}));

    // Dates are looked up off the window's thread; the items that start a look wait meanwhile.
    Action("actionPlaylistSortDate")->trigger();
    EXPECT_FALSE(Action("actionPlaylistRemoveMissing")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Action("actionPlaylistRemoveMissing")->isEnabled(); }));
    EXPECT_EQ(List().Items().mid(0, 3), (QStringList{c10, c1, c2}));

    Action("actionPlaylistRemoveMissing")->trigger();
    ASSERT_TRUE(WaitFor([&] { return List().Count() == 4; }));
    EXPECT_EQ(List().IndexOf(gone), -1);
    EXPECT_GE(List().IndexOf("https://example.org/a.mp4"), 0); // addresses are never "missing"
}
