#include "widgets/scaling.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QWidget>

#include <cmath>

int ScalePercentForDpi(double dpi)
{
    // The default rounding mode rounds to nearest with ties to even.
    return static_cast<int>(std::nearbyint(dpi * 100.0 / 96.0));
}

int MulDiv(int value, int m, int d)
{
    if (d == 0)
        return -1;
    return static_cast<int>(std::lround(static_cast<double>(value) * m / d));
}

void SetFontHeight(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

namespace {

void ScaleFont(QWidget *w, int m, int d, bool force)
{
    // Only a size set on this widget is scaled; an inherited one follows its parent.
    const bool ownSize = w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved);
    if (!force && !ownSize)
        return;
    QFont font = w->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, MulDiv(font.pixelSize(), m, d)));
    else
        font.setPointSizeF(font.pointSizeF() * m / d);
    w->setFont(font);
}

void ScaleLimits(QWidget *w, int m, int d)
{
    auto scale = [&](int v) { return v >= QWIDGETSIZE_MAX ? v : MulDiv(v, m, d); };
    const QSize minSize(scale(w->minimumWidth()), scale(w->minimumHeight()));
    const QSize maxSize(scale(w->maximumWidth()), scale(w->maximumHeight()));
    // Open the limits first so the new minimum never exceeds the old maximum.
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->setMinimumSize(minSize);
    w->setMaximumSize(maxSize);
}

void ScaleChildren(QWidget *parent, int m, int d)
{
    // A scroll area positions its own viewport and scroll bars.
    if (qobject_cast<QAbstractScrollArea *>(parent))
        return;
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        const QRect r = child->geometry();
        ScaleFont(child, m, d, false);
        ScaleLimits(child, m, d);
        const bool laidOut = parent->layout() && parent->layout()->indexOf(child) >= 0;
        if (!laidOut) {
            child->setGeometry(MulDiv(r.x(), m, d), MulDiv(r.y(), m, d), MulDiv(r.width(), m, d),
                               MulDiv(r.height(), m, d));
        }
        ScaleChildren(child, m, d);
    }
}

} // namespace

void ScaleBy(QWidget *form, int m, int d)
{
    if (!form || m == d || m <= 0 || d <= 0)
        return;
    const QSize size = form->size();
    ScaleFont(form, m, d, true);
    ScaleChildren(form, m, d);
    // Last, so the form's own resize handling sees its children already scaled.
    ScaleLimits(form, m, d);
    form->resize(MulDiv(size.width(), m, d), MulDiv(size.height(), m, d));
}
