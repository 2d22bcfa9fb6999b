/*
 * Turns an item's name into a search title with a year hint, builds the Wikidata request
 * addresses, and reads the JSON answers into the TMovieReply that the movie-information service
 * also yields. The results chain: the cleaned title makes the search address, the hits' ids make
 * the entities address, and the hit order and year hint then pick one film from the entities.
 * Director names are not in that answer, only ids, so a labels-only entities request supplies them
 * for the final reply. Nothing here sends a request, and no state is kept between calls but
 * constant patterns and tables.
 */
#include "net/wikidata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// ---- Title cleaning ------------------------------------------------------------------

// A year the hint can take: four digits from 1900 to next year.
int YearOf(const QString &text, int thisYear)
{
    // The pattern admits 1900 to 2099 and the check below lowers the upper end: with 2026 as this
    // year, 2027 passes and 2028 gives 0, which callers read as no year.
    static const QRegularExpression kYear(QStringLiteral("^(19|20)\\d\\d$"));
    if (!kYear.match(text).hasMatch())
        return 0;
    const int year = text.toInt();
    return year <= thisYear + 1 ? year : 0;
}

// Tags that are never part of a title: resolution, codecs, audio, sources, episodes.
bool IsStrongTag(const QString &lower)
{
    // The pattern is anchored and written in lower case, so the caller must pass one whole token
    // already lowered. "1080p", "s01e02" and "1x02" match.
    static const QRegularExpression kStrong(QStringLiteral(
        "^(\\d{3,4}[pi]|[48]k|uhd|x26[345]|h26[345]|hevc|avc|xvid|divx|av1|vp9|10bit|8bit|hdr10(plus)?"
        "|bluray|blu-ray|bdrip|brrip|bdremux|remux|web-?dl|web-?rip|hdtv|hdrip|dvdrip|dvdscr|hdcam"
        "|aac\\d?|ac3|e-?ac3|ddp?\\d|ddp|dts(-?hd)?|truehd|atmos|flac"
        "|s\\d{1,2}(e\\d{1,3})*|s\\d{1,2}-s\\d{1,2}|\\d{1,2}x\\d{2,3})$"));
    return kStrong.match(lower).hasMatch();
}

// Words that are tags in a release name (dots for spaces) but may be words of a title
// written with spaces.
bool IsWeakTag(const QString &lower)
{
    // Matched as whole words too, so "web" is a tag and "website" is not. IsTag consults this list
    // for release names only; in a spaced name "Extended" or "Cam" stays part of the title.
    static const QRegularExpression kWeak(QStringLiteral(
        "^(web|hdr|sdr|dv|cam|ts|tc|dvd|dd|proper|repack|rerip|extended|unrated|uncut|remastered|limited|directors"
        "|internal|imax|multi|dual|dubbed|subbed|complete|retail|amzn|nf|dsnp|hmax|atvp|hulu|mp3|opus|ma|hc|3d"
        "|sbs|hsbs)$"));
    return kWeak.match(lower).hasMatch();
}

// Decides where CleanMovieTitle cuts the title, so a word wrongly taken for a tag loses the rest
// of the name.
bool IsTag(const QString &token, bool releaseStyle)
{
    const QString lower = token.toLower();
    if (IsStrongTag(lower) || (releaseStyle && IsWeakTag(lower)))
        return true;
    // A tag with the group's name hung on: "x264-GROUP".
    const qsizetype dash = lower.lastIndexOf(QLatin1Char('-'));
    // Needs text on both sides of the dash. The last dash is the one split at, so "web-dl-group"
    // is tested as "web-dl".
    if (dash > 0 && dash + 1 < lower.size()) {
        const QString before = lower.left(dash);
        return IsStrongTag(before) || (releaseStyle && IsWeakTag(before));
    }
    return false;
}

// ---- Reading the answers -------------------------------------------------------------

const QString kUnreadable = QStringLiteral("the answer could not be read");
// Counted in UTF-16 units, and used for both the network texts and the cleaned title.
constexpr int kMaxTextLength = 200;

