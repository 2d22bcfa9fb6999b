// The playlist file: exact bytes written, what is accepted on reading, and files that
// cannot be read or written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "playlist/foreignplaylist.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"

namespace {

QByteArray Utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder enc(encoding, QStringConverter::Flag::WriteBom);
    return enc.encode(text);
}

} // namespace

TEST(PlaylistFile, WritesHeaderAndItemsAsUtf8WithCrLf)
{
    struct TCase {
        QStringList Items;
        QByteArray Bytes;
    };
    const TCase cases[] = {
        {{"A", "B"}, "**CVP Playlist**\r\nA\r\nB\r\n"},
        {{}, "**CVP Playlist**\r\n"},
        {{"", " x "}, "**CVP Playlist**\r\n\r\n x \r\n"},
        {{QString::fromUtf8("/m/\xC3\xA9t\xC3\xA9 \xE2\x99\xAA.mkv")}, "**CVP Playlist**\r\n/m/\xC3\xA9t\xC3\xA9 \xE2\x99\xAA.mkv\r\n"},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(EncodePlaylist(c.Items), c.Bytes);
        EXPECT_EQ(DecodePlaylist(c.Bytes), std::optional<QStringList>(c.Items)) << c.Bytes.toStdString();
    }
}

TEST(PlaylistFile, ReadsByteOrderMarksAndEveryLineEnd)
{
    const std::optional<QStringList> invalid;
    const QString header = QStringLiteral("**CVP Playlist**");
    struct TCase {
        const char *Name;
        QByteArray Bytes;
        std::optional<QStringList> Items;
    };
    const TCase cases[] = {
        {"utf-8 bom", "\xEF\xBB\xBF**CVP Playlist**\r\nA\r\n", QStringList{"A"}},
        {"utf-16 le bom", Utf16(header + "\r\n/v/\u00e9.mkv\r\n", QStringConverter::Utf16LE), QStringList{"/v/\u00e9.mkv"}},
        {"utf-16 be bom", Utf16(header + "\nA\nB", QStringConverter::Utf16BE), QStringList{"A", "B"}},
        {"lf only", "**CVP Playlist**\nA\nB\n", QStringList{"A", "B"}},
        {"cr only", "**CVP Playlist**\rA\rB\r", QStringList{"A", "B"}},
        {"mixed, no final break", "**CVP Playlist**\r\nA\nB\rC", QStringList{"A", "B", "C"}},
        {"empty lines kept", "**CVP Playlist**\r\nA\r\n\r\nB\r\n\r\n", QStringList{"A", "", "B", ""}},
        {"lf then cr is two breaks", "**CVP Playlist**\nA\n\r", QStringList{"A", ""}},
        {"blanks kept", "**CVP Playlist**\r\n A \r\n\t\r\n", QStringList{" A ", "\t"}},
        {"header only, no break", "**CVP Playlist**", QStringList{}},
        {"empty file", "", invalid},
        {"only a break", "\r\n", invalid},
        {"header in other case", "**cvp playlist**\r\nA\r\n", invalid},
        {"header with trailing blank", "**CVP Playlist** \r\nA\r\n", invalid},
        {"header with leading blank", " **CVP Playlist**\r\nA\r\n", invalid},
        {"header not first", "\r\n**CVP Playlist**\r\nA\r\n", invalid},
        {"second bom is text", "\xEF\xBB\xBF\xEF\xBB\xBF**CVP Playlist**\r\n", invalid},
        {"binary junk", QByteArray("\x00\x01\xFF\xFE\x80\x81\r\n\x7F", 9), invalid},
        {"utf-16 without bom", QByteArray("*\0*\0C\0V\0P\0", 10), invalid},
        // Found by fuzzing: an unpaired surrogate and a cut-off last character read as
        // replacement characters, so the items are what a save writes back.
        {"utf-16 unpaired surrogate, odd byte at the end",
         Utf16(header + "\n", QStringConverter::Utf16BE) + QByteArray("\xDD\xDD\0b\0", 5), QStringList{"\uFFFDb\uFFFD"}},
        {"utf-16 high surrogate last", Utf16(header + "\n", QStringConverter::Utf16LE) + QByteArray("a\0\x3D\xD8", 4),
         QStringList{"a\uFFFD"}},
        {"utf-8 cut off at the end", "**CVP Playlist**\r\nA\xC3", QStringList{"A\uFFFD"}},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(DecodePlaylist(c.Bytes), c.Items) << c.Name;
        if (c.Items) { // what was read is what a save writes back
            EXPECT_EQ(DecodePlaylist(EncodePlaylist(*c.Items)), c.Items) << c.Name;
        }
    }
}

