/*
 * Puts playlist items into another order, sorted or random. SortOrder sorts positions rather than
 * items, using texts derived once per item and optional numeric keys, which ModificationTimes can
 * supply. Shuffle play keeps its own copy of the items in play order. Next and Previous first
 * bring that copy in line with the list through Sync, then step from the place Sync returns.
 * Within the round, items are matched by platform::FileNameKey, not by their raw text.
 */
#include "playlist/playlistorder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <numeric>

#include "platform/platform.h"
#include "playlist/itemaddress.h"
#include "playlist/playlistmodel.h"

namespace {

// QChar::isDigit also accepts the digits of other scripts. Limiting runs to ASCII is what lets the
// code skip '0' as the leading zero and compare digits by code unit.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A std::shuffle over Qt's generator, which is a proper uniform random bit generator.
template <typename TList> void Shuffle(TList &list, QRandomGenerator &random)
{
    std::shuffle(list.begin(), list.end(), random);
}

} // namespace

int NaturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            // Leading zeros carry no value, so "007" and "7" both leave the single digit 7. A run
            // of zeros alone leaves no digits and sorts before "1" by count.
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && IsAsciiDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsAsciiDigit(b[ej]))
                ++ej;
            // With leading zeros gone, the number with more digits is the larger: "clip2" against
            // "clip10" is one digit against two, giving -1.
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            if (const int c = a.mid(i, ei - i).compare(b.mid(j, ej - j)); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // The text with something left goes last: "clip" against "clip2" gives 0 - 1 = -1. If both are
    // used up, the result is 0.
    return (i < a.size()) - (j < b.size());
}

bool NaturalNameLess(const QString &keyA, const QString &nameA, const QString &keyB, const QString &nameB)
{
    if (const int c = NaturalCompare(keyA, keyB); c != 0)
        return c < 0;
    // "a02" and "a2" tie as numbers; by text "a02" comes first, so different names do not count as
    // equal in a sort.
    if (const int c = keyA.compare(keyB); c != 0)
        return c < 0;
    return nameA < nameB;
}

QString NaturalSortKey(QStringView folded)
{
    // A digit run becomes '0', its count of significant digits as one character, and
    // those digits: against any other character the run compares as any digit would,
    // and against another run by count, then digit by digit, as NaturalCompare does.
    QString key;
    key.reserve(folded.size() + 4);
    qsizetype i = 0;
    while (i < folded.size()) {
        if (!IsAsciiDigit(folded[i])) {
            key += folded[i++];
            continue;
        }
        while (i < folded.size() && folded[i] == QLatin1Char('0'))
            ++i;
        qsizetype end = i;
        while (end < folded.size() && IsAsciiDigit(folded[end]))
            ++end;
        key += QLatin1Char('0');
        // "clip2" becomes "clip0", U+0001, "2" and "clip10" becomes "clip0", U+0002, "10", so the
        // counts decide before the digits. One UTF-16 unit holds at most 0xFFFF; longer runs tie
        // on the count and go by their digits.
        key += QChar(char16_t(std::min<qsizetype>(end - i, 0xFFFF)));
        key += folded.mid(i, end - i);
        i = end;
    }
    return key;
}

QList<int> SortOrder(const QStringList &items, const QList<qint64> &keys)
{
    // Keys that do not match the items one to one, such as the default empty list, are ignored and
    // names alone decide.
    const bool byKey = keys.size() == items.size();
    QStringList names, folded, natural;
    names.reserve(items.size());
    folded.reserve(items.size());
    natural.reserve(items.size());
    for (const QString &item : items) {
        names.append(PlaylistItemName(item));
        folded.append(names.last().toCaseFolded());
        natural.append(NaturalSortKey(folded.last()));
    }
    QList<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Keys {-1, 500, 200} give the order {2, 1, 0}. Being stable, the sort leaves items that tie
    // in everything, such as repeated entries, in their present order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (byKey) {
            const qint64 ka = keys[a], kb = keys[b];
            if ((ka < 0) != (kb < 0))
                return kb < 0; // the unknown after the known
            // Two unknown keys, say -1 and -5, must not be ordered by value, so they go on to the
            // names like equal keys.
            if (ka != kb && ka >= 0)
                return ka < kb;
        }
        // NaturalNameLess's order, with the natural comparison made once per name.
        if (const int c = natural[a].compare(natural[b]); c != 0)
            return c < 0;
        if (const int c = folded[a].compare(folded[b]); c != 0)
            return c < 0;
        return names[a] < names[b];
    });
    return order;
}

