#include "dialogs/moviedlg.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "widgets/scaling.h"
#include "platform/platform.h"
#include "ui_moviedlg.h"

TMovieDlg::TMovieDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TMovieDlg>())
{
    ui->setupUi(this);
    SetFontHeight(this, 15);
    SetFontHeight(ui->titleLabel, 19);
    // The labels size themselves to their text, which comes from the network: never rich text.
    for (QLabel *label : {ui->titleLabel, ui->secondLineLabel, ui->thirdLineLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->adjustSize();
    }
    connect(ui->moreButton, &QPushButton::clicked, this, [this] { MoreButtonClick(); });
}

TMovieDlg::~TMovieDlg() = default;

void TMovieDlg::StartLookup(const QString &item, std::function<void(bool known, const QString &failure)> done)
{
    FRequest.OnFinished = [this, done = std::move(done)](bool answered) {
        if (!answered) {
            const QString failure =
                QStringLiteral("Could not get movie information from %1: %2").arg(Hosts.Host, FRequest.Error());
            if (done)
                done(false, failure);
            return;
        }
        const TMovieReply reply = ParseMovieReply(FRequest.Body());
        if (reply.Known) {
            ShowPoster(reply.Poster);
            QLabel *const labels[] = {ui->titleLabel, ui->secondLineLabel, ui->thirdLineLabel};
            for (int i = 0; i < 3; ++i) {
                labels[i]->setText(reply.Lines.at(i));
                labels[i]->adjustSize();
            }
            FMovieId = reply.MovieId;
        }
        if (done)
            done(reply.Known, QString());
    };
    FRequest.Start(MovieRequestUrl(Hosts.Host, MovieTitle(item)), Limits);
}

void TMovieDlg::CancelLookup()
{
    FRequest.Cancel();
}

// A poster that is no picture shows none: another movie's never stays.
void TMovieDlg::ShowPoster(const QByteArray &data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data)) {
        ui->posterImage->clear();
        return;
    }
    const QSize box = ui->posterImage->size();
    ui->posterImage->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TMovieDlg::MoreButtonClick()
{
    const QUrl page = TitlePageUrl(Hosts.TitleHost, FMovieId);
    if (page.isValid())
        platform::OpenAddress(page.toString(QUrl::FullyEncoded));
}
