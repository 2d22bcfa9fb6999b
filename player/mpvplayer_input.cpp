// Mouse input on the video panel, passed on to the window's handlers.
#include "player/mpvplayer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

// Turns Qt's mouse events on the panel into calls to the player's handlers. A left press only arms
// FPressed; OnClick waits for the release and needs the pointer still inside the panel, so
// dragging out cancels the click.
void TMPVPlayer::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TMPVPlayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
    FPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void TMPVPlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    // Keeps the release that ends a double click from counting as another click.
    FPressed = false;
}

void TMPVPlayer::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
}

void TMPVPlayer::contextMenuEvent(QContextMenuEvent *event)
{
    if (PopupMenu)
        PopupMenu->popup(event->globalPos());
}
