#pragma once
// Resume positions and recent items: which positions are kept, and the two bounded
// lists. Items are told apart by the playlist's identity rule (platform::FileNameKey).
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "store/statefile.h"

inline constexpr int kResumeLimit = 500; // resume entries kept; the least recently saved go first
inline constexpr int kRecentLimit = 10;  // File › Recent entries
// A position this close to the start is not worth resuming.
inline constexpr qint32 kResumeStartMarginMs = 5000;
// Nor one this close to the end (the larger of the two): a finished film starts afresh.
inline constexpr qint32 kResumeEndMarginMs = 10000;
inline constexpr int kResumeEndMarginPercent = 5;

enum class TResumeDecision {
    Ignore,   // nothing to remember for this item (still image, no duration)
    Forget,   // near the start or the end: drop any position kept for it
    Remember, // keep this position
};
TResumeDecision ResumeDecision(qint64 positionMs, qint64 durationMs, bool stillImage);

// Keeps position for item, saved at savedMs, among the entries in the order they were
// saved (after every entry saved no later), dropping the oldest beyond kResumeLimit.
void RememberPosition(QVector<TResumeEntry> &entries, const QString &item, qint32 positionMs, qint64 savedMs = 0,
                      const TItemMemory &memory = {});
// Returns whether an entry was dropped.
bool ForgetPosition(QVector<TResumeEntry> &entries, const QString &item);
std::optional<qint32> ResumePosition(const QVector<TResumeEntry> &entries, const QString &item);
// What was chosen for item, kept with its resume point; nullopt when there is none.
std::optional<TItemMemory> ResumeMemory(const QVector<TResumeEntry> &entries, const QString &item);

// Puts item first, without a second entry for the same item, at most kRecentLimit.
void AddRecentItem(QStringList &recent, const QString &item);
// The same for a state, ordered by when each entry was opened: item, opened at
// savedMs, goes before every entry opened no later.
void AddRecentItem(TPlayerState &state, const QString &item, qint64 savedMs);

// Makes a change to a state. A change older than what the state already holds for
// the item gives way to it, so the newer of two copies' changes wins; so does one
// older than a Forget of the item or a Clear of its list. An item too long to be kept
// is not kept; a track choice or an aspect too long is left out of the memory.
void ApplyStateChange(TPlayerState &state, const TStateChange &change);
// Times later than nowMs become unknown (0), as if from before times were kept. A
// clock stepped back, another system on a shared home or a dual boot leaves such
// times; taken as they are they would outrank every change until the clock caught up.
void ForgetFutureTimes(TPlayerState &state, qint64 nowMs);
// Adds change to the changes not yet saved, in place of those it makes pointless: a
// position or Forget for an item replaces the item's earlier one, an AddRecent the
// item's earlier one, and a Clear what it clears. However long saves fail, there is
// one change per item. The changes' times keep their order.
void AddPendingChange(QVector<TStateChange> &pending, const TStateChange &change);
// Changes are laid over a file in the order they were made; their times keep that
// order once a clock went back: each is made earlier than the one after it, and the
// last no later than latestMs.
void KeepChangesInOrder(QVector<TStateChange> &changes, qint64 latestMs);
// What a running copy does with a change it makes now: the state as it sees it takes
// it (times from the future set aside first), and it waits in pending for the save.
void MakeStateChange(TPlayerState &state, QVector<TStateChange> &pending, const TStateChange &change);
// A recent entry can be opened: a web address always, a file or folder while it exists.
bool RecentItemAvailable(const QString &item);
