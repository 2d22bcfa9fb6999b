#pragma once
// Movie information from Wikidata, the pure part: the title of an item cleaned of release
// tags, the addresses of the API calls and of the poster on Wikimedia Commons, and the
// readers of the API's JSON answers. The requests themselves live in wikidatalookup.h.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "net/movieinfo.h"

// What is searched for: the title of an item without its extension, release tags,
// bracketed notes and group name; a year found in it becomes a hint (0: none).
struct TCleanTitle {
    QString Title;
    int Year = 0;
};
// thisYear bounds what reads as a year, so "Blade Runner 2049" keeps its number.
TCleanTitle CleanMovieTitle(const QString &item, int thisYear);

// Where the API and the Commons file redirector answer. The defaults are the public
// services; tests point both at a stand-in.
struct TWikidataService {
    QString Api = QStringLiteral("https://www.wikidata.org/w/api.php");
    QString FilePath = QStringLiteral("https://commons.wikimedia.org/wiki/Special:FilePath/");
};
// Both addresses below one root ("http://127.0.0.1:8080"), laid out as on the public
// hosts. Empty addresses when the root is not a plain http(s) address.
TWikidataService WikidataServiceAt(const QString &root);

// The poster is asked for at this width; the dialog's box is 155 wide.
constexpr int kPosterWidth = 320;
// Search hits looked at, and directors named, at most.
constexpr int kSearchLimit = 8;
constexpr int kMaxDirectors = 5;

QUrl WikidataSearchUrl(const TWikidataService &service, const QString &title);
// The items' labels, descriptions and statements; only labels when labelsOnly. Ids that
// are not item ids ("Q" and digits) are left out; an invalid QUrl when none is left.
QUrl WikidataEntitiesUrl(const TWikidataService &service, const QStringList &ids, bool labelsOnly);
// An invalid QUrl for a file name that is empty or holds a path.
QUrl CommonsFileUrl(const TWikidataService &service, const QString &file, int width);
// https://www.wikidata.org/wiki/<id>; invalid for anything but an item id.
QUrl WikidataItemPage(const QString &id);

bool IsWikidataItemId(const QString &id);

// A date of publication as stated: the year always, month and day when that precise.
struct TWikidataDate {
    int Year = 0;
    int Month = 0; // 0: not known
    int Day = 0;   // 0: not known
};

// One item of a wbgetentities answer, with only what the dialog needs.
struct TWikidataItem {
    QString Id;
    QString Label;
    QString Description;
    QStringList Classes;   // instance of (P31)
    QList<TWikidataDate> Published; // publication date (P577), best ranked first
    QStringList Directors; // director (P57) item ids, in order
    QString Image;         // image (P18), a Commons file name
    QString ImdbId;        // IMDb id (P345) of a title: digits without "tt"
};

// Either a list of results or an error (the API's own error code, or that the answer is
// not one of the API's).
struct TWikidataSearch {
    QStringList Ids; // item ids, in the order of the hits
    QString Error;
};
struct TWikidataEntities {
    QList<TWikidataItem> Items;
    QString Error;
};
TWikidataSearch ParseWikidataSearch(const QByteArray &body);
TWikidataEntities ParseWikidataEntities(const QByteArray &body);

// Whether the item is a film or a series of some kind.
bool IsFilmOrSeries(const TWikidataItem &item);
// The film or series to show: of the items, taken in the order of the search hits, the
// first whose year of publication is the hint, else the first. -1 when none is one.
qsizetype PickWikidataFilm(const QList<TWikidataItem> &items, const QStringList &hitOrder, int yearHint);

// The dialog's lines for the item: its label; its date of publication and directors;
// its description. The IMDb id becomes the movie id; there is no poster yet.
TMovieReply WikidataMovieReply(const TWikidataItem &item, const QStringList &directorNames);
