#pragma once
// Small marks drawn over the seek bar's track and fill: at the chapter starts, and at
// the A-B loop's points. Clicks pass through to the track; the marks follow its width.
#include <QVector>
#include <QWidget>

#include <optional>

#include "player/mpvchapters.h"

class TChapterMarks final : public QWidget {
public:
    // A child of the seek bar's track, covering it.
    explicit TChapterMarks(QWidget *track);

    void SetChapters(const TMPVPlayerChapterList &chapters, qint64 durationMs);
    // x of each mark in the track's coordinates, as drawn now.
    QVector<int> Positions() const;
    // The A-B loop's points (either may be unset).
    void SetLoop(std::optional<qint64> aMs, std::optional<qint64> bMs);
    // x of the loop's marks, A first.
    QVector<int> LoopPositions() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TMPVPlayerChapterList FChapters;
    qint64 FDurationMs = 0;
    std::optional<qint64> FLoopAMs;
    std::optional<qint64> FLoopBMs;
};