TEST(PlaylistFile, FilesRoundTripAndFailuresNameTheFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("list.cvl"));
    const QStringList items{"/v/a.mkv", "", "https://example.org/watch?v=1", "/v/trailing blank "};

    EXPECT_TRUE(WritePlaylistFile(path, items).Saved);
    TPlaylistReadResult read = ReadPlaylistFile(path);
    EXPECT_EQ(read.Status, TPlaylistReadResult::Ok);
    EXPECT_EQ(read.Items, items);
    EXPECT_EQ(read.Error, QString());

    // Replacing a longer file leaves nothing of it behind.
    EXPECT_TRUE(WritePlaylistFile(path, {"B"}).Saved);
    EXPECT_EQ(ReadAll(path), QByteArray("**CVP Playlist**\r\nB\r\n"));

    // Unreadable: the message names the file and the reason.
    const QString missing = tmp.filePath(QStringLiteral("missing.cvl"));
    read = ReadPlaylistFile(missing);
    EXPECT_EQ(read.Status, TPlaylistReadResult::Failed);
    EXPECT_TRUE(read.Error.contains(missing)) << read.Error.toStdString();
    EXPECT_TRUE(read.Error.contains(QStringLiteral("No such file"))) << read.Error.toStdString();

    // Unwritable place.
    const QString noFolder = tmp.filePath(QStringLiteral("no/such/folder/list.cvl"));
    const TPlaylistWriteResult failed = WritePlaylistFile(noFolder, items);
    EXPECT_FALSE(failed.Saved);
    EXPECT_TRUE(failed.Message.contains(noFolder)) << failed.Message.toStdString();
    EXPECT_FALSE(QFile::exists(noFolder));

    // A large file that is not a playlist is rejected from its first bytes.
    const QString big = tmp.filePath(QStringLiteral("movie.mkv"));
    ASSERT_TRUE(WriteBytes(big, QByteArray(8 << 20, '\x1A')));
    EXPECT_EQ(ReadPlaylistFile(big).Status, TPlaylistReadResult::InvalidFormat);
    ASSERT_TRUE(WriteBytes(big, "**CVP Playlist**  and more\r\n"));
    EXPECT_EQ(ReadPlaylistFile(big).Status, TPlaylistReadResult::InvalidFormat);
}

TEST(PlaylistFile, FailedSaveLeavesTheOldFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("keep.cvl"));
    const QByteArray old = "**CVP Playlist**\r\nold\r\n";
    ASSERT_TRUE(WriteBytes(path, old));

    // The disk refuses the bytes half way (a file-size limit works even for root).
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("/v/item-%1.mkv").arg(i);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = WritePlaylistFile(path, many).Message;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"keep.cvl"}); // no temporary left
}

