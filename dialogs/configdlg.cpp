#include "dialogs/configdlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QFontMetricsF>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/scaling.h"
#include "tools/screenshot.h"
#include "ui_configdlg.h"

TConfigDlg::TConfigDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TConfigDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item0, 0);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item1, 1);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item2, 2);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui->Label1->installEventFilter(this);
    // The preview looks like subtitles over a video.
    QPalette dark = ui->Label1->palette();
    dark.setColor(QPalette::Window, kPreviewBackground);
    ui->Label1->setPalette(dark);
    ui->Label1->setAutoFillBackground(true);
    FitPathBox();

    // The settings file's defaults until the main window loads it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(20);
    SetSubtitleFont({font, QColor(Qt::white)});
}

TConfigDlg::~TConfigDlg() = default;

QFont PreviewFont(const QFont &font, double scale, const QString &text, const QSize &room)
{
    QFont shown = font;
    const bool points = font.pointSizeF() > 0;
    const double size = (points ? font.pointSizeF() : font.pixelSize()) * scale;
    const auto setSize = [&](double s) {
        if (points)
            shown.setPointSizeF(std::max(1.0, s));
        else
            shown.setPixelSize(std::max(1, int(s)));
    };
    setSize(size);
    // Text widths do not grow exactly with the size: shrink by the overshoot, then in
    // small steps until it fits.
    const auto overshoot = [&] {
        const QFontMetricsF m(shown);
        return std::max(m.horizontalAdvance(text) / std::max(1, room.width()), m.height() / std::max(1, room.height()));
    };
    double s = size;
    if (const double k = overshoot(); k > 1) {
        s = size / k;
        setSize(s);
    }
    while (overshoot() > 1 && s > 1) {
        s *= 0.95;
        setSize(s);
    }
    return shown;
}

int TConfigDlg::RadioGroup1ItemIndex() const
{
    return ui->RadioGroup1Buttons->checkedId();
}

void TConfigDlg::SetRadioGroup1ItemIndex(int index)
{
    if (QAbstractButton *button = ui->RadioGroup1Buttons->button(index))
        button->setChecked(true);
}

void TConfigDlg::SetSubtitleFont(const TFontChoice &font)
{
    FSubtitleFont = font;
    QPalette pal = ui->Label1->palette();
    pal.setColor(QPalette::WindowText, font.Color);
    ui->Label1->setPalette(pal);
    ShowPreviewFont();
}

void TConfigDlg::ShowPreviewFont()
{
    // The stored size at the dialog's present scale (the label's width against its
    // designed width), made smaller only when the text would not fit.
    // Scales are whole percents; the width's rounding must not show in the size.
    const double scale = std::round(100.0 * ui->Label1->width() / kDesignedPreviewWidth) / 100.0;
    const QRect room = ui->Label1->contentsRect().adjusted(kPreviewMargin, 0, -kPreviewMargin, 0);
    ui->Label1->setFont(PreviewFont(FSubtitleFont.Font, scale, ui->Label1->text(), room.size()));
}

void TConfigDlg::FitPathBox()
{
    // The path box starts after the text of the radio item beside it, and keeps its right edge.
    QRadioButton *item = ui->RadioGroup1Item2;
    item->resize(std::max(item->width(), item->sizeHint().width()), item->height());
    const int textEnd = ui->RadioGroup1->x() + item->x() + item->width() + kPathBoxGap;
    const QRect box = ui->Edit1->geometry();
    if (box.left() < textEnd)
        ui->Edit1->setGeometry(QRect(QPoint(textEnd, box.top()), box.bottomRight()));
}

void TConfigDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitPathBox();
    ShowPreviewFont();
}

void TConfigDlg::Label1Click()
{
    if (!Prompts)
        return;
    const std::optional<TFontChoice> chosen = Prompts->AskFont(this, FSubtitleFont);
    if (!chosen)
        return;
    SetSubtitleFont(*chosen);
    if (OnSubtitleFontChanged)
        OnSubtitleFontChanged();
}

void TConfigDlg::Button2Click()
{
    if (!Prompts)
        return;
    const QString chosen = Prompts->AskFolder(this, ui->Edit1->text());
    if (chosen.isEmpty())
        return;
    const QString folder = QDir::toNativeSeparators(chosen);
    if (const QString problem = ScreenshotFolderProblem(chosen); !problem.isEmpty()) {
        Prompts->ShowMessage(this, QStringLiteral("Screenshots cannot be saved in %1: %2").arg(folder, problem));
        return;
    }
    ui->Edit1->setText(folder);
    // A folder chosen for screenshots is where they go from now on.
    SetRadioGroup1ItemIndex(slSpecifiedFolder);
}

bool TConfigDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && ui->Label1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
