// Orders of the playlist beyond the user's own: sorting, shuffle rounds, the find
// box's filter, and inserting where files are dropped.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "playlist/playlistfilter.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistorder.h"
#include "testsupport.h"

namespace {

// Each entry of `order` is the old row of the item that lands at that place, so items {b, a} with
// order {1, 0} give {a, b}. Entries are not range-checked, so `order` must hold valid rows only.
QStringList Reordered(const QStringList &items, const QList<int> &order)
{
    QStringList out;
    for (const int old : order)
        out << items[old];
    return out;
}

// Fills the caller's model and hands back the same reference, since a Qt model cannot be copied.
// Duplicates would be skipped by Add, so callers pass distinct texts and can count on row i being
// the i-th text.
TPlaylistModel &Listed(TPlaylistModel &m, const QStringList &items)
{
    m.Add(items);
    return m;
}

} // namespace

// A table of whole sorts: empty Keys mean by name, otherwise Keys holds one number per item and -1
// stands for unknown.
TEST(PlaylistOrder, SortsByNameLengthAndDateWithTheUnknownLast)
{
    struct TCase {
        const char *What;
        QStringList Items;
        QList<qint64> Keys;
        QStringList Expected;
    };
    // In the key case b has 1000, a and c share 3000, d and e have -1. So b comes first, then a
    // before c by name, then d and e, also by name.
    const TCase cases[] = {
        {"natural name order, case ignored, folders not counted",
         {"/z/clip10.mkv", "/a/Clip2.mkv", "/m/clip1.mkv", "/b/alpha.mkv"},
         {},
         {"/b/alpha.mkv", "/m/clip1.mkv", "/a/Clip2.mkv", "/z/clip10.mkv"}},
        {"an address by its whole text",
         {"https://example.org/b.mp4", "/v/a.mkv", "/v/zz.mkv"},
         {},
         {"/v/a.mkv", "https://example.org/b.mp4", "/v/zz.mkv"}},
        {"by key, unknown after the known in name order, equal keys in name order",
         {"/v/d.mkv", "/v/c.mkv", "/v/b.mkv", "/v/a.mkv", "/v/e.mkv"},
         {-1, 3000, 1000, 3000, -1},
         {"/v/b.mkv", "/v/a.mkv", "/v/c.mkv", "/v/d.mkv", "/v/e.mkv"}},
        {"keys of the wrong count are ignored", {"/v/b.mkv", "/v/a.mkv"}, {5}, {"/v/a.mkv", "/v/b.mkv"}},
        {"nothing to sort", {}, {}, {}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Reordered(c.Items, SortOrder(c.Items, c.Keys)), c.Expected) << c.What;
}

// Sorting by a precomputed key must give the same result as comparing names directly. The test
// checks this on pairs of names first, then on a whole list sorted both ways.
TEST(PlaylistOrder, TheSortKeyOrdersAsTheNaturalComparison)
{
    // Names from a small alphabet of digits, zeros, letters and the characters next to
    // the digits, so runs of every length meet each other and everything else.
    QRandomGenerator random(20261216);
    // The zero is listed twice so that leading zeros turn up more often. '/' and ':' are the
    // characters just before '0' and just after '9'.
    const QString alphabet = QStringLiteral("0012389/:a -.Z\u00e9");
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        QString name;
        // bounded(12) gives 0 to 11, so a name has 1 to 12 characters and is never empty.
        const int size = 1 + int(random.bounded(12));
        for (int k = 0; k < size; ++k)
            name += alphabet.at(int(random.bounded(quint32(alphabet.size()))));
        names << name;
    }
    // These are 10^30 - 1 and 10^30, neighbours in value but 30 and 31 digits long. They stand
    // last and side by side, so the final step of the loop below compares them with each other.
    names << QString(30, QLatin1Char('9')) << QStringLiteral("1") + QString(30, QLatin1Char('0')); // past any integer
    for (int i = 0; i + 1 < names.size(); ++i) {
        const int natural = NaturalCompare(names[i], names[i + 1]);
        const int key = NaturalSortKey(names[i]).compare(NaturalSortKey(names[i + 1]));
        // Both results are reduced to -1, 0 or 1 because only their signs have to agree, not their
        // sizes. Names that compare equal must have equal keys too.
        ASSERT_EQ((natural > 0) - (natural < 0), (key > 0) - (key < 0)) << names[i].toStdString() << " / " << names[i + 1].toStdString();
    }
    QStringList items;
    for (const QString &name : names)
        items << QStringLiteral("/v/") + name;
    QList<int> expected(items.size());
    // Starting from list order and sorting stably leaves equal names in list order. Short random
    // names do repeat, so SortOrder has to keep such ties in place as well to match.
    std::iota(expected.begin(), expected.end(), 0);
    // The reference order compares the names PlaylistItemName gives, not the generated ones,
    // because a generated name can itself contain '/' and then reads as a path.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const QString nameA = PlaylistItemName(items[a]), nameB = PlaylistItemName(items[b]);
        return NaturalNameLess(nameA.toCaseFolded(), nameA, nameB.toCaseFolded(), nameB);
    });
    EXPECT_EQ(SortOrder(items), expected);
}