// Items the file cannot hold as one line each are left out and named; the rest is saved.
TEST(PlaylistFile, ItemsThatCannotBeOneLineAreSkippedAndNamed)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("list.cvl"));
    const QString loneSurrogate = QStringLiteral("/v/half ") + QChar(0xD800) + QStringLiteral(".mkv");
    const QString pair = QStringLiteral("/v/emoji ") + QString::fromUtf16(u"\U0001F600") + QStringLiteral(".mkv");
    const QStringList items{"/v/a.mkv", "/v/line\nbreak.mkv", loneSurrogate, "/v/cr\rhere.mkv", pair};

    const TPlaylistWriteResult result = WritePlaylistFile(path, items);
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(result.Skipped, (QStringList{"/v/line\nbreak.mkv", loneSurrogate, "/v/cr\rhere.mkv"}));
    EXPECT_EQ(ReadAll(path), QByteArray("**CVP Playlist**\r\n/v/a.mkv\r\n") + pair.toUtf8() + "\r\n");
    for (const char *named : {"/v/line", "break.mkv", "/v/half ", "/v/cr"})
        EXPECT_TRUE(result.Message.contains(QLatin1String(named))) << named << " in " << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(path));

    // Nothing skipped: nothing to say.
    EXPECT_TRUE(WritePlaylistFile(path, {"/v/a.mkv", pair}).Message.isEmpty());
}

// A folder that takes no new file: the file in it is rewritten in place; a new file
// there fails with the reason.
TEST(PlaylistFile, FolderThatRefusesATemporaryFileStillTakesTheSave)
{
    TFolderRefusingNewFiles folder(QStringLiteral(".cvl"), "**CVP Playlist**\r\nold and longer\r\n");
    const TPlaylistWriteResult result = WritePlaylistFile(folder.FilePath(), {"new"});
    EXPECT_TRUE(result.Saved) << result.Message.toStdString();
    EXPECT_EQ(folder.Content(), QByteArray("**CVP Playlist**\r\nnew\r\n"));
    EXPECT_EQ(folder.Entries().size(), 1);

    // Root may add files to any folder: the refusal is seen as an unprivileged user.
    if (geteuid() == 0) {
        ExpectThisTestPassesAsAnUnprivilegedUser();
        return;
    }
    const QString beside = QFileInfo(folder.FilePath()).dir().filePath(QStringLiteral("other.cvl"));
    const TPlaylistWriteResult failed = WritePlaylistFile(beside, {"x"});
    EXPECT_FALSE(failed.Saved);
    EXPECT_TRUE(failed.Message.contains(beside)) << failed.Message.toStdString();
}