// Text from the network made one line of sensible length: line breaks and other
// control characters become spaces.
QString OneLine(const QString &text)
{
    // The cut comes before the blanks are collapsed, so the result is at most 201 characters,
    // ellipsis included, and may be shorter than 200 even when text was cut off.
    QString line;
    line.reserve(std::min<qsizetype>(text.size(), kMaxTextLength + 1));
    for (const QChar c : text) {
        if (line.size() >= kMaxTextLength) {
            line += QChar(0x2026); // …
            break;
        }
        line += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            ? QLatin1Char(' ')
            : c;
    }
    // Collapses what the replacement left: a CR LF pair became two spaces and ends as one.
    return line.simplified();
}

// An empty body, broken JSON and a top-level array all end the same way, as no object.
std::optional<QJsonObject> ReadObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The API's own error: {"error": {"code": "...", "info": "..."}}. Only the code is
// kept, as the word it is: the rest is the server's prose.
QString ApiError(const QJsonObject &answer)
{
    // An "error" entry counts whatever its type. If it is no object or has no usable code, the
    // conversions yield an empty string and the general message is returned.
    if (!answer.contains(QStringLiteral("error")))
        return {};
    // Keeps up to 40 ASCII letters, digits, dashes and underscores and drops the rest, so the
    // server can't put line breaks or long text into the message.
    QString code;
    for (const QChar c : answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString())
        if (code.size() < 40 && c.unicode() < 128
            && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            code += c;
    return code.isEmpty() ? QStringLiteral("the service reported an error")
                          : QStringLiteral("the service reported the error \"%1\"").arg(code);
}

// The one field an answer is read for, when the body is a JSON object without the API's
// error and the field has the type expected; else why it cannot be read.
struct TAnswerField {
    // An empty Error means that Value has the type asked for; otherwise Value is not to be used.
    QJsonValue Value;
    QString Error;
};

TAnswerField ReadAnswerField(const QByteArray &body, const QString &field, QJsonValue::Type type)
{
    const std::optional<QJsonObject> answer = ReadObject(body);
    if (!answer)
        return {{}, kUnreadable};
    // Tested before the field, so an answer that carries both an error and the field is reported
    // as the error.
    if (QString error = ApiError(*answer); !error.isEmpty())
        return {{}, error};
    const QJsonValue value = answer->value(field);
    // A field that is absent has the type Undefined and so fails here as well.
    if (value.type() != type)
        return {{}, kUnreadable};
    return {value, {}};
}

// The values of a property's statements, preferred ones first; deprecated statements and
// "no value" / "unknown value" claims are left out.
QList<QJsonValue> StatementValues(const QJsonObject &claims, const QString &property)
{
    // Two lists keep the server's order within each rank: a normal A, a preferred B and a normal C
    // come out as B, A, C. A statement without a rank counts as normal.
    QList<QJsonValue> preferred, normal;
    for (const QJsonValue &statement : claims.value(property).toArray()) {
        const QJsonObject object = statement.toObject();
        const QString rank = object.value(QStringLiteral("rank")).toString();
        if (rank == QLatin1String("deprecated"))
            continue;
        const QJsonObject snak = object.value(QStringLiteral("mainsnak")).toObject();
        const QJsonValue snakType = snak.value(QStringLiteral("snaktype"));
        // A snak that doesn't state its type is accepted; one that states another type than
        // "value" has no usable value.
        if (!snakType.isUndefined() && snakType.toString() != QLatin1String("value"))
            continue;
        const QJsonValue value = snak.value(QStringLiteral("datavalue")).toObject().value(QStringLiteral("value"));
        if (value.isUndefined() || value.isNull())
            continue;
        (rank == QLatin1String("preferred") ? preferred : normal) << value;
    }
    return preferred + normal;
}

QString ItemIdOf(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    QString id = object.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        // Fallback for a value that gives just the number: 42 becomes "Q42". An absent number
        // reads as -1 and fails the range test. That test must come before the cast, which is
        // undefined for a double too large for 64 bits, and the comparison after it rejects
        // fractions such as 42.5.
        const double number = object.value(QStringLiteral("numeric-id")).toDouble(-1);
        if (number >= 1 && number < 1e12 && number == static_cast<double>(static_cast<qint64>(number)))
            id = QStringLiteral("Q%1").arg(static_cast<qint64>(number));
    }
    return IsWikidataItemId(id) ? id : QString();
}

