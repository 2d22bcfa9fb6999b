/*
 * Keeps the resume points and recent items of a TPlayerState and settles by time which of two
 * changes counts. MakeStateChange applies a change to the state at once and queues it in pending;
 * both that path and a later replay over another state go through ApplyStateChange, so they follow
 * the same rules. Resume and Forgotten run oldest first and are trimmed at the front, while Recent
 * runs newest first and is trimmed at the back, with its times in RecentSavedMs under FileNameKey.
 */
#include "store/resume.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

#include "playlist/itemaddress.h"
#include "platform/platform.h"

namespace {

bool SameItem(const QString &a, const QString &b)
{
    return platform::FileNameKey(a) == platform::FileNameKey(b);
}

} // namespace

TResumeDecision ResumeDecision(qint64 positionMs, qint64 durationMs, bool stillImage)
{
    if (stillImage || durationMs <= 0)
        return TResumeDecision::Ignore;
    // For 100,000 ms, 5 percent is 5,000, so the fixed 10,000 holds; for 7,200,000 ms the margin
    // is 360,000. Below 15,000 ms the start and end margins overlap and every position is
    // forgotten.
    const qint64 endMargin = std::max<qint64>(kResumeEndMarginMs, durationMs * kResumeEndMarginPercent / 100);
    if (positionMs < kResumeStartMarginMs || positionMs > durationMs - endMargin)
        return TResumeDecision::Forget;
    return TResumeDecision::Remember;
}

void RememberPosition(QVector<TResumeEntry> &entries, const QString &item, qint32 positionMs, qint64 savedMs,
                      const TItemMemory &memory)
{
    // The old entry goes first, so an item has one entry and its former time plays no part in
    // finding the new place.
    ForgetPosition(entries, item);
    // Equal times go behind: with entries at 10, 20 and 30, one saved at 20 lands just before 30.
    // A time of 0 lands ahead of all known times and is thus among the first to be trimmed.
    const auto later = std::find_if(entries.begin(), entries.end(), [&](const TResumeEntry &e) { return e.SavedMs > savedMs; });
    entries.insert(later, {item, positionMs, savedMs, memory});
    if (entries.size() > kResumeLimit)
        entries.remove(0, entries.size() - kResumeLimit);
}

namespace {
// The entry kept for item (its text as it is stored); null when there is none.
const TResumeEntry *EntryOf(const QVector<TResumeEntry> &entries, const QString &item)
{
    // ApplyStateChange stores addresses without their secrets, so a lookup has to strip them too
    // before it compares.
    const QString kept = AddressWithoutSecrets(item);
    for (const TResumeEntry &e : entries)
        if (SameItem(e.Item, kept))
            return &e;
    return nullptr;
}
} // namespace

std::optional<TItemMemory> ResumeMemory(const QVector<TResumeEntry> &entries, const QString &item)
{
    // The pointer reaches into entries, so the memory is copied out before the vector can change.
    const TResumeEntry *e = EntryOf(entries, item);
    return e ? std::optional(e->Memory) : std::nullopt;
}

bool ForgetPosition(QVector<TResumeEntry> &entries, const QString &item)
{
    // Compares item as given, without the stripping EntryOf does; callers pass the text in its
    // stored form.
    return entries.removeIf([&](const TResumeEntry &e) { return SameItem(e.Item, item); }) > 0;
}

std::optional<qint32> ResumePosition(const QVector<TResumeEntry> &entries, const QString &item)
{
    const TResumeEntry *e = EntryOf(entries, item);
    return e ? std::optional(e->PositionMs) : std::nullopt;
}

void AddRecentItem(QStringList &recent, const QString &item)
{
    if (item.isEmpty())
        return;
    // Removing before prepending moves a listed item to the front and takes over its new spelling.
    recent.removeIf([&](const QString &r) { return SameItem(r, item); });
    recent.prepend(item);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
}

void AddRecentItem(TPlayerState &state, const QString &item, qint64 savedMs)
{
    if (item.isEmpty())
        return;
    // An entry without a stored time counts as 0, older than any known one.
    const auto savedAt = [&](const QString &r) { return state.RecentSavedMs.value(platform::FileNameKey(r), 0); };
    state.Recent.removeIf([&](const QString &r) { return SameItem(r, item); });
    // With times 50, 30 and 0, an item opened at 30 goes between 50 and 30. Going before equals
    // also lets a list added from its end keep its order when no times are known.
    const auto older = std::find_if(state.Recent.begin(), state.Recent.end(),
                                    [&](const QString &r) { return savedAt(r) <= savedMs; });
    state.Recent.insert(older, item);
    // Only known times are stored. The remove clears a time left from the item's earlier entry,
    // which would otherwise still rank it.
    if (savedMs > 0)
        state.RecentSavedMs.insert(platform::FileNameKey(item), savedMs);
    else
        state.RecentSavedMs.remove(platform::FileNameKey(item));
    // The time leaves with its entry, so the hash does not grow past the list. The item just
    // inserted can itself be the one dropped if it is the oldest.
    while (state.Recent.size() > kRecentLimit)
        state.RecentSavedMs.remove(platform::FileNameKey(state.Recent.takeLast()));
}

