/*
 * Works on paths almost wholly as text: cuts off folders and extensions, completes relative names
 * and finds a free file name. Two local helpers carry the rules, one finding the last delimiter
 * and one the extension's dot, and the rest slice at the index they return, with -1 for none. The
 * disk is consulted just by the last overload, through the predicate it passes on.
 */
#include "tools/pathrules.h"

#include <QDir>
#include <QFileInfo>

#include "platform/platform.h"

namespace {

int LastDelimiter(const QString &path)
{
    for (int i = path.size() - 1; i >= 0; --i)
        if (platform::IsPathDelimiter(path[i]))
            return i;
    return -1;
}

// Index of the dot that starts the file name's extension, or -1.
int ExtensionDot(const QString &path)
{
    const int nameStart = LastDelimiter(path) + 1;
    // This dot may lie in a folder's name: "/a.b/film" gives 2 against a name start of 5, so it
    // counts as no extension.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= nameStart) // no dot, or the name's first character (a hidden file)
        return -1;
    return dot;
}

} // namespace

QString FolderPartOf(const QString &item)
{
    return item.left(LastDelimiter(item) + 1);
}

QString ContainingFolder(const QString &path, const QString &currentFolder)
{
    const int i = LastDelimiter(path);
    if (i < 0)
        return currentFolder;
    const QString folder = path.left(i);
    // A root keeps its separator: "/" here, "C:\" where the colon separates too.
    const bool driveRoot = folder.size() == 2 && folder[1] == QLatin1Char(':') && platform::IsPathDelimiter(folder[1]);
    if (folder.isEmpty() || driveRoot)
        return path.left(i + 1);
    return folder;
}

QString AbsoluteAgainst(const QString &path, const QString &currentFolder)
{
    // An empty path stays empty here; joined to the folder, it would name the folder itself.
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return QDir(currentFolder).absoluteFilePath(path);
}

QString UpperExtension(const QString &path)
{
    const int dot = ExtensionDot(path);
    if (dot < 0)
        return {};
    QString ext = path.mid(dot);
    for (QChar &c : ext)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return ext;
}

QString WithDefaultExtension(const QString &name, const QString &defaultExt)
{
    if (name.isEmpty() || defaultExt.isEmpty() || ExtensionDot(name) >= 0)
        return name;
    return defaultExt.startsWith(QLatin1Char('.')) ? name + defaultExt : name + QLatin1Char('.') + defaultExt;
}

QString UniqueFileName(const QString &path, const std::function<bool(const QString &)> &exists)
{
    if (!exists(path))
        return path;
    const int dot = ExtensionDot(path);
    const QString stem = dot < 0 ? path : path.left(dot);
    const QString ext = dot < 0 ? QString() : path.mid(dot);
    // Ends once exists refuses a candidate: "film.mkv" taken gives "film (2).mkv", then "film
    // (3).mkv".
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (!exists(candidate))
            return candidate;
    }
}

QString UniqueFileName(const QString &path)
{
    // QFileInfo::exists follows links, so a dangling one needs its own test to count as taken.
    return UniqueFileName(path, [](const QString &p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); });
}
