/*
 * Narrows the playlist grid to the rows whose shown name contains every search word. SetFindText
 * splits the text and, when the words differ, has the proxy run filterAcceptsRow again; ItemRow
 * and ViewRow translate between grid rows and list positions.
 */
#include "playlist/playlistfilter.h"

#include <QRegularExpression>

#include "playlist/playlistmodel.h"

QStringList FindWords(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

bool ItemNameMatches(const QString &item, const QStringList &words)
{
    const QString name = PlaylistItemName(item);
    for (const QString &word : words)
        if (!name.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

TPlaylistFilter::TPlaylistFilter(TPlaylistModel *list, QObject *parent)
    : QSortFilterProxyModel(parent)
    , FList(list)
{
    setSourceModel(list);
}

void TPlaylistFilter::SetFindText(const QString &text)
{
    QStringList words = FindWords(text);
    // Going from "ab" to "ab " gives the same words, so the rows are not filtered again.
    if (words == FWords)
        return;
    FWords = std::move(words);
    invalidateRowsFilter();
}

int TPlaylistFilter::ItemRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    const int row = mapToSource(index(viewRow, 0)).row();
    // Without search words the placeholder rows pass the filter; they map to source rows from
    // Count() on and become -1 here.
    return row >= 0 && row < FList->Count() ? row : -1;
}

int TPlaylistFilter::ViewRow(int itemRow) const
{
    if (itemRow < 0 || itemRow >= FList->Count())
        return -1;
    return mapFromSource(FList->index(itemRow, 0)).row();
}

bool TPlaylistFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (FWords.isEmpty())
        return true;
    // The placeholder rows of an empty list are no match for anything.
    return sourceRow < FList->Count() && ItemNameMatches(FList->Item(sourceRow), FWords);
}