namespace {

// A track choice whose texts are too long to keep is no choice to keep.
std::optional<TTrackChoice> WithinLimits(const std::optional<TTrackChoice> &track)
{
    // The whole choice goes rather than a shortened text, since RememberedTrackIndex compares
    // language and title exactly.
    if (track && (track->Lang.size() > kMaxTagChars || track->Title.size() > kMaxTagChars))
        return std::nullopt;
    return track;
}

TItemMemory WithinLimits(TItemMemory memory)
{
    memory.Audio = WithinLimits(memory.Audio);
    memory.Subtitle = WithinLimits(memory.Subtitle);
    if (memory.Aspect.size() > kMaxTagChars)
        memory.Aspect.clear();
    return memory;
}

qint64 ForgottenAt(const TPlayerState &state, const QString &item)
{
    for (const TForgottenEntry &f : state.Forgotten)
        if (SameItem(f.Item, item))
            return f.AtMs;
    // The lowest value, not 0, means "no record": a change at time 0 must still pass the
    // comparison in Remember.
    return std::numeric_limits<qint64>::min();
}

// Records that item's point was forgotten at atMs, ordered by time, the oldest records
// going beyond as many as there are points.
void RecordForgotten(QVector<TForgottenEntry> &forgotten, const QString &item, qint64 atMs)
{
    forgotten.removeIf([&](const TForgottenEntry &f) { return SameItem(f.Item, item); });
    const auto later = std::find_if(forgotten.begin(), forgotten.end(), [&](const TForgottenEntry &f) { return f.AtMs > atMs; });
    forgotten.insert(later, {item, atMs});
    if (forgotten.size() > kResumeLimit)
        forgotten.remove(0, forgotten.size() - kResumeLimit);
}

} // namespace

void ApplyStateChange(TPlayerState &state, const TStateChange &given)
{
    // The length is that of the text as given, before any secrets are stripped.
    if (given.Item.size() > kMaxItemChars)
        return;
    // What is kept on disk never holds an address's password or token.
    TStateChange change = given;
    change.Item = AddressWithoutSecrets(given.Item);
    change.Memory = WithinLimits(given.Memory);
    using TKind = TStateChange::TKind;
    const auto resumeSavedAt = [&](const QString &item) -> qint64 {
        for (const TResumeEntry &e : state.Resume)
            if (SameItem(e.Item, item))
                return e.SavedMs;
        return std::numeric_limits<qint64>::min();
    };
    // A time of 0 is "never": nothing was cleared.
    const auto clearedAfter = [&](qint64 clearedMs) { return clearedMs > 0 && change.AtMs <= clearedMs; };
    switch (change.Kind) {
    case TKind::Remember:
        // A Remember at the very time of a Forget is refused, while a Forget at the time of a
        // saved point is applied, so Forget wins a tie in whichever order the two arrive.
        if (clearedAfter(state.ResumeClearedMs) || change.AtMs <= ForgottenAt(state, change.Item))
            break;
        if (resumeSavedAt(change.Item) <= change.AtMs) {
            RememberPosition(state.Resume, change.Item, change.PositionMs, change.AtMs, change.Memory);
            state.Forgotten.removeIf([&](const TForgottenEntry &f) { return SameItem(f.Item, change.Item); });
        }
        break;
    case TKind::Forget:
        // The record is made even when no point was held, so that an older Remember arriving later
        // cannot bring the point back.
        if (resumeSavedAt(change.Item) <= change.AtMs && ForgottenAt(state, change.Item) < change.AtMs) {
            ForgetPosition(state.Resume, change.Item);
            RecordForgotten(state.Forgotten, change.Item, change.AtMs);
        }
        break;
    case TKind::AddRecent: {
        if (clearedAfter(state.RecentClearedMs))
            break;
        const QString key = platform::FileNameKey(change.Item);
        const bool listed = std::any_of(state.Recent.cbegin(), state.Recent.cend(),
                                        [&](const QString &r) { return SameItem(r, change.Item); });
        // An item not listed is added whatever its time; a listed one moves only for an opening no
        // older than its own.
        if (!listed || state.RecentSavedMs.value(key, 0) <= change.AtMs)
            AddRecentItem(state, change.Item, change.AtMs);
        break;
    }
    case TKind::ClearResume:
        // Points kept after the clear, by another copy, stay.
        state.Resume.removeIf([&](const TResumeEntry &e) { return e.SavedMs <= change.AtMs; });
        // These records are no longer needed: ResumeClearedMs now turns away the same old changes.
        state.Forgotten.removeIf([&](const TForgottenEntry &f) { return f.AtMs <= change.AtMs; });
        // Clears can arrive out of order, and the latest one has to stand.
        state.ResumeClearedMs = std::max(state.ResumeClearedMs, change.AtMs);
        break;
    case TKind::ClearRecent:
        // Entries opened after the clear, by another copy, stay.
        state.Recent.removeIf([&](const QString &r) {
            const QString key = platform::FileNameKey(r);
            // An entry of unknown time reads as 0 and goes with the clear.
            if (state.RecentSavedMs.value(key, 0) > change.AtMs)
                return false;
            state.RecentSavedMs.remove(key);
            return true;
        });
        state.RecentClearedMs = std::max(state.RecentClearedMs, change.AtMs);
        break;
    }
}

