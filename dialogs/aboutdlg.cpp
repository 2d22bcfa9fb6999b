#include "dialogs/aboutdlg.h"

#include <QPalette>
#include <QPixmap>

#include "app/appresources.h"
#include "app/scaling.h"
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

    QPalette band = ui->Panel1->palette();
    band.setColor(QPalette::Window, QColor(187, 163, 209));
    ui->Panel1->setPalette(band);
    ui->Panel1->setAutoFillBackground(true);
    InitAppResources();
    ui->Image1->setPixmap(QPixmap(QStringLiteral(":/about-logo.png")));

    SetFontHeight(ui->Label1, 21);
    SetFontHeight(ui->Label4, 19);
    // The credits are short and wrap inside the box: no scroll bars eating its width.
    ui->Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    // The coloured band runs the full height; the credits fill the space below Label2.
    ui->Panel1->resize(ui->Panel1->width(), height());
    // The margin below grows with the dialog's scale, as every other distance does.
    const int top = ui->Label2->y() + ui->Label2->height() + 4;
    const int margin = MulDiv(kBottomMargin, width(), kDesignedWidth);
    ui->Memo1->setGeometry(ui->Memo1->x(), top, ui->Memo1->width(), height() - top - margin);
}
