// Movie information: the title and its encoding, the reader of the service's answer,
// and the whole lookup from the Info menu against a real HTTP server on loopback; the
// same for Wikidata, asked when no service is configured, against a stand-in that
// answers as its API does.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include "store/inifile.h"
#include "dialogs/moviedlg.h"
#include "formtest.h"
#include "net/movieinfo.h"
#include "net/wikidata.h"

namespace {

QByteArray Png(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A service answer: the length field (the text's length unless given), the text, the poster.
QByteArray Answer(const QByteArray &text, const QByteArray &poster = {}, const QByteArray &field = {})
{
    const QByteArray length = field.isNull() ? QByteArray::number(text.size()).rightJustified(10, '0') : field;
    return length + text + poster;
}

QByteArray HttpResponse(const QByteArray &statusLine, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The movie-information service on 127.0.0.1: records each request line and answers
// with Response, or never answers while Silent.
// An HTTP server on 127.0.0.1 that hands each connection's request head (its lines up
// to the blank line, without line ends) to the server's own answer, once.
class TLoopbackServer {
public:
    int Connections = 0;
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }

protected:
    using TAnswer = std::function<void(const QList<QByteArray> &head, QTcpSocket *socket)>;

    explicit TLoopbackServer(TAnswer answer)
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this, answer] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                ++Connections;
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, answer] {
                    *received += socket->readAll();
                    if (!received->contains("\r\n\r\n") || received->isNull())
                        return;
                    QList<QByteArray> head = received->left(received->indexOf("\r\n\r\n")).split('\n');
                    for (QByteArray &line : head)
                        line = line.trimmed();
                    *received = QByteArray(); // answered once
                    answer(head, socket);
                });
            }
        });
    }

private:
    QTcpServer FServer;
};

// The configured movie-information service: one canned response for every request.
class TLoopbackService : public TLoopbackServer {
public:
    QByteArray Response;
    bool Silent = false;
    QList<QByteArray> Requests;
    // Called when a request has arrived, before it is answered.
    std::function<void()> OnRequest;

    TLoopbackService()
        : TLoopbackServer([this](const QList<QByteArray> &head, QTcpSocket *socket) {
            Requests << head[0];
            if (OnRequest)
                OnRequest();
            if (Silent)
                return;
            socket->write(Response);
            socket->disconnectFromHost(); // after the answer has been written
        })
    {
    }
};

// A port on 127.0.0.1 where nothing listens.
QString ClosedHost()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Sees every https address the program hands to the desktop.
class TBrowser : public QObject {
    Q_OBJECT
public:
    QStringList Opened;
    TBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~TBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
public slots:
    void Open(const QUrl &url) { Opened << url.toString(QUrl::FullyEncoded); }
};

const char kNotFound[] = "Could not find information about this movie";

} // namespace

