/*
 * Keeps the playback positions and the recent items as plain lists that the caller owns. Entries
 * count as the same item when their platform file name keys match, not their raw text.
 * ResumeDecision only classifies a position; the caller acts on it through RememberPosition or
 * ForgetPosition. Positions run oldest first, recent items newest first.
 */
#include "app/resume.h"

#include <QFileInfo>

#include <algorithm>

#include "app/itemrules.h"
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
    // Whichever margin is larger wins. In a clip too short to leave room between the start and end
    // margins, every position gives Forget.
    const qint64 endMargin = std::max<qint64>(kResumeEndMarginMs, durationMs * kResumeEndMarginPercent / 100);
    if (positionMs < kResumeStartMarginMs || positionMs > durationMs - endMargin)
        return TResumeDecision::Forget;
    return TResumeDecision::Remember;
}

void RememberPosition(QVector<TResumeEntry> &entries, const QString &item, qint32 positionMs)
{
    // Removing the old entry first keeps items unique and moves this one to the end, so trimming
    // from the front drops the oldest.
    ForgetPosition(entries, item);
    entries.push_back({item, positionMs});
    if (entries.size() > kResumeLimit)
        entries.remove(0, entries.size() - kResumeLimit);
}

bool ForgetPosition(QVector<TResumeEntry> &entries, const QString &item)
{
    return entries.removeIf([&](const TResumeEntry &e) { return SameItem(e.Item, item); }) > 0;
}

std::optional<qint32> ResumePosition(const QVector<TResumeEntry> &entries, const QString &item)
{
    for (const TResumeEntry &e : entries)
        if (SameItem(e.Item, item))
            return e.PositionMs;
    return std::nullopt;
}

void AddRecentItem(QStringList &recent, const QString &item)
{
    if (item.isEmpty())
        return;
    recent.removeIf([&](const QString &r) { return SameItem(r, item); });
    recent.prepend(item);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
}

bool RecentItemAvailable(const QString &item)
{
    return IsWebItem(item) || QFileInfo::exists(item);
}
