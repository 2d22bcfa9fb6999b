/*
 * Sets up the designed form at font height 12, keeps it on top and fixes its size.
 */
#include "dialogs/unit3.h"

#include <QPushButton>

#include "app/scaling.h"
#include "ui_unit3.h"

TWebDlg::TWebDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TWebDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
}

TWebDlg::~TWebDlg() = default;
