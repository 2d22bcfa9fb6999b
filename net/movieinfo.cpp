#include "net/movieinfo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <optional>
#include <utility>

#include "playlist/itemaddress.h"
#include "store/inifile.h"

namespace {

const QString kSection = QStringLiteral("MovieInfo");

bool IsKeptByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '/' || c == ':' || c == '_' || c == '~';
}

bool IsAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// scheme://host with nothing else: a host setting cannot bring a path, a query or a user.
QUrl HostUrl(const QString &scheme, const QString &host)
{
    QUrl url;
    url.setScheme(scheme);
    url.setAuthority(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || host.contains(QLatin1Char('/'))
        || host.contains(QLatin1Char('?')) || host.contains(QLatin1Char('#')))
        return {};
    return url;
}

// Decimal digits after leading blanks, with an optional sign; anything else reads as 0.
qint64 ReadLengthField(const QByteArray &field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    if (i == field.size())
        return 0;
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return 0;
        value = value * 10 + (field[i] - '0'); // at most 10 digits: no overflow in 64 bits
    }
    return negative ? -value : value;
}

QString ByteCountText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString NetworkErrorText(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the connection was closed before the answer was complete");
    default:
        return reply.errorString();
    }
}

} // namespace

TMovieInfoHosts ReadMovieInfoHosts(const TIniFile &ini)
{
    TMovieInfoHosts hosts;
    if (const std::optional<QString> host = ini.Value(kSection, QStringLiteral("Host")); host && !host->isEmpty())
        hosts.Host = *host;
    if (const std::optional<QString> host = ini.Value(kSection, QStringLiteral("TitleHost")); host && !host->isEmpty())
        hosts.TitleHost = *host;
    return hosts;
}

