#include "dialogs/moviedlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/scaling.h"
#include "ui_moviedlg.h"

TMovieDlg::TMovieDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TMovieDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 15);
    SetFontHeight(ui->Label1, 19);
    // The labels size themselves to their text.
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3})
        label->adjustSize();
}

TMovieDlg::~TMovieDlg() = default;
