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
// the item gives way to it, so the newer of two copies' changes wins. An item too
// long to be kept is not kept; a track choice or an aspect too long is left out of
// the memory.
void ApplyStateChange(TPlayerState &state, const TStateChange &change);
// A recent entry can be opened: a web address always, a file or folder while it exists.
bool RecentItemAvailable(const QString &item);