// Other players' lists: each entry with the title and length its #EXTINF or TitleN and
// LengthN give; comments, blank lines and odd values are passed over.
TEST(ForeignPlaylist, M3uAndPlsEntries)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QVector<TListEntry> entries;
    };
    const Case m3u[] = {
        {"extended", "#EXTM3U\r\n#EXTINF:123,Artist - Song\r\nmusic/a.mp3\r\n#EXTINF:-1,Radio\r\nhttp://host/live\r\n",
         {{"music/a.mp3", "Artist - Song", 123000}, {"http://host/live", "Radio", -1}}},
        {"plain, blanks and comments", "a.mkv\n\n# note\n  b.mkv  \n", {{"a.mkv", "", -1}, {"b.mkv", "", -1}}},
        {"attributes and a bad length", "#EXTINF:12.5 tvg-id=\"x\",Title, with comma\nc.mkv\n#EXTINF:abc,T\nd.mkv\n",
         {{"c.mkv", "Title, with comma", 12500}, {"d.mkv", "T", -1}}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF/m/caf\xC3\xA9.mkv\n", {{"/m/caf\u00e9.mkv", "", -1}}},
        {"Latin-1 from an older list", "/m/caf\xE9.mkv\n", {{"/m/caf\u00e9.mkv", "", -1}}},
        {"an EXTINF with no entry after it", "#EXTINF:5,Lost\n", {}},
    };
    for (const Case &c : m3u)
        EXPECT_EQ(DecodeM3u(c.bytes), c.entries) << c.name;

    const QByteArray pls = "[playlist]\nFile2=b.mp3\nTitle2=B\nFile1=a.mp3\nLength1=61\nLength2=-1\nFile0=zero\n"
                           "FileX=x\nNumberOfEntries=2\n[other]\nFile3=elsewhere\n";
    EXPECT_EQ(DecodePls(pls), (QVector<TListEntry>{{"a.mp3", "", 61000}, {"b.mp3", "B", -1}}));
    EXPECT_TRUE(DecodePls("File1=a.mp3\n").isEmpty()); // outside [playlist]

    // Written as extended M3U in UTF-8; what cannot be one line is left out.
    const QVector<TListEntry> written{{"/m/caf\u00e9.mkv", "caf\u00e9", 61400}, {"http://h/x", "", -1}, {"bad\nitem", "", -1}};
    EXPECT_EQ(EncodeM3u(written), QByteArray("#EXTM3U\n#EXTINF:61,caf\xC3\xA9\n/m/caf\xC3\xA9.mkv\n#EXTINF:-1,\nhttp://h/x\n"));
    EXPECT_EQ(DecodeM3u(EncodeM3u(written)), (QVector<TListEntry>{{"/m/caf\u00e9.mkv", "caf\u00e9", 61000}, {"http://h/x", "", -1}}));
    // What would not read back as itself is left out and said; a title that cannot be one line is dropped alone.
    QStringList leftOut;
    const QVector<TListEntry> awkward{{"bad\nitem", "", -1}, {"/m/a.mkv ", "", -1}, {"#1.mkv", "", -1},
                                      {"", "", -1},          {"/m/b.mkv", "two\nlines", 2000}};
    EXPECT_EQ(EncodeM3u(awkward, &leftOut), QByteArray("#EXTM3U\n#EXTINF:2,\n/m/b.mkv\n"));
    EXPECT_EQ(leftOut, (QStringList{"bad\nitem", "/m/a.mkv ", "#1.mkv", ""}));

    const struct {
        const char *path;
        TListFormat format;
        bool playlist;
    } names[] = {{"a.M3U", TListFormat::M3u, true}, {"a.m3u8", TListFormat::M3u, true}, {"a.pls", TListFormat::Pls, true},
                 {"a.cvl", TListFormat::Own, true}, {"a.mkv", TListFormat::Own, false}};
    for (const auto &n : names) {
        EXPECT_EQ(ListFormatOf(n.path), n.format) << n.path;
        EXPECT_EQ(IsPlaylistFileName(n.path), n.playlist) << n.path;
    }
}

TEST(ForeignPlaylist, FilesReadByTheirExtensionAndWrittenAsM3u)
{
    QTemporaryDir dir;
    const QString m3u = dir.filePath("list.m3u8");
    const TPlaylistWriteResult written = WriteM3uFile(m3u, {{"/m/a.mkv", "a", 5000}, {"rel/b.mkv", "", -1}});
    ASSERT_TRUE(written.Saved) << written.Message.toStdString();
    const TPlaylistReadResult read = ReadAnyPlaylistFile(m3u);
    EXPECT_EQ(read.Status, TPlaylistReadResult::Ok);
    EXPECT_EQ(read.Items, (QStringList{"/m/a.mkv", "rel/b.mkv"}));
    EXPECT_EQ(read.LengthsMs, (QVector<qint64>{5000, -1}));
    const TPlaylistWriteResult partly = WriteM3uFile(dir.filePath("partly.m3u"), {{"/m/a.mkv", "a", 5000}, {"#b.mkv", "", -1}});
    EXPECT_TRUE(partly.Saved);
    EXPECT_EQ(partly.Skipped, QStringList{"#b.mkv"});
    EXPECT_TRUE(partly.Message.contains("\"#b.mkv\"")) << partly.Message.toStdString();

    const TPlaylistReadResult missing = ReadAnyPlaylistFile(dir.filePath("gone.pls"));
    EXPECT_EQ(missing.Status, TPlaylistReadResult::Failed);
    EXPECT_TRUE(missing.Error.contains("gone.pls")) << missing.Error.toStdString();
    // The program's own format still goes through its own reader.
    ASSERT_TRUE(WritePlaylistFile(dir.filePath("own.cvl"), {"/m/x.mkv"}).Saved);
    EXPECT_EQ(ReadAnyPlaylistFile(dir.filePath("own.cvl")).Items, QStringList{"/m/x.mkv"});
}
