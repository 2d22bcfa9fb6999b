#pragma once
// The movie-information service: what is asked (the title of the playing item, percent
// encoded), how its answer is read (a 10-byte length, a text block, a poster), the one
// HTTP GET that asks it, and the title page of the movie database.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class TIniFile;

// Where the service and the title pages live: "host" or "host:port". Optional keys of
// config.ini, section "MovieInfo"; read when present, never written. Without a Host the
// lookup asks Wikidata instead (wikidatalookup.h).
struct TMovieInfoHosts {
    QString Host;                                       // plain HTTP
    QString TitleHost = QStringLiteral("www.imdb.com"); // https
};
TMovieInfoHosts ReadMovieInfoHosts(const TIniFile &ini);

// Percent-encodes the UTF-8 bytes of text; "-", ".", "/", ":", "_", "~", digits and
// ASCII letters are kept.
QString UrlEncode(const QString &text);
// The name of an item without its folder and without its last extension. Of an address
// only the last path segment counts, percent-decoded: never its query, fragment, path
// parameters or user part.
QString MovieTitle(const QString &item);
// http://<host>/movie/?t=<encoded title>; an invalid QUrl when host is not a plain
// "host" or "host:port".
QUrl MovieRequestUrl(const QString &host, const QString &title);
// https://<titleHost>/title/tt<id>; an invalid QUrl when the id is not all digits or the
// host is not a plain "host" or "host:port".
QUrl TitlePageUrl(const QString &titleHost, const QString &movieId);

// One answer of the service, read from its body.
struct TMovieReply {
    bool Known = false;  // the whole 10-byte length field held a number above 0
    QStringList Lines;   // heading, second and third line; always three, missing ones empty
    QString MovieId;     // fourth line when it is all digits, else empty
    QByteArray Poster;   // what follows the text block; empty when the block ran to the end
};
TMovieReply ParseMovieReply(const QByteArray &body);

struct TMovieRequestLimits {
    int TimeoutMs = 15'000;                // the whole request, from sending to the last byte
    qint64 MaxBodyBytes = 16 * 1024 * 1024; // a larger answer is a failure
};

// GETs of the service, one at a time. Start() returns at once; OnFinished is called
// once per request, later, from the event loop: true with Body() set when the service
// answered with status 200, otherwise false with Error() saying why (connection
// refused, host not found, HTTP status, ...). Cancel() ends the request and nothing is
// reported; so does destroying the request, which OnFinished itself must not do.
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TMovieInfoRequest {
public:
    TMovieInfoRequest();
    ~TMovieInfoRequest();
    TMovieInfoRequest(const TMovieInfoRequest &) = delete;
    TMovieInfoRequest &operator=(const TMovieInfoRequest &) = delete;

    std::function<void(bool answered)> OnFinished;
    void Start(const QUrl &url, const TMovieRequestLimits &limits);
    void Cancel();
    bool Running() const { return FRunning; }
    const QByteArray &Body() const { return FBody; }
    const QString &Error() const { return FError; }
    // Whether the last request failed for running out of time.
    bool TimedOut() const { return FTimedOut; }
    // Sent with the requests that follow; empty: the HTTP client's own.
    QByteArray UserAgent;

private:
    void Refuse();
    void Finish(quint64 request);
    bool Conclude();

    TMovieRequestLimits FLimits;
    QByteArray FBody;
    QString FError;
    bool FRunning = false;
    bool FTimedOut = false;
    bool FTooLarge = false;
    quint64 FRequest = 0; // counts the requests: a late report of an earlier one is dropped
    std::unique_ptr<QTimer> FLimit;
    std::unique_ptr<QNetworkAccessManager> FManager;
    QNetworkReply *FReply = nullptr; // owned by FManager until it is done with
};
