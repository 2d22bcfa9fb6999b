/*
 * Draws small toolbar pictures with vector paths, each on a new transparent image that is returned
 * by value. Coordinates are fixed pixels of the image, so a change of size means changing the
 * numbers too. The functions share only the two colours and the arrow helpers; which overlay or
 * fill is added depends on the argument.
 */
#include "widgets/glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kArrowColor(64, 64, 64);
const QColor kCrossColor(224, 32, 32);

// The head is a filled triangle reaching 4 pixels back from its tip and 3.5 to either side, so a
// shaft has to stop 4 pixels short of the tip.
void DrawArrowHead(QPainter &p, QPointF tip, bool pointsRight)
{
    const qreal dx = pointsRight ? -4.0 : 4.0;
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() + dx, tip.y() - 3.5);
    head.lineTo(tip.x() + dx, tip.y() + 3.5);
    head.closeSubpath();
    p.fillPath(head, kArrowColor);
}

void DrawLoopArrows(QPainter &p)
{
    // Flat caps end each shaft exactly at the base of its arrow head.
    QPen pen(kArrowColor, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Upper arrow runs left to right, lower arrow right to left: a closed cycle.
    QPainterPath upper;
    upper.moveTo(4, 14);
    upper.lineTo(4, 10);
    upper.quadTo(4, 6, 8, 6);
    upper.lineTo(16, 6);
    p.drawPath(upper);
    // The shaft stopped at x = 16; the head fills 16 to 20.
    DrawArrowHead(p, QPointF(20, 6), true);

    QPainterPath lower;
    lower.moveTo(20, 10);
    lower.lineTo(20, 14);
    lower.quadTo(20, 18, 16, 18);
    lower.lineTo(8, 18);
    p.drawPath(lower);
    DrawArrowHead(p, QPointF(4, 18), false);
}

} // namespace

QImage LoopImage(int mode)
{
    if (mode < 0 || mode >= LoopModeCount)
        return {};
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting; the other pictures
    // do the same.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawLoopArrows(p);
    // Mode 2 matches neither branch and keeps the bare arrows.
    if (mode == 0) {
        p.setPen(QPen(kCrossColor, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
    } else if (mode == 1) {
        QFont font;
        // A pixel size keeps the digit in proportion to the 24-pixel image whatever the screen's
        // dpi.
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kArrowColor);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1"));
    }
    return image;
}

QImage VolumeSliderImage(bool filled)
{
    QImage image(80, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A wedge that rises to the right: louder is taller.
    QPainterPath wedge;
    wedge.moveTo(1, 24);
    wedge.lineTo(78, 2);
    wedge.lineTo(78, 24);
    wedge.closeSubpath();
    // Both variants use the same wedge, so the coloured one lies exactly over the grey one. The
    // branch leaves its outline pen set for the drawPath below, which has no brush and so keeps
    // the fill.
    if (filled) {
        QLinearGradient gradient(0, 0, 80, 0);
        gradient.setColorAt(0, QColor(72, 140, 220));
        gradient.setColorAt(1, QColor(40, 90, 180));
        p.fillPath(wedge, gradient);
        p.setPen(QPen(QColor(30, 70, 150), 1));
    } else {
        p.fillPath(wedge, QColor(210, 210, 210));
        p.setPen(QPen(QColor(150, 150, 150), 1));
    }
    p.drawPath(wedge);
    return image;
}

QImage SpeedImage()
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(12, 15);
    // The dial: an open arc over the bottom, with ticks at its ends and top.
    p.setPen(QPen(kArrowColor, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this runs
    // from -30 to 210 degrees and leaves 120 open at the bottom. The rectangle's middle is the
    // centre above and its radius 10, which the ticks rely on.
    p.drawArc(QRectF(2, 5, 20, 20), -30 * 16, 240 * 16);
    for (const qreal angle : {210.0, 150.0, 90.0, 30.0, -30.0}) {
        // Each tick is the outer part of a radius, from 7.2 to 10 pixels out.
        const QLineF tick = QLineF::fromPolar(10, angle).translated(centre);
        p.drawLine(QLineF(tick.pointAt(0.72), tick.p2()));
    }
    // The needle points high to the right: fast. Blue, as red marks "off" on the loop button.
    p.setPen(QPen(QColor(40, 90, 180), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QLineF::fromPolar(7.5, 40).translated(centre));
    // With no pen the hub stays 4.4 pixels wide, and it covers the needle's inner end.
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowColor);
    p.drawEllipse(centre, 2.2, 2.2);
    return image;
}

QImage SpeakerImage(bool muted)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath speaker;
    speaker.moveTo(3, 9);
    speaker.lineTo(7, 9);
    speaker.lineTo(12, 4);
    speaker.lineTo(12, 20);
    speaker.lineTo(7, 15);
    speaker.lineTo(3, 15);
    speaker.closeSubpath();
    p.fillPath(speaker, kArrowColor);
    if (muted) {
        p.setPen(QPen(kCrossColor, 2.2, Qt::SolidLine, Qt::RoundCap));
        // The cross stays right of the cone, which ends at x = 12, and shares its middle height, y
        // = 12.
        p.drawLine(QPointF(15, 8.5), QPointF(21, 15.5));
        p.drawLine(QPointF(21, 8.5), QPointF(15, 15.5));
    } else {
        p.setPen(QPen(kArrowColor, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Three arcs of 110 degrees, centred on three o'clock and on y = 12. Their right edges at
        // 16, 20 and 23 make the waves spread outwards.
        p.drawArc(QRectF(10, 8, 6, 8), -55 * 16, 110 * 16);
        p.drawArc(QRectF(9, 4.5, 11, 15), -55 * 16, 110 * 16);
        p.drawArc(QRectF(8, 1.5, 15, 21), -55 * 16, 110 * 16);
    }
    return image;
}