// "+1999-03-31T00:00:00Z" with its precision: 9 a year, 10 a month, 11 a day.
std::optional<TWikidataDate> DateOf(const QJsonValue &value)
{
    // Skips zeros that pad the year, so "+00000001999-03-31T" gives 1999. Years before the common
    // era start with a minus sign and years of five digits don't fit, so neither matches.
    static const QRegularExpression kTime(QStringLiteral("^\\+0*(\\d{1,4})-(\\d\\d)-(\\d\\d)T"));
    const QJsonObject object = value.toObject();
    const QRegularExpressionMatch match = kTime.match(object.value(QStringLiteral("time")).toString());
    // A date without a precision is taken as exact to the day. Coarser values than a year, such as
    // a decade, are dropped, because their year would look more exact than it is.
    const int precision = object.value(QStringLiteral("precision")).toInt(11);
    if (!match.hasMatch() || precision < 9)
        return std::nullopt;
    TWikidataDate date;
    date.Year = match.captured(1).toInt();
    if (date.Year <= 0)
        return std::nullopt;
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // The day is looked at only once the month is accepted, which keeps the rule that a day never
    // stands without a month. "+1999-03-00" with precision 10 becomes March 1999, and a month of
    // 00 leaves the year alone.
    if (precision >= 10 && month >= 1 && month <= 12) {
        date.Month = month;
        if (precision >= 11 && day >= 1 && day <= 31)
            date.Day = day;
    }
    return date;
}

QString LabelIn(const QJsonObject &entity, const QString &field)
{
    const QJsonObject texts = entity.value(field).toObject();
    // Each step of the chain yields an empty object or string when its key is absent, so an entity
    // without labels ends as empty text.
    QString text = texts.value(QStringLiteral("en")).toObject().value(QStringLiteral("value")).toString();
    // Another language's rather than none.
    if (text.isEmpty() && !texts.isEmpty())
        text = texts.begin().value().toObject().value(QStringLiteral("value")).toString();
    return OneLine(text);
}

// Reads claims through StatementValues, so preferred statements come first. In a labels-only
// answer the claims are absent, and the lists, the image and the id stay empty.
TWikidataItem ItemOf(const QString &id, const QJsonObject &entity)
{
    TWikidataItem item;
    item.Id = id;
    item.Label = LabelIn(entity, QStringLiteral("labels"));
    item.Description = LabelIn(entity, QStringLiteral("descriptions"));
    const QJsonObject claims = entity.value(QStringLiteral("claims")).toObject();
    for (const QJsonValue &value : StatementValues(claims, QStringLiteral("P31")))
        if (const QString cls = ItemIdOf(value); !cls.isEmpty())
            item.Classes << cls;
    for (const QJsonValue &value : StatementValues(claims, QStringLiteral("P577")))
        if (const std::optional<TWikidataDate> date = DateOf(value))
            item.Published << *date;
    // A director named in several statements is kept once, at the first position.
    for (const QJsonValue &value : StatementValues(claims, QStringLiteral("P57"))) {
        const QString director = ItemIdOf(value);
        if (!director.isEmpty() && !item.Directors.contains(director))
            item.Directors << director;
    }
    // Takes the first file name from which an address can be made, and passes over the unusable
    // ones. The test uses the default service, not one set by the caller.
    for (const QJsonValue &value : StatementValues(claims, QStringLiteral("P18"))) {
        const QString file = value.toString();
        if (CommonsFileUrl(TWikidataService(), file, kPosterWidth).isValid()) {
            item.Image = file;
            break;
        }
    }
    // Stores the digits without "tt", because TitlePageUrl adds that prefix itself and refuses an
    // id that is not all digits. Ids of other kinds, such as those starting with "nm", don't
    // match.
    static const QRegularExpression kImdbTitle(QStringLiteral("^tt(\\d{1,12})$"));
    for (const QJsonValue &value : StatementValues(claims, QStringLiteral("P345"))) {
        const QRegularExpressionMatch match = kImdbTitle.match(value.toString());
        if (match.hasMatch()) {
            item.ImdbId = match.captured(1);
            break;
        }
    }
    return item;
}