QString UrlEncode(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char c : text.toUtf8()) {
        if (IsKeptByte(c)) {
            encoded += QLatin1Char(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return encoded;
}

QString MovieTitle(const QString &item)
{
    // Only "/" separates folders here, and it ends a web address's path segments too.
    QString name = item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
    if (IsAddress(item)) {
        // Of an address only the last path segment is a name. The query, the fragment
        // and the user part may hold a sign-in or a token, which no lookup may carry.
        QStringView rest = QStringView(item).mid(item.indexOf(QLatin1String("://")) + 3);
        for (const QChar end : {QLatin1Char('?'), QLatin1Char('#')})
            if (const qsizetype at = rest.indexOf(end); at >= 0)
                rest = rest.left(at);
        const qsizetype pathStart = rest.indexOf(QLatin1Char('/')); // the user part is before it
        QStringView segment = pathStart < 0 ? QStringView() : rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
        if (const qsizetype parameters = segment.indexOf(QLatin1Char(';')); parameters >= 0)
            segment = segment.left(parameters);
        name = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QUrl MovieRequestUrl(const QString &host, const QString &title)
{
    QUrl url = HostUrl(QStringLiteral("http"), host);
    if (!url.isValid())
        return {};
    url.setPath(QStringLiteral("/movie/"));
    url.setQuery(QStringLiteral("t=") + UrlEncode(title), QUrl::StrictMode);
    return url;
}

QUrl TitlePageUrl(const QString &titleHost, const QString &movieId)
{
    if (!IsAllDigits(movieId))
        return {};
    QUrl url = HostUrl(QStringLiteral("https"), titleHost);
    if (!url.isValid())
        return {};
    url.setPath(QStringLiteral("/title/tt") + movieId);
    return url;
}

TMovieReply ParseMovieReply(const QByteArray &body)
{
    TMovieReply reply;
    reply.Lines = QStringList(3, QString());
    constexpr qsizetype kFieldSize = 10;
    // An answer shorter than the length field is no answer ("5" is not a length of 5).
    if (body.size() < kFieldSize)
        return reply;
    const qint64 length = ReadLengthField(body.left(kFieldSize));
    if (length <= 0)
        return reply;
    reply.Known = true;
    // A length past the end takes what is there, and there is no poster.
    const QByteArray block = body.mid(kFieldSize, length);
    if (kFieldSize + length < body.size())
        reply.Poster = body.mid(kFieldSize + length);

    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(block).split(kLineBreak);
    for (qsizetype i = 0; i < 3 && i < lines.size(); ++i)
        reply.Lines[i] = lines[i];
    // The id ends up in the address the browser opens: digits or nothing.
    if (lines.size() > 3 && IsAllDigits(lines[3]))
        reply.MovieId = lines[3];
    return reply;
}

TMovieInfoRequest::TMovieInfoRequest()
    : FLimit(std::make_unique<QTimer>())
{
    FLimit->setSingleShot(true);
    QObject::connect(FLimit.get(), &QTimer::timeout, FLimit.get(), [this] {
        FTimedOut = true;
        if (FReply)
            FReply->abort(); // finished follows at once
    });
}

TMovieInfoRequest::~TMovieInfoRequest()
{
    Cancel();
}

void TMovieInfoRequest::Start(const QUrl &url, const TMovieRequestLimits &limits)
{
    Cancel();
    const quint64 request = ++FRequest;
    FRunning = true;
    FLimits = limits;
    FBody.clear();
    FError.clear();
    FTimedOut = false;
    FTooLarge = false;
    if (!url.isValid()) {
        FError = QStringLiteral("the address is not valid");
        QMetaObject::invokeMethod(FLimit.get(), [this, request] { Finish(request); }, Qt::QueuedConnection);
        return;
    }
    // Made at the first request: a network manager brings up Qt's network plugins, which a
    // program that never asks has no need of.
    if (!FManager)
        FManager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest get(url);
    if (!UserAgent.isEmpty())
        get.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    FReply = FManager->get(get);
    QNetworkReply *reply = FReply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > FLimits.MaxBodyBytes)
            Refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        FBody += reply->readAll();
        if (FBody.size() > FLimits.MaxBodyBytes)
            Refuse();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, request] { Finish(request); });
    FLimit->start(FLimits.TimeoutMs);
}

void TMovieInfoRequest::Refuse()
{
    FTooLarge = true;
    if (FReply)
        FReply->abort();
}

void TMovieInfoRequest::Cancel()
{
    FLimit->stop();
    FRunning = false;
    ++FRequest;
    if (QNetworkReply *reply = std::exchange(FReply, nullptr)) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

void TMovieInfoRequest::Finish(quint64 request)
{
    if (request != FRequest || !FRunning)
        return;
    FRunning = false;
    FLimit->stop();
    const bool answered = Conclude();
    if (QNetworkReply *reply = std::exchange(FReply, nullptr)) {
        reply->disconnect();
        reply->deleteLater(); // the sender of the call that got here
    }
    if (!answered)
        FBody.clear();
    // A copy: the callback may start the next request, which sets a new one.
    if (const auto onFinished = OnFinished)
        onFinished(answered);
}

bool TMovieInfoRequest::Conclude()
{
    if (!FReply)
        return false; // the address was not valid: the error is set
    QNetworkReply &reply = *FReply;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (FTimedOut) {
        FError = QStringLiteral("no answer within %1 s").arg(FLimits.TimeoutMs / 1000.0);
    } else if (FTooLarge) {
        FError = QStringLiteral("the answer is larger than %1").arg(ByteCountText(FLimits.MaxBodyBytes));
    } else if (status.isValid() && status.toInt() != 200) {
        FError = QStringLiteral("HTTP status %1").arg(status.toInt());
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (!reason.isEmpty())
            FError += QLatin1Char(' ') + reason;
    } else if (reply.error() != QNetworkReply::NoError) {
        FError = NetworkErrorText(reply);
    } else if (!status.isValid()) {
        FError = QStringLiteral("the answer is not HTTP");
    } else {
        FBody += reply.readAll();
        if (FBody.size() <= FLimits.MaxBodyBytes)
            return true;
        FError = QStringLiteral("the answer is larger than %1").arg(ByteCountText(FLimits.MaxBodyBytes));
    }
    return false;
}
