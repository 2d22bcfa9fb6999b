// Seek-bar preview: the picture and time of the position under the pointer.
#include "app/mainwindow.h"

#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>
#include <climits>

#include "app/eventhook.h"
#include "widgets/seekpreviewpopup.h"
#include "common/timetext.h"
#include "common/transportmath.h"
#include "player/mpvplayer.h"
#include "player/seekpreview.h"
#include "ui_mainwindow.h"

struct TMainWindow::TSeekPreviewParts {
    TSeekPreviewer Previewer;
    // The loaded item's file, looked at once when it loads (libmpv has just read it, so
    // that look does not wait on a sleeping mount); empty for an address or a folder.
    QString File;
    // Declared last so it goes first: a hook on the bar's panels must not outlive the
    // window's fields, since panels hide (and send events) while the window is deleted.
    std::unique_ptr<TEventHook> Hook;
};

void TMainWindow::BindSeekPreview()
{
    FSeekPreview = std::make_shared<TSeekPreviewParts>();
    SeekPreview = new TSeekPreviewPopup(this);
    FSeekPreview->Previewer.OnPicture = [this](qint32, const QImage &picture, const QString &) {
        SeekPreview->SetPicture(picture);
    };

    // Both panels of the bar: the fill lies over the track from its left edge, so x is
    // the same in both. Leaving the track for the fill is no leave; hiding the bar (full
    // screen) sends a leave.
    ui->seekBar->setMouseTracking(true);
    ui->seekBarFill->setMouseTracking(true);
    FSeekPreview->Hook = std::make_unique<TEventHook>(
        nullptr, std::initializer_list<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::Leave},
        [this, track = ui->seekBar](QObject *watched, QEvent *event) {
            if (event->type() == QEvent::MouseMove) {
                const auto *move = static_cast<QMouseEvent *>(event);
                // While a button is held the video itself follows the pointer.
                if (move->buttons() == Qt::NoButton)
                    SeekBarHover(move->position().toPoint().x());
            } else if (watched == track || event->type() == QEvent::MouseButtonPress) {
                SeekBarLeave();
            }
        });
    FSeekPreview->Hook->Watch(ui->seekBar)->Watch(ui->seekBarFill);
}

const TSeekPreviewer &TMainWindow::SeekPreviewer() const
{
    return FSeekPreview->Previewer;
}

void TMainWindow::SeekBarHover(int x)
{
    if (FDuration <= 0 || !mpv->IsInitialized()) {
        SeekBarLeave();
        return;
    }
    const qint32 ms = std::clamp<qint32>(SeekBarPosition(x, FDuration, ui->seekBar->width()), 0,
                                         static_cast<qint32>(std::min<qint64>(FDuration, INT32_MAX)));
    const QPoint anchor = ui->seekBar->mapToGlobal(QPoint(std::clamp(x, 0, ui->seekBar->width() - 1), 0));
    SeekPreview->ShowTime(TimeText(ms), anchor, anchor.y() + ui->seekBar->height());
    // Addresses and anything that is not a file here show the time only.
    if (FSeekPreview->File.isEmpty()) {
        FSeekPreview->Previewer.Leave();
        SeekPreview->SetPicture({});
        return;
    }
    FSeekPreview->Previewer.Request(FSeekPreview->File, ms);
}

void TMainWindow::SeekBarLeave()
{
    FSeekPreview->Previewer.Leave();
    SeekPreview->hide();
    SeekPreview->SetPicture({});
}

void TMainWindow::SeekPreviewFileLoaded()
{
    FSeekPreview->File = !FIsAddress && QFileInfo(FCurrentFile).isFile() ? FCurrentFile : QString();
}

void TMainWindow::SeekPreviewItemChanged()
{
    FSeekPreview->File.clear();
    SeekBarLeave();
    FSeekPreview->Previewer.ItemChanged();
}