// The earliest date, and of one year the most precise: a film is dated by its first showing.
TWikidataDate FirstShown(const QList<TWikidataDate> &dates)
{
    // An unknown month or day counts as 99 and so sorts after the known ones: 31 March 1999 gives
    // 19990331, March 1999 gives 19990399 and 1999 alone gives 19999999.
    const auto key = [](const TWikidataDate &d) {
        return d.Year * 10000 + (d.Month ? d.Month : 99) * 100 + (d.Day ? d.Day : 99);
    };
    // The result of min_element is dereferenced unchecked, so the list must not be empty;
    // WikidataMovieReply tests that before it calls.
    return *std::min_element(dates.begin(), dates.end(),
                             [&key](const TWikidataDate &a, const TWikidataDate &b) { return key(a) < key(b); });
}

QString DateText(const TWikidataDate &date)
{
    static const std::array<const char *, 12> kMonths = {"January", "February", "March",     "April",
                                                         "May",     "June",     "July",      "August",
                                                         "September", "October", "November", "December"};
    // Gives "1999", "March 1999" or "31 March 1999", by what is known. A month other than 0 must
    // lie within 1 to 12, since it indexes the table; DateOf sees to that.
    if (!date.Month)
        return QString::number(date.Year);
    const QString monthYear = QStringLiteral("%1 %2").arg(QLatin1String(kMonths[date.Month - 1])).arg(date.Year);
    return date.Day ? QStringLiteral("%1 %2").arg(date.Day).arg(monthYear) : monthYear;
}

// Films, series and their common kinds, as Wikidata classes them (instance of).
const QStringList &FilmAndSeriesClasses()
{
    // Ids are compared as they are and no class hierarchy is followed, so an item whose classes
    // are all absent from this list is never picked as a film.
    static const QStringList kClasses = {
        QStringLiteral("Q11424"),    // film
        QStringLiteral("Q24869"),    // feature film
        QStringLiteral("Q202866"),   // animated film
        QStringLiteral("Q29168811"), // animated feature film
        QStringLiteral("Q93204"),    // documentary film
        QStringLiteral("Q24862"),    // short film
        QStringLiteral("Q506240"),   // television film
        QStringLiteral("Q226730"),   // silent film
        QStringLiteral("Q229390"),   // 3D film
        QStringLiteral("Q336144"),   // anthology film
        QStringLiteral("Q25110269"), // live-action/animated film
        QStringLiteral("Q24856"),    // film series
        QStringLiteral("Q5398426"),  // television series
        QStringLiteral("Q1259759"),  // miniseries
        QStringLiteral("Q581714"),   // animated series
        QStringLiteral("Q117467246"), // animated television series
        QStringLiteral("Q63952888"), // anime television series
        QStringLiteral("Q526877"),   // web series
        QStringLiteral("Q15416"),    // television program
        QStringLiteral("Q3464665"),  // television season
        QStringLiteral("Q21191270"), // television series episode
    };
    return kClasses;
}

} // namespace