TEST(MovieInfoRules, TitleAndEncoding)
{
    struct Case {
        const char *item, *title, *query;
    } const cases[] = {
        {"/films/The Matrix.mkv", "The Matrix", "The%20Matrix"},
        {"/films/Amélie (2001).avi", "Amélie (2001)", "Am%C3%A9lie%20%282001%29"},
        {"https://example.org/media/Big Buck Bunny.mp4", "Big Buck Bunny", "Big%20Buck%20Bunny"},
        // Of an address only the last path segment: no query, fragment, parameters or user part.
        {"https://example.org/watch?v=a&b=c", "watch", "watch"},
        {"https://user:secret@example.org/films/Heat.mkv?token=abc#t=10", "Heat", "Heat"},
        {"https://example.org/films/Big%20Buck%20Bunny.mp4", "Big Buck Bunny", "Big%20Buck%20Bunny"},
        {"http://example.org/a/clip.mkv;jsessionid=123", "clip", "clip"},
        {"rtsp://user:secret@camera.example", "", ""},
        {"http://user:secret@example.org?/Heat.mkv", "", ""},
        {"http://example.org/films/#/Heat.mkv", "", ""},
        {"/a.b/archive.tar.gz", "archive.tar", "archive.tar"},
        {"/films/clip", "clip", "clip"},
        {"/films/.hidden", "", ""},
        {"Azaz09-._~:", "Azaz09-", "Azaz09-"},
        {"/x/100% #1+2=3;'\"<>", "100% #1+2=3;'\"<>", "100%25%20%231%2B2%3D3%3B%27%22%3C%3E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const QString title = MovieTitle(QString::fromUtf8(c.item));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(UrlEncode(title), QString::fromLatin1(c.query));
    }
    // Every unreserved character and the two separators pass unchanged; tab and DEL do not.
    EXPECT_EQ(UrlEncode(QStringLiteral("AZaz09-._~/:")), "AZaz09-._~/:");
    EXPECT_EQ(UrlEncode(QStringLiteral("\t\x7f")), "%09%7F");
}

TEST(MovieInfoRules, AddressesTakeOnlyAHostAndDigits)
{
    EXPECT_EQ(MovieRequestUrl(QStringLiteral("127.0.0.1:8080"), QStringLiteral("Amélie (2001)")).toEncoded(),
              "http://127.0.0.1:8080/movie/?t=Am%C3%A9lie%20%282001%29");
    EXPECT_EQ(MovieRequestUrl(QStringLiteral("info.example"), QStringLiteral("a/b:c")).toEncoded(),
              "http://info.example/movie/?t=a/b:c");
    EXPECT_EQ(TitlePageUrl(QStringLiteral("www.imdb.com"), QStringLiteral("1234567")).toEncoded(),
              "https://www.imdb.com/title/tt1234567");
    EXPECT_EQ(TitlePageUrl(QStringLiteral("[::1]:8443"), QStringLiteral("0042")).toEncoded(),
              "https://[::1]:8443/title/tt0042");
    for (const char *host : {"", "evil.example/path", "user@evil.example", "a.example?x", "a.example#x", "a b"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(MovieRequestUrl(QString::fromLatin1(host), QStringLiteral("x")).isValid());
        EXPECT_FALSE(TitlePageUrl(QString::fromLatin1(host), QStringLiteral("1")).isValid());
    }
    for (const char *id : {"", "tt123", "12a", "1/../../x", " 123", "123 ", "١٢٣"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(TitlePageUrl(QStringLiteral("www.imdb.com"), QString::fromUtf8(id)).isValid());
    }
}

TEST(MovieInfoRules, HostsAreReadFromConfigWhenPresent)
{
    const TMovieInfoHosts defaults;
    EXPECT_EQ(defaults.TitleHost, "www.imdb.com");
    TMovieInfoHosts read = ReadMovieInfoHosts(*TIniFile::FromBytes("[Audio]\nVolume=5\n"));
    EXPECT_EQ(read.Host, defaults.Host);
    EXPECT_EQ(read.TitleHost, defaults.TitleHost);
    read = ReadMovieInfoHosts(*TIniFile::FromBytes("[movieinfo]\nhost = 10.0.0.1:81\nTitleHost=titles.example\n"));
    EXPECT_EQ(read.Host, "10.0.0.1:81");
    EXPECT_EQ(read.TitleHost, "titles.example");
    read = ReadMovieInfoHosts(*TIniFile::FromBytes("[MovieInfo]\nHost=\n"));
    EXPECT_EQ(read.Host, defaults.Host);
}

TEST(MovieInfoRules, ReplyParser)
{
    const QByteArray png = Png(4, 3, Qt::red);
    struct Case {
        const char *name;
        QByteArray body;
        bool known;
        QStringList lines;
        const char *id;
        QByteArray poster;
    } const cases[] = {
        {"four lines and a PNG", Answer("Title\r\nLine two\r\nLine three\r\n1234567", png), true,
         {"Title", "Line two", "Line three"}, "1234567", png},
        {"zero length", "0000000000" + png, false, {"", "", ""}, "", {}},
        {"leading blanks", Answer("T\nA\nB\n7", "P", "         7"), true, {"T", "A", "B"}, "7", "P"},
        {"leading zeros and blanks", Answer("T\nA\nB\n7", "P", "  00000007"), true, {"T", "A", "B"}, "7", "P"},
        {"not a number", Answer("T\nA\nB\n7", "", "9abc      "), false, {"", "", ""}, "", {}},
        {"trailing blanks", Answer("T\nA\nB\n7", "", "9         "), false, {"", "", ""}, "", {}},
        {"negative", Answer("T\nA\nB\n7", "", "-000000009"), false, {"", "", ""}, "", {}},
        {"empty body", "", false, {"", "", ""}, "", {}},
        // Shorter than the length field: no length at all, whatever the digits say.
        {"one digit", "5", false, {"", "", ""}, "", {}},
        {"nine bytes", "000000009", false, {"", "", ""}, "", {}},
        {"short with blanks", "  7", false, {"", "", ""}, "", {}},
        {"length past the end", Answer("T\nA\nB\n7", "", "0000000100"), true, {"T", "A", "B"}, "7", {}},
        {"largest length field", Answer("T\nA\nB\n7", "", "9999999999"), true, {"T", "A", "B"}, "7", {}},
        {"CR lines", Answer("T\rA\rB\r8"), true, {"T", "A", "B"}, "8", {}},
        {"mixed line breaks", Answer("T\r\nA\nB\r9"), true, {"T", "A", "B"}, "9", {}},
        {"empty middle line", Answer("T\n\nB\n1"), true, {"T", "", "B"}, "1", {}},
        {"three lines only", Answer("T\nA\nB", png), true, {"T", "A", "B"}, "", png},
        {"one line only", Answer("Only"), true, {"Only", "", ""}, "", {}},
        {"non-digit id", Answer("T\nA\nB\ntt123"), true, {"T", "A", "B"}, "", {}},
        {"id with a path", Answer("T\nA\nB\n1/../../evil"), true, {"T", "A", "B"}, "", {}},
        {"UTF-8 text", Answer("Amélie\nA\nB\n2"), true, {"Amélie", "A", "B"}, "2", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TMovieReply reply = ParseMovieReply(c.body);
        EXPECT_EQ(reply.Known, c.known);
        EXPECT_EQ(reply.Lines, c.lines);
        EXPECT_EQ(reply.MovieId, QString::fromLatin1(c.id));
        EXPECT_EQ(reply.Poster, c.poster);
    }
}

namespace {

struct MovieLookup : FormTest {
    TLoopbackService service;
    TBrowser browser;
    const QByteArray poster = Png(100, 50, Qt::blue);

    void SetUp() override
    {
        FormTest::SetUp();
        Dlg().Hosts = TMovieInfoHosts{service.Host(), QStringLiteral("titles.example")};
        service.Response = HttpResponse("200 OK", Answer("Title\r\nLine two\r\nLine three\r\n1234567", poster));
    }

    TMovieDlg &Dlg() { return *forms.MovieDlg; }
    QString Text(const char *label) { return Child<QLabel>(&Dlg(), label)->text(); }
    QStringList Labels() { return {Text("titleLabel"), Text("secondLineLabel"), Text("thirdLineLabel")}; }
    qint64 PosterKey() { return Child<QLabel>(&Dlg(), "posterImage")->pixmap().cacheKey(); }
    // Asks and waits for the answer.
    void MovieInfo()
    {
        Find<QAction>("actionInfoMovie")->trigger();
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
    }
    QStringList More()
    {
        browser.Opened.clear();
        Child<QPushButton>(&Dlg(), "moreButton")->click();
        return browser.Opened;
    }
};

} // namespace

TEST_F(MovieLookup, FoundMovieFillsAndShowsTheDialogAndMoreOpensItsTitlePage)
{
    Form().PlayItem(QStringLiteral("/films/Amélie (2001).avi"));
    bool busy = false;
    bool painting = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { painting = true; });
    service.OnRequest = [&] {
        // The window's own timers still run, with a busy pointer over it.
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        painting = false;
        tick.start(0);
        WaitFor([&] { return painting; }, 5000);
    };
    MovieInfo();

    EXPECT_EQ(service.Requests, QList<QByteArray>{"GET /movie/?t=Am%C3%A9lie%20%282001%29 HTTP/1.1"});
    EXPECT_TRUE(busy);
    EXPECT_TRUE(painting);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    EXPECT_TRUE(Dlg().isVisible());
    EXPECT_EQ(Labels(), (QStringList{"Title", "Line two", "Line three"}));
    // 100 x 50 fitted into the 155 x 202 box.
    const QPixmap shown = Child<QLabel>(&Dlg(), "posterImage")->pixmap();
    EXPECT_EQ(shown.size(), QSize(155, 77));
    EXPECT_EQ(shown.toImage().pixelColor(77, 38), QColor(Qt::blue));
    EXPECT_EQ(More(), QStringList{"https://titles.example/title/tt1234567"});
}

TEST_F(MovieLookup, NothingOpenedSendsNoRequest)
{
    MovieInfo();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(service.Connections, 0);
    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_FALSE(Dlg().isVisible());
}

TEST_F(MovieLookup, FailuresSayWhyAndLeaveTheDialogAsItWas)
{
    Form().PlayItem(QStringLiteral("https://example.org/media/The Matrix.mkv"));
    MovieInfo();
    ASSERT_TRUE(Dlg().isVisible());
    Dlg().hide();
    const QStringList labels = Labels();
    const qint64 posterKey = PosterKey();
    const QString service127 = service.Host();

    struct Case {
        const char *name;
        QByteArray response;
        bool silent;
        QString host;
        QString message;
    } const cases[] = {
        {"unknown movie", HttpResponse("200 OK", "0000000000"), false, service127, kNotFound},
        {"not a number", HttpResponse("200 OK", "nothing here"), false, service127, kNotFound},
        {"shorter than the length field", HttpResponse("200 OK", "12"), false, service127, kNotFound},
        {"404", HttpResponse("404 Not Found", "0000000005T\nA\nB"), false, service127,
         "Could not get movie information from " + service127 + ": HTTP status 404 Not Found"},
        {"500", HttpResponse("500 Internal Server Error", ""), false, service127,
         "Could not get movie information from " + service127 + ": HTTP status 500 Internal Server Error"},
        {"204", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", false, service127,
         "Could not get movie information from " + service127 + ": HTTP status 204 No Content"},
        {"never answers", {}, true, service127,
         "Could not get movie information from " + service127 + ": no answer within 0.4 s"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n0000000005", false, service127,
         "Could not get movie information from " + service127
             + ": the connection was closed before the answer was complete"},
        {"announced too large", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n0000000005", false,
         service127, "Could not get movie information from " + service127 + ": the answer is larger than 16 MiB"},
        {"too large without a length",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + Answer("T\nA\nB\n1", QByteArray(16 * 1024 * 1024, 'x')),
         false, service127, "Could not get movie information from " + service127 + ": the answer is larger than 16 MiB"},
        {"refused", {}, false, ClosedHost(), {}},
        {"bad host setting", {}, false, QStringLiteral("evil.example/x"),
         "Could not get movie information from evil.example/x: the address is not valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.Response = c.response;
        service.Silent = c.silent;
        Dlg().Hosts.Host = c.host;
        Dlg().Limits.TimeoutMs = c.silent ? 400 : 15'000;
        prompts.Messages.clear();
        MovieInfo();
        const QString message =
            c.message.isEmpty() ? "Could not get movie information from " + c.host + ": connection refused" : c.message;
        EXPECT_EQ(prompts.Messages, QStringList{message});
        EXPECT_FALSE(Dlg().isVisible());
        EXPECT_EQ(Labels(), labels);
        EXPECT_EQ(PosterKey(), posterKey);
        EXPECT_EQ(More(), QStringList{"https://titles.example/title/tt1234567"});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The poster shown is this movie's or none: a previous movie's never stays.
TEST_F(MovieLookup, PosterOfAnotherMovieNeverShowsAndABadIdOpensNothing)
{
    Form().PlayItem(QStringLiteral("/films/a.mkv"));
    MovieInfo();
    ASSERT_FALSE(Child<QLabel>(&Dlg(), "posterImage")->pixmap().isNull());

    const QByteArray noPoster[] = {"not a picture at all", ""};
    for (const QByteArray &poster : noPoster) {
        SCOPED_TRACE(poster.toStdString());
        service.Response = HttpResponse("200 OK", Answer("Title\r\nLine two\r\nLine three\r\n1234567", this->poster));
        MovieInfo();
        ASSERT_FALSE(Child<QLabel>(&Dlg(), "posterImage")->pixmap().isNull());
        service.Response = HttpResponse("200 OK", Answer("Other\nSecond", poster));
        MovieInfo();
        EXPECT_TRUE(prompts.Messages.isEmpty());
        EXPECT_EQ(Labels(), (QStringList{"Other", "Second", ""}));
        EXPECT_TRUE(Child<QLabel>(&Dlg(), "posterImage")->pixmap().isNull());
    }
    EXPECT_TRUE(More().isEmpty());

    // Markup from the network is shown as the text it is.
    service.Response = HttpResponse("200 OK", Answer("<b>Bold</b>\n<img src=x>\nB\n12"));
    MovieInfo();
    EXPECT_EQ(Child<QLabel>(&Dlg(), "titleLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text("titleLabel"), "<b>Bold</b>");
}

TEST_F(MovieLookup, HostsComeFromConfigIniAndAreNeverWrittenThere)
{
    QTemporaryDir folder;
    const QString config = QDir(folder.path()).filePath(QStringLiteral("config.ini"));

    // A fresh config.ini gets no movie-information keys.
    Form().SetConfigFile(config);
    Form().LoadSettings();
    EXPECT_EQ(Dlg().Hosts.Host, TMovieInfoHosts().Host);
    Form().SaveSettings();
    QFile fresh(config);
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    EXPECT_FALSE(fresh.readAll().contains("MovieInfo"));
    fresh.close();

    // A config.ini that has them is read, and keeps them.
    const QByteArray keys = "[MovieInfo]\nHost=" + service.Host().toLatin1() + "\nTitleHost=t.example:8443\n";
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(keys);
    file.close();
    Dlg().Hosts = {};
    Form().LoadSettings();
    Form().PlayItem(QStringLiteral("/films/The Matrix.mkv"));
    MovieInfo();
    EXPECT_EQ(service.Requests, QList<QByteArray>{"GET /movie/?t=The%20Matrix HTTP/1.1"});
    EXPECT_EQ(More(), QStringList{"https://t.example:8443/title/tt1234567"});
    Form().SaveSettings();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(keys));
}


// ---- Wikidata --------------------------------------------------------------------------

namespace {

constexpr int kThisYear = 2026;

// Answers of the API, written by hand in the shapes it sends (cut to a few fields
// beside those read).
const char kMatrixSearch[] = R"({"searchinfo":{"search":"The Matrix"},"search":[
 {"id":"Q83495","title":"Q83495","pageid":84937,"repository":"wikidata","url":"//www.wikidata.org/wiki/Q83495",
  "concepturi":"http://www.wikidata.org/entity/Q83495","label":"The Matrix",
  "description":"1999 film directed by the Wachowskis","match":{"type":"label","language":"en","text":"The Matrix"}},
 {"id":"Q2085","title":"Q2085","pageid":3016,"repository":"wikidata","url":"//www.wikidata.org/wiki/Q2085",
  "label":"The Matrix","description":"media franchise","match":{"type":"label","language":"en","text":"The Matrix"}}],
 "search-continue":2,"success":1})";

const char kMatrixItems[] = R"({"entities":{
 "Q2085":{"type":"item","id":"Q2085","labels":{"en":{"language":"en","value":"The Matrix"}},
  "descriptions":{"en":{"language":"en","value":"media franchise"}},
  "claims":{"P31":[{"mainsnak":{"snaktype":"value","property":"P31","datavalue":{"value":{"entity-type":"item",
   "numeric-id":196600,"id":"Q196600"},"type":"wikibase-entityid"},"datatype":"wikibase-item"},"type":"statement",
   "id":"Q2085$1","rank":"normal"}]}},
 "Q83495":{"type":"item","id":"Q83495","labels":{"en":{"language":"en","value":"The Matrix"}},
  "descriptions":{"en":{"language":"en","value":"1999 film directed by the Wachowskis"}},
  "claims":{
   "P31":[{"mainsnak":{"snaktype":"value","property":"P31","datavalue":{"value":{"entity-type":"item",
    "numeric-id":11424,"id":"Q11424"},"type":"wikibase-entityid"},"datatype":"wikibase-item"},"type":"statement",
    "id":"Q83495$2","rank":"normal"}],
   "P577":[
    {"mainsnak":{"snaktype":"value","property":"P577","datavalue":{"value":{"time":"+1999-04-02T00:00:00Z",
     "timezone":0,"before":0,"after":0,"precision":11,"calendarmodel":"http://www.wikidata.org/entity/Q1985727"},
     "type":"time"},"datatype":"time"},"type":"statement","id":"Q83495$3","rank":"normal"},
    {"mainsnak":{"snaktype":"value","property":"P577","datavalue":{"value":{"time":"+1999-03-31T00:00:00Z",
     "timezone":0,"before":0,"after":0,"precision":11,"calendarmodel":"http://www.wikidata.org/entity/Q1985727"},
     "type":"time"},"datatype":"time"},"type":"statement","id":"Q83495$4","rank":"normal"},
    {"mainsnak":{"snaktype":"value","property":"P577","datavalue":{"value":{"time":"+1998-01-01T00:00:00Z",
     "timezone":0,"before":0,"after":0,"precision":11,"calendarmodel":"http://www.wikidata.org/entity/Q1985727"},
     "type":"time"},"datatype":"time"},"type":"statement","id":"Q83495$5","rank":"deprecated"}],
   "P57":[
    {"mainsnak":{"snaktype":"value","property":"P57","datavalue":{"value":{"entity-type":"item","numeric-id":9544977,
     "id":"Q9544977"},"type":"wikibase-entityid"},"datatype":"wikibase-item"},"type":"statement","id":"Q83495$6",
     "rank":"normal"},
    {"mainsnak":{"snaktype":"value","property":"P57","datavalue":{"value":{"entity-type":"item","numeric-id":1687239},
     "type":"wikibase-entityid"},"datatype":"wikibase-item"},"type":"statement","id":"Q83495$7","rank":"normal"},
    {"mainsnak":{"snaktype":"somevalue","property":"P57","datatype":"wikibase-item"},"type":"statement",
     "id":"Q83495$8","rank":"normal"}],
   "P18":[
    {"mainsnak":{"snaktype":"value","property":"P18","datavalue":{"value":"Matrix still.png","type":"string"},
     "datatype":"commonsMedia"},"type":"statement","id":"Q83495$9","rank":"normal"},
    {"mainsnak":{"snaktype":"value","property":"P18","datavalue":{"value":"The Matrix Poster.png","type":"string"},
     "datatype":"commonsMedia"},"type":"statement","id":"Q83495$10","rank":"preferred"}],
   "P345":[{"mainsnak":{"snaktype":"value","property":"P345","datavalue":{"value":"tt0133093","type":"string"},
    "datatype":"external-id"},"type":"statement","id":"Q83495$11","rank":"normal"}]}}},
 "success":1})";

const char kMatrixDirectors[] = R"({"entities":{
 "Q9544977":{"type":"item","id":"Q9544977","labels":{"en":{"language":"en","value":"Lana Wachowski"}}},
 "Q1687239":{"type":"item","id":"Q1687239","labels":{"en":{"language":"en","value":"Lilly Wachowski"}}}},
 "success":1})";

