// The media list and what is made from it; folder expansion: media files only, natural
// name order, depth first, link loops.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "playlist/medialist.h"
#include "playlist/playlistfolder.h"
#include "testsupport.h"

namespace {

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Paths relative to root, for readable expectations.
QStringList Relative(const QString &root, const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << (p.startsWith(root + QLatin1Char('/')) ? p.mid(root.size() + 1) : p);
    return out;
}

} // namespace

TEST(PlaylistFolder, MediaFilesInNaturalOrderWithSubFoldersWhereMet)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    QDir d(root);
    ASSERT_TRUE(d.mkpath(QStringLiteral("b-sub/inner")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("empty")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("only-text")));
    // What a film or album folder holds beside its media: none of it is played.
    for (const char *name : {"c.mkv", "readme.txt", "cover.jpg", "b.png", "clip.srt", "zz", "mkv", "notes.mkv.txt",
                             "list.cvl", "album.m3u", ".hidden", "only-text/a.txt"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));
    // Extensions in any letter case; a hidden file is a file like any other.
    for (const char *name : {"A.MKV", "d.Mp3", ".e.webm", "f.m4a", "g.wmv", "h.flac"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));
    for (const char *name : {"b-sub/clip10.mkv", "b-sub/clip2.mkv", "b-sub/Clip1.mkv", "b-sub/inner/x.ogg",
                             "b-sub/inner/x.nfo"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));

    const QStringList expected{
        ".e.webm", "A.MKV", "b-sub/Clip1.mkv", "b-sub/clip2.mkv", "b-sub/clip10.mkv", "b-sub/inner/x.ogg",
        "c.mkv",   "d.Mp3", "f.m4a",           "g.wmv",           "h.flac",
    };
    EXPECT_EQ(Relative(root, ListFolderEntries(root)), expected);
    // A folder named with a trailing separator gives the same paths.
    EXPECT_EQ(Relative(root, ListFolderEntries(root + QLatin1Char('/'))), expected);

    // Nothing from a folder that is not there, not a folder, or without media.
    EXPECT_EQ(ListFolderEntries(root + QStringLiteral("/missing")), QStringList());
    EXPECT_EQ(ListFolderEntries(root + QStringLiteral("/c.mkv")), QStringList());
    EXPECT_EQ(ListFolderEntries(root + QStringLiteral("/only-text")), QStringList());
}

TEST(PlaylistFolder, NaturalOrderIgnoringCase)
{
    // Each row: names made in this order, and the order the folder lists them in.
    const struct {
        QStringList Made;
        QStringList Listed;
    } rows[] = {
        {{"clip10.mkv", "clip2.mkv", "clip1.mkv"}, {"clip1.mkv", "clip2.mkv", "clip10.mkv"}},
        {{"Ep 10.mkv", "ep 9.mkv", "EP 100.mkv"}, {"ep 9.mkv", "Ep 10.mkv", "EP 100.mkv"}},
        // Zero-padded and plain numbers side by side; the padded one first on a tie.
        {{"s1e10.mkv", "s1e02.mkv", "s1e2.mkv", "s01e03.mkv"}, {"s1e02.mkv", "s1e2.mkv", "s01e03.mkv", "s1e10.mkv"}},
        // Numbers longer than any integer type.
        {{"x123456789012345678901234567891.mkv", "x123456789012345678901234567890.mkv", "x9.mkv"},
         {"x9.mkv", "x123456789012345678901234567890.mkv", "x123456789012345678901234567891.mkv"}},
        // The end of a stem before digits that go on; other marks by their code.
        {{"clip2-b.mkv", "clip-a.mkv", "clip.mkv", "clip2.mkv"}, {"clip-a.mkv", "clip.mkv", "clip2-b.mkv", "clip2.mkv"}},
        // Letter case only breaks ties, so the order is stable.
        {{"b.mkv", "B.mkv", "a.mkv", "A.mkv"}, {"A.mkv", "a.mkv", "B.mkv", "b.mkv"}},
    };
    for (const auto &row : rows) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        for (const QString &name : row.Made)
            Touch(tmp.filePath(name));
        EXPECT_EQ(Relative(tmp.path(), ListFolderEntries(tmp.path())), row.Listed) << row.Made.join(' ').toStdString();
    }
}

TEST(PlaylistFolder, FolderReachedTwiceThroughLinksIsExpandedOnce)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    QDir d(root);
    ASSERT_TRUE(d.mkpath(QStringLiteral("a/deep")));
    Touch(root + QStringLiteral("/a/one.mkv"));
    Touch(root + QStringLiteral("/a/deep/two.mkv"));
    // A loop back to the top, a second way into "a", and a dangling link.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/a/deep/loop")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/b-again")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/c-dangling.mkv")));

    EXPECT_EQ(Relative(root, ListFolderEntries(root)),
              (QStringList{"a/deep/two.mkv", "a/one.mkv", "c-dangling.mkv"}));

    // Entered through a link, entries carry the link's path.
    EXPECT_EQ(Relative(root, ListFolderEntries(root + QStringLiteral("/b-again"))),
              (QStringList{"b-again/deep/loop/c-dangling.mkv", "b-again/deep/two.mkv", "b-again/one.mkv"}));
}

