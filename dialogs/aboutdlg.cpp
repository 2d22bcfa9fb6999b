#include "dialogs/aboutdlg.h"

#include <QPalette>
#include <QPixmap>

#include "widgets/appresources.h"
#include "widgets/scaling.h"
#include "ui_aboutdlg.h"

TAboutDlg::TAboutDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TAboutDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    QPalette band = ui->bandPanel->palette();
    band.setColor(QPalette::Window, QColor(187, 163, 209));
    ui->bandPanel->setPalette(band);
    ui->bandPanel->setAutoFillBackground(true);
    InitAppResources();
    ui->logoImage->setPixmap(QPixmap(QStringLiteral(":/about-logo.png")));

    SetFontHeight(ui->programNameLabel, 21);
    SetFontHeight(ui->homepageLabel, 19);
    // The credits are short and wrap inside the box: no scroll bars eating its width.
    ui->creditsText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->creditsText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FormResize();
}

TAboutDlg::~TAboutDlg() = default;

void TAboutDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TAboutDlg::FormResize()
{
    // The coloured band runs the full height; the credits fill the space below creditsLabel.
    ui->bandPanel->resize(ui->bandPanel->width(), height());
    // The margin below grows with the dialog's scale, as every other distance does.
    const int top = ui->creditsLabel->y() + ui->creditsLabel->height() + 4;
    const int margin = MulDiv(kBottomMargin, width(), kDesignedWidth);
    ui->creditsText->setGeometry(ui->creditsText->x(), top, ui->creditsText->width(), height() - top - margin);
}
