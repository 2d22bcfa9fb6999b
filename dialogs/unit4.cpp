/*
 * Sets up the settings form and numbers its three radio buttons 0 to 2, the indexes that the
 * getter and the setter exchange with the button group.
 */
#include "dialogs/unit4.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

#include "app/scaling.h"
#include "ui_unit4.h"

TConfigDlg::TConfigDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TConfigDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    // Without explicit ids the group would hand out negative ones.
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item0, 0);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item1, 1);
    ui->RadioGroup1Buttons->setId(ui->RadioGroup1Item2, 2);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
}

TConfigDlg::~TConfigDlg() = default;

int TConfigDlg::RadioGroup1ItemIndex() const
{
    // Gives -1 when no button is checked.
    return ui->RadioGroup1Buttons->checkedId();
}

void TConfigDlg::SetRadioGroup1ItemIndex(int index)
{
    // An index that has no button leaves the choice as it was.
    if (QAbstractButton *button = ui->RadioGroup1Buttons->button(index))
        button->setChecked(true);
}
