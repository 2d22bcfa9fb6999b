#pragma once
// Chapter arithmetic of the main window: the chapter under a position, where Page Up
// and Page Down go, the menu captions and the marks on the seek bar.
#include <QString>
#include <QVector>

#include "player/mpvchapters.h"

// Index of the chapter that holds positionMs (the last one starting at or before it);
// -1 before the first chapter or when there are none.
int ChapterAt(const TMPVPlayerChapterList &chapters, qint32 positionMs);
// Page Down: the chapter after the current one; -1 on the last chapter (nothing to do).
int NextChapter(const TMPVPlayerChapterList &chapters, qint32 positionMs);
// Page Up: the start of the current chapter when more than kChapterRestartMs into it,
// else the chapter before (on the first chapter its own start); -1 before the first
// chapter or when there are none.
inline constexpr qint32 kChapterRestartMs = 5000;
int PreviousChapter(const TMPVPlayerChapterList &chapters, qint32 positionMs);

// Menu text of a chapter: its title (or "Chapter n") and, in the shortcut column, its
// start time.
QString ChapterCaption(const TMPVPlayerChapterList &chapters, int index);

// x of each chapter's mark on a seek bar barWidth wide, as the fill would reach it;
// a chapter at the very start or outside the item gets no mark.
QVector<int> ChapterMarkPositions(const TMPVPlayerChapterList &chapters, qint64 durationMs, int barWidth);
