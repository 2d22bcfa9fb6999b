#include "player/mpvchapters.h"

#include <algorithm>
#include <cmath>

#include "player/mpvplayer.h"

TMPVPlayerChapterList ReadChapterList(TMPVPlayer &player)
{
    TMPVPlayerChapterList chapters;
    if (!player.IsInitialized())
        return chapters;
    // Read entry by entry through libmpv's sub-properties; a file without chapters
    // reports a count of 0 (or none at all before loading).
    const qint64 count = player.GetInt64Property("chapter-list/count");
    if (count <= 0)
        return chapters;
    // No file holds more chapters than this; a larger count is not to be trusted.
    constexpr qint64 kMaxChapters = 10'000;
    chapters.reserve(static_cast<int>(std::min(count, kMaxChapters)));
    for (qint64 i = 0; i < count && i < kMaxChapters; ++i) {
        const QByteArray base = "chapter-list/" + QByteArray::number(i) + '/';
        TMPVPlayerChapter chapter;
        const double seconds = player.GetDoubleProperty((base + "time").constData());
        chapter.StartMs = std::isfinite(seconds) && seconds > 0
                              ? static_cast<qint32>(std::min(std::nearbyint(seconds * 1000.0), 2147483647.0))
                              : 0;
        chapter.Title = player.GetPropertyString((base + "title").constData());
        chapters.push_back(chapter);
    }
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const TMPVPlayerChapter &a, const TMPVPlayerChapter &b) { return a.StartMs < b.StartMs; });
    return chapters;
}
