/*
 * Shows a small frameless popup with a time and, optionally, a picture above a bar. ShowTime
 * stores the anchor and bar bottom, and Place works from those stored values, so a picture that
 * arrives later can resize the popup and reposition it without new coordinates. The popup never
 * takes focus.
 */
#include "app/seekpreviewpopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kGap = 6; // between the popup and the bar
} // namespace

QPoint SeekPreviewPosition(const QRect &screen, const QPoint &anchor, int barBottom, const QSize &size)
{
    // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide from 0, a
    // popup 200 wide anchored at 1900 wants 1800 and gets 1720. The max keeps the bounds in order
    // for std::clamp when the popup is wider than the screen.
    const int x = std::clamp(anchor.x() - size.width() / 2, screen.left(),
                             std::max(screen.left(), screen.right() + 1 - size.width()));
    // Above the anchor by preference; below the bar when that would cross the top of the screen.
    int y = anchor.y() - kGap - size.height();
    if (y < screen.top())
        y = barBottom + kGap;
    return {x, y};
}

TSeekPreviewPopup::TSeekPreviewPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , FPictureLabel(new QLabel(this))
    , FTimeLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("SeekPreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    FPictureLabel->setObjectName(QStringLiteral("SeekPreviewPicture"));
    FPictureLabel->setAlignment(Qt::AlignCenter);
    FPictureLabel->hide();
    FTimeLabel->setObjectName(QStringLiteral("SeekPreviewTime"));
    FTimeLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(FPictureLabel);
    layout->addWidget(FTimeLabel);
}

void TSeekPreviewPopup::ShowTime(const QString &time, const QPoint &anchor, int barBottom)
{
    FTimeLabel->setText(time);
    FAnchor = anchor;
    FBarBottom = barBottom;
    Place();
    if (!isVisible())
        show();
}

void TSeekPreviewPopup::SetPicture(const QImage &picture)
{
    FPicture = picture;
    if (picture.isNull()) {
        FPictureLabel->clear();
        FPictureLabel->hide();
    } else {
        FPictureLabel->setPixmap(QPixmap::fromImage(picture));
        FPictureLabel->show();
    }
    // A changed picture changes the popup's size. While hidden nothing needs moving, since
    // ShowTime places it before showing.
    if (isVisible())
        Place();
}

QString TSeekPreviewPopup::Time() const
{
    return FTimeLabel->text();
}

void TSeekPreviewPopup::Place()
{
    // Must come before size() is read below, or the position would be worked out from the old
    // contents.
    adjustSize();
    const QScreen *screen = QGuiApplication::screenAt(FAnchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(FAnchor - QPoint(10000, 10000), QSize(20000, 20000));
    move(SeekPreviewPosition(area, FAnchor, FBarBottom, size()));
}
