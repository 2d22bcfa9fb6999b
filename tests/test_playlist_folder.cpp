// Folder expansion: name order, depth first, every kind of entry, link loops.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(PlaylistFolder, EntriesInNameOrderWithSubFoldersWhereMet)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    QDir d(root);
    ASSERT_TRUE(d.mkpath(QStringLiteral("b-sub/inner")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("empty")));
    for (const char *name : {"c.mkv", "A.txt", "b.png", ".hidden", "zz"})
        Touch(root + QLatin1Char('/') + QLatin1String(name));
    Touch(root + QStringLiteral("/b-sub/2.mkv"));
    Touch(root + QStringLiteral("/b-sub/10.mkv"));
    Touch(root + QStringLiteral("/b-sub/inner/x"));

    const QStringList expected{
        ".hidden", "A.txt", "b-sub/10.mkv", "b-sub/2.mkv", "b-sub/inner/x", "b.png", "c.mkv", "zz",
    };
    EXPECT_EQ(Relative(root, ListFolderEntries(root)), expected);
    // A folder named with a trailing separator gives the same paths.
    EXPECT_EQ(Relative(root, ListFolderEntries(root + QLatin1Char('/'))), expected);

    // Letter case only breaks ties, so the order is stable.
    QTemporaryDir cased;
    for (const char *name : {"b", "B", "a", "A"})
        Touch(cased.path() + QLatin1Char('/') + QLatin1String(name));
    EXPECT_EQ(Relative(cased.path(), ListFolderEntries(cased.path())), (QStringList{"A", "a", "B", "b"}));

    // Nothing from a folder that is not there or not a folder.
    EXPECT_EQ(ListFolderEntries(root + QStringLiteral("/missing")), QStringList());
    EXPECT_EQ(ListFolderEntries(root + QStringLiteral("/c.mkv")), QStringList());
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
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/c-dangling")));

    EXPECT_EQ(Relative(root, ListFolderEntries(root)),
              (QStringList{"a/deep/two.mkv", "a/one.mkv", "c-dangling"}));

    // Entered through a link, entries carry the link's path.
    EXPECT_EQ(Relative(root, ListFolderEntries(root + QStringLiteral("/b-again"))),
              (QStringList{"b-again/deep/loop/c-dangling", "b-again/deep/two.mkv", "b-again/one.mkv"}));
}

TEST(PlaylistFolder, ExpandReplacesFoldersByTheirEntries)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("f")));
    Touch(root + QStringLiteral("/f/2"));
    Touch(root + QStringLiteral("/f/1"));
    Touch(root + QStringLiteral("/file.mkv"));

    const QString url = QStringLiteral("https://example.org/watch?v=1");
    const QStringList texts{root + QStringLiteral("/file.mkv"), url, root + QStringLiteral("/f"), QString(),
                            root + QStringLiteral("/missing.mkv")};
    EXPECT_EQ(Relative(root, ExpandPlaylistTexts(texts)),
              (QStringList{"file.mkv", url, "f/1", "f/2", QString(), "missing.mkv"}));
    EXPECT_TRUE(IsFolder(root));
    EXPECT_FALSE(IsFolder(root + QStringLiteral("/file.mkv")));
    EXPECT_FALSE(IsFolder(url));
    EXPECT_FALSE(IsFolder(QString()));
}
