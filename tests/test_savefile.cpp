// The write path every save goes through: which file a path with links stands for, and
// what a write that fails leaves behind, in a folder that takes new files and in one
// that does not.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <deque>
#include <unistd.h>

#include "platform/savefile.h"
#include "testsupport.h"

namespace {

QString LinkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QString::fromLocal8Bit(buffer, n);
}

// Every name below root with what it is: "name" a file, "name/" a folder, "name -> text"
// a link and what it says.
QStringList Layout(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            names << name + QStringLiteral(" -> ") + LinkText(info.filePath());
        else
            names << (info.isDir() ? name + QLatin1Char('/') : name);
    }
    names.sort();
    return names;
}

// Makes a layout from lines "d:folder", "f:file" (holding "old") and "l:link=text",
// where "@" in a link's text stands for the root.
void Make(const QString &root, const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString what = line.mid(2);
        const QString path = root + QLatin1Char('/') + what.section(QLatin1Char('='), 0, 0);
        if (line.startsWith(QLatin1String("d:")))
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
        else if (line.startsWith(QLatin1String("f:")))
            ASSERT_TRUE(WriteBytes(path, "old")) << path.toStdString();
        else
            ASSERT_EQ(::symlink(QFile::encodeName(what.section(QLatin1Char('='), 1).replace(QLatin1Char('@'), root)).constData(),
                                QFile::encodeName(path).constData()),
                      0)
                << path.toStdString();
    }
}

} // namespace

// A save through links lands in the file they lead to, wherever the system says that
// is; the links stay links. Where the chain ends at no file, the file is made where the
// last link says, in a folder that is there.
TEST(SaveFile, LinksLeadToTheRealFile)
{
    struct Case {
        const char *name;
        QStringList layout;
        QString written;
        QString lands; // empty: the save fails and nothing changes
    } const cases[] = {
        {"a plain file", {"f:a.txt"}, "a.txt", "a.txt"},
        {"a link", {"d:data", "f:data/a.txt", "l:a.txt=data/a.txt"}, "a.txt", "data/a.txt"},
        {"a chain of links", {"d:data", "f:data/a.txt", "l:y=data/a.txt", "l:x=y"}, "x", "data/a.txt"},
        {"a chain through an absolute link", {"d:data", "f:data/a.txt", "l:y=data/a.txt", "l:x=@/y"}, "x", "data/a.txt"},
        // ".." in the link is above where the link really is, not above how it was reached.
        {"a relative link reached through a linked folder",
         {"d:deep/inner", "f:deep/a.txt", "l:in=deep/inner", "l:deep/inner/a.txt=../a.txt"}, "in/a.txt", "deep/a.txt"},
        {"a linked folder inside a relative link",
         {"d:deep/inner", "f:deep/a.txt", "l:in=deep/inner", "l:b.txt=in/../a.txt"}, "b.txt", "deep/a.txt"},
        {"a link to no file yet", {"d:data", "l:a.txt=data/new.txt"}, "a.txt", "data/new.txt"},
        {"a link to no file yet, reached through a linked folder",
         {"d:deep/inner", "l:in=deep/inner", "l:deep/inner/n.txt=../made.txt"}, "in/n.txt", "deep/made.txt"},
        {"a loop of links", {"l:a=b", "l:b=a"}, "a", ""},
        {"a link to a folder", {"d:data", "l:a=data"}, "a", ""},
        // The folder a link points into is not made: it may be a drive not mounted yet.
        {"a link into a folder that is not there", {"l:a=gone/a.txt"}, "a", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Make(dir.path(), c.layout);
        QStringList expected = Layout(dir.path());
        QString error;
        const bool saved = platform::WriteWholeFile(dir.filePath(c.written), "new", &error, platform::kOwnFile);
        if (c.lands.isEmpty()) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_TRUE(saved) << error.toStdString();
            EXPECT_EQ(ReadAll(dir.filePath(c.lands)), "new");
            if (!expected.contains(c.lands)) {
                expected << c.lands;
                expected.sort();
            }
        }
        EXPECT_EQ(Layout(dir.path()), expected);
    }
}

