#pragma once
// Movie-information dialog: the service's answer and the poster.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "net/movieinfo.h"
#include "net/wikidatalookup.h"

namespace Ui {
class TMovieDlg;
}

class TMovieDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMovieDlg(QWidget *parent = nullptr);
    ~TMovieDlg() override;

    // The designed controls, reached by the main window as well.
    const std::unique_ptr<Ui::TMovieDlg> ui;

    // Set by the main window from config.ini.
    TMovieInfoHosts Hosts;
    TMovieRequestLimits Limits;
    // Asked when Hosts names no service of the lookup's own.
    TWikidataService Wikidata;

    // Asks the service about the item, or Wikidata when no Host is set, and returns at
    // once. When the answer is in, the dialog is filled if the movie was found, and
    // done(known, failure) follows: failure is empty when it was not found and says why
    // when a request failed; the dialog is left as it was on false. A new lookup or
    // CancelLookup() ends the one running without a report.
    void StartLookup(const QString &item, std::function<void(bool known, const QString &failure)> done);
    void CancelLookup();
    // Opens the title page of the last movie found when it came with an id, else its
    // Wikidata page when it came from there.
    void MoreButtonClick();

private:
    void Fill(const TMovieReply &reply, const QUrl &itemPage);
    void ShowPoster(const QByteArray &data);

    QString FMovieId; // the movie database id of the last answer, digits only or empty
    QUrl FItemPage;   // the Wikidata page of the last answer, when it came from there
    TMovieInfoRequest FRequest;
    TWikidataLookup FWikidata;
};