TEST(PlaylistFolder, ExpandReplacesFoldersByTheirEntries)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("f")));
    Touch(root + QStringLiteral("/f/10.mkv"));
    Touch(root + QStringLiteral("/f/2.mkv"));
    Touch(root + QStringLiteral("/f/readme.txt"));
    Touch(root + QStringLiteral("/file.mkv"));

    const QString url = QStringLiteral("https://example.org/watch?v=1");
    const QStringList texts{root + QStringLiteral("/file.mkv"), url, root + QStringLiteral("/f"), QString(),
                            root + QStringLiteral("/missing.mkv")};
    EXPECT_EQ(Relative(root, ExpandPlaylistTexts(texts)),
              (QStringList{"file.mkv", url, "f/2.mkv", "f/10.mkv", QString(), "missing.mkv"}));
    EXPECT_TRUE(IsFolder(root));
    EXPECT_FALSE(IsFolder(root + QStringLiteral("/file.mkv")));
    EXPECT_FALSE(IsFolder(url));
    EXPECT_FALSE(IsFolder(QString()));
}

TEST(MediaList, OneListForTheDesktopEntryTheOpenDialogAndFolders)
{
    // Types the desktop hands to a video player, among them ones once left out.
    const QStringList mime = MediaMimeTypes();
    for (const char *type : {"video/mp4", "video/x-matroska", "video/webm", "video/x-msvideo", "video/quicktime",
                             "video/mpeg", "video/x-ms-wmv", "audio/mpeg", "audio/mp4", "audio/flac", "audio/ogg",
                             "audio/x-wav", "audio/x-mpegurl"})
        EXPECT_TRUE(mime.contains(QLatin1String(type))) << type;
    EXPECT_EQ(QStringList(mime).removeDuplicates(), 0);

    // Extensions are kept in lower case without a dot: the folder filter relies on it.
    for (const TMediaType &t : MediaTypes()) {
        const QString e = QString::fromLatin1(t.Extension);
        EXPECT_TRUE(!e.isEmpty() && e == e.toLower() && !e.contains('.')) << t.Extension;
        EXPECT_EQ(QString::fromLatin1(t.MimeType).count('/'), 1) << t.MimeType;
    }

    // The desktop entry the build made offers exactly the list's types.
    QFile entry(QStringLiteral(DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text)) << DESKTOP_ENTRY;
    QStringList lines;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n'))
        if (line.startsWith(QLatin1String("MimeType=")))
            lines << line;
    EXPECT_EQ(lines, QStringList{QStringLiteral("MimeType=") + mime.join(';') + ';'});

    // The Open dialog offers every extension: all media first, then by kind, then every file.
    const QString filter = QtFilterFromPipeFilter(MediaOpenFilter());
    QStringList names;
    for (const QString &entry : filter.split(QStringLiteral(";;")))
        names << entry.left(entry.indexOf(QStringLiteral(" (")));
    EXPECT_EQ(names, (QStringList{"Media files", "Video files", "Audio files", "Playlists", "All files"}));
    EXPECT_TRUE(filter.endsWith(QLatin1String("All files (*)"))) << filter.toStdString();
    const QString all = filter.section(QStringLiteral(";;"), 0, 0);
    const QStringList masks = all.mid(all.indexOf('(') + 1).chopped(1).split(' ');
    for (const TMediaType &t : MediaTypes())
        EXPECT_TRUE(masks.contains(QStringLiteral("*.") + QLatin1String(t.Extension))) << t.Extension;
}

TEST(MediaList, MediaFileNamesByExtensionInAnyCase)
{
    const struct {
        const char *Name;
        bool Media;
    } rows[] = {
        {"film.mkv", true},   {"FILM.MKV", true},     {"song.Mp3", true},     {"a.b.c.webm", true},
        {".hidden.flac", true}, {"track.m4a", true},  {"old.wmv", true},      {"clip.ts", true},
        {"readme.txt", false}, {"cover.jpg", false},  {"clip.srt", false},    {"mkv", false},
        {"film.mkv.part", false}, {"film.", false},   {"list.cvl", false},
        // Playlists in a folder list the files beside them: not added a second time.
        {"album.m3u", false}, {"live.M3U8", false},   {"radio.pls", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(IsMediaFileName(QString::fromUtf8(row.Name)), row.Media) << row.Name;
}
