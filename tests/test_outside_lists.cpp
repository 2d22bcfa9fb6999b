// What comes from outside the user's own hand: list files of every format and addresses
// other programs send. Only local files and network addresses may be opened from them,
// an HLS playlist is one stream, a list has a size limit, and every name from them is
// shown as the text it is.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTextDocument>

#include "formtest.h"
#include "playlist/foreignplaylist.h"
#include "playlist/itemaddress.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"

namespace {

// libmpv opens these by itself; none of them may come from a list.
const char *const kRefused[] = {
    "av://lavfi:testsrc=d=1,split[a][b];[a][b]psnr=stats_file=/home/someone/.bashrc[out0]",
    "AV://lavfi:sine",
    "lavfi://sine",
    "lavf://file:/etc/passwd",
    "ffmpeg://http://h/a",
    "fd://0",
    "fdclose://3",
    "memory://abc",
    "edl://%10%/etc/passwd,0,1",
    "avdevice://v4l2:/dev/video0",
    "av://v4l2:/dev/video0",
    "udp://239.0.0.1:1234",
    "tcp://127.0.0.1:22",
    "unix:///run/user/1000/bus",
    "tls://h:443",
    "ftp://h/a.mkv",
    "sftp://h/a.mkv",
    "smb://h/share/a.mkv",
    "ytdl://x",
    "dvd://",
    "bd://",
    "cdda://",
    "dvb://channel",
    "mf://*.jpg",
    "archive:///tmp/a.zip|/a.mkv",
    "slice://0-10@/dev/zero",
    "null://",
    "data://text/plain,x",
    "x-new://anything",
};

// Local files, however written, and network addresses.
const char *const kAllowed[] = {
    "/m/a.mkv", "rel/a.mkv", "a.mkv", "av:lavfi", "file:///m/a.mkv", "FILE:///m/b.mkv", "file:rel.mkv", "http://h/a.mkv", "HTTPS://h/a.mkv", "rtmp://h/live", "rtmps://h/live", "rtmpe://h/live",
    "rtmpt://h/live", "rtsp://h/cam", "rtsps://h/cam", "mms://h/a", "mmsh://h/a", "mmst://h/a", "rtp://h:5004",
    "srt://h:9000", "rist://h:1968", "dav://h/a.mkv", "davs://h/a.mkv", "webdav://h/a.mkv", "webdavs://h/a.mkv",
};

QStringList Texts(const auto &list)
{
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

} // namespace

TEST(ListEntries, OnlyLocalFilesAndNetworkAddressesMayComeFromAList)
{
    for (const QString &entry : Texts(kRefused))
        EXPECT_FALSE(MayOpenFromList(entry)) << entry.toStdString();
    for (const QString &entry : Texts(kAllowed) + QStringList{"", " av://a blank first: a file of the list's folder"})
        EXPECT_TRUE(MayOpenFromList(entry)) << entry.toStdString();
    EXPECT_EQ(LeftOutEntriesMessage("list.m3u", 2), "2 entries of list.m3u were left out: they are not files or network addresses");
    EXPECT_EQ(LeftOutEntriesMessage("list.m3u", 1), "1 entry of list.m3u was left out: it is not a file or network address");
    EXPECT_EQ(LeftOutEntriesMessage("%1.m3u", 3), "3 entries of %1.m3u were left out: they are not files or network addresses");
}

// Every reader leaves the same entries out, keeping each kept entry's length with it.
TEST(ListEntries, EveryFormatsReaderLeavesOutWhatMayNotComeFromAList)
{
    QTemporaryDir dir;
    const QStringList refused = Texts(kRefused), allowed = Texts(kAllowed);
    QStringList mixed; // refused and allowed in turn
    for (qsizetype i = 0; i < std::max(refused.size(), allowed.size()); ++i) {
        if (i < refused.size())
            mixed << refused[i];
        if (i < allowed.size())
            mixed << allowed[i];
    }

    QByteArray m3u = "#EXTM3U\n", pls = "[playlist]\n", own = QByteArray(PlaylistHeader) + "\r\n";
    for (qsizetype i = 0; i < mixed.size(); ++i) {
        m3u += "#EXTINF:" + QByteArray::number(i + 1) + ",T\n" + mixed[i].toUtf8() + "\n";
        pls += "File" + QByteArray::number(i + 1) + "=" + mixed[i].toUtf8() + "\nLength" + QByteArray::number(i + 1) +
               "=" + QByteArray::number(i + 1) + "\n";
        own += mixed[i].toUtf8() + "\r\n";
    }
    for (const auto &[name, bytes] : {std::pair{"list.m3u", m3u}, {"list.m3u8", m3u}, {"list.pls", pls}, {"list.cvl", own}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(WriteBytes(path, bytes));
        const TPlaylistReadResult read = ReadAnyPlaylistFile(path);
        ASSERT_EQ(read.Status, TPlaylistReadResult::Ok) << read.Error.toStdString();
        EXPECT_EQ(read.LeftOut, refused);
        EXPECT_EQ(read.Items, allowed);
        if (read.LengthsMs.isEmpty())
            continue;
        ASSERT_EQ(read.LengthsMs.size(), read.Items.size());
        for (qsizetype i = 0; i < read.Items.size(); ++i)
            EXPECT_EQ(read.LengthsMs[i], (mixed.indexOf(read.Items[i]) + 1) * 1000) << read.Items[i].toStdString();
    }
}

// A stream's own playlist plays as the one item it is, not as its segments or qualities.
TEST(ListEntries, AnHlsPlaylistIsOneItemTheFileItself)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray bytes;
        bool hls;
    } cases[] = {
        {"media.m3u8", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nseg0.ts\n#EXTINF:4.0,\nseg1.ts\n#EXT-X-ENDLIST\n", true},
        {"master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n"
                        "#EXT-X-STREAM-INF:BANDWIDTH=2400000,RESOLUTION=1280x720\nhigh/index.m3u8\n", true},
        {"lower.m3u", "\xEF\xBB\xBF#extm3u\r\n  #ext-x-targetduration:10\r\nseg.ts\r\n", true},
        {"songs.m3u8", "#EXTM3U\n#EXTINF:61,Song\na.mp3\n#EXTINF:-1,Radio #EXT-X-like title\nhttp://h/live\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsHlsPlaylist(c.bytes), c.hls);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const TPlaylistReadResult read = ReadAnyPlaylistFile(path);
        EXPECT_EQ(read.Status, TPlaylistReadResult::Ok);
        if (c.hls)
            EXPECT_EQ(read.Items, QStringList{path});
        else
            EXPECT_EQ(read.Items, (QStringList{"a.mp3", "http://h/live"}));
    }
}

// No format reads a file larger than any list needs, nor more of one than that.
TEST(ListEntries, EveryFormatHasTheSameSizeLimit)
{
    QTemporaryDir dir;
    for (const char *name : {"big.cvl", "big.m3u", "big.pls"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(PlaylistHeader) + "\r\n/m/a.mkv\r\n[playlist]\nFile1=/m/a.mkv\n");
        ASSERT_TRUE(f.resize(kMaxPlaylistFileBytes + 1)); // sparse: takes no room
        f.close();
        const TPlaylistReadResult read = ReadAnyPlaylistFile(path);
        EXPECT_EQ(read.Status, TPlaylistReadResult::Failed);
        EXPECT_TRUE(read.Error.contains("larger than 16 MB")) << read.Error.toStdString();
        EXPECT_TRUE(read.Items.isEmpty());

        // At the limit it is read.
        ASSERT_TRUE(QFile::resize(path, kMaxPlaylistFileBytes));
        EXPECT_EQ(ReadAnyPlaylistFile(path).Status, TPlaylistReadResult::Ok);
    }
}

namespace {

struct OutsideLists : FormTest {
    QTemporaryDir dir;

    QString Status() { return Find<QStatusBar>("statusBar")->currentMessage(); }
    const TPlaylistModel &List() { return *State().FPlaylist; }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
};

} // namespace

// Opened, dropped, loaded or handed over, a list's refused entries never reach the
// player or the playlist, and the status line says how many of which list were left out.
TEST_F(OutsideLists, ListsLeaveOutWhatMayNotComeFromThemAndSaySo)
{
    const QString good = Write("media/a.mkv", {});
    const QString list = Write("media/list.m3u", "#EXTM3U\n" + QByteArray(kRefused[0]) + "\nfd://0\na.mkv\nhttp://h/live\n");
    Form().OpenItems({list});
    EXPECT_EQ(Loadfiles().size(), 1);
    EXPECT_TRUE(Loadfiles().value(0).contains(good)) << Loadfiles().join('\n').toStdString();
    EXPECT_EQ(List().Items(), (QStringList{good, "http://h/live"}));
    EXPECT_EQ(Status(), "2 entries of list.m3u were left out: they are not files or network addresses");

    const QString own = Write("one.cvl", QByteArray(PlaylistHeader) + "\r\nmemory://x\r\n/m/b.mkv\r\n");
    prompts.OpenAnswers << own;
    Find<QAction>("actionPlaylistLoad")->trigger();
    EXPECT_EQ(List().Items(), QStringList{"/m/b.mkv"});
    EXPECT_EQ(Status(), "1 entry of one.cvl was left out: it is not a file or network address");
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();

    // What the user hands over directly (the command line, a drop, another start) opens as it is.
    fake.ClearCalls();
    Form().OpenItems({"lavfi://sine"});
    EXPECT_EQ(Loadfiles().size(), 1);
    EXPECT_TRUE(Loadfiles().value(0).contains("lavfi://sine"));

    // A local HLS playlist is handed to the player as the one file it is.
    fake.ClearCalls();
    Find<QAction>("actionPlaylistClear")->trigger();
    const QString hls = Write("stream/index.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n#EXT-X-ENDLIST\n");
    Form().OpenItems({hls});
    EXPECT_EQ(Loadfiles().size(), 1);
    EXPECT_TRUE(Loadfiles().value(0).contains(hls)) << Loadfiles().join('\n').toStdString();
    EXPECT_EQ(List().Items(), QStringList{hls});
}

// MPRIS OpenUri: any program on the bus may call it, so it takes what a list may hold.
TEST_F(OutsideLists, AnAddressAnotherProgramSendsIsTakenAsAListEntryIs)
{
    for (const QString &uri : Texts(kRefused)) {
        SCOPED_TRACE(uri.toStdString());
        Find<QStatusBar>("statusBar")->clearMessage();
        Form().OpenSentAddress(uri);
        EXPECT_TRUE(Loadfiles().isEmpty());
        EXPECT_EQ(Status(), "An address another program asked to play was left out: it is not a file or network address");
    }
    EXPECT_EQ(List().Count(), 0);
    const struct {
        const char *uri, *item;
    } opened[] = {{"http://h/a.mkv", "http://h/a.mkv"}, {"rtsp://h/cam", "rtsp://h/cam"}, {"file:///m/a%20b.mkv", "/m/a b.mkv"}};
    for (const auto &c : opened) {
        SCOPED_TRACE(c.uri);
        fake.ClearCalls();
        Form().OpenSentAddress(QString::fromUtf8(c.uri));
        EXPECT_EQ(State().FCurrentFile, c.item);
        EXPECT_EQ(Loadfiles().size(), 1);
    }
}

namespace {

// What a user sees of a text that a widget shows in this format.
QString Seen(const QString &text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Every label and every tooltip that can show, in every window of the program, that holds
// marker but does not show name as it is.
QStringList Misshown(const QString &marker, const QString &name)
{
    QStringList wrong;
    const auto check = [&](const QString &where, const QString &text, Qt::TextFormat format) {
        if (text.contains(marker) && !Seen(text, format).contains(name))
            wrong << where + ": " + text;
    };
    for (QWidget *widget : QApplication::allWidgets()) {
        const QString where = QString::fromLatin1(widget->metaObject()->className()) + ' ' + widget->objectName();
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(where, label->text(), label->textFormat());
        check(where + " tooltip", widget->toolTip(), Qt::AutoText);
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->toolTipsVisible())
            for (QAction *action : menu->actions())
                check(where + " item tooltip", action->toolTip(), Qt::AutoText);
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    check(where + " row tooltip", model->index(row, column).data(Qt::ToolTipRole).toString(), Qt::AutoText);
        }
    }
    return wrong;
}

} // namespace

// Names that look like markup, opened, listed, played and saved as: every label and
// tooltip shows each exactly as it is (Qt would read it as rich text, and an <img> in a
// tooltip loads the file it names when the pointer rests on the row).
TEST_F(OutsideLists, NamesThatLookLikeMarkupAreShownAsTheyAre)
{
    const char *const names[] = {
        "<b>zq1 bold.mkv",
        "<img src=missing.png>zq2.mkv",
        "zq3 &amp; &lt;i&gt; entities.mkv",
        "<qt>zq4  two  blanks.mkv",
        "http://x/<img src=missing.png>zq5",
    };
    int n = 0;
    for (const char *raw : names) {
        const QString name = QString::fromUtf8(raw);
        const QString marker = QStringLiteral("zq%1").arg(++n);
        SCOPED_TRACE(raw);
        const bool local = !IsAddress(name);
        const QString item = local ? Write(name, "media") : name;
        Form().OpenItems({item});
        Loaded();
        EXPECT_EQ(Misshown(marker, name), QStringList());
        if (!local)
            continue;
        // Saved as a name of the same kind: the progress names it.
        prompts.SaveAnswers = {dir.filePath("<i>" + marker + " copy.mkv")};
        Find<QAction>("actionFileSaveAs")->trigger();
        EXPECT_EQ(Misshown(marker + " copy", "<i>" + marker + " copy.mkv"), QStringList());
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
        EXPECT_TRUE(QFile::exists(dir.filePath("<i>" + marker + " copy.mkv")));
    }
    EXPECT_EQ(List().Count(), 5);
}
