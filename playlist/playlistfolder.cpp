/*
 * Turns folder paths into the media files beneath them. ExpandPlaylistTexts keeps other texts and
 * replaces a folder by the result of ListFolderEntries, which walks the tree depth first with one
 * sorted entry list per open folder. FolderIdentity supplies the key by which a folder already
 * entered is recognised.
 */
#include "playlist/playlistfolder.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "playlist/medialist.h"
#include "playlist/playlistorder.h"

namespace {

struct TEntry {
    QString Name;
    // Folded once when the entry is made, not at each comparison of the sort.
    QString SortKey;
    bool Folder = false;
};

// Name order as the desktop shows it (see NaturalNameLess).
bool NameOrder(const TEntry &a, const TEntry &b)
{
    return NaturalNameLess(a.SortKey, a.Name, b.SortKey, b.Name);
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
        // Files are chosen by name alone, without opening them; folders are kept whatever their
        // name.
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
    // The canonical path is empty when the target does not exist, so the absolute path serves as
    // the key then.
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
        // Keeps the place in this folder while a sub-folder's frame lies on top.
        size_t Next = 0;
    };
    QStringList out;
    QSet<QString> visited;
    // An explicit stack rather than recursion: depth is bounded by the path length,
    // not by the thread's stack.
    std::vector<TFrame> stack;
    visited.insert(FolderIdentity(folder));
    stack.push_back({folder, SortedEntries(folder), 0});
    // Only the top frame advances: a folder "a" holding "x", followed by a file "b", gives a/x
    // before b.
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