TCleanTitle CleanMovieTitle(const QString &item, int thisYear)
{
    // The style is settled right after this, before brackets are turned into spaces. Tested later,
    // "Some.Film.[1080p].mkv" would pass for a name written with spaces, and its dots would no
    // longer split words.
    QString name = MovieTitle(item);
    // A name without spaces is a release name: its dots and underscores stand for spaces.
    const bool releaseStyle = !name.contains(QLatin1Char(' '));
    TCleanTitle clean;

    // Bracketed notes, innermost first: a year among them is the hint, the rest is
    // release detail ("[1080p]", "(Director's Cut)", "{YTS}").
    static const QRegularExpression kBracket(
        QStringLiteral("\\(([^()\\[\\]{}]*)\\)|\\[([^()\\[\\]{}]*)\\]|\\{([^()\\[\\]{}]*)\\}"));
    // The pattern matches a pair with no bracket inside, so nested pairs go from the inside out.
    // Each pass removes one pair, which makes the loop end. In "Film (cut [1999])" the 1999 is
    // read first, then the round pair.
    for (QRegularExpressionMatch match = kBracket.match(name); match.hasMatch(); match = kBracket.match(name)) {
        // One of the three groups took part in the match and the others are empty, so joining them
        // gives the text for whichever kind of bracket it was.
        const QString inner = (match.captured(1) + match.captured(2) + match.captured(3)).trimmed();
        if (!clean.Year)
            clean.Year = YearOf(inner, thisYear);
        // A space rather than nothing, so that the words on either side don't run together.
        name.replace(match.capturedStart(), match.capturedLength(), QLatin1Char(' '));
    }
    static const QRegularExpression kStrayBracket(QStringLiteral("[()\\[\\]{}]"));
    name.remove(kStrayBracket);
    // "H.264", "x 265" are one tag each.
    static const QRegularExpression kSplitCodec(QStringLiteral("(?<![A-Za-z0-9])([HhXx])[ ._-]?(26[345])(?![0-9])"));
    // Must come before the split: "H.264" would otherwise fall into "H" and "264", neither of
    // which is a tag.
    name.replace(kSplitCodec, QStringLiteral("\\1\\2"));

    static const QRegularExpression kReleaseSeparators(QStringLiteral("[\\s._]+"));
    static const QRegularExpression kSpaces(QStringLiteral("[\\s_]+"));
    // Dots split words only in a release name; in a spaced one they stay, as in "Mr. Film".
    QStringList tokens = name.split(releaseStyle ? kReleaseSeparators : kSpaces, Qt::SkipEmptyParts);

    // The title ends where the first tag starts (a title is never only tags)...
    qsizetype cut = 1;
    // The first token is never tested. "Some.Film.1999.1080p.mkv" gives Some, Film, 1999, 1080p:
    // the scan stops at 3, the token before it is a year, the cut moves to 2 and the title is
    // "Some Film".
    while (cut < tokens.size() && !IsTag(tokens[cut], releaseStyle))
        ++cut;
    // Without tokens the start value of 1 lies past the end; this brings it down to 0.
    cut = std::min(cut, tokens.size());
    // ...and a year just before it, or at its end, is the year of release; else one
    // among the tags is.
    if (cut > 1 && !clean.Year)
        if (const int year = YearOf(tokens[cut - 1], thisYear)) {
            // Because the cut must be above 1, a name such as "1917.1080p.mkv" keeps its number as
            // the title. A year already found in brackets also leaves the tokens alone: "Some Film
            // 1984 (2009)" keeps 1984 in the title and has 2009 as its hint.
            clean.Year = year;
            --cut;
        }
    for (qsizetype i = cut; i < tokens.size() && !clean.Year; ++i)
        clean.Year = YearOf(tokens[i], thisYear);
    tokens = tokens.mid(0, cut);
    // A group's name hung on the last word of a release name: "Title-GROUP".
    static const QRegularExpression kGroup(QStringLiteral("^(.*[a-z].*)-[A-Z0-9]{2,}$"));
    // Needs a lower-case letter before the dash and at least two capitals or digits after it, so
    // "Film-GROUP" loses its end while "Spider-Man" is left whole.
    if (releaseStyle && !tokens.isEmpty())
        if (const QRegularExpressionMatch match = kGroup.match(tokens.last()); match.hasMatch())
            tokens.last() = match.captured(1);

    static const QRegularExpression kLooseEnds(QStringLiteral("^[\\s,;:\\-\u2013\u2014]+|[\\s,;:\\-\u2013\u2014]+$"));
    // The ends are stripped after the cut to length, since the cut itself can leave a space or
    // dash at the end.
    clean.Title = tokens.join(QLatin1Char(' ')).left(kMaxTextLength).remove(kLooseEnds);
    return clean;
}

