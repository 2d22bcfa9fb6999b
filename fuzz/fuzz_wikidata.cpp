// The Wikidata API's answers (search hits, items) and the title cleaning on any bytes.
#include <cstdlib>

#include "net/wikidata.h"

namespace {

// The limit of 201 is the 200 characters that OneLine keeps plus the ellipsis it adds when it
// cuts.
bool IsOneLine(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return text.size() <= 201;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const TWikidataSearch search = ParseWikidataSearch(body);
    // An error and results exclude each other, so a caller may test either one.
    if (search.Ids.size() > kSearchLimit || (!search.Error.isEmpty() && !search.Ids.isEmpty()))
        std::abort();
    for (const QString &id : search.Ids)
        if (!IsWikidataItemId(id) || search.Ids.count(id) != 1)
            std::abort();

    const TWikidataEntities entities = ParseWikidataEntities(body);
    if (!entities.Error.isEmpty() && !entities.Items.isEmpty())
        std::abort();
    const TWikidataService service;
    QStringList ids;
    // The second address check compares two booleans: the labels request must be valid exactly
    // when the item has directors, since ItemOf stores no director id that fails the id check.
    for (const TWikidataItem &item : entities.Items) {
        ids << item.Id;
        // Whatever is read goes into an address only as a valid one.
        if (!WikidataItemPage(item.Id).isValid()
            || WikidataEntitiesUrl(service, item.Directors, true).isValid() == item.Directors.isEmpty())
            std::abort();
        // ItemOf accepted this name through the same call with the same width, so a refusal here
        // means that the two disagree.
        if (!item.Image.isEmpty() && !CommonsFileUrl(service, item.Image, kPosterWidth).isValid())
            std::abort();
        if (!item.ImdbId.isEmpty() && !TitlePageUrl(QStringLiteral("www.example.com"), item.ImdbId).isValid())
            std::abort();
        // Zero stands for an unknown month or day, and a day without a month is not allowed.
        for (const TWikidataDate &date : item.Published)
            if (date.Year <= 0 || date.Month < 0 || date.Month > 12 || date.Day < 0 || date.Day > 31
                || (date.Day && !date.Month))
                std::abort();
        // Label and description are passed as the director names, which sends text from the answer
        // through the joining of names as well. The heading can't be empty, because an item
        // without a label shows its id.
        const TMovieReply reply = WikidataMovieReply(item, {item.Label, item.Description});
        if (!reply.Known || reply.Lines.size() != 3 || reply.Lines[0].isEmpty() || reply.MovieId != item.ImdbId)
            std::abort();
        for (const QString &line : reply.Lines)
            if (!IsOneLine(line))
                std::abort();
    }
    // Hints from the bytes themselves: the pick is one of the films, or none.
    for (const int year : {0, 1999, static_cast<int>(size)}) {
        // The ids are those of the items just read, so each hit finds an item. A year of 0 means
        // no hint.
        const qsizetype picked = PickWikidataFilm(entities.Items, ids, year);
        if (picked >= entities.Items.size() || (picked >= 0 && !IsFilmOrSeries(entities.Items[picked])))
            std::abort();
    }

    // CleanMovieTitle searches from the start again after each bracket it removes, so its work
    // grows faster than the input; the cap keeps a run short. With 2026 as this year, 2027 is the
    // latest year it may return.
    if (size <= 4096) {
        const TCleanTitle clean = CleanMovieTitle(QString::fromUtf8(body), 2026);
        if (clean.Title != clean.Title.trimmed() || (clean.Year && (clean.Year < 1900 || clean.Year > 2027)))
            std::abort();
    }
    return 0;
}
