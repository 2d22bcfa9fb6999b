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

#include "widgets/scaling.h"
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
    ui->screenshotLocationButtons->setId(ui->screenshotBesideVideoRadio, 0);
    ui->screenshotLocationButtons->setId(ui->screenshotAskRadio, 1);
    ui->screenshotLocationButtons->setId(ui->screenshotFolderRadio, 2);
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->browseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    ui->fontSampleLabel->installEventFilter(this);
    // The preview looks like subtitles over a video.
    QPalette dark = ui->fontSampleLabel->palette();
    dark.setColor(QPalette::Window, kPreviewBackground);
    ui->fontSampleLabel->setPalette(dark);
    ui->fontSampleLabel->setAutoFillBackground(true);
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

int TConfigDlg::ScreenshotLocationIndex() const
{
    return ui->screenshotLocationButtons->checkedId();
}

void TConfigDlg::SetScreenshotLocationIndex(int index)
{
    if (QAbstractButton *button = ui->screenshotLocationButtons->button(index))
        button->setChecked(true);
}

void TConfigDlg::SetSubtitleFont(const TFontChoice &font)
{
    FSubtitleFont = font;
    QPalette pal = ui->fontSampleLabel->palette();
    pal.setColor(QPalette::WindowText, font.Color);
    ui->fontSampleLabel->setPalette(pal);
    ShowPreviewFont();
}

void TConfigDlg::ShowPreviewFont()
{
    // The stored size at the dialog's present scale (the label's width against its
    // designed width), made smaller only when the text would not fit.
    // Scales are whole percents; the width's rounding must not show in the size.
    const double scale = std::round(100.0 * ui->fontSampleLabel->width() / kDesignedPreviewWidth) / 100.0;
    const QRect room = ui->fontSampleLabel->contentsRect().adjusted(kPreviewMargin, 0, -kPreviewMargin, 0);
    ui->fontSampleLabel->setFont(PreviewFont(FSubtitleFont.Font, scale, ui->fontSampleLabel->text(), room.size()));
}

void TConfigDlg::FitPathBox()
{
    // The path box starts after the text of the radio item beside it, and keeps its right edge.
    QRadioButton *item = ui->screenshotFolderRadio;
    item->resize(std::max(item->width(), item->sizeHint().width()), item->height());
    const int textEnd = ui->screenshotLocationGroup->x() + item->x() + item->width() + kPathBoxGap;
    const QRect box = ui->screenshotFolderEdit->geometry();
    if (box.left() < textEnd)
        ui->screenshotFolderEdit->setGeometry(QRect(QPoint(textEnd, box.top()), box.bottomRight()));
}

void TConfigDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitPathBox();
    ShowPreviewFont();
}

void TConfigDlg::FontSampleLabelClick()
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

void TConfigDlg::BrowseButtonClick()
{
    if (!Prompts)
        return;
    const QString chosen = Prompts->AskFolder(this, ui->screenshotFolderEdit->text());
    if (chosen.isEmpty())
        return;
    const QString folder = QDir::toNativeSeparators(chosen);
    if (const QString problem = ScreenshotFolderProblem(chosen); !problem.isEmpty()) {
        Prompts->ShowMessage(this, QStringLiteral("Screenshots cannot be saved in %1: %2").arg(folder, problem));
        return;
    }
    ui->screenshotFolderEdit->setText(folder);
    // A folder chosen for screenshots is where they go from now on.
    SetScreenshotLocationIndex(slSpecifiedFolder);
}

bool TConfigDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->fontSampleLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && ui->fontSampleLabel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        FontSampleLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