QList<qint64> ModificationTimes(const QStringList &items)
{
    // Every item gets an entry, known or not: SortOrder relies on equal sizes and on matching
    // positions.
    QList<qint64> times;
    times.reserve(items.size());
    for (const QString &item : items) {
        if (IsAddress(item)) {
            times.append(-1);
            continue;
        }
        const QFileInfo info(item);
        times.append(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    return times;
}

// The generator's state carries on from one round to the next; a fixed seed makes the same
// sequence of calls repeatable.
TShuffleOrder::TShuffleOrder(quint64 seed)
    : FRandom(seed)
{
}

void TShuffleOrder::Restart(const TPlaylistModel &list, const QString &current)
{
    FRound = list.Items();
    Shuffle(FRound, FRandom);
    const QString key = platform::FileNameKey(current);
    // Moving current to the front after the shuffle keeps the others in their random order. If
    // current is not listed, the round stays as shuffled.
    for (int i = 0; i < FRound.size(); ++i) {
        if (platform::FileNameKey(FRound[i]) == key) {
            FRound.move(i, 0);
            break;
        }
    }
}

void TShuffleOrder::NewRound(const TPlaylistModel &list, const QString &last)
{
    FRound = list.Items();
    Shuffle(FRound, FRandom);
    // With five items, bounded(4) gives 0 to 3, so the swap partner is one of positions 1 to 4,
    // never 0 itself. A single item has no partner, hence the size test.
    if (FRound.size() > 1 && platform::FileNameKey(FRound.first()) == platform::FileNameKey(last))
        FRound.swapItemsAt(0, 1 + int(FRandom.bounded(quint32(FRound.size() - 1))));
}

// Returns current's index in FRound, or -1 when the round has yet to begin, so at + 1 is the next
// item's place in both cases.
int TShuffleOrder::Sync(const TPlaylistModel &list, const QString &current)
{
    // Items taken out of the list leave the round; the playing one keeps its place
    // until another plays, so the round goes on from there and not from its start.
    const QString currentKey = platform::FileNameKey(current);
    FRound.removeIf([&list, &currentKey](const QString &item) {
        return list.IndexOf(item) < 0 && platform::FileNameKey(item) != currentKey;
    });
    // Built after the removal, which shifts positions. A key that occurs twice in the round maps
    // to its last place, as insert overwrites.
    QHash<QString, int> inRound;
    inRound.reserve(FRound.size());
    for (int i = 0; i < FRound.size(); ++i)
        inRound.insert(platform::FileNameKey(FRound[i]), i);
    if (!inRound.contains(currentKey)) {
        // Played from outside the round: it begins a new one.
        if (list.IndexOf(current) >= 0) {
            Restart(list, current);
            return 0;
        }
        NewRound(list, current);
        return -1;
    }
    const int at = inRound.value(currentKey);
    // Items added since join the part of the round still to come.
    QStringList fresh;
    for (const QString &item : list.Items())
        if (!inRound.contains(platform::FileNameKey(item)))
            fresh.append(item);
    if (!fresh.isEmpty()) {
        // Only the part after current is shuffled again: with A, B, C in the round, B playing and
        // D added, C and D are mixed while A and B stay. That keeps at valid and Previous
        // truthful.
        QStringList rest = FRound.mid(at + 1) + fresh;
        Shuffle(rest, FRandom);
        FRound = FRound.first(at + 1) + rest;
    }
    return at;
}

std::optional<QString> TShuffleOrder::Next(const TPlaylistModel &list, const QString &current, bool wrap)
{
    // An empty list ends here, so the round made below has a first item to return.
    if (list.IsEmpty())
        return std::nullopt;
    const int at = Sync(list, current);
    if (at + 1 < FRound.size())
        return FRound[at + 1];
    if (!wrap)
        return std::nullopt;
    // The finished round is replaced, so stepping back from the new round's first item finds
    // nothing.
    NewRound(list, current);
    return FRound.first();
}

std::optional<QString> TShuffleOrder::Previous(const TPlaylistModel &list, const QString &current)
{
    if (list.IsEmpty())
        return std::nullopt;
    const int at = Sync(list, current);
    return at > 0 ? std::optional<QString>(FRound[at - 1]) : std::nullopt;
}
