#pragma once
// Orders of the playlist beyond the one the user arranged: sorting it by what a user
// sees of an item, and shuffle play, which visits the items in a random order while
// the list keeps the order shown.
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class TPlaylistModel;

// Compares a and b as people number files: a run of digits counts as its number
// ("clip2" before "clip10"), everything else by character. Runs of any length compare
// without overflow: by the count of significant digits, then digit by digit. Equal
// numbers written differently ("02", "2") compare equal here.
int NaturalCompare(QStringView a, QStringView b);

// Name order as the desktop shows it: letter case ignored (keys are the names case
// folded), numbers by value; ties broken by the key's text and then the exact name, so
// the order is the same on every run.
bool NaturalNameLess(const QString &keyA, const QString &nameA, const QString &keyB, const QString &nameB);

// A text whose plain comparison orders as NaturalCompare does (folded: a name case
// folded), so a sort compares each name's digits once, not at every comparison.
QString NaturalSortKey(QStringView folded);

enum class TPlaylistSort { Name, Length, Date };

// The order that sorts items: for each new position, the item's present position.
// By name: the name the playlist shows (an address in full), in natural order. By a
// key (a length in ms, a modification time): ascending, items whose key is unknown
// (negative) after the others; equal keys in name order.
QList<int> SortOrder(const QStringList &items, const QList<qint64> &keys = {});

// Modification time of each item in ms since the epoch; -1 for an address or a file
// that cannot be looked at. Touches the file system: run it off the interface thread.
QList<qint64> ModificationTimes(const QStringList &items);

// Shuffle play. A round visits every listed item once, in a random order; items added
// during a round join its unplayed part at random places, items taken out leave it.
class TShuffleOrder {
public:
    explicit TShuffleOrder(quint64 seed = QRandomGenerator::global()->generate64());

    // Starts a fresh round beginning with current (when listed).
    void Restart(const TPlaylistModel &list, const QString &current);

    // The item after current in the round. At the end of the round: a new round when
    // wrap (never starting with the item that ended the last one, unless it is alone),
    // else nothing. An item outside the round starts one.
    std::optional<QString> Next(const TPlaylistModel &list, const QString &current, bool wrap);
    // The item before current in the round; nothing at its start.
    std::optional<QString> Previous(const TPlaylistModel &list, const QString &current);

private:
    // Brings the round up to date with the list around current's place in it.
    int Sync(const TPlaylistModel &list, const QString &current);
    void NewRound(const TPlaylistModel &list, const QString &first);

    QStringList FRound; // items in play order
    QRandomGenerator FRandom;
};
