// Movie information: the title and its encoding, the reader of the service's answer,
// and the whole lookup from the Info menu against a real HTTP server on loopback.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "store/inifile.h"
#include "dialogs/moviedlg.h"
#include "formtest.h"
#include "net/movieinfo.h"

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
class TLoopbackService {
public:
    QByteArray Response;
    bool Silent = false;
    QList<QByteArray> Requests;
    int Connections = 0;
    // Called when a request has arrived, before it is answered.
    std::function<void()> OnRequest;

    TLoopbackService()
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                ++Connections;
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    if (!received->contains("\r\n\r\n") || received->isNull())
                        return;
                    Requests << received->left(received->indexOf("\r\n"));
                    *received = QByteArray(); // answered once
                    if (OnRequest)
                        OnRequest();
                    if (Silent)
                        return;
                    socket->write(Response);
                    socket->disconnectFromHost(); // after the answer has been written
                });
            }
        });
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }

private:
    QTcpServer FServer;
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
        {"https://example.org/watch?v=a&b=c", "watch?v=a&b=c", "watch%3Fv%3Da%26b%3Dc"},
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

#include "test_movieinfo.moc"
