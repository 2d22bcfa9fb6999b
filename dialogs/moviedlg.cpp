/*
 * Looks up a movie and shows its poster and three lines of text. StartLookup takes one of two
 * routes, FRequest to the configured host or FWikidata when Hosts.Host is empty, and both end in a
 * callback that fills the dialog before it calls done. Fill also stores the id and the page that
 * MoreButtonClick chooses between, so these change together with the text on show.
 */
#include "dialogs/moviedlg.h"

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "widgets/scaling.h"
#include "platform/platform.h"
#include "ui_moviedlg.h"

namespace {

QString FailureText(const QString &host, const QString &why)
{
    // Both values go into one arg() call: with chained calls, a "%2" inside the first would be
    // taken for a placeholder.
    return QStringLiteral("Could not get movie information from %1: %2").arg(host, why);
}

} // namespace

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
    // The earlier lookup may be running on either route, so both are ended before one is chosen.
    CancelLookup();
    if (Hosts.Host.isEmpty()) {
        // done moves into the callback, which outlives this call; it may be empty, so it is tested
        // before each use.
        FWikidata.OnFinished = [this, done = std::move(done)](const TWikidataAnswer &answer) {
            if (!answer.Error.isEmpty()) {
                if (done)
                    done(false, FailureText(answer.Host, answer.Error));
                return;
            }
            if (answer.Known)
                Fill(answer.Reply, answer.ItemPage);
            if (done)
                done(answer.Known, QString());
        };
        FWikidata.Start(CleanMovieTitle(item, QDate::currentDate().year()), Wikidata, Limits);
        return;
    }
    FRequest.OnFinished = [this, done = std::move(done)](bool answered) {
        if (!answered) {
            if (done)
                done(false, FailureText(Hosts.Host, FRequest.Error()));
            return;
        }
        const TMovieReply reply = ParseMovieReply(FRequest.Body());
        // The empty page replaces one stored by an earlier Wikidata answer, so the button cannot
        // open the page of another movie.
        if (reply.Known)
            Fill(reply, QUrl());
        if (done)
            done(reply.Known, QString());
    };
    FRequest.Start(MovieRequestUrl(Hosts.Host, MovieTitle(item)), Limits);
}

void TMovieDlg::CancelLookup()
{
    FRequest.Cancel();
    FWikidata.Cancel();
}

void TMovieDlg::Fill(const TMovieReply &reply, const QUrl &itemPage)
{
    ShowPoster(reply.Poster);
    QLabel *const labels[] = {ui->titleLabel, ui->secondLineLabel, ui->thirdLineLabel};
    for (int i = 0; i < 3; ++i) {
        // reply.Lines must hold at least three entries; at() has no fallback for a missing one.
        labels[i]->setText(reply.Lines.at(i));
        labels[i]->adjustSize();
    }
    FMovieId = reply.MovieId;
    FItemPage = itemPage;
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
    // Fits the picture inside the box with its proportions kept: 200x400 in a box of 100x100
    // becomes 50x100.
    ui->posterImage->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TMovieDlg::MoreButtonClick()
{
    // An id takes precedence over the item page. Until a movie has been found both are empty, the
    // page is not valid and the click does nothing.
    const QUrl page = FMovieId.isEmpty() ? FItemPage : TitlePageUrl(Hosts.TitleHost, FMovieId);
    if (page.isValid())
        platform::OpenAddress(page.toString(QUrl::FullyEncoded));
}
