#include "playlist/playlistfolder.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "playlist/medialist.h"

namespace {

struct TEntry {
    QString Name;
    QString SortKey;
    bool Folder = false;
};

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Compares a and b as people number files: a run of digits counts as its number
// ("clip2" before "clip10"), everything else by character. Runs of any length compare
// without overflow: by the count of significant digits, then digit by digit. Equal
// numbers written differently ("02", "2") compare equal here.
int NaturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && IsAsciiDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsAsciiDigit(b[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            if (const int c = a.mid(i, ei - i).compare(b.mid(j, ej - j)); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}

// Name order as the desktop shows it: letter case ignored, numbers by value; ties
// broken by the text and then the exact name, so the order is the same on every run.
bool NameOrder(const TEntry &a, const TEntry &b)
{
    if (const int c = NaturalCompare(a.SortKey, b.SortKey); c != 0)
        return c < 0;
    if (const int c = a.SortKey.compare(b.SortKey); c != 0)
        return c < 0;
    return a.Name < b.Name;
}

// The sub-folders and media files of folder, in name order.
std::vector<TEntry> SortedEntries(const QString &folder)
{
    std::vector<TEntry> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        TEntry e;
        e.Name = it.fileName();
        e.Folder = it.fileInfo().isDir(); // follows symbolic links
        if (!e.Folder && !IsMediaFileName(e.Name))
            continue;
        e.SortKey = e.Name.toCaseFolded();
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), NameOrder);
    return entries;
}

QString FolderIdentity(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

bool IsFolder(const QString &text)
{
    return !text.isEmpty() && QFileInfo(text).isDir();
}

QStringList ListFolderEntries(const QString &folder)
{
    struct TFrame {
        QString Path;
        std::vector<TEntry> Entries;
        size_t Next = 0;
    };
    QStringList out;
    QSet<QString> visited;
    // An explicit stack rather than recursion: depth is bounded by the path length,
    // not by the thread's stack.
    std::vector<TFrame> stack;
    visited.insert(FolderIdentity(folder));
    stack.push_back({folder, SortedEntries(folder), 0});
    while (!stack.empty()) {
        TFrame &top = stack.back();
        if (top.Next == top.Entries.size()) {
            stack.pop_back();
            continue;
        }
        const TEntry &e = top.Entries[top.Next++];
        const QString path = platform::JoinFileName(top.Path, e.Name);
        if (!e.Folder) {
            out.append(path);
            continue;
        }
        const QString identity = FolderIdentity(path);
        if (visited.contains(identity))
            continue;
        visited.insert(identity);
        std::vector<TEntry> entries = SortedEntries(path);
        stack.push_back({path, std::move(entries), 0}); // invalidates top
    }
    return out;
}

QStringList ExpandPlaylistTexts(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &text : texts) {
        if (IsFolder(text))
            out.append(ListFolderEntries(text));
        else
            out.append(text);
    }
    return out;
}
