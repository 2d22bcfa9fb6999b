#pragma once
// The playlist: the items in play order, each at most once by the platform's file-name
// rule. The grid playlistGrid is a view over this model, so the items live in one place only and
// the grid, clicks, "Next clip", the automatic advance and saving always agree.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class TPlaylistModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 shows the row number, column 1 the item's name and its length once known
    // (the whole item text is the cell's tip).
    enum { ColNumber = 0, ColItem = 1, ColCount = 2 };

    explicit TPlaylistModel(QObject *parent = nullptr);

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    const QString &Item(int index) const { return FItems.at(index); }
    const QStringList &Items() const { return FItems; }

    // Position of the item that is the same as text, or -1. A hash look-up.
    int IndexOf(const QString &text) const;

    // Appends the texts that are not in the playlist yet, in order, with a single view
    // update for the whole batch. Returns the position of the last text (whether new or
    // already present), the row to select; -1 when texts is empty.
    int Add(const QStringList &texts);
    int Add(const QString &text) { return Add(QStringList{text}); }

    // Takes the items at rows out (any order; duplicates and rows out of range ignored).
    // Returns how many went.
    int RemoveItems(QList<int> rows);

    // Empties the playlist; the grid then shows one empty row below its header.
    void Clear();

    // The item being played: its row is shown bold, whatever the grid selects; an item
    // not listed (yet) marks no row until it is added.
    void SetCurrentItem(const QString &item);

    // Length of an item, known once it has been loaded; kept while the item is listed.
    void SetLength(const QString &item, qint64 lengthMs);
    std::optional<qint64> Length(int index) const;
    // Every item's length in list order, -1 where it is not known (a sort key).
    QList<qint64> Lengths() const;
    // The text assistive technology reads for an item's cell (Qt::AccessibleTextRole).
    using TRowReader = std::function<QString(const QString &item, std::optional<qint64> lengthMs)>;
    void SetRowReader(TRowReader reader) { FRowReader = std::move(reader); }

    // Moves the items at rows (any order, duplicates ignored) so that they stand, in
    // their present order, before the item now at position dest (Count(): at the end).
    // Persistent indexes (the grid's selection) follow the items.
    bool MoveItems(QList<int> rows, int dest);
    // Puts the items in a new order: for each position, the item's present position
    // (a permutation of 0..Count()-1). Persistent indexes follow the items. False when
    // order is not of this list's size or changes nothing.
    bool ApplyOrder(const QList<int> &order);
    // Adds the texts not listed yet, as Add does, but before the item now at dest (at the
    // end when dest is out of range); listed texts stay where they are. Returns the
    // position of the last text, as Add does.
    int Insert(const QStringList &texts, int dest);

    // Qt model interface.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;
    // No removeRows: after an internal row drag the view asks the model to remove the
    // dragged rows, which dropMimeData has already moved; the default refusal keeps them.

private:
    QStringList FItems;
    QHash<QString, int> FIndex; // identity key -> position
    QHash<QString, qint64> FLengths; // identity key -> ms
    QString FCurrentKey;        // identity key of the item being played
    TRowReader FRowReader;
    int FBlankRows = 4;         // empty rows shown while there are no items

    void EmitRowChanged(int row, const QList<int> &roles);
};

// What the grid shows of an item: a file by its name, an address (or a text without a
// name part) in full.
QString PlaylistItemName(const QString &item);
// A length as the playlist shows it: "m:ss", or "h:mm:ss" from an hour on.
QString PlaylistLengthText(qint64 ms);

// Loop modes of the main window: 0 don't loop, 1 loop the item, 2 loop the playlist;
// the loop button steps through them in that order.
inline int NextLoopMode(int mode) { return (mode + 1) % 3; }

// The position "Next clip" starts: the item after current, wrapping to the first in
// every loop mode; an item not in the playlist stands before the first. -1 when empty.
int NextClipIndex(const TPlaylistModel &list, const QString &current);
// The row before current's, the last row before the first; -1 for an empty list.
int PreviousClipIndex(const TPlaylistModel &list, const QString &current);

// What starts when the current item has played to its end, by loop mode; nothing when
// the result is empty. In mode 1 an item no longer in the playlist starts again itself.
std::optional<QString> ItemAfterEnd(const TPlaylistModel &list, const QString &current, int loopMode);