void ForgetFutureTimes(TPlayerState &state, qint64 nowMs)
{
    // Only the time changes; the point and its place in the list stay.
    for (TResumeEntry &e : state.Resume)
        if (e.SavedMs > nowMs)
            e.SavedMs = 0;
    // A missing time reads as 0 in every lookup, so removing it is enough.
    state.RecentSavedMs.removeIf([nowMs](const QHash<QString, qint64>::iterator it) { return it.value() > nowMs; });
    // Unknown times of a record would keep nothing away: the record goes.
    state.Forgotten.removeIf([nowMs](const TForgottenEntry &f) { return f.AtMs > nowMs; });
    if (state.RecentClearedMs > nowMs)
        state.RecentClearedMs = 0;
    if (state.ResumeClearedMs > nowMs)
        state.ResumeClearedMs = 0;
}

void AddPendingChange(QVector<TStateChange> &pending, const TStateChange &change)
{
    using TKind = TStateChange::TKind;
    const auto isPoint = [](const TStateChange &c) { return c.Kind == TKind::Remember || c.Kind == TKind::Forget; };
    // After a Remember and an AddRecent for one item, a ClearResume drops the first and leaves the
    // second, as each list has its own changes.
    pending.removeIf([&](const TStateChange &old) {
        switch (change.Kind) {
        case TKind::Remember:
        case TKind::Forget:
            return isPoint(old) && SameItem(old.Item, change.Item);
        case TKind::AddRecent:
            return old.Kind == TKind::AddRecent && SameItem(old.Item, change.Item);
        case TKind::ClearResume:
            return isPoint(old) || old.Kind == TKind::ClearResume;
        case TKind::ClearRecent:
            return old.Kind == TKind::AddRecent || old.Kind == TKind::ClearRecent;
        }
        return false;
    });
    pending.append(change);
    // The new change is the last one, so its time bounds all those waiting before it.
    KeepChangesInOrder(pending, change.AtMs);
}

void KeepChangesInOrder(QVector<TStateChange> &changes, qint64 latestMs)
{
    qint64 limit = latestMs;
    // Walks from the newest back, lowering times only where needed: 100, 250, 180 with latestMs
    // 200 become 100, 179, 180.
    for (qsizetype i = changes.size() - 1; i >= 0; --i) {
        changes[i].AtMs = std::min(changes[i].AtMs, limit);
        // One less, not equal: a Remember that followed a Forget at the same time would be refused
        // by ApplyStateChange.
        limit = changes[i].AtMs - 1;
    }
}

void MakeStateChange(TPlayerState &state, QVector<TStateChange> &pending, const TStateChange &change)
{
    // The change's own time serves as the present. This has to come before applying, or a saved
    // time ahead of the clock would turn the change away.
    ForgetFutureTimes(state, change.AtMs);
    ApplyStateChange(state, change);
    // Queued as given; ApplyStateChange strips and limits its own copy each time it runs.
    AddPendingChange(pending, change);
}

bool RecentItemAvailable(const QString &item)
{
    // An address is not probed, so a listed one counts as available even when its server does not
    // answer.
    return IsAddress(item) || QFileInfo::exists(item);
}
