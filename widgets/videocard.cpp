/*
 * Paints a black panel with one or two centred lines of text over the video area. Show stores the
 * text, fits the card to its parent and brings it to the front; paintEvent then lays the lines out
 * from the current size and font. An event filter on the parent keeps the card covering it.
 */
#include "widgets/videocard.h"

#include <QEvent>
#include <QPainter>

TVideoCard::TVideoCard(QWidget *videoPanel)
    : QWidget(videoPanel)
{
    setObjectName(QStringLiteral("videoCard"));
    setAttribute(Qt::WA_NativeWindow);
    // This promises Qt that each paint covers the whole widget, which the black fill in paintEvent
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true); // moves reach the panel beneath, which shows the controls by them
    videoPanel->installEventFilter(this);
    setGeometry(videoPanel->rect());
    hide();
}

void TVideoCard::Show(const std::optional<TVideoCardText> &text)
{
    // Only the window is hidden: Text() still returns the last text shown.
    if (!text) {
        hide();
        return;
    }
    FText = *text;
    setAccessibleName(FText.Heading);
    setAccessibleDescription(FText.Detail);
    setGeometry(parentWidget()->rect());
    show();
    raise(); // above the video surfaces, which are made later
    update();
}

bool TVideoCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void TVideoCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QFont heading = font();
    // The window's fonts are sized in pixels, a platform's default in points.
    if (heading.pixelSize() > 0)
        heading.setPixelSize(heading.pixelSize() * 8 / 5);
    else
        heading.setPointSizeF(heading.pointSizeF() * 1.6);
    const QFontMetrics headingMetrics(heading);
    const int gap = headingMetrics.height() / 3;
    // An empty detail adds neither line nor gap, so the heading alone is centred. With a heading
    // 30 high, a gap of 10 and a detail of 15, a card 255 high puts the heading at 100 and the
    // detail at 140.
    const int detailHeight = FText.Detail.isEmpty() ? 0 : fontMetrics().height() + gap;
    const int top = (height() - headingMetrics.height() - detailHeight) / 2;
    const QRect area = rect().adjusted(12, 0, -12, 0);
    p.setPen(QColor(230, 230, 230));
    p.setFont(heading);
    // Text too long for the width between the margins ends in an ellipsis.
    p.drawText(QRect(area.left(), top, area.width(), headingMetrics.height()), Qt::AlignCenter,
               headingMetrics.elidedText(FText.Heading, Qt::ElideRight, area.width()));
    if (!FText.Detail.isEmpty()) {
        p.setPen(QColor(160, 160, 160));
        p.setFont(font());
        p.drawText(QRect(area.left(), top + headingMetrics.height() + gap, area.width(), fontMetrics().height()),
                   Qt::AlignCenter, fontMetrics().elidedText(FText.Detail, Qt::ElideRight, area.width()));
    }
}
