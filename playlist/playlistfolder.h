#pragma once
// Folders are never playlist items: a folder stands for the files in it.
#include <QString>
#include <QStringList>

// Whether text names an existing folder (symbolic links followed).
bool IsFolder(const QString &text);

// Every entry under folder as a path (folder, separator, name), entries in name order
// and sub-folders expanded where they are met (depth first). Hidden entries count; there
// is no filter by type. A folder reached a second time through symbolic links is not
// expanded again, so a link loop ends. A folder that cannot be listed gives nothing.
QStringList ListFolderEntries(const QString &folder);

// The items that texts stand for, in order: a folder's entries in its place, any other
// text as it is.
QStringList ExpandPlaylistTexts(const QStringList &texts);
