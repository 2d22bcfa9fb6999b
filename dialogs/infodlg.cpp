/*
 * Sets up the designed form, keeps it on top at a fixed size and closes it on OK.
 */
#include "dialogs/infodlg.h"

#include <QPushButton>

#include "widgets/scaling.h"
#include "ui_infodlg.h"

TInfoDlg::TInfoDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TInfoDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::close);
}

// Defined here because unique_ptr needs the complete Ui::TInfoDlg to delete it.
TInfoDlg::~TInfoDlg() = default;
