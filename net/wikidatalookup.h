#pragma once
// A movie looked up on Wikidata: the title is searched, the hits' items are read, the
// chosen film's directors are named and its poster is fetched from Commons; one request
// at a time, all of them within one deadline.
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "net/movieinfo.h"
#include "net/wikidata.h"

class QTimer;

struct TWikidataAnswer {
    bool Known = false; // a film or series was found: Reply and ItemPage are its
    TMovieReply Reply;
    QUrl ItemPage;
    QString Error; // why the lookup failed; empty when it did not
    QString Host;  // the host that did not answer as it should, when it failed
};

// Start() returns at once; OnFinished is called once per lookup, later, from the event
// loop. A poster that cannot be had leaves the answer without one; any other failure
// fails the lookup. Cancel(), a new Start() or destroying the lookup ends the one
// running without a report; OnFinished itself must not destroy it.
class TWikidataLookup {
public:
    TWikidataLookup();
    ~TWikidataLookup();
    TWikidataLookup(const TWikidataLookup &) = delete;
    TWikidataLookup &operator=(const TWikidataLookup &) = delete;

    std::function<void(const TWikidataAnswer &answer)> OnFinished;
    void Start(const TCleanTitle &title, const TWikidataService &service, const TMovieRequestLimits &limits);
    void Cancel();
    bool Running() const { return FRunning; }

private:
    enum class TStep { Search, Items, Directors, Poster };
    void Ask(TStep step, const QUrl &url);
    void Answered(bool answered);
    void Found(const QStringList &directorNames);
    void Fail(const QString &error);
    void Report(TWikidataAnswer answer);

    TMovieInfoRequest FRequest;
    std::unique_ptr<QTimer> FReport; // hands the answer over from the event loop
    TWikidataAnswer FAnswer;
    bool FRunning = false;
    TStep FStep = TStep::Search;
    TCleanTitle FTitle;
    TWikidataService FService;
    TMovieRequestLimits FLimits;
    QDeadlineTimer FDeadline;
    QStringList FHits;
    TWikidataItem FFilm;
};