// A folder that takes no new file gets its file rewritten in place; a file whose name
// is at the length limit does not need that. Either way a write that fails part way (a
// full disk, here a file-size limit) leaves the old content whole.
TEST(SaveFile, AFailedWriteLeavesTheOldContentWhole)
{
    const QByteArray small(100, 'o'), mid(6000, 'o'), large(10000, 'o');
    struct Case {
        const char *name;
        bool refusing; // else a name at the length limit in a folder that takes new files
        QByteArray old, fresh;
        qint64 limit; // 0: room enough
        bool saved;
    } const cases[] = {
        {"in place, growing past a full disk", true, mid, QByteArray(10000, 'n'), 8192, false},
        {"in place, shrinking, the disk full near the start", true, large, QByteArray(9000, 'n'), 4096, false},
        {"in place, growing with room", true, small, QByteArray(300, 'n'), 0, true},
        {"in place, shrinking with room", true, mid, QByteArray(300, 'n'), 0, true},
        {"a name at the length limit, the disk full", false, mid, QByteArray(10000, 'n'), 8192, false},
        {"a name at the length limit with room", false, mid, QByteArray(300, 'n'), 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFolderRefusingNewFiles> refusing;
        QTemporaryDir plain;
        QString path;
        if (c.refusing) {
            refusing = std::make_unique<TFolderRefusingNewFiles>(QStringLiteral(".ini"), c.old);
            path = refusing->FilePath();
            ASSERT_FALSE(WriteBytes(refusing->Folder() + QStringLiteral("/probe"), "x"));
        } else {
            const long nameMax = pathconf(QFile::encodeName(plain.path()).constData(), _PC_NAME_MAX);
            path = plain.filePath(QString(int(nameMax) - 4, QLatin1Char('n')) + QStringLiteral(".ini"));
            ASSERT_TRUE(WriteBytes(path, c.old));
        }
        QString error;
        bool saved = false;
        {
            std::unique_ptr<TFileSizeLimit> limit;
            if (c.limit > 0) {
                limit = std::make_unique<TFileSizeLimit>(c.limit);
                ASSERT_TRUE(limit->Ok());
            }
            saved = platform::WriteWholeFile(path, c.fresh, &error, platform::kOwnFile);
        }
        EXPECT_EQ(saved, c.saved) << error.toStdString();
        EXPECT_EQ(ReadAll(path), c.saved ? c.fresh : c.old);
        EXPECT_EQ(saved, error.isEmpty()) << error.toStdString();
        // Nothing beside it: no temporary, no piece.
        const QString folder = QFileInfo(path).path();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(path).fileName()});
    }
}

// A write that takes some bytes is asked again for the rest; one that takes none and
// reports nothing will take none the next time either.
TEST(SaveFile, WritesGoOnAfterPartsAndStopAtNothing)
{
    struct Case {
        const char *name;
        std::deque<ssize_t> answers; // bytes taken; below zero: that errno
        int error;
        qint64 written;
        int calls;
    } const cases[] = {
        {"all at once", {10}, 0, 10, 1},
        {"in parts", {3, 2, 5}, 0, 10, 3},
        {"interrupted", {-EINTR, 10}, 0, 10, 2},
        {"a full disk after some", {4, -ENOSPC}, ENOSPC, 4, 2},
        {"nothing taken", {0, 0, 0, 10}, EIO, 0, 1},
        {"nothing taken after some", {6, 0, 4}, EIO, 6, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<ssize_t> answers = c.answers;
        int calls = 0;
        qint64 written = -1;
        const int error = platform::WriteAll(
            [&](const char *, size_t size, qint64 at) -> ssize_t {
                ++calls;
                EXPECT_EQ(qint64(size) + at, 10);
                // Past the script, a stand-in for asking forever.
                if (answers.empty() || calls > 100) {
                    errno = E2BIG;
                    return -1;
                }
                const ssize_t n = answers.front();
                answers.pop_front();
                if (n < 0)
                    errno = int(-n);
                return n < 0 ? -1 : n;
            },
            QByteArrayView("0123456789"), &written);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(calls, c.calls);
    }
}
