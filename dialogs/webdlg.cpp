#include "dialogs/webdlg.h"

#include <QPushButton>

#include "widgets/scaling.h"
#include "ui_webdlg.h"

TWebDlg::TWebDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TWebDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->okButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    // Cancel, like Escape, only hides the dialog; the text stays for the next time.
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TWebDlg::~TWebDlg() = default;

void TWebDlg::OkButtonClick()
{
    // The text goes as typed; the main window decides what it is.
    if (PlayItem)
        PlayItem(ui->addressEdit->text());
    // Closed whatever the open did, also after a failure message.
    close();
}
