#include "dialogs/tubedlg.h"

#include <QPushButton>

#include "widgets/scaling.h"
#include "ui_tubedlg.h"

TTubeDlg::TTubeDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TTubeDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->okButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
}

TTubeDlg::~TTubeDlg() = default;

void TTubeDlg::OkButtonClick()
{
    // Whatever was typed goes to yt-dlp; the text is not checked for the site here.
    if (OpenPage)
        OpenPage(ui->addressEdit->text());
}
