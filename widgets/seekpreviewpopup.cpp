/*
 * Shows a floating label pair beside the seek bar without taking focus or mouse input. Time and
 * picture arrive separately: ShowTime stores the anchor, places the window and shows it, while
 * SetPicture swaps the image and places the window again only if it is already visible. Both go
 * through Place, which measures the content and leaves the choice of corner to
 * SeekPreviewPosition.
 */
#include "widgets/seekpreviewpopup.h"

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
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a popup
    // 200 wide anchored at 1900 moves from 1800 to 1720. The max keeps the upper bound from
    // falling below the lower one, which std::clamp forbids, so a popup wider than the screen
    // starts at its left edge.
    const int x = std::clamp(anchor.x() - size.width() / 2, screen.left(),
                             std::max(screen.left(), screen.right() + 1 - size.width()));
    int y = anchor.y() - kGap - size.height();
    if (y < screen.top())
        y = barBottom + kGap;
    return {x, y};
}

TSeekPreviewPopup::TSeekPreviewPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput)
    , FPictureLabel(new QLabel(this))
    , FTimeLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("seekPreview"));
    // The pointer stays the seek bar's, even where the popup covers it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    FPictureLabel->setObjectName(QStringLiteral("seekPreviewPicture"));
    FPictureLabel->setAlignment(Qt::AlignCenter);
    // A hidden label takes no room in the layout, so the popup starts as the time alone.
    FPictureLabel->hide();
    FTimeLabel->setObjectName(QStringLiteral("seekPreviewTime"));
    FTimeLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Place() alone sizes the window: grown in place by the layout, it could cover the
    // pointer for a moment and take it from the bar.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(FPictureLabel);
    layout->addWidget(FTimeLabel);
}

void TSeekPreviewPopup::ShowTime(const QString &time, const QPoint &anchor, int barBottom)
{
    FTimeLabel->setText(time);
    FAnchor = anchor;
    FBarBottom = barBottom;
    // Placed before it is shown, so it does not first appear at an old position.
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
    if (isVisible())
        Place();
}

QString TSeekPreviewPopup::Time() const
{
    return FTimeLabel->text();
}

void TSeekPreviewPopup::Place()
{
    // No screen is found when the anchor lies outside them all; the primary one then serves. With
    // no screen whatever, a large area around the anchor leaves the position practically
    // unlimited.
    const QScreen *screen = QGuiApplication::screenAt(FAnchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(FAnchor - QPoint(10000, 10000), QSize(20000, 20000));
    // Size and place at once (see the constructor).
    layout()->activate();
    const QSize size = sizeHint();
    setGeometry(QRect(SeekPreviewPosition(area, FAnchor, FBarBottom, size), size));
}