const char kApiError[] = R"({"error":{"code":"maxlag","info":"Waiting for 10.64.16.8: 7 seconds lagged.",
 "host":"10.64.16.8","lag":7,"type":"db","*":"See https://www.wikidata.org/w/api.php for API usage."},
 "servedby":"mw1432"})";

// A statement of the property with the value, as the API words it.
QJsonObject Statement(const char *property, const QJsonValue &value, const char *rank = "normal")
{
    const bool isItem = value.isString() && IsWikidataItemId(value.toString()) && QByteArray(property) != "P18";
    QJsonObject datavalue{{"value", isItem ? QJsonObject{{"entity-type", "item"}, {"id", value}} : value},
                          {"type", isItem ? "wikibase-entityid" : value.isObject() ? "time" : "string"}};
    return QJsonObject{{"mainsnak", QJsonObject{{"snaktype", "value"}, {"property", property}, {"datavalue", datavalue}}},
                       {"type", "statement"}, {"rank", rank}};
}

QJsonObject Time(const char *time, int precision)
{
    return QJsonObject{{"time", time}, {"precision", precision}, {"timezone", 0}, {"before", 0}, {"after", 0},
                       {"calendarmodel", "http://www.wikidata.org/entity/Q1985727"}};
}

// An item with a label, a description and statements (property, values).
QJsonObject Entity(const QString &id, const QString &label, const QString &description,
                   const QList<std::pair<const char *, QJsonArray>> &claims = {})
{
    QJsonObject object{{"type", "item"}, {"id", id}};
    if (!label.isNull())
        object["labels"] = QJsonObject{{"en", QJsonObject{{"language", "en"}, {"value", label}}}};
    if (!description.isNull())
        object["descriptions"] = QJsonObject{{"en", QJsonObject{{"language", "en"}, {"value", description}}}};
    QJsonObject statements;
    for (const auto &[property, values] : claims) {
        QJsonArray list;
        for (const QJsonValue &value : values)
            list << Statement(property, value);
        statements[property] = list;
    }
    object["claims"] = statements;
    return object;
}

