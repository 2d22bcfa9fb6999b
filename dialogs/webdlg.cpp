#include "dialogs/webdlg.h"

#include <QPushButton>

#include "app/scaling.h"
#include "ui_webdlg.h"

TWebDlg::TWebDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TWebDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 12);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Cancel, like Escape, only hides the dialog; the text stays for the next time.
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TWebDlg::~TWebDlg() = default;

void TWebDlg::Button1Click()
{
    // The text goes as typed; the main window decides what it is.
    if (PlayItem)
        PlayItem(ui->Edit1->text());
    // Closed whatever the open did, also after a failure message.
    close();
}
