/*
 * Lays a see-through child over the seek bar's track and paints thin vertical bars on it. The
 * setters only store times in milliseconds and ask for a repaint; pixel positions are worked out
 * afresh from the current width at each paint, so a resize needs no recalculation of stored data.
 */
#include "widgets/chaptermarks.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "player/chapters.h"

namespace {
constexpr int kMarkWidth = 2;
const QColor kMarkColor(48, 48, 48);
// The loop's marks stand out from the chapters': wider, and in the selection colour.
constexpr int kLoopMarkWidth = 4;
const QColor kLoopMarkColor(0, 120, 215);
} // namespace

TChapterMarks::TChapterMarks(QWidget *track)
    : QWidget(track)
{
    setObjectName(QStringLiteral("chapterMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(track->rect());
    // A child outside a layout is not resized with its parent, so the track's resize events are
    // watched instead.
    track->installEventFilter(this);
    raise();
    show();
}

void TChapterMarks::SetChapters(const TMPVPlayerChapterList &chapters, qint64 durationMs)
{
    FChapters = chapters;
    FDurationMs = durationMs;
    update();
}

QVector<int> TChapterMarks::Positions() const
{
    return ChapterMarkPositions(FChapters, FDurationMs, width());
}

void TChapterMarks::SetLoop(std::optional<qint64> aMs, std::optional<qint64> bMs)
{
    FLoopAMs = aMs;
    FLoopBMs = bMs;
    update();
}

QVector<int> TChapterMarks::LoopPositions() const
{
    QVector<int> xs;
    // An unknown or zero duration gives no marks and keeps the division below from dividing by
    // zero.
    if (FDurationMs <= 0)
        return xs;
    // Points outside the media are pulled to its ends, and the product is taken in 64 bits. With a
    // width of 400 and a duration of 200000, a point at 50000 lands on x = 100.
    for (const std::optional<qint64> &at : {FLoopAMs, FLoopBMs})
        if (at)
            xs << static_cast<int>(std::clamp<qint64>(*at, 0, FDurationMs) * width() / FDurationMs);
    return xs;
}

bool TChapterMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False lets the track go on to handle its own events.
    return false;
}

void TChapterMarks::paintEvent(QPaintEvent *)
{
    const QVector<int> xs = Positions();
    const QVector<int> loop = LoopPositions();
    if (xs.isEmpty() && loop.isEmpty())
        return;
    QPainter painter(this);
    for (const int x : xs)
        painter.fillRect(x - kMarkWidth / 2, 0, kMarkWidth, height(), kMarkColor);
    // Drawn after the chapters, so a loop mark covers a chapter mark at the same x.
    for (const int x : loop)
        painter.fillRect(x - kLoopMarkWidth / 2, 0, kLoopMarkWidth, height(), kLoopMarkColor);
}
