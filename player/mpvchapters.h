#pragma once
// The loaded item's chapters, read from libmpv's "chapter-list" through the player.
#include <QString>
#include <QVector>

class TMPVPlayer;

struct TMPVPlayerChapter {
    qint32 StartMs = 0; // start time in milliseconds
    QString Title;      // empty when the file names none

    bool operator==(const TMPVPlayerChapter &) const = default;
};
using TMPVPlayerChapterList = QVector<TMPVPlayerChapter>;

// The chapters in start order; empty before the first open or for an item without any.
TMPVPlayerChapterList ReadChapterList(TMPVPlayer &player);