TWikidataService WikidataServiceAt(const QString &root)
{
    const QUrl url(root, QUrl::StrictMode);
    // A root that is refused yields a service with empty addresses, for which the address builders
    // below return an invalid QUrl. A path in the root is allowed.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return TWikidataService{QString(), QString()};
    QString base = url.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return TWikidataService{base + QStringLiteral("/w/api.php"), base + QStringLiteral("/wiki/Special:FilePath/")};
}

bool IsWikidataItemId(const QString &id)
{
    // Twelve digits at most and no leading zero, which agrees with the range that ItemIdOf accepts
    // for a numeric id.
    static const QRegularExpression kItemId(QStringLiteral("^Q[1-9]\\d{0,11}$"));
    return kItemId.match(id).hasMatch();
}

QUrl WikidataSearchUrl(const TWikidataService &service, const QString &title)
{
    // The title is encoded, so "a&b" becomes "a%26b" and can't add a parameter. The arg call
    // applies to the last literal alone; on the joined string it would take an escape like %26 for
    // a place marker.
    const QUrl url(service.Api + QStringLiteral("?action=wbsearchentities&search=") + UrlEncode(title)
                       + QStringLiteral("&language=en&uselang=en&type=item&limit=%1&format=json").arg(kSearchLimit),
                   QUrl::StrictMode);
    // The empty address needs its own test, because a string that starts at "?" is still a valid
    // relative QUrl.
    return url.isValid() && !service.Api.isEmpty() ? url : QUrl();
}

