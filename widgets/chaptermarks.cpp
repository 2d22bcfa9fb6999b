#include "widgets/chaptermarks.h"

#include <QEvent>
#include <QPainter>

#include "player/chapters.h"

namespace {
constexpr int kMarkWidth = 2;
const QColor kMarkColor(48, 48, 48);
} // namespace

TChapterMarks::TChapterMarks(QWidget *track)
    : QWidget(track)
{
    setObjectName(QStringLiteral("chapterMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(track->rect());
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

bool TChapterMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void TChapterMarks::paintEvent(QPaintEvent *)
{
    const QVector<int> xs = Positions();
    if (xs.isEmpty())
        return;
    QPainter painter(this);
    for (const int x : xs)
        painter.fillRect(x - kMarkWidth / 2, 0, kMarkWidth, height(), kMarkColor);
}
