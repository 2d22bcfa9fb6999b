// The playlist model: identity, batches, placeholder rows, row moves, and what starts
// next by "Next clip" and at the end of an item.
#include <QFont>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "playlist/playlistmodel.h"
#include "testsupport.h"

namespace {

QStringList Column(const TPlaylistModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, column)).toString();
    return out;
}

// Counts the notifications a view would repaint for.
struct TViewUpdates {
    explicit TViewUpdates(TPlaylistModel &m)
    {
        const auto count = [this](int &n) { return [&n] { ++n; }; };
        FConnections = {
            QObject::connect(&m, &QAbstractItemModel::rowsInserted, count(Inserted)),
            QObject::connect(&m, &QAbstractItemModel::rowsRemoved, count(Other)),
            QObject::connect(&m, &QAbstractItemModel::modelReset, count(Other)),
            QObject::connect(&m, &QAbstractItemModel::layoutChanged, count(Other)),
            QObject::connect(&m, &QAbstractItemModel::dataChanged, count(Other)),
        };
    }
    ~TViewUpdates()
    {
        for (const auto &c : FConnections)
            QObject::disconnect(c);
    }
    int Total() const { return Inserted + Other; }
    int Inserted = 0;
    int Other = 0;

private:
    QList<QMetaObject::Connection> FConnections;
};

} // namespace

TEST(PlaylistModel, IdentityFollowsTheFileNameRuleAndAddReturnsTheRowToSelect)
{
    TPlaylistModel m;
    EXPECT_EQ(m.Add(QStringLiteral("/v/a.mkv")), 0);
    EXPECT_EQ(m.Add(QStringLiteral("/v/b.mkv")), 1);
    // Linux file names are case-sensitive: another letter case is another file.
    EXPECT_EQ(m.Add(QStringLiteral("/v/A.mkv")), 2);
    // Present already: nothing added, its row is the one to select.
    EXPECT_EQ(m.Add(QStringLiteral("/v/a.mkv")), 0);
    EXPECT_EQ(m.Add(QStringLiteral("")), 3); // an empty line of a playlist file is an item too
    EXPECT_EQ(m.Add(QStringLiteral("")), 3);
    EXPECT_EQ(m.Items(), (QStringList{"/v/a.mkv", "/v/b.mkv", "/v/A.mkv", ""}));
    EXPECT_EQ(m.IndexOf(QStringLiteral("/v/A.mkv")), 2);
    EXPECT_EQ(m.IndexOf(QStringLiteral("/v/c.mkv")), -1);
    EXPECT_EQ(m.IndexOf(QStringLiteral("/v/a.mkv ")), -1); // nothing is trimmed
}

TEST(PlaylistModel, BatchSkipsDuplicatesAndUpdatesTheViewOnce)
{
    TPlaylistModel m;
    {
        TViewUpdates updates(m);
        // The batch's last text is a duplicate: its first occurrence is the row to select.
        EXPECT_EQ(m.Add(QStringList{"x", "y", "x", "z", "y"}), 1);
        EXPECT_EQ(updates.Total(), 1);
    }
    EXPECT_EQ(m.Items(), (QStringList{"x", "y", "z"}));

    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("/f/%1").arg(i);
    many << QStringLiteral("x");
    TViewUpdates updates(m);
    EXPECT_EQ(m.Add(many), 0);
    EXPECT_EQ(updates.Inserted, 1);
    EXPECT_EQ(updates.Total(), 1);
    ASSERT_EQ(m.Count(), 1003);
    EXPECT_EQ(m.Item(3), QStringLiteral("/f/0"));
    EXPECT_EQ(m.IndexOf(QStringLiteral("/f/999")), 1002);

    // A batch of known items changes nothing the view shows.
    TViewUpdates none(m);
    EXPECT_EQ(m.Add(QStringList{"z", "x"}), 0);
    EXPECT_EQ(m.Add(QStringList{}), -1);
    EXPECT_EQ(none.Total(), 0);
}