QByteArray Entities(const QList<QJsonObject> &entities)
{
    QJsonObject map;
    for (const QJsonObject &entity : entities)
        map[entity["id"].toString()] = entity;
    return QJsonDocument(QJsonObject{{"entities", map}, {"success", 1}}).toJson(QJsonDocument::Compact);
}

QByteArray Search(const QStringList &ids)
{
    QJsonArray hits;
    for (const QString &id : ids)
        hits << QJsonObject{{"id", id}, {"title", id}, {"repository", "wikidata"}, {"label", "x"}};
    return QJsonDocument(QJsonObject{{"searchinfo", QJsonObject{{"search", "x"}}}, {"search", hits}, {"success", 1}})
        .toJson(QJsonDocument::Compact);
}

// A film (Q11424) or a novel (Q7725634) published on the dates given.
QJsonObject Work(const char *id, const char *label, bool film, const QStringList &dates = {})
{
    QJsonArray published;
    for (const QString &date : dates)
        published << Time(qPrintable(QStringLiteral("+%1-01-01T00:00:00Z").arg(date)), 9);
    return Entity(QString::fromLatin1(id), QString::fromLatin1(label), QStringLiteral("a work"),
                  {{"P31", {film ? "Q11424" : "Q7725634"}}, {"P577", published}});
}

} // namespace

