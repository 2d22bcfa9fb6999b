/*
 * Runs one lookup as a chain of requests: Start() asks the search, and Answered() reads each
 * answer and either asks the next step or ends the chain. Endings go through Report(), which parks
 * the result in FAnswer and lets the FReport timer call OnFinished. FAnswer also holds the
 * finished text while the poster is fetched, so a failed picture costs nothing else. FStep tells
 * Answered() which question its answer belongs to.
 */
#include "net/wikidatalookup.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

// Wikimedia asks every client to say who it is.
QByteArray UserAgent()
{
    return QByteArrayLiteral("CorvenaVideoPlayer/" CORVENA_VERSION " (https://www.corvena-player.example) Qt/")
        + qVersion();
}

} // namespace

TWikidataLookup::TWikidataLookup()
    : FReport(std::make_unique<QTimer>())
{
    FRequest.UserAgent = UserAgent();
    FRequest.OnFinished = [this](bool answered) { Answered(answered); };
    FReport->setSingleShot(true);
    QObject::connect(FReport.get(), &QTimer::timeout, FReport.get(), [this] {
        // Cleared before the callback, so that Running() is already false there and a new Start()
        // is not undone afterwards.
        FRunning = false;
        const TWikidataAnswer answer = std::exchange(FAnswer, {});
        // A copy: the callback may start the next lookup, which sets a new one.
        if (const auto onFinished = OnFinished)
            onFinished(answer);
    });
}

TWikidataLookup::~TWikidataLookup()
{
    Cancel();
}

void TWikidataLookup::Start(const TCleanTitle &title, const TWikidataService &service,
                            const TMovieRequestLimits &limits)
{
    Cancel();
    FRunning = true;
    FTitle = title;
    FService = service;
    FLimits = limits;
    // A negative limit counts as zero, since QDeadlineTimer takes -1 as never expiring.
    FDeadline = QDeadlineTimer(std::max(limits.TimeoutMs, 0));
    FHits.clear();
    FFilm = {};
    // Nothing left to search for once the tags are gone: nothing is found.
    if (title.Title.isEmpty())
        Report({});
    else
        Ask(TStep::Search, WikidataSearchUrl(service, title.Title));
}

void TWikidataLookup::Cancel()
{
    FRequest.Cancel();
    // Drops a report that is already waiting in the event loop, so no callback follows a cancel.
    FReport->stop();
    FAnswer = {};
    FRunning = false;
}

void TWikidataLookup::Ask(TStep step, const QUrl &url)
{
    FStep = step;
    TMovieRequestLimits limits = FLimits;
    // Each request gets what is left of the common deadline: with a limit of 10000 ms and 4000 ms
    // spent on the search, the items request gets at most 6000.
    limits.TimeoutMs = static_cast<int>(std::min<qint64>(FDeadline.remainingTime(), FLimits.TimeoutMs));
    if (limits.TimeoutMs <= 0) {
        if (step == TStep::Poster)
            Report(std::exchange(FAnswer, {})); // no time left for the picture: the text stands
        else
            Fail(QStringLiteral("no answer within %1 s").arg(FLimits.TimeoutMs / 1000.0));
        return;
    }
    FRequest.Start(url, limits);
}

void TWikidataLookup::Answered(bool answered)
{
    if (!answered) {
        if (FStep == TStep::Poster) {
            // The text stands without a picture.
            TWikidataAnswer answer = std::exchange(FAnswer, {});
            Report(std::move(answer));
        } else if (FRequest.TimedOut()) {
            Fail(QStringLiteral("no answer within %1 s").arg(FLimits.TimeoutMs / 1000.0));
        } else {
            Fail(FRequest.Error());
        }
        return;
    }
    switch (FStep) {
    case TStep::Search: {
        const TWikidataSearch search = ParseWikidataSearch(FRequest.Body());
        if (!search.Error.isEmpty())
            return Fail(search.Error);
        if (search.Ids.isEmpty())
            return Report({});
        FHits = search.Ids;
        return Ask(TStep::Items, WikidataEntitiesUrl(FService, FHits, false));
    }
    case TStep::Items: {
        const TWikidataEntities entities = ParseWikidataEntities(FRequest.Body());
        if (!entities.Error.isEmpty())
            return Fail(entities.Error);
        const qsizetype film = PickWikidataFilm(entities.Items, FHits, FTitle.Year);
        if (film < 0)
            return Report({});
        FFilm = entities.Items[film];
        if (FFilm.Directors.isEmpty())
            return Found({});
        return Ask(TStep::Directors, WikidataEntitiesUrl(FService, FFilm.Directors.mid(0, kMaxDirectors), true));
    }
    case TStep::Directors: {
        const TWikidataEntities entities = ParseWikidataEntities(FRequest.Body());
        if (!entities.Error.isEmpty())
            return Fail(entities.Error);
        QStringList names;
        // Names follow the order of the film's own list, whatever order the answer has; a director
        // without an item or label in it is skipped.
        for (const QString &id : FFilm.Directors.mid(0, kMaxDirectors)) {
            const auto it = std::find_if(entities.Items.begin(), entities.Items.end(),
                                         [&id](const TWikidataItem &item) { return item.Id == id; });
            if (it != entities.Items.end() && !it->Label.isEmpty())
                names << it->Label;
        }
        return Found(names);
    }
    case TStep::Poster: {
        TWikidataAnswer answer = std::exchange(FAnswer, {});
        // The body is taken before Report() cancels the request it comes from.
        answer.Reply.Poster = FRequest.Body();
        return Report(std::move(answer));
    }
    }
}

void TWikidataLookup::Found(const QStringList &directorNames)
{
    TWikidataAnswer answer;
    answer.Known = true;
    answer.Reply = WikidataMovieReply(FFilm, directorNames);
    answer.ItemPage = WikidataItemPage(FFilm.Id);
    // A film without an image gives an invalid address here and is reported with its text alone.
    const QUrl poster = CommonsFileUrl(FService, FFilm.Image, kPosterWidth);
    if (!poster.isValid())
        return Report(std::move(answer));
    FAnswer = std::move(answer); // completed by the poster
    Ask(TStep::Poster, poster);
}

void TWikidataLookup::Fail(const QString &error)
{
    TWikidataAnswer answer;
    answer.Error = error;
    answer.Host = QUrl(FService.Api).authority();
    if (answer.Host.isEmpty())
        answer.Host = FService.Api;
    Report(std::move(answer));
}

// The zero timer keeps OnFinished from running inside Start() or inside the request's own
// callback. FRunning stays true until it fires.
void TWikidataLookup::Report(TWikidataAnswer answer)
{
    FRequest.Cancel();
    FAnswer = std::move(answer);
    FReport->start(0);
}
