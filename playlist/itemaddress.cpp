/*
 * Sorts item texts into addresses and local files and treats each accordingly. IsAddress is the
 * test the others build on: a scheme of at least two characters with "://" counts, except in a
 * file URL. ItemFromInput brings outside text to its one form, MayOpenFromList holds addresses
 * from lists to a fixed set of schemes, and AddressWithoutSecrets cuts out login data and secret
 * parameters. That last one works on the text itself, not through QUrl, so an address with nothing
 * to cut comes back letter for letter.
 */
#include "playlist/itemaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool IsSchemeCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

// Whether the text starts with a scheme of two or more characters and "://".
bool StartsWithScheme(const QString &text)
{
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 0x7f)
        return false;
    qsizetype i = 1;
    while (i < text.size() && IsSchemeCharacter(text[i]))
        ++i;
    return i >= 2 && QStringView(text).mid(i).startsWith(QLatin1String("://"));
}

// The words of a parameter name: "X-Amz-Signature", "access_token", "apiKey".
QStringList NameWords(const QString &name)
{
    QStringList words;
    QString word;
    // A word ends at a character that is no letter or digit, and before a capital that follows a
    // small letter: "X-Amz-Signature" gives x, amz, signature, and "apiKey" gives api, key.
    // "APIKEY" has no such step and stays one word, which the secret words hold as apikey.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!c.isLetterOrNumber()) {
            words << word;
            word.clear();
            continue;
        }
        if (c.isUpper() && i > 0 && name[i - 1].isLower()) {
            words << word;
            word.clear();
        }
        word += c.toLower();
    }
    words << word;
    words.removeAll(QString());
    return words;
}

bool IsSecretName(const QString &name)
{
    static const QStringList kSecretWords = {
        QStringLiteral("token"),     QStringLiteral("auth"),       QStringLiteral("authorization"),
        QStringLiteral("secret"),    QStringLiteral("password"),   QStringLiteral("passwd"),
        QStringLiteral("pass"),      QStringLiteral("pwd"),        QStringLiteral("signature"),
        QStringLiteral("sig"),       QStringLiteral("credential"), QStringLiteral("credentials"),
        QStringLiteral("key"),       QStringLiteral("apikey"),     QStringLiteral("session"),
        QStringLiteral("sessionid"), QStringLiteral("sid"),        QStringLiteral("jwt"),
        QStringLiteral("hmac"),      QStringLiteral("otp"),
    };
    const QStringList words = NameWords(name);
    // Whole words are compared, so "monkey" and "author" do not match key and auth.
    return std::any_of(words.cbegin(), words.cend(), [](const QString &w) { return kSecretWords.contains(w); });
}

// A value no person would type: long, of token characters only, letters mixed with digits.
// (A video site's 34-character list id stays.)
bool LooksLikeToken(const QString &value)
{
    // Values of up to 39 characters pass whatever they hold. A longer one counts as a token only
    // with both a letter and a digit; one character outside the set, such as a space, rules it
    // out.
    constexpr qsizetype kTokenLength = 40;
    if (value.size() < kTokenLength)
        return false;
    bool letter = false;
    bool digit = false;
    for (const QChar c : value) {
        if (c.unicode() > 0x7f)
            return false;
        if (c.isLetter())
            letter = true;
        else if (c.isDigit())
            digit = true;
        else if (!QStringLiteral("-_.~+/=%").contains(c))
            return false;
    }
    return letter && digit;
}

// "a=1&token=x&b=2" without its secret parameters; true when one was taken out.
bool DropSecretParameters(QString &parameters)
{
    QStringList kept;
    bool dropped = false;
    for (const QString &part : parameters.split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Decoded only for the tests, so "%74oken" counts as token; a part that is kept goes back
        // as it was written.
        const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
        const QString value = equals < 0 ? QString() : QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8());
        if (IsSecretName(name) || LooksLikeToken(value) || (equals < 0 && LooksLikeToken(name)))
            dropped = true;
        else
            kept << part;
    }
    // When all the parts were secret the text becomes empty, and AddressWithoutSecrets then leaves
    // out the '?' or '#' too.
    if (dropped)
        parameters = kept.join(QLatin1Char('&'));
    return dropped;
}

bool IsFileUrl(const QString &text)
{
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

} // namespace

bool IsAddress(const QString &item)
{
    return StartsWithScheme(item) && !IsFileUrl(item);
}

