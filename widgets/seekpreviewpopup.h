#pragma once
// The small window above the seek bar that shows the picture and the time of the
// position under the pointer.
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;

// Top-left corner of a popup of the given size centred above anchor (a point on the
// bar's top edge), kept inside the screen; below the bar (barBottom) when there is
// no room above.
QPoint SeekPreviewPosition(const QRect &screen, const QPoint &anchor, int barBottom, const QSize &size);

class TSeekPreviewPopup final : public QFrame {
public:
    // A window of its own that never takes focus; owned by parent.
    explicit TSeekPreviewPopup(QWidget *parent);

    // The time under the pointer, at anchor (global, the bar's top edge below the
    // pointer); the picture shown stays until SetPicture changes it.
    void ShowTime(const QString &time, const QPoint &anchor, int barBottom);
    // A null picture shows the time only.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return FPicture; }
    QString Time() const;

private:
    void Place();

    QLabel *FPictureLabel;
    QLabel *FTimeLabel;
    QImage FPicture;
    QPoint FAnchor;
    int FBarBottom = 0;
};
