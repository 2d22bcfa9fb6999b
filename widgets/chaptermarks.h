#pragma once
// Small marks at the chapter starts, drawn over the seek bar's track and fill. Clicks
// pass through to the track; the marks follow the track's width.
#include <QVector>
#include <QWidget>

#include "player/mpvchapters.h"

class TChapterMarks final : public QWidget {
public:
    // A child of the seek bar's track, covering it.
    explicit TChapterMarks(QWidget *track);

    void SetChapters(const TMPVPlayerChapterList &chapters, qint64 durationMs);
    // x of each mark in the track's coordinates, as drawn now.
    QVector<int> Positions() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TMPVPlayerChapterList FChapters;
    qint64 FDurationMs = 0;
};