TEST(PlaylistModel, RowsNumbersAndPlaceholderRows)
{
    TPlaylistModel m;
    // Header plus four empty rows before anything is added.
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(Column(m, 0), QStringList(4, QString()));
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Playlist"));

    m.Add(QStringList{"/m/one.mkv", "/m/two.mkv", "/m/three.mkv"});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(Column(m, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(m, 1), (QStringList{"one.mkv", "two.mkv", "three.mkv"}));

    // After a clear: the header alone, no empty row; the index is emptied too.
    m.Clear();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.IndexOf(QStringLiteral("/m/one.mkv")), -1);
    m.Add(QStringList{});
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.IndexOf(QStringLiteral("/m/one.mkv")), -1);
    EXPECT_EQ(m.Add(QStringLiteral("/m/two.mkv")), 0);
    EXPECT_EQ(Column(m, 0), QStringList{"1"});

    // Placeholder rows cannot be dragged; the space between rows accepts drops.
    TPlaylistModel fresh;
    EXPECT_FALSE(fresh.flags(fresh.index(0, 1)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(m.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
}

// The item cell shows the name and, once known, the length; the full item is its tip.
TEST(PlaylistModel, ItemCellShowsTheNameAndTheKnownLength)
{
    const struct {
        QString item;
        std::optional<qint64> lengthMs;
        QString shown;
    } cases[] = {
        {"/media/films/Film One.mkv", std::nullopt, "Film One.mkv"},
        {"/media/films/clip.mkv", 125'000, "clip.mkv (2:05)"},
        {"/media/long.mkv", 3'725'400, "long.mkv (1:02:05)"},
        {"/media/day.mkv", 90'000'000, "day.mkv (25:00:00)"},
        {"/media/dir.with.dots/noext", 9'000, "noext (0:09)"},
        {"/media/zero.mkv", 0, "zero.mkv"}, // no length to tell
        {"/media/folder/", std::nullopt, "/media/folder/"},
        {"https://example.org/live/stream.m3u8", 60'000, "https://example.org/live/stream.m3u8 (1:00)"},
        {"rtsp://cam.local/stream", std::nullopt, "rtsp://cam.local/stream"},
    };
    TPlaylistModel m;
    for (const auto &c : cases) {
        const int row = m.Add(c.item);
        if (c.lengthMs)
            m.SetLength(c.item, *c.lengthMs);
        EXPECT_EQ(m.data(m.index(row, TPlaylistModel::ColItem)).toString(), c.shown);
        EXPECT_EQ(m.data(m.index(row, TPlaylistModel::ColItem), Qt::ToolTipRole).toString(), c.item);
    }

    // A length arriving is shown at once.
    QList<QModelIndex> changed;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &, const QList<int> &roles) {
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                             changed << from;
                     });
    m.SetLength(cases[0].item, 61'000);
    EXPECT_EQ(changed, QList<QModelIndex>{m.index(0, TPlaylistModel::ColItem)});
    EXPECT_EQ(m.data(m.index(0, TPlaylistModel::ColItem)).toString(), "Film One.mkv (1:01)");
}

// The current item's row is bold in both cells, wherever it moves; the mark is the
// model's, so it does not depend on the grid's selection.
TEST(PlaylistModel, TheCurrentItemIsMarked)
{
    TPlaylistModel m;
    m.Add(QStringList{"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"});
    const auto bold = [&m] {
        QString rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant number = m.data(m.index(r, TPlaylistModel::ColNumber), Qt::FontRole);
            const QVariant item = m.data(m.index(r, TPlaylistModel::ColItem), Qt::FontRole);
            const bool a = number.isValid() && number.value<QFont>().bold();
            const bool b = item.isValid() && item.value<QFont>().bold();
            rows += a && b ? QLatin1Char('B') : a || b ? QLatin1Char('?') : QLatin1Char('.');
        }
        return rows;
    };
    EXPECT_EQ(bold(), "...");
    QList<int> changedRows;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &) {
                         for (int r = from.row(); r <= to.row(); ++r)
                             changedRows << r;
                     });
    m.SetCurrentItem(QStringLiteral("/v/b.mkv"));
    EXPECT_EQ(bold(), ".B.");
    m.SetCurrentItem(QStringLiteral("/v/c.mkv"));
    EXPECT_EQ(bold(), "..B");
    std::sort(changedRows.begin(), changedRows.end());
    changedRows.erase(std::unique(changedRows.begin(), changedRows.end()), changedRows.end());
    EXPECT_EQ(changedRows, (QList<int>{1, 2})); // the rows that lost and gained the mark

    EXPECT_TRUE(m.MoveItems({2}, 0));
    EXPECT_EQ(bold(), "B..");
    m.SetCurrentItem(QStringLiteral("/elsewhere/x.mkv")); // not listed: no row marked
    EXPECT_EQ(bold(), "...");
    m.Add(QStringLiteral("/elsewhere/x.mkv")); // added later: marked
    EXPECT_EQ(bold(), "...B");
    m.Clear();
    m.Add(QStringList{"/v/a.mkv", "/elsewhere/x.mkv"});
    EXPECT_EQ(bold(), ".B");
}

TEST(PlaylistModel, MovesReorderItemsRenumberRowsAndKeepTheIndex)
{
    struct TCase {
        QList<int> Rows;
        int Dest;
        QString Expected; // letters in the new order
    };
    const TCase cases[] = {
        {{0}, 3, "BCADE"},       // down: before the item now at 3
        {{0}, 5, "BCDEA"},       // to the end
        {{4}, 0, "EABCD"},       // up to the top
        {{3}, 1, "ADBCE"},
        {{1, 2}, 5, "ADEBC"},    // a block keeps its order
        {{3, 1}, 0, "BDACE"},    // rows in any order, taken in list order
        {{1, 3}, 3, "ACBDE"},    // a split selection dropped inside itself
        {{2}, 2, "ABCDE"},       // onto itself: no change
        {{2}, 3, "ABCDE"},       // just below itself: no change
        {{1, 1, 2}, 0, "BCADE"}, // duplicates ignored
    };
    for (const TCase &c : cases) {
        TPlaylistModel m;
        m.Add(QStringList{"A", "B", "C", "D", "E"});
        const QPersistentModelIndex tracked = m.index(c.Rows.first(), 1); // like the grid's selection
        const QString trackedItem = m.Item(c.Rows.first());
        EXPECT_TRUE(m.MoveItems(c.Rows, c.Dest));
        EXPECT_EQ(m.Items().join(QString()), c.Expected) << "rows " << c.Rows.first() << " dest " << c.Dest;
        EXPECT_EQ(Column(m, 0), (QStringList{"1", "2", "3", "4", "5"}));
        for (int i = 0; i < m.Count(); ++i)
            EXPECT_EQ(m.IndexOf(m.Item(i)), i) << c.Expected.toStdString();
        EXPECT_EQ(m.data(tracked).toString(), trackedItem);
    }

    TPlaylistModel m;
    m.Add(QStringList{"A", "B", "C"});
    EXPECT_FALSE(m.MoveItems({3}, 0));
    EXPECT_FALSE(m.MoveItems({0}, 4));
    EXPECT_FALSE(m.MoveItems({}, 0));
    EXPECT_EQ(m.Items(), (QStringList{"A", "B", "C"}));
}

TEST(PlaylistModel, RowDragMovesItemsThroughTheModel)
{
    TPlaylistModel m;
    m.Add(QStringList{"A", "B", "C", "D"});

    // What the grid hands over when rows 0 and 1 (both columns) are dragged.
    std::unique_ptr<QMimeData> mime(m.mimeData({m.index(0, 0), m.index(0, 1), m.index(1, 1)}));
    ASSERT_TRUE(mime);
    EXPECT_TRUE(m.canDropMimeData(mime.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    EXPECT_FALSE(m.dropMimeData(mime.get(), Qt::CopyAction, 3, 0, QModelIndex()));
    EXPECT_TRUE(m.dropMimeData(mime.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    EXPECT_EQ(m.Items(), (QStringList{"C", "A", "B", "D"}));

    // Dropped below the last row: to the end.
    mime.reset(m.mimeData({m.index(0, 1)}));
    EXPECT_TRUE(m.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(m.Items(), (QStringList{"A", "B", "D", "C"}));

    // After the drop the view asks the model to remove the dragged rows; they stay.
    EXPECT_FALSE(m.removeRows(3, 1));
    EXPECT_EQ(m.Count(), 4);

    // Foreign data is refused.
    QMimeData text;
    text.setText(QStringLiteral("/tmp/x.mkv"));
    EXPECT_FALSE(m.dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));

    // Qt's own move interface does the same.
    EXPECT_TRUE(m.moveRows(QModelIndex(), 2, 2, QModelIndex(), 0));
    EXPECT_EQ(m.Items(), (QStringList{"D", "C", "A", "B"}));
}

TEST(PlaylistModel, NextClipAndAdvanceByLoopMode)
{
    TPlaylistModel empty;
    TPlaylistModel three;
    three.Add(QStringList{"a", "b", "c"});
    const std::optional<QString> none;
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    const QString gone = QStringLiteral("gone");

    struct TCase {
        const TPlaylistModel &List;
        QString Current;
        int Next;                      // "Next clip"
        std::optional<QString> End[3]; // at the end, by loop mode 0, 1, 2
    };
    const TCase cases[] = {
        {empty, a, -1, {none, a, none}},     // empty: only mode 1 restarts the item
        {three, a, 1, {b, a, b}},
        {three, b, 2, {c, b, c}},
        {three, c, 0, {none, c, a}},         // "Next clip" wraps in every mode
        {three, gone, 0, {a, gone, a}},      // not (any longer) in the list
    };
    for (const TCase &t : cases) {
        EXPECT_EQ(NextClipIndex(t.List, t.Current), t.Next) << t.Current.toStdString();
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(ItemAfterEnd(t.List, t.Current, mode), t.End[mode])
                << t.Current.toStdString() << " mode " << mode;
    }

    // A cleared playlist behaves as an empty one.
    three.Clear();
    EXPECT_EQ(NextClipIndex(three, a), -1);
    EXPECT_EQ(ItemAfterEnd(three, a, 0), none);
    EXPECT_EQ(ItemAfterEnd(three, a, 2), none);

    EXPECT_EQ(NextLoopMode(0), 1);
    EXPECT_EQ(NextLoopMode(1), 2);
    EXPECT_EQ(NextLoopMode(2), 0);
}
