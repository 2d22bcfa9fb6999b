#include "dialogs/tubedlg.h"

#include <QPushButton>

#include "widgets/scaling.h"
#include "net/ytdlp.h"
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
    if (!RunYtDlp || !PlayItem)
        return;
    // Whatever was typed goes to yt-dlp; the text is not checked for the site here.
    const QString page = ui->addressEdit->text();
    QString link;
    if (!RunYtDlp(page, link))
        return;
    if (IsGoodYtDlpAnswer(link)) {
        PlayItem(page, link);
        close();
        return;
    }
    // The dialog stays open with its text, so the user can try again.
    if (ShowMessage)
        ShowMessage(YtDlpFailureMessage());
}