TEST(WikidataRules, TitleCleaning)
{
    struct Case {
        const char *item, *title;
        int year;
    } const cases[] = {
        {"/films/The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv", "The Matrix", 1999},
        {"/films/Amélie (2001).avi", "Amélie", 2001},
        {"/films/The_Big_Lebowski_[1998]_[DVDRip]_[XviD].avi", "The Big Lebowski", 1998},
        {"/films/[YTS.MX] Parasite (2019) [1080p].mp4", "Parasite", 2019},
        {"/films/Heat.1995.REMASTERED.2160p.UHD.BluRay.HEVC.DTS-HD.MA.5.1-FGT.mkv", "Heat", 1995},
        {"/films/Alien.Directors.Cut.1979.DTS.mkv", "Alien", 1979},
        {"/films/1917.2019.720p.WEB-DL.H.264.AAC-EVO.mp4", "1917", 2019},
        {"/films/Arrival H 265 WEBRip.mkv", "Arrival", 0},
        {"/tv/Breaking.Bad.S01E01.720p.HDTV.x264-CTU.mkv", "Breaking Bad", 0},
        {"/tv/The Office 2x03 Office Olympics.mkv", "The Office", 0},
        {"https://example.org/media/Big.Buck.Bunny.2008.mp4", "Big Buck Bunny", 2008},
        {"/films/Kill Bill - Vol. 1 (2003) 1080p.mkv", "Kill Bill - Vol. 1", 2003},
        {"/films/Romeo + Juliet.mkv", "Romeo + Juliet", 0},
        // A number that is part of the title stays there.
        {"/films/1917.mkv", "1917", 0},
        {"/films/Blade Runner 2049 (2017).mkv", "Blade Runner 2049", 2017},
        {"/films/Blade.Runner.2049.2017.1080p.mkv", "Blade Runner 2049", 2017},
        {"/films/Blade Runner 2049.mkv", "Blade Runner 2049", 0},
        {"/films/2001 A Space Odyssey 1968.mkv", "2001 A Space Odyssey", 1968},
        {"/films/Dune.Part.Two.2024.mkv", "Dune Part Two", 2024},
        // Hyphens inside a title are no group name; words that are tags in a release
        // name are words in a title written with spaces.
        {"/films/Spider-Man.Homecoming.2017.4K.HDR.mkv", "Spider-Man Homecoming", 2017},
        {"/films/Spider-Man.mkv", "Spider-Man", 0},
        {"/films/X-MEN.mkv", "X-MEN", 0},
        {"/films/Movie.Name-GROUP.mkv", "Movie Name", 0},
        {"/films/The Complete Works of Web.mkv", "The Complete Works of Web", 0},
        {"/films/Mr. Smith Goes to Washington.mkv", "Mr. Smith Goes to Washington", 0},
        // Only a bracketed year moves into the hint: other brackets simply go.
        {"/films/Casablanca (Colorized) [1942].mkv", "Casablanca", 1942},
        {"/films/Nested [a (1980) b].mkv", "Nested", 1980},
        {"/films/Odd (bracket.mkv", "Odd bracket", 0},
        // Nothing but tags: nothing to search for.
        {"/films/[1080p].mkv", "", 0},
        {"/films/.mkv", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const TCleanTitle clean = CleanMovieTitle(QString::fromUtf8(c.item), kThisYear);
        EXPECT_EQ(clean.Title, QString::fromUtf8(c.title));
        EXPECT_EQ(clean.Year, c.year);
    }
    // A very long name is cut to 200 characters, and no blank is left at the cut.
    const QString word(199, QLatin1Char('a'));
    EXPECT_EQ(CleanMovieTitle("/films/" + word + " bcd.mkv", kThisYear).Title, word);
}

TEST(WikidataRules, AddressesCarryOnlyTheTitleIdsAndFileName)
{
    const TWikidataService real;
    EXPECT_EQ(WikidataSearchUrl(real, QStringLiteral("Romeo + Juliet & Amélie")).toEncoded(),
              "https://www.wikidata.org/w/api.php?action=wbsearchentities&search=Romeo%20%2B%20Juliet%20%26%20Am%C3%A9lie"
              "&language=en&uselang=en&type=item&limit=8&format=json");
    EXPECT_EQ(WikidataEntitiesUrl(real, {"Q1", "Q42", "P31", "Q1", "Q0", "Q1|Q2", "q5"}, false).toEncoded(),
              "https://www.wikidata.org/w/api.php?action=wbgetentities&ids=Q1%7CQ42"
              "&props=labels%7Cdescriptions%7Cclaims&languages=en&languagefallback=1&format=json");
    EXPECT_EQ(WikidataEntitiesUrl(real, {"Q7"}, true).toEncoded(),
              "https://www.wikidata.org/w/api.php?action=wbgetentities&ids=Q7&props=labels&languages=en"
              "&languagefallback=1&format=json");
    EXPECT_FALSE(WikidataEntitiesUrl(real, {"P31", ""}, false).isValid());
    EXPECT_EQ(CommonsFileUrl(real, QStringLiteral("The Matrix Poster (1999) é&.jpg"), 320).toEncoded(),
              "https://commons.wikimedia.org/wiki/Special:FilePath/The_Matrix_Poster_%281999%29_%C3%A9%26.jpg?width=320");
    for (const char *file : {"", "  ", "a/../b.jpg", "a\\b.jpg", "a?b.jpg", "a#b.jpg", "a\nb.jpg"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(CommonsFileUrl(real, QString::fromLatin1(file), 320).isValid());
    }
    EXPECT_EQ(WikidataItemPage(QStringLiteral("Q83495")).toEncoded(), "https://www.wikidata.org/wiki/Q83495");
    EXPECT_FALSE(WikidataItemPage(QStringLiteral("Q1/../x")).isValid());

    const TWikidataService local = WikidataServiceAt(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(local.Api, "http://127.0.0.1:8080/w/api.php");
    EXPECT_EQ(local.FilePath, "http://127.0.0.1:8080/wiki/Special:FilePath/");
    for (const char *root : {"ftp://127.0.0.1", "127.0.0.1:8080", "http://user@127.0.0.1", "http://h/?x=1", ""}) {
        SCOPED_TRACE(root);
        const TWikidataService refused = WikidataServiceAt(QString::fromLatin1(root));
        EXPECT_FALSE(WikidataSearchUrl(refused, QStringLiteral("x")).isValid());
        EXPECT_FALSE(CommonsFileUrl(refused, QStringLiteral("x.jpg"), 1).isValid());
    }
}

TEST(WikidataRules, ReadsTheApisAnswers)
{
    const TWikidataSearch hits = ParseWikidataSearch(kMatrixSearch);
    EXPECT_EQ(hits.Ids, (QStringList{"Q83495", "Q2085"}));
    EXPECT_TRUE(hits.Error.isEmpty());

    const TWikidataEntities items = ParseWikidataEntities(kMatrixItems);
    ASSERT_EQ(items.Items.size(), 2);
    const TWikidataItem &film = items.Items[1];
    EXPECT_EQ(film.Id, "Q83495");
    EXPECT_EQ(film.Label, "The Matrix");
    EXPECT_EQ(film.Description, "1999 film directed by the Wachowskis");
    EXPECT_EQ(film.Classes, QStringList{"Q11424"});
    // The deprecated date is no date; a director given by number only is one; an
    // unknown director is none; the preferred image comes first.
    ASSERT_EQ(film.Published.size(), 2);
    EXPECT_EQ(film.Published[1].Year, 1999);
    EXPECT_EQ(film.Published[1].Month, 3);
    EXPECT_EQ(film.Published[1].Day, 31);
    EXPECT_EQ(film.Directors, (QStringList{"Q9544977", "Q1687239"}));
    EXPECT_EQ(film.Image, "The Matrix Poster.png");
    EXPECT_EQ(film.ImdbId, "0133093");
    EXPECT_TRUE(IsFilmOrSeries(film));
    EXPECT_FALSE(IsFilmOrSeries(items.Items[0]));

    // Values that must not reach an address are dropped.
    const TWikidataEntities odd = ParseWikidataEntities(Entities({
        Entity("Q1", QString(), QString(),
               {{"P345", {"nm0000206", "tt12/../3", "tt0000042"}},
                {"P18", {"../x.jpg", "Fine.jpg"}},
                {"P57", {"Q1|Q2", "P5", "Q3"}},
                {"P577", {Time("+2001-00-00T00:00:00Z", 9), Time("+1995-06-00T00:00:00Z", 10),
                          Time("+1990-00-00T00:00:00Z", 8), Time("-0044-03-15T00:00:00Z", 11), "2001"}}}),
        Entity("Q1|Q2", "bad id", QString()),
        QJsonObject{{"id", "Q9"}, {"missing", ""}},
    }));
    ASSERT_EQ(odd.Items.size(), 1);
    EXPECT_EQ(odd.Items[0].ImdbId, "0000042");
    EXPECT_EQ(odd.Items[0].Image, "Fine.jpg");
    EXPECT_EQ(odd.Items[0].Directors, QStringList{"Q3"});
    ASSERT_EQ(odd.Items[0].Published.size(), 2);
    EXPECT_EQ(odd.Items[0].Published[0].Year, 2001);
    EXPECT_EQ(odd.Items[0].Published[0].Month, 0);
    EXPECT_EQ(odd.Items[0].Published[1].Month, 6);
    EXPECT_EQ(odd.Items[0].Published[1].Day, 0);

    struct Failure {
        const char *name;
        QByteArray body;
        const char *error;
    } const failures[] = {
        {"API error", kApiError, "the service reported the error \"maxlag\""},
        {"API error without a code", R"({"error":{"info":"<b>x</b>"}})", "the service reported an error"},
        {"code with markup", R"({"error":{"code":"<a href=x>bad</a>"}})", "the service reported the error \"ahrefxbada\""},
        {"HTML page", "<!DOCTYPE html><html><body>Wikimedia Error</body></html>", "the answer could not be read"},
        {"cut short", QByteArray(kMatrixItems).left(300), "the answer could not be read"},
        {"an array", "[1,2]", "the answer could not be read"},
        {"empty", "", "the answer could not be read"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        const TWikidataSearch search = ParseWikidataSearch(f.body);
        EXPECT_EQ(search.Error, f.error);
        EXPECT_TRUE(search.Ids.isEmpty());
        const TWikidataEntities entities = ParseWikidataEntities(f.body);
        EXPECT_EQ(entities.Error, f.error);
        EXPECT_TRUE(entities.Items.isEmpty());
    }
    // Well-formed JSON of the wrong kind is no answer; an empty list of hits is one.
    EXPECT_EQ(ParseWikidataSearch(kMatrixItems).Error, "the answer could not be read");
    EXPECT_EQ(ParseWikidataEntities(kMatrixSearch).Error, "the answer could not be read");
    const TWikidataSearch none = ParseWikidataSearch(R"({"searchinfo":{"search":"zzz"},"search":[],"success":1})");
    EXPECT_TRUE(none.Error.isEmpty());
    EXPECT_TRUE(none.Ids.isEmpty());
}

TEST(WikidataRules, PicksTheFilmOrSeriesWhoseYearFits)
{
    const QList<TWikidataItem> items = ParseWikidataEntities(Entities({
        Work("Q10", "Dune", false, {"1965"}),
        Work("Q11", "Dune", true, {"2021", "2022"}),
        Work("Q12", "Dune", true, {"1984"}),
        Entity("Q13", "Dune", "series", {{"P31", {"Q5398426"}}, {"P577", {Time("+2000-12-03T00:00:00Z", 11)}}}),
    })).Items;
    const QStringList hits{"Q10", "Q11", "Q12", "Q13"};
    struct Case {
        int year;
        QStringList hits;
        const char *picked;
    } const cases[] = {
        {0, hits, "Q11"},                       // no hint: the first film
        {1984, hits, "Q12"},                    // the year that fits
        {2022, hits, "Q11"},                    // any of its dates
        {2000, hits, "Q13"},                    // a series is one too
        {1965, hits, "Q11"},                    // the novel's year: still the first film
        {1950, hits, "Q11"},                    // no year fits: the first film
        {1984, {"Q12", "Q11"}, "Q12"},          // the order of the hits, not of the answer
        {0, {"Q13", "Q12"}, "Q13"},
        {0, {"Q10"}, ""},                       // no film among them
        {0, {"Q99", "Q10"}, ""},                // a hit without its item
        {0, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hits.join(',').toStdString() + " " + std::to_string(c.year));
        const qsizetype picked = PickWikidataFilm(items, c.hits, c.year);
        EXPECT_EQ(picked < 0 ? QString() : items[picked].Id, QString::fromLatin1(c.picked));
    }
}

TEST(WikidataRules, DialogLines)
{
    const TWikidataItem matrix = ParseWikidataEntities(kMatrixItems).Items[1];
    TMovieReply reply = WikidataMovieReply(matrix, {"Lana Wachowski", "Lilly Wachowski"});
    EXPECT_TRUE(reply.Known);
    EXPECT_EQ(reply.Lines, (QStringList{"The Matrix", "31 March 1999, directed by Lana Wachowski, Lilly Wachowski",
                                        "1999 film directed by the Wachowskis"}));
    EXPECT_EQ(reply.MovieId, "0133093");
    EXPECT_TRUE(reply.Poster.isEmpty());

    struct Case {
        const char *name;
        QList<TWikidataDate> dates;
        QStringList directors;
        const char *line;
    } const cases[] = {
        {"a month", {{1984, 12, 0}}, {}, "December 1984"},
        {"a year, earliest first", {{2022, 0, 0}, {2021, 9, 3}}, {"Denis Villeneuve"},
         "3 September 2021, directed by Denis Villeneuve"},
        {"of one year the precise one", {{2021, 0, 0}, {2021, 10, 22}}, {}, "22 October 2021"},
        {"directors only", {}, {"A", "", "B"}, "Directed by A, B"},
        {"neither", {}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWikidataItem item;
        item.Id = QStringLiteral("Q5");
        item.Published = c.dates;
        reply = WikidataMovieReply(item, c.directors);
        // An item without a label is named by its id.
        EXPECT_EQ(reply.Lines, (QStringList{"Q5", QString::fromLatin1(c.line), ""}));
        EXPECT_TRUE(reply.MovieId.isEmpty());
    }

    // Text from the network stays one line of sensible length.
    TWikidataItem noisy;
    noisy.Label = QStringLiteral("Two\nlines\tand\u2028more");
    noisy.Description = QString(500, QLatin1Char('d'));
    reply = WikidataMovieReply(noisy, {QStringLiteral("A\r\nB")});
    EXPECT_EQ(reply.Lines[0], "Two lines and more");
    EXPECT_EQ(reply.Lines[1], "Directed by A B");
    EXPECT_EQ(reply.Lines[2], QString(200, QLatin1Char('d')) + QChar(0x2026));
}

namespace {

// How the stand-in answers one request: the whole HTTP response, after a while or never.
struct TStandInReply {
    QByteArray Response;
    int DelayMs = 0;
    bool Never = false;
};

QByteArray JsonResponse(const QByteArray &body, const QByteArray &status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The Wikidata API and the Commons file redirector on 127.0.0.1, below one root as on
// the public hosts. Records each request line and User-Agent; Answer says what to send.
class TWikidataStandIn : public TLoopbackServer {
public:
    std::function<TStandInReply(const QUrl &target)> Answer;
    QList<QByteArray> Requests;
    QList<QByteArray> UserAgents;

    TWikidataStandIn()
        : TLoopbackServer([this](const QList<QByteArray> &head, QTcpSocket *socket) {
            Requests << head[0];
            for (const QByteArray &line : head)
                if (line.toLower().startsWith("user-agent:"))
                    UserAgents << line.mid(11).trimmed();
            const TStandInReply reply = Answer(QUrl(QString::fromLatin1(head[0].split(' ').value(1)), QUrl::StrictMode));
            if (reply.Never)
                return;
            QTimer::singleShot(reply.DelayMs, socket, [socket, response = reply.Response] {
                socket->write(response);
                socket->disconnectFromHost();
            });
        })
    {
    }
    QString Root() const { return QStringLiteral("http://") + Host(); }
};

struct WikidataLookup : FormTest {
    TWikidataStandIn standIn;
    TBrowser browser;
    // What the stand-in knows: answers to searches and the items by id.
    QMap<QString, QByteArray> searches;
    QMap<QString, QJsonObject> items;
    QByteArray poster = Png(100, 50, Qt::blue);

    void SetUp() override
    {
        FormTest::SetUp();
        Dlg().Hosts = TMovieInfoHosts{QString(), QStringLiteral("titles.example")};
        Dlg().Wikidata = WikidataServiceAt(standIn.Root());
        searches[QStringLiteral("The Matrix")] = kMatrixSearch;
        Know(kMatrixItems);
        Know(kMatrixDirectors);
        standIn.Answer = [this](const QUrl &target) { return Api(target); };
    }

    void Know(const QByteArray &entities)
    {
        const QJsonObject all = QJsonDocument::fromJson(entities).object()["entities"].toObject();
        for (auto it = all.begin(); it != all.end(); ++it)
            items[it.key()] = it.value().toObject();
    }

    // The API as it answers: hits for a search, items by id (a missing one said so),
    // a poster through the redirect to its file.
    TStandInReply Api(const QUrl &target)
    {
        const QUrlQuery query(target);
        const QString action = query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        if (target.path() == QLatin1String("/w/api.php") && action == QLatin1String("wbsearchentities")) {
            const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
            return {JsonResponse(searches.value(search, R"({"searchinfo":{"search":""},"search":[],"success":1})"))};
        }
        if (target.path() == QLatin1String("/w/api.php") && action == QLatin1String("wbgetentities")) {
            QList<QJsonObject> found;
            for (const QString &id : query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split('|'))
                found << items.value(id, QJsonObject{{"id", id}, {"missing", ""}});
            return {JsonResponse(Entities(found))};
        }
        if (target.path().startsWith(QLatin1String("/wiki/Special:FilePath/")))
            return {"HTTP/1.1 302 Found\r\nLocation: /upload/poster.png\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
        if (target.path() == QLatin1String("/upload/poster.png"))
            return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(poster.size())
                    + "\r\nConnection: close\r\n\r\n" + poster};
        return {JsonResponse("not here", "404 Not Found")};
    }

    TMovieDlg &Dlg() { return *forms.MovieDlg; }
    QString Text(const char *label) { return Child<QLabel>(&Dlg(), label)->text(); }
    QStringList Labels() { return {Text("titleLabel"), Text("secondLineLabel"), Text("thirdLineLabel")}; }
    QPixmap Poster() { return Child<QLabel>(&Dlg(), "posterImage")->pixmap(); }
    void MovieInfo(const char *item)
    {
        Form().PlayItem(QString::fromUtf8(item));
        standIn.Requests.clear();
        prompts.Messages.clear();
        Find<QAction>("actionInfoMovie")->trigger();
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    QStringList More()
    {
        browser.Opened.clear();
        Child<QPushButton>(&Dlg(), "moreButton")->click();
        return browser.Opened;
    }
    QString Failure(const QString &host, const char *why)
    {
        return QStringLiteral("Could not get movie information from %1: %2").arg(host, QString::fromUtf8(why));
    }
};

} // namespace

TEST_F(WikidataLookup, WithNoHostTheFilmFillsTheDialogAndMoreOpensItsImdbPage)
{
    MovieInfo("/films/The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv");

    // Only the cleaned title goes out; then the hits' items, the directors' names, the
    // poster through its redirect.
    EXPECT_EQ(standIn.Requests,
              (QList<QByteArray>{
                  "GET /w/api.php?action=wbsearchentities&search=The%20Matrix&language=en&uselang=en&type=item"
                  "&limit=8&format=json HTTP/1.1",
                  "GET /w/api.php?action=wbgetentities&ids=Q83495%7CQ2085&props=labels%7Cdescriptions%7Cclaims"
                  "&languages=en&languagefallback=1&format=json HTTP/1.1",
                  "GET /w/api.php?action=wbgetentities&ids=Q9544977%7CQ1687239&props=labels&languages=en"
                  "&languagefallback=1&format=json HTTP/1.1",
                  "GET /wiki/Special:FilePath/The_Matrix_Poster.png?width=320 HTTP/1.1",
                  "GET /upload/poster.png HTTP/1.1"}));
    const QByteArray agent = "CorvenaVideoPlayer/1.5 (https://www.corvena-player.example) Qt/" + QByteArray(qVersion());
    EXPECT_EQ(standIn.UserAgents, QList<QByteArray>(5, agent));

    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    EXPECT_TRUE(Dlg().isVisible());
    EXPECT_EQ(Labels(), (QStringList{"The Matrix", "31 March 1999, directed by Lana Wachowski, Lilly Wachowski",
                                     "1999 film directed by the Wachowskis"}));
    EXPECT_EQ(Poster().size(), QSize(155, 77));
    EXPECT_EQ(Poster().toImage().pixelColor(77, 38), QColor(Qt::blue));
    EXPECT_EQ(More(), QStringList{"https://titles.example/title/tt0133093"});

    // A configured service is asked instead, and Wikidata not at all.
    const QString closed = ClosedHost();
    Dlg().Hosts.Host = closed;
    MovieInfo("/films/The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv");
    EXPECT_TRUE(standIn.Requests.isEmpty());
    EXPECT_EQ(prompts.Messages, QStringList{Failure(closed, "connection refused")});
}

TEST_F(WikidataLookup, TheYearPicksAmongCandidatesAndWithoutAnImdbIdMoreOpensTheWikidataPage)
{
    searches[QStringLiteral("Dune")] = Search({"Q10", "Q11", "Q12"});
    for (const QJsonObject &work : {Work("Q10", "Dune", false, {"1965"}), Work("Q11", "Dune", true, {"2021"}),
                                    Work("Q12", "Dune", true, {"1984"})})
        items[work["id"].toString()] = work;
    struct Case {
        const char *item, *year, *page;
    } const cases[] = {
        {"/films/Dune (1984).mkv", "1984", "https://www.wikidata.org/wiki/Q12"},
        {"/films/Dune.2021.2160p.WEB-DL.mkv", "2021", "https://www.wikidata.org/wiki/Q11"},
        {"/films/Dune.mkv", "2021", "https://www.wikidata.org/wiki/Q11"},
        {"/films/Dune.1965.mkv", "2021", "https://www.wikidata.org/wiki/Q11"}, // the novel is no film
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        MovieInfo(c.item);
        EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
        EXPECT_EQ(Labels(), (QStringList{"Dune", c.year, "a work"}));
        // No directors to name and no poster to fetch.
        EXPECT_EQ(standIn.Requests.size(), 2);
        EXPECT_TRUE(Poster().isNull());
        EXPECT_EQ(More(), QStringList{c.page});
    }
}

TEST_F(WikidataLookup, WhatFindsNoFilmOrSeriesIsNotFound)
{
    MovieInfo("/films/The Matrix.mkv");
    ASSERT_TRUE(Dlg().isVisible());
    Dlg().hide();
    const QStringList labels = Labels();
    searches[QStringLiteral("Dune Messiah")] = Search({"Q10"});
    items[QStringLiteral("Q10")] = Work("Q10", "Dune Messiah", false, {"1969"});
    struct Case {
        const char *item;
        int requests;
    } const cases[] = {
        {"/films/Nothing.Like.It.2020.mkv", 1}, // no hit
        {"/films/Dune Messiah.mkv", 2},         // a hit, but a novel
        {"/films/[1080p] [x264].mkv", 0},       // nothing to search for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        MovieInfo(c.item);
        EXPECT_EQ(prompts.Messages, QStringList{kNotFound});
        EXPECT_EQ(standIn.Requests.size(), c.requests);
        EXPECT_FALSE(Dlg().isVisible());
        EXPECT_EQ(Labels(), labels);
    }
}

TEST_F(WikidataLookup, FailuresNameTheHostAndLeaveTheDialogAsItWas)
{
    MovieInfo("/films/The Matrix (1999).mkv");
    ASSERT_TRUE(Dlg().isVisible());
    Dlg().hide();
    const QStringList labels = Labels();
    const qint64 posterKey = Poster().cacheKey();
    const QString host = standIn.Host();
    const bool isSearch = true;

    QByteArray huge = kMatrixItems;
    huge += QByteArray(1024 * 1024, ' '); // still good JSON: only the cap refuses it
    struct Case {
        const char *name;
        bool onSearch; // else on the items
        TStandInReply reply;
        QString failure;
    } const cases[] = {
        {"error answer", isSearch, {JsonResponse(kApiError)}, Failure(host, "the service reported the error \"maxlag\"")},
        {"error answer to the items", !isSearch, {JsonResponse(kApiError)},
         Failure(host, "the service reported the error \"maxlag\"")},
        {"HTTP error", isSearch, {JsonResponse("busy", "503 Service Unavailable")},
         Failure(host, "HTTP status 503 Service Unavailable")},
        {"a page, not an answer", isSearch, {JsonResponse("<html><body>Wikimedia Error</body></html>")},
         Failure(host, "the answer could not be read")},
        {"never answers", isSearch, {{}, 0, true}, Failure(host, "no answer within 2 s")},
        {"items never come", !isSearch, {{}, 0, true}, Failure(host, "no answer within 2 s")},
        {"huge answer", !isSearch, {JsonResponse(huge)}, Failure(host, "the answer is larger than 1 MiB")},
    };
    Dlg().Limits = {2000, 1024 * 1024};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standIn.Answer = [&](const QUrl &target) {
            return target.query().contains(c.onSearch ? "wbsearchentities" : "wbgetentities") ? c.reply : Api(target);
        };
        MovieInfo("/films/The Matrix (1999).mkv");
        EXPECT_EQ(prompts.Messages, QStringList{c.failure});
        EXPECT_FALSE(Dlg().isVisible());
        EXPECT_EQ(Labels(), labels);
        EXPECT_EQ(Poster().cacheKey(), posterKey);
    }

    // One deadline for the whole lookup: each answer comes in time for a request of its
    // own, the two together do not.
    standIn.Answer = [&](const QUrl &target) {
        TStandInReply reply = Api(target);
        reply.DelayMs = 1200;
        return reply;
    };
    MovieInfo("/films/The Matrix (1999).mkv");
    EXPECT_EQ(prompts.Messages, QStringList{Failure(host, "no answer within 2 s")});
    EXPECT_EQ(standIn.Requests.size(), 2);
    EXPECT_EQ(Labels(), labels);

    const QString closed = ClosedHost();
    Dlg().Wikidata = WikidataServiceAt("http://" + closed);
    MovieInfo("/films/The Matrix (1999).mkv");
    EXPECT_EQ(prompts.Messages, QStringList{Failure(closed, "connection refused")});
    EXPECT_EQ(Labels(), labels);
}

// The text stands without a poster, and another movie's poster never stays.
TEST_F(WikidataLookup, APosterThatCannotBeHadLeavesNone)
{
    const QByteArray png = poster;
    struct Case {
        const char *name;
        TStandInReply reply;
    } const cases[] = {
        {"missing", {JsonResponse("no such file", "404 Not Found")}},
        {"not a picture", {JsonResponse("<svg")}},
        {"never comes", {{}, 0, true}},
        {"too large", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + png + QByteArray(1024 * 1024, 'x')}},
    };
    Dlg().Limits = {3000, 1024 * 1024};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standIn.Answer = [this](const QUrl &target) { return Api(target); };
        MovieInfo("/films/The Matrix.mkv");
        ASSERT_FALSE(Poster().isNull());
        standIn.Answer = [&](const QUrl &target) {
            return target.path().startsWith(QLatin1String("/upload/")) ? c.reply : Api(target);
        };
        MovieInfo("/films/The.Matrix.1999.mkv");
        EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
        EXPECT_TRUE(Dlg().isVisible());
        EXPECT_EQ(Labels()[0], "The Matrix");
        EXPECT_TRUE(Poster().isNull());
    }
}

#include "test_movieinfo.moc"
