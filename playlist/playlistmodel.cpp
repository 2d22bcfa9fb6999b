/*
 * Keeps the playlist as an ordered list of texts and serves it to Qt views as a two-column table.
 * FIndex maps an item's file-name key to its position, and the lengths and the current item use
 * the same key, so a change to FItems has to bring FIndex along. Row drags pass through mimeData
 * and dropMimeData to MoveItems, which builds a permutation for ApplyOrder; Insert appends with
 * Add and then moves the new rows the same way. The free functions at the end pick the item to
 * play next from IndexOf.
 */
#include "playlist/playlistmodel.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

#include "common/menucaption.h"
#include "platform/platform.h"
#include "playlist/itemaddress.h"

namespace {
const QString kRowsMimeType = QStringLiteral("application/x-corvena-playlist-rows");
}

TPlaylistModel::TPlaylistModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TPlaylistModel::IndexOf(const QString &text) const
{
    return FIndex.value(platform::FileNameKey(text), -1);
}

int TPlaylistModel::Add(const QStringList &texts)
{
    if (texts.isEmpty())
        return -1;
    // Register the new texts first, so duplicates inside the batch are caught by the
    // same hash, then insert them into the view in one go.
    QStringList fresh;
    int last = -1;
    for (const QString &text : texts) {
        const QString key = platform::FileNameKey(text);
        auto it = FIndex.constFind(key);
        if (it != FIndex.constEnd()) {
            last = it.value();
            continue;
        }
        // FItems has not grown yet, so the batch's own new texts are counted in: with 3 items
        // listed and 1 text in fresh, this one gets position 4.
        last = Count() + int(fresh.size());
        FIndex.insert(key, last);
        fresh.append(text);
    }
    if (fresh.isEmpty())
        return last;
    if (FItems.isEmpty()) {
        // The placeholder rows give way to the items.
        beginResetModel();
        FItems = std::move(fresh);
        // Nothing raises this again, so removing the last item later leaves no rows instead of
        // bringing the placeholders back.
        FBlankRows = 0;
        endResetModel();
    } else {
        beginInsertRows(QModelIndex(), Count(), Count() + int(fresh.size()) - 1);
        FItems.append(fresh);
        endInsertRows();
    }
    return last;
}

int TPlaylistModel::RemoveItems(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. A row left in
    // twice would take out a second item.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= Count(); });
    // Last first, so the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        beginRemoveRows(QModelIndex(), row, row);
        // The key has to be taken while the text is still in the list; FIndex and FLengths are
        // cleaned up by it.
        const QString key = platform::FileNameKey(FItems.at(row));
        FItems.removeAt(row);
        FIndex.remove(key);
        FLengths.remove(key);
        endRemoveRows();
    }
    for (int pos = 0; pos < FItems.size(); ++pos)
        FIndex[platform::FileNameKey(FItems[pos])] = pos;
    if (!rows.isEmpty() && rowCount() > 0)
        emit dataChanged(index(0, ColNumber), index(rowCount() - 1, ColNumber)); // the numbers moved up
    return int(rows.size());
}

void TPlaylistModel::Clear()
{
    // FCurrentKey is left alone, so the playing item is bold again as soon as it is added back.
    beginResetModel();
    FItems.clear();
    FIndex.clear();
    FLengths.clear();
    FBlankRows = 0; // the header alone: an empty row would look like an item
    endResetModel();
}

void TPlaylistModel::SetCurrentItem(const QString &item)
{
    const QString key = platform::FileNameKey(item);
    if (key == FCurrentKey)
        return;
    // The old row must be looked up before the key is replaced, as both rows need repainting. A -1
    // for an unlisted item is ignored by EmitRowChanged.
    const int before = FIndex.value(FCurrentKey, -1);
    FCurrentKey = key;
    EmitRowChanged(before, {Qt::FontRole});
    EmitRowChanged(FIndex.value(FCurrentKey, -1), {Qt::FontRole});
}

void TPlaylistModel::EmitRowChanged(int row, const QList<int> &roles)
{
    if (row >= 0 && row < Count())
        emit dataChanged(index(row, ColNumber), index(row, ColCount - 1), roles);
}

void TPlaylistModel::SetLength(const QString &item, qint64 lengthMs)
{
    const int row = IndexOf(item);
    // Lengths of unlisted items are dropped, so FLengths holds no keys without a row.
    if (row < 0)
        return;
    FLengths.insert(platform::FileNameKey(item), lengthMs);
    emit dataChanged(index(row, ColItem), index(row, ColItem), {Qt::DisplayRole, Qt::AccessibleTextRole});
}