TEST(PlaylistOrder, ModificationTimesOfFilesOnlyAndTheListSortedByThem)
{
    QTemporaryDir tmp;
    // Whole seconds, so the times read back match exactly even where the file system keeps no
    // finer fraction.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    QStringList files;
    // Created in an order that is neither ascending nor descending by time, so a result left in
    // list order, or merely reversed, would fail.
    for (const auto &[name, offset] : {std::pair{"new.mkv", 300}, {"old.mkv", 0}, {"mid.mkv", 100}}) {
        QFile f(tmp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // setFileTime works only on an open file, so it is called before `f` goes out of scope and
        // closes.
        ASSERT_TRUE(f.setFileTime(base.addSecs(offset), QFileDevice::FileModificationTime));
        files << f.fileName();
    }
    // The first extra path is never created and the second is an address, so both must come back
    // as -1, each in its own place, keeping times and items aligned.
    const QStringList items = files + QStringList{tmp.filePath("gone.mkv"), "https://example.org/a.mp4"};
    const QList<qint64> times = ModificationTimes(items);
    EXPECT_EQ(times, (QList<qint64>{base.addSecs(300).toMSecsSinceEpoch(), base.toMSecsSinceEpoch(),
                                    base.addSecs(100).toMSecsSinceEpoch(), -1, -1}));
    EXPECT_EQ(Reordered(items, SortOrder(items, times)),
              (QStringList{files[1], files[2], files[0], tmp.filePath("gone.mkv"), "https://example.org/a.mp4"}));
}

TEST(PlaylistModel, ApplyOrderMovesItemsWithTheirIdentityAndSelection)
{
    TPlaylistModel m;
    Listed(m, {"/v/c.mkv", "/v/a.mkv", "/v/b.mkv"});
    m.SetLength("/v/c.mkv", 5000);
    // A persistent index stands in for the grid's selection: it must follow item c from row 0 to
    // row 2.
    const QPersistentModelIndex selected = m.index(0, TPlaylistModel::ColItem); // c
    // The order here is {1, 2, 0}: a from row 1, b from row 2, c from row 0. The length set for c
    // has to travel with it.
    EXPECT_TRUE(m.ApplyOrder(SortOrder(m.Items())));
    EXPECT_EQ(m.Items(), (QStringList{"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"}));
    EXPECT_EQ(m.IndexOf("/v/c.mkv"), 2);
    EXPECT_EQ(m.IndexOf("/v/a.mkv"), 0);
    EXPECT_EQ(m.Length(2), 5000);
    EXPECT_EQ(selected.row(), 2);
    EXPECT_EQ(m.data(m.index(2, TPlaylistModel::ColNumber)).toString(), "3");

    // Anything but a permutation of the rows is refused and changes nothing.
    for (const QList<int> &bad : {QList<int>{0, 1}, QList<int>{0, 0, 1}, QList<int>{0, 1, 3}, QList<int>{-1, 0, 1}})
        EXPECT_FALSE(m.ApplyOrder(bad));
    // False here means nothing changed, unlike MoveItems, which returns true for a move that
    // leaves the rows as they were.
    EXPECT_FALSE(m.ApplyOrder({0, 1, 2})); // already so
    EXPECT_EQ(m.Items(), (QStringList{"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"}));
}

// Returned is the row of the last text after the insertion, whether that text was new or already
// listed.
TEST(PlaylistModel, InsertPutsNewItemsWhereDroppedAndLeavesListedOnesInPlace)
{
    struct TCase {
        const char *What;
        QStringList Texts;
        int Dest;
        QStringList Expected;
        int Returned;
    };
    // In the case of x and c at 0, x takes row 0 and pushes the listed c from row 2 to row 3, so 3
    // is returned. A destination beyond the end, such as 99, counts as the end.
    const TCase cases[] = {
        {"before a row", {"/v/x.mkv", "/v/y.mkv"}, 1, {"/v/a.mkv", "/v/x.mkv", "/v/y.mkv", "/v/b.mkv", "/v/c.mkv"}, 2},
        {"at the top", {"/v/x.mkv"}, 0, {"/v/x.mkv", "/v/a.mkv", "/v/b.mkv", "/v/c.mkv"}, 0},
        {"past the end", {"/v/x.mkv"}, 3, {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv", "/v/x.mkv"}, 3},
        {"far past the end", {"/v/x.mkv"}, 99, {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv", "/v/x.mkv"}, 3},
        {"a listed one stays, the new one goes in", {"/v/x.mkv", "/v/c.mkv"}, 0, {"/v/x.mkv", "/v/a.mkv", "/v/b.mkv", "/v/c.mkv"}, 3},
        {"only listed ones", {"/v/c.mkv"}, 0, {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"}, 2},
    };
    for (const TCase &c : cases) {
        TPlaylistModel m;
        Listed(m, {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"});
        EXPECT_EQ(m.Insert(c.Texts, c.Dest), c.Returned) << c.What;
        EXPECT_EQ(m.Items(), c.Expected) << c.What;
        // Inserting shifts the rows behind it, so the lookup from text to row must be right for
        // old and new items alike.
        for (int i = 0; i < m.Count(); ++i)
            EXPECT_EQ(m.IndexOf(m.Item(i)), i) << c.What;
    }
    TPlaylistModel empty;
    EXPECT_EQ(empty.Insert({"/v/a.mkv"}, 0), 0);
    EXPECT_EQ(empty.Items(), QStringList{"/v/a.mkv"});
}

TEST(ShuffleOrder, ARoundPlaysEveryItemOnceThenEndsOrStartsAnother)
{
    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("/v/%1.mkv").arg(i);
    for (const quint64 seed : {1ull, 2ull, 77ull, 123456789ull}) {
        TPlaylistModel m;
        Listed(m, items);
        TShuffleOrder shuffle(seed);
        // Restart makes the given item the first of the round, so eleven calls of Next remain for
        // the other eleven items.
        shuffle.Restart(m, "/v/5.mkv");
        QStringList played{"/v/5.mkv"};
        QString current = "/v/5.mkv";
        for (int i = 1; i < items.size(); ++i) {
            // The last argument says whether a finished round may start another; false makes the
            // end of the round visible as an empty result.
            const std::optional<QString> next = shuffle.Next(m, current, false);
            ASSERT_TRUE(next) << "seed " << seed << " after " << i;
            played << *next;
            current = *next;
        }
        EXPECT_EQ(QSet<QString>(played.cbegin(), played.cend()).size(), items.size()) << "seed " << seed;
        EXPECT_NE(played, items) << "seed " << seed; // not the order shown
        EXPECT_EQ(m.Items(), items);                 // which stays as it was
        // Back through the round, then the end of it.
        EXPECT_EQ(shuffle.Previous(m, current), played[played.size() - 2]);
        // Previous does not wrap: before the first item of the round there is nothing.
        EXPECT_EQ(shuffle.Previous(m, played.first()), std::nullopt);
        EXPECT_EQ(shuffle.Next(m, current, false), std::nullopt);
        // The refused call above must leave the round as it was, so the same current item can now
        // start a new one.
        const std::optional<QString> again = shuffle.Next(m, current, true);
        ASSERT_TRUE(again);
        EXPECT_NE(*again, current) << "a new round does not repeat the item that ended the last";
    }
    TPlaylistModel empty;
    TShuffleOrder shuffle(3);
    EXPECT_EQ(shuffle.Next(empty, "/v/a.mkv", true), std::nullopt);
    TPlaylistModel one;
    Listed(one, {"/v/a.mkv"});
    EXPECT_EQ(shuffle.Next(one, "/v/a.mkv", false), std::nullopt);
    // With a single item a new round can only repeat it, the one exception to not starting with
    // the item just played.
    EXPECT_EQ(shuffle.Next(one, "/v/a.mkv", true), "/v/a.mkv");
}

TEST(ShuffleOrder, ItemsAddedJoinTheRoundAndItemsTakenOutLeaveIt)
{
    for (const quint64 seed : {5ull, 6ull, 7ull, 8ull}) {
        TPlaylistModel m;
        Listed(m, {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv", "/v/d.mkv"});
        TShuffleOrder shuffle(seed);
        shuffle.Restart(m, "/v/a.mkv");
        QString current = "/v/a.mkv";
        current = *shuffle.Next(m, current, false);
        // One unplayed item goes, two new ones come.
        QString gone;
        // Two unplayed items are left at this point; the loop ends with the later one in list
        // order.
        for (const QString &item : m.Items())
            if (item != "/v/a.mkv" && item != current)
                gone = item;
        m.RemoveItems({m.IndexOf(gone)});
        m.Add(QStringList{"/v/new1.mkv", "/v/new2.mkv"});
        QStringList rest;
        while (const std::optional<QString> next = shuffle.Next(m, current, false)) {
            rest << *next;
            current = *next;
            // Stops the test if the round never ends; only three items are expected.
            ASSERT_LT(rest.size(), 10);
        }
        EXPECT_FALSE(rest.contains(gone)) << "seed " << seed;
        EXPECT_TRUE(rest.contains("/v/new1.mkv") && rest.contains("/v/new2.mkv")) << "seed " << seed;
        EXPECT_EQ(rest.size(), 3) << "seed " << seed; // the one unplayed item left plus the two new
        EXPECT_FALSE(rest.contains("/v/a.mkv")) << "seed " << seed;
    }
    // An item played from outside the round begins a new one.
    TPlaylistModel m;
    Listed(m, {"/v/a.mkv", "/v/b.mkv"});
    TShuffleOrder shuffle(9);
    shuffle.Restart(m, "/v/a.mkv");
    m.Add(QStringLiteral("/v/c.mkv"));
    // c joined the list after Restart and was never handed out by Next, yet it is passed as the
    // current item. It becomes the start of a new round, which is why Previous leads back to it
    // below.
    const std::optional<QString> afterC = shuffle.Next(m, "/v/c.mkv", false);
    ASSERT_TRUE(afterC);
    EXPECT_NE(*afterC, "/v/c.mkv");
    EXPECT_EQ(shuffle.Previous(m, *afterC), "/v/c.mkv");
}

// The playing item taken out of the list: the round goes on where it was, with the items
// still unplayed (and any added meanwhile), and Previous goes back from there.
TEST(ShuffleOrder, TakingOutThePlayingItemKeepsTheRoundsPlace)
{
    const QStringList items{"/v/a.mkv", "/v/b.mkv", "/v/c.mkv", "/v/d.mkv", "/v/e.mkv", "/v/f.mkv"};
    for (const bool addOne : {false, true}) {
        for (const quint64 seed : {11ull, 12ull, 13ull, 14ull}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (addOne ? ", one added" : ""));
            TPlaylistModel m;
            Listed(m, items);
            TShuffleOrder shuffle(seed);
            shuffle.Restart(m, "/v/a.mkv");
            QStringList played{"/v/a.mkv"};
            for (int i = 0; i < 2; ++i)
                played << *shuffle.Next(m, played.last(), false);
            const QString removed = played.last();
            m.RemoveItems({m.IndexOf(removed)});
            if (addOne)
                m.Add(QStringLiteral("/v/new.mkv"));

            // The removed item is still passed as the current one. Asking for Previous must not
            // move the round's place, since the loop below still expects every unplayed item.
            EXPECT_EQ(shuffle.Previous(m, removed), played[1]);
            QStringList rest;
            QString current = removed;
            while (const std::optional<QString> next = shuffle.Next(m, current, false)) {
                rest << *next;
                current = *next;
                ASSERT_LT(rest.size(), 10);
            }
            // Six items less three played leaves three, or four with the added one. Both lists are
            // sorted before comparing because the shuffled order depends on the seed.
            QStringList unplayed = m.Items();
            unplayed.removeIf([&played](const QString &item) { return played.contains(item); });
            std::sort(rest.begin(), rest.end());
            std::sort(unplayed.begin(), unplayed.end());
            EXPECT_EQ(rest, unplayed);
        }
    }
}

TEST(PlaylistFilter, ShowsTheRowsHoldingEveryWordAndMapsRowsBothWays)
{
    TPlaylistModel m;
    // The filter is attached while the model is empty, so the items added later also test that it
    // follows changes in the model.
    TPlaylistFilter view(&m, nullptr);
    EXPECT_EQ(view.rowCount(), 4); // the placeholder rows of an empty list
    view.SetFindText("x");
    EXPECT_EQ(view.rowCount(), 0); // which match nothing
    view.SetFindText("");

    Listed(m, {"/films/The Big Trip (1999).mkv", "/films/Small Trip.mkv", "/trip/other.mkv",
               "https://example.org/big-trip.mp4"});
    m.SetCurrentItem("/films/Small Trip.mkv");
    struct TCase {
        const char *Text;
        QList<int> Rows;
    };
    // Words are split at spaces, letter case is ignored and all of them must match: "small big"
    // finds nothing although each word alone has a match.
    const TCase cases[] = {
        {"", {0, 1, 2, 3}},
        {"trip", {0, 1, 3}}, // the name only: the folder "trip" does not count
        {"  BIG   trip ", {0, 3}},
        {"small big", {}},
        {"1999", {0}},
    };
    for (const TCase &c : cases) {
        view.SetFindText(c.Text);
        QList<int> rows;
        for (int r = 0; r < view.rowCount(); ++r)
            rows << view.ItemRow(r);
        EXPECT_EQ(rows, c.Rows) << c.Text;
        EXPECT_EQ(view.IsFinding(), !QString(c.Text).trimmed().isEmpty()) << c.Text;
    }
    view.SetFindText("trip");
    // With "trip" the view shows list rows 0, 1 and 3, so list row 2 has no view row and list row
    // 3 is view row 2. An out-of-range row also maps to -1.
    EXPECT_EQ(view.ViewRow(2), -1); // hidden
    EXPECT_EQ(view.ViewRow(3), 2);
    EXPECT_EQ(view.ItemRow(7), -1);
    // Row numbers are places in the whole list; the playing row stays marked.
    EXPECT_EQ(view.data(view.index(2, TPlaylistModel::ColNumber)).toString(), "4");
    EXPECT_TRUE(view.data(view.index(1, TPlaylistModel::ColItem), Qt::FontRole).value<QFont>().bold());
    // Items added while finding show when they match.
    m.Add(QStringList{"/v/trip 2.mkv", "/v/nothing.mkv"});
    // "trip 2.mkv" becomes list row 4 and view row 3; "nothing.mkv" stays hidden, so three shown
    // rows become four.
    EXPECT_EQ(view.rowCount(), 4);
    EXPECT_EQ(view.ItemRow(3), 4);
}
