#pragma once
// The playlist as the grid shows it while the user looks for items: only the rows whose
// name holds every word typed, in the list's order. Row numbers stay the items' places
// in the whole list, and the playing row stays marked.
#include <QSortFilterProxyModel>
#include <QStringList>

class TPlaylistModel;

// The words of a find text (split at white space); empty when it has none.
QStringList FindWords(const QString &text);
// Whether the name the playlist shows for item holds every word, letter case ignored.
bool ItemNameMatches(const QString &item, const QStringList &words);

class TPlaylistFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    TPlaylistFilter(TPlaylistModel *list, QObject *parent);

    void SetFindText(const QString &text);
    bool IsFinding() const { return !FWords.isEmpty(); }

    // The list position of a grid row, -1 for none (a placeholder row, or out of range).
    int ItemRow(int viewRow) const;
    // The grid row of a list position, -1 while it is not shown.
    int ViewRow(int itemRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TPlaylistModel *FList; // the source; owned by the window
    QStringList FWords;
};
