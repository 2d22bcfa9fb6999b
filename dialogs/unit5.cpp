/*
 * Sets up the designed form with its font height, keeps it on top and fixes its size.
 */
#include "dialogs/unit5.h"

#include <QPushButton>

#include "app/scaling.h"
#include "ui_unit5.h"

TTubeDlg::TTubeDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TTubeDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
}

TTubeDlg::~TTubeDlg() = default;