QUrl WikidataEntitiesUrl(const TWikidataService &service, const QStringList &ids, bool labelsOnly)
{
    QStringList items;
    // Ids that fail the check and repeats are passed over, and what comes after the fiftieth is
    // left out without notice; a caller with more must split the list.
    for (const QString &id : ids)
        if (IsWikidataItemId(id) && !items.contains(id) && items.size() < 50) // the API's most per call
            items << id;
    if (items.isEmpty() || service.Api.isEmpty())
        return {};
    // "%7C" is the encoded bar that separates the values. Labels alone are enough when just the
    // directors' names are wanted.
    const QUrl url(service.Api + QStringLiteral("?action=wbgetentities&ids=") + items.join(QStringLiteral("%7C"))
                       + (labelsOnly ? QStringLiteral("&props=labels")
                                     : QStringLiteral("&props=labels%7Cdescriptions%7Cclaims"))
                       + QStringLiteral("&languages=en&languagefallback=1&format=json"),
                   QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl CommonsFileUrl(const TWikidataService &service, const QString &file, int width)
{
    const QString trimmed = file.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 240 || service.FilePath.isEmpty())
        return {};
    // A slash, "#" or "?" has a meaning of its own in an address, so a name with one is refused
    // rather than escaped.
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char('#') || c == QLatin1Char('?'))
            return {};
    QString name = trimmed;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The encoded name is plain ASCII, so the Latin-1 conversion loses nothing. As in the search
    // address, arg must stay on the last literal, away from the name's escapes.
    const QUrl url(service.FilePath + QString::fromLatin1(QUrl::toPercentEncoding(name))
                       + QStringLiteral("?width=%1").arg(width),
                   QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

// Leads to the public site even when the requests go to a service set elsewhere.
QUrl WikidataItemPage(const QString &id)
{
    return IsWikidataItemId(id) ? QUrl(QStringLiteral("https://www.wikidata.org/wiki/") + id) : QUrl();
}

TWikidataSearch ParseWikidataSearch(const QByteArray &body)
{
    TWikidataSearch search;
    const TAnswerField hits = ReadAnswerField(body, QStringLiteral("search"), QJsonValue::Array);
    if (search.Error = hits.Error; !search.Error.isEmpty())
        return search;
    for (const QJsonValue &hit : hits.Value.toArray()) {
        const QString id = hit.toObject().value(QStringLiteral("id")).toString();
        // Keeps the order of the answer, in which PickWikidataFilm tries the hits, and drops
        // repeats and whatever exceeds the limit.
        if (IsWikidataItemId(id) && !search.Ids.contains(id) && search.Ids.size() < kSearchLimit)
            search.Ids << id;
    }
    return search;
}

TWikidataEntities ParseWikidataEntities(const QByteArray &body)
{
    TWikidataEntities entities;
    const TAnswerField all = ReadAnswerField(body, QStringLiteral("entities"), QJsonValue::Object);
    if (entities.Error = all.Error; !entities.Error.isEmpty())
        return entities;
    const QJsonObject map = all.Value.toObject();
    // The object is walked in the order of its keys, not that of the request, which is why the hit
    // order has to be handed to PickWikidataFilm separately.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonObject entity = it.value().toObject();
        const QString id = entity.value(QStringLiteral("id")).toString();
        // The API marks an id it has no entity for with "missing"; such an entry has nothing to
        // show.
        if (entity.contains(QStringLiteral("missing")) || !IsWikidataItemId(id))
            continue;
        entities.Items << ItemOf(id, entity);
    }
    return entities;
}

bool IsFilmOrSeries(const TWikidataItem &item)
{
    const QStringList &kinds = FilmAndSeriesClasses();
    return std::any_of(item.Classes.begin(), item.Classes.end(),
                       [&kinds](const QString &cls) { return kinds.contains(cls); });
}

// Returns an index into items, not into hitOrder, or -1 when no hit is a film. If B from 2001 and
// C from 1999 are the films, in that order, a hint of 1999 picks C, while 1980 or no hint picks B.
qsizetype PickWikidataFilm(const QList<TWikidataItem> &items, const QStringList &hitOrder, int yearHint)
{
    qsizetype first = -1;
    for (const QString &id : hitOrder) {
        // A hit may have no item, for instance when its entity was left out in parsing; it is
        // skipped.
        const auto it = std::find_if(items.begin(), items.end(), [&id](const TWikidataItem &i) { return i.Id == id; });
        if (it == items.end() || !IsFilmOrSeries(*it))
            continue;
        const qsizetype index = it - items.begin();
        if (!yearHint)
            return index;
        if (first < 0)
            first = index;
        // One matching release year is enough, so a film shown in several years is found by each
        // of them.
        if (std::any_of(it->Published.begin(), it->Published.end(),
                        [yearHint](const TWikidataDate &d) { return d.Year == yearHint; }))
            return index;
    }
    return first;
}

TMovieReply WikidataMovieReply(const TWikidataItem &item, const QStringList &directorNames)
{
    TMovieReply reply;
    reply.Known = true;
    QStringList facts;
    // The date and the directors share the second line, as in "31 March 1999, directed by A, B".
    // Without a date the line starts with a capital, "Directed by A, B", and without either it is
    // empty.
    if (!item.Published.isEmpty())
        facts << DateText(FirstShown(item.Published));
    QStringList names;
    // The names are a parameter because the item holds its directors as ids. Names with nothing
    // left after OneLine are dropped, so no empty place shows between commas.
    for (const QString &name : directorNames)
        if (const QString line = OneLine(name); !line.isEmpty())
            names << line;
    if (!names.isEmpty())
        facts << (facts.isEmpty() ? QStringLiteral("Directed by ") : QStringLiteral("directed by "))
                + names.join(QStringLiteral(", "));
    // The id stands in the heading when there is no label, so the first line always has text. The
    // poster stays empty here.
    reply.Lines = {item.Label.isEmpty() ? item.Id : OneLine(item.Label), facts.join(QStringLiteral(", ")),
                   OneLine(item.Description)};
    reply.MovieId = item.ImdbId;
    return reply;
}