bool MayOpenFromList(const QString &item)
{
    if (!IsAddress(item))
        return true;
    // The network protocols of libmpv's FFmpeg stream that it marks safe for playlists,
    // with the other names it gives them (dav is http, mms is mmsh). udp, tcp, ftp,
    // sftp, smb, tls and unix are among its unsafe ones: they reach the local network
    // and the machine's own services.
    static const QSet<QString> kNetworkSchemes = {
        QStringLiteral("http"),   QStringLiteral("https"),   QStringLiteral("dav"),    QStringLiteral("davs"),
        QStringLiteral("webdav"), QStringLiteral("webdavs"), QStringLiteral("httpproxy"),
        QStringLiteral("mms"),    QStringLiteral("mmsh"),    QStringLiteral("mmst"),   QStringLiteral("mmshttp"),
        QStringLiteral("rtmp"),   QStringLiteral("rtmpe"),   QStringLiteral("rtmps"),  QStringLiteral("rtmpt"),
        QStringLiteral("rtmpte"), QStringLiteral("rtmpts"),  QStringLiteral("rtsp"),   QStringLiteral("rtsps"),
        QStringLiteral("rtp"),    QStringLiteral("srtp"),    QStringLiteral("srt"),    QStringLiteral("rist"),
        QStringLiteral("gopher"), QStringLiteral("gophers"), QStringLiteral("ipfs"),   QStringLiteral("ipns"),
    };
    // IsAddress has made sure that "://" is there, so the scheme is the text before it. It is put
    // in lower case because the set is, and QSet compares exactly.
    return kNetworkSchemes.contains(item.left(item.indexOf(QLatin1String("://"))).toLower());
}

QString LeftOutEntriesMessage(const QString &listName, qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 entry of %1 was left out: it is not a file or network address").arg(listName);
    // Both values go in with one arg call, so a list name that contains "%2" is not filled in
    // itself.
    return QStringLiteral("%1 entries of %2 were left out: they are not files or network addresses")
        .arg(QString::number(count), listName);
}

QString LeftOutAddressMessage()
{
    return QStringLiteral("An address another program asked to play was left out: it is not a file or network address");
}

QString ItemFromInput(const QString &text, const QString &workingFolder)
{
    // An empty text must stop here: absoluteFilePath would turn it into the working folder.
    if (text.isEmpty() || IsAddress(text))
        return text;
    QString path = text;
    if (IsFileUrl(text)) {
        QUrl url(text);
        // "file://localhost/…" is this machine, not a share named localhost.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        if (url.isValid() && url.isLocalFile())
            path = url.toLocalFile();
    }
    // A file URL may decode to no path at all; it too must not become the working folder.
    if (path.isEmpty())
        return text;
    // "../b.mkv" in /media/films becomes /media/b.mkv. An absolute path ignores the working folder
    // and is only cleaned.
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

QStringList ItemsFromInput(const QStringList &texts, const QString &workingFolder)
{
    QStringList items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items << ItemFromInput(text, workingFolder);
    return items;
}

QUrl ItemUrl(const QString &item)
{
    if (IsAddress(item))
        return QUrl(item);
    // A relative path is resolved here against the process's current directory, so items should
    // have been through ItemFromInput with the right folder first.
    return QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath());
}

QString AddressWithoutSecrets(const QString &item)
{
    if (!IsAddress(item))
        return item;
    const qsizetype authorityStart = item.indexOf(QLatin1String("://")) + 3;
    qsizetype authorityEnd = authorityStart;
    // Login data can only stand before the first '/', '?' or '#'. An '@' further on belongs to the
    // path or the query and must stay.
    while (authorityEnd < item.size() && !QStringLiteral("/?#").contains(item[authorityEnd]))
        ++authorityEnd;
    QString authority = item.mid(authorityStart, authorityEnd - authorityStart);
    bool changed = false;
    // The last '@' counts, as a password may hold one itself: "me:p@ss@host" leaves "host".
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        authority = authority.mid(at + 1);
        changed = true;
    }
    const QString rest = item.mid(authorityEnd);
    // The fragment is split off first, since a '?' behind the '#' is part of the fragment and
    // starts no query.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    const QString beforeFragment = hash < 0 ? rest : rest.left(hash);
    const qsizetype question = beforeFragment.indexOf(QLatin1Char('?'));
    const QString path = question < 0 ? beforeFragment : beforeFragment.left(question);
    QString query = question < 0 ? QString() : beforeFragment.mid(question + 1);
    QString fragment = hash < 0 ? QString() : rest.mid(hash + 1);
    if (question >= 0)
        changed |= DropSecretParameters(query);
    // "#access_token=…" is where some sign-ins put theirs.
    if (hash >= 0 && fragment.contains(QLatin1Char('=')))
        changed |= DropSecretParameters(fragment);
    // Rebuilding would lose a bare '?' or '#' at the end, so an address with nothing taken out is
    // returned as given.
    if (!changed)
        return item;
    QString result = item.left(authorityStart) + authority + path;
    if (!query.isEmpty())
        result += QLatin1Char('?') + query;
    if (!fragment.isEmpty())
        result += QLatin1Char('#') + fragment;
    return result;
}