std::optional<qint64> TPlaylistModel::Length(int index) const
{
    const auto it = FLengths.constFind(platform::FileNameKey(FItems.at(index)));
    // Empty means no length was set; a stored zero or negative value is returned as it is, and
    // data() then shows the name alone.
    return it == FLengths.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

QList<qint64> TPlaylistModel::Lengths() const
{
    QList<qint64> lengths;
    lengths.reserve(FItems.size());
    for (int i = 0; i < FItems.size(); ++i)
        lengths.append(Length(i).value_or(-1));
    return lengths;
}

bool TPlaylistModel::MoveItems(QList<int> rows, int dest)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One row out of range refuses the whole move, whereas RemoveItems just skips such rows.
    if (rows.isEmpty() || rows.first() < 0 || rows.last() >= Count() || dest < 0 || dest > Count())
        return false;

    // The new order: the other items with the moved block inserted where dest was.
    QList<int> order; // new position -> old position
    order.reserve(Count());
    // Moved rows that stand before dest leave gaps, so the slot shifts down by their number.
    // Moving rows 0 and 1 of five items to dest 4 gives movedBefore 2 and insertAt 2, and the
    // order becomes 2, 3, 0, 1, 4.
    const int movedBefore = int(std::lower_bound(rows.begin(), rows.end(), dest) - rows.begin());
    const int insertAt = dest - movedBefore;
    int r = 0;
    for (int old = 0; old < Count(); ++old) {
        if (r < rows.size() && rows[r] == old) {
            ++r;
            continue;
        }
        // True once at most: appending the block takes the size past insertAt.
        if (int(order.size()) == insertAt)
            order.append(rows);
        order.append(old);
    }
    // No unmoved item followed the slot, so the loop ended before placing the block.
    if (int(order.size()) < Count())
        order.append(rows);

    ApplyOrder(order); // false only when dropped where it already was
    return true;
}

bool TPlaylistModel::ApplyOrder(const QList<int> &order)
{
    if (order.size() != Count())
        return false;
    // The right size, values in range and no repeats together make order a permutation; the loops
    // below index by it without further checks.
    QList<bool> seen(Count(), false);
    for (const int old : order) {
        if (old < 0 || old >= Count() || seen[old])
            return false;
        seen[old] = true;
    }
    // lo to hi spans the positions that change; outside it the FIndex entries are still right. The
    // order 0, 2, 1, 3 gives lo 1 and hi 2.
    int lo = Count(), hi = -1;
    for (int pos = 0; pos < Count(); ++pos) {
        if (order[pos] != pos) {
            lo = std::min(lo, pos);
            hi = pos;
        }
    }
    if (hi < 0)
        return false; // already in that order

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newPos(Count());
    QStringList items;
    items.reserve(Count());
    for (int pos = 0; pos < Count(); ++pos) {
        // The inverse of order: if order[0] is 2, the item from row 2 now stands at 0, so
        // newPos[2] is 0.
        newPos[order[pos]] = pos;
        items.append(FItems[order[pos]]);
    }
    FItems = std::move(items);
    for (int pos = lo; pos <= hi; ++pos)
        FIndex[platform::FileNameKey(FItems[pos])] = pos;

    // Fetched after layoutAboutToBeChanged, because views and proxies may create persistent
    // indexes in answer to that signal.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &idx : from)
        to.append(idx.row() < Count() ? index(newPos[idx.row()], idx.column()) : idx);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

int TPlaylistModel::Insert(const QStringList &texts, int dest)
{
    const int before = Count();
    const int last = Add(texts);
    if (Count() == before || dest < 0 || dest >= before)
        return last; // nothing new, or added at the end anyway
    QList<int> fresh;
    // Add appends, so the new items are the rows from before on. With 3 items, two new texts and
    // dest 1, rows 3 and 4 move to 1 and 2.
    for (int row = before; row < Count(); ++row)
        fresh.append(row);
    MoveItems(fresh, dest);
    // The move changes positions, so last may no longer be right, even for a text that was listed
    // already.
    return IndexOf(texts.last());
}

int TPlaylistModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return FItems.isEmpty() ? FBlankRows : Count();
}

int TPlaylistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TPlaylistModel::data(const QModelIndex &index, int role) const
{
    // Placeholder rows have valid indexes but no item behind them, so they must stop here before
    // FItems is read.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const QString &item = FItems.at(index.row());
    if (role == Qt::DisplayRole) {
        // Numbers follow the rows, so a moved row is renumbered with its neighbours.
        if (index.column() == ColNumber)
            return QString::number(index.row() + 1);
        const std::optional<qint64> length = Length(index.row());
        if (length && *length > 0)
            return PlaylistItemName(item) + QStringLiteral(" (") + PlaylistLengthText(*length) + QLatin1Char(')');
        return PlaylistItemName(item);
    }
    if (role == Qt::ToolTipRole)
        return index.column() == ColItem ? QVariant(LiteralToolTip(item)) : QVariant();
    if (role == Qt::FontRole) {
        if (FCurrentKey.isEmpty() || FIndex.value(FCurrentKey, -1) != index.row())
            return {};
        QFont bold; // only the weight is set: the view keeps its own font otherwise
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::AccessibleTextRole && index.column() == ColItem && FRowReader)
        return FRowReader(item, Length(index.row()));
    return {};
}

QVariant TPlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == ColItem ? QStringLiteral("Playlist") : QString();
    return {};
}

Qt::ItemFlags TPlaylistModel::flags(const QModelIndex &index) const
{
    // Only the space between rows accepts a dragged row (drop enabled on the root,
    // not on items), so a drop always means "move here", never "onto this item".
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.row() < Count())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

Qt::DropActions TPlaylistModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TPlaylistModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList TPlaylistModel::mimeTypes() const
{
    return {kRowsMimeType};
}

QMimeData *TPlaylistModel::mimeData(const QModelIndexList &indexes) const
{
    // A selected row comes with an index for each of its columns, so its number is collected once.
    QList<int> rows;
    for (const QModelIndex &idx : indexes)
        if (idx.isValid() && idx.row() < Count() && !rows.contains(idx.row()))
            rows.append(idx.row());
    std::sort(rows.begin(), rows.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The drag carries row numbers, not texts; they have meaning only against this list in its
    // present order.
    out << rows;
    auto *mime = new QMimeData; // ownership passes to the caller (the drag)
    mime->setData(kRowsMimeType, bytes);
    return mime;
}

bool TPlaylistModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (action != Qt::MoveAction || !data || !data->hasFormat(kRowsMimeType))
        return false;
    QList<int> rows;
    QDataStream in(data->data(kRowsMimeType));
    in >> rows;
    if (in.status() != QDataStream::Ok)
        return false;
    int dest = row;
    // Qt passes row -1 for a drop that is not between two rows.
    if (dest < 0)
        dest = parent.isValid() ? parent.row() : Count(); // below the last row: to the end
    return MoveItems(rows, std::min(dest, Count()));
}

bool TPlaylistModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                              const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0)
        return false;
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows.append(sourceRow + i);
    // Qt counts destinationChild before the rows are taken out, just as MoveItems counts dest, so
    // it needs no adjustment.
    return MoveItems(rows, destinationChild);
}

QString PlaylistItemName(const QString &item)
{
    // Addresses contain delimiters too and would be cut to their last part below.
    if (IsAddress(item))
        return item;
    qsizetype start = item.size();
    while (start > 0 && !platform::IsPathDelimiter(item.at(start - 1)))
        --start;
    // A text ending in a delimiter leaves start at the end; it is shown whole rather than as an
    // empty name.
    return start < item.size() ? item.mid(start) : item;
}

QString PlaylistLengthText(qint64 ms)
{
    // Part seconds are cut off and negative lengths count as 0: 59999 ms gives "0:59", 3725000 ms
    // gives "1:02:05".
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

int NextClipIndex(const TPlaylistModel &list, const QString &current)
{
    if (list.IsEmpty())
        return -1;
    // An unlisted item has index -1, so the sum is 0 and the first item is chosen.
    const int i = list.IndexOf(current) + 1;
    return i > list.Count() - 1 ? 0 : i;
}

int PreviousClipIndex(const TPlaylistModel &list, const QString &current)
{
    if (list.IsEmpty())
        return -1;
    const int i = list.IndexOf(current) - 1;
    // Both the first item (-1) and an unlisted one (-2) lead to the last row.
    return i < 0 ? list.Count() - 1 : i;
}

std::optional<QString> ItemAfterEnd(const TPlaylistModel &list, const QString &current, int loopMode)
{
    const int i = list.IndexOf(current);
    if (loopMode == 1)
        return i >= 0 ? list.Item(i) : current;
    // An unlisted item again counts as -1, so the first item follows it in modes 0 and 2.
    if (i + 1 <= list.Count() - 1)
        return list.Item(i + 1);
    if (loopMode == 2 && !list.IsEmpty())
        return list.Item(0);
    return std::nullopt;
}
