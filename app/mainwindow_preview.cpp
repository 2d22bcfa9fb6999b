// Seek-bar preview: the picture and time of the position under the pointer.
#include "app/mainwindow.h"

#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>
#include <climits>

#include "app/eventhook.h"
#include "app/seekpreviewpopup.h"
#include "app/timetext.h"
#include "app/transportmath.h"
#include "player/mpvplayer.h"
#include "player/seekpreview.h"
#include "ui_mainwindow.h"

void TForm1::BindSeekPreview()
{
    FPreviewer = new TSeekPreviewer(this);
    FPreviewer->OnPicture = [this](qint32, const QImage &picture, const QString &) { SeekPreview->SetPicture(picture); };
    SeekPreview = new TSeekPreviewPopup(this);

    // Both panels of the bar: the fill lies over the track from its left edge, so x is
    // the same in both. Leaving the track for the fill is no leave.
    ui->Panel1->setMouseTracking(true);
    ui->Panel2->setMouseTracking(true);
    (new TEventHook(this, {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::Leave, QEvent::Hide},
                    [this](QObject *watched, QEvent *event) {
                        if (event->type() == QEvent::MouseMove) {
                            const auto *move = static_cast<QMouseEvent *>(event);
                            // While a button is held the video itself follows the pointer.
                            if (move->buttons() == Qt::NoButton)
                                SeekBarHover(move->position().toPoint().x());
                        } else if (watched == ui->Panel1 || event->type() == QEvent::MouseButtonPress) {
                            SeekBarLeave();
                        }
                    }))
        ->Watch(ui->Panel1)
        ->Watch(ui->Panel2);
}

void TForm1::SeekBarHover(int x)
{
    if (FDuration <= 0 || !mpv->IsInitialized()) {
        SeekBarLeave();
        return;
    }
    const qint32 ms = std::clamp<qint32>(SeekBarPosition(x, FDuration, ui->Panel1->width()), 0,
                                         static_cast<qint32>(std::min<qint64>(FDuration, INT32_MAX)));
    const QPoint anchor = ui->Panel1->mapToGlobal(QPoint(std::clamp(x, 0, ui->Panel1->width() - 1), 0));
    SeekPreview->ShowTime(TimeText(ms), anchor, anchor.y() + ui->Panel1->height());
    // Web items and anything that is not a file here (a stream, a vanished file) show
    // the time only.
    if (FIsWeb || !QFileInfo(FCurrentFile).isFile()) {
        FPreviewer->Leave();
        SeekPreview->SetPicture({});
        return;
    }
    FPreviewer->Request(FCurrentFile, ms);
}

void TForm1::SeekBarLeave()
{
    FPreviewer->Leave();
    SeekPreview->hide();
    SeekPreview->SetPicture({});
}

void TForm1::SeekPreviewItemChanged()
{
    SeekBarLeave();
    FPreviewer->ItemChanged();
}
