/*
 * Works out chapter indexes, captions and marks from a list that must be in start order, as
 * ReadChapterList leaves it. NextChapter and PreviousChapter both build on ChapterAt.
 */
#include "player/chapters.h"

#include "common/menucaption.h"
#include "common/timetext.h"
#include "common/transportmath.h"

int ChapterAt(const TMPVPlayerChapterList &chapters, qint32 positionMs)
{
    int found = -1;
    // Stops at the first later start; of chapters with equal starts the last wins.
    for (int i = 0; i < chapters.size() && chapters[i].StartMs <= positionMs; ++i)
        found = i;
    return found;
}

int NextChapter(const TMPVPlayerChapterList &chapters, qint32 positionMs)
{
    // Before the first chapter ChapterAt gives -1, so the next one is 0.
    const int next = ChapterAt(chapters, positionMs) + 1;
    return next < chapters.size() ? next : -1;
}

int PreviousChapter(const TMPVPlayerChapterList &chapters, qint32 positionMs)
{
    const int current = ChapterAt(chapters, positionMs);
    if (current < 0)
        return -1;
    // With a chapter at 60000 ms, position 65001 returns to its start, while 65000 still goes to
    // the chapter before.
    if (positionMs - chapters[current].StartMs > kChapterRestartMs)
        return current;
    return current > 0 ? current - 1 : 0;
}

QString ChapterCaption(const TMPVPlayerChapterList &chapters, int index)
{
    if (index < 0 || index >= chapters.size())
        return {};
    const TMPVPlayerChapter &c = chapters[index];
    const QString title = c.Title.trimmed().isEmpty() ? QStringLiteral("Chapter %1").arg(index + 1) : c.Title;
    // An ampersand in a title is text, not a menu accelerator.
    return LiteralCaption(title) + QLatin1Char('\t') + TimeText(c.StartMs);
}

QVector<int> ChapterMarkPositions(const TMPVPlayerChapterList &chapters, qint64 durationMs, int barWidth)
{
    QVector<int> xs;
    if (durationMs <= 0 || barWidth <= 0)
        return xs;
    for (const TMPVPlayerChapter &c : chapters)
        if (c.StartMs > 0 && c.StartMs < durationMs)
            xs.push_back(SeekBarFill(barWidth, c.StartMs, durationMs));
    return xs;
}
