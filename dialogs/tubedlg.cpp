#include "dialogs/tubedlg.h"

#include <QPushButton>

#include "app/scaling.h"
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
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TTubeDlg::~TTubeDlg() = default;

void TTubeDlg::Button1Click()
{
    if (!RunYtDlp || !PlayItem)
        return;
    // Whatever was typed goes to yt-dlp; the text is not checked for the site here.
    const QString page = ui->Edit1->text();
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
