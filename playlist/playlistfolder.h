#pragma once
// Folders are never playlist items: a folder stands for the media files in it.
#include <QString>
#include <QStringList>

// Whether text names an existing folder (symbolic links followed).
bool IsFolder(const QString &text);

// Every media file under folder (IsMediaFileName) as a path (folder, separator, name),
// in natural name order with letter case ignored ("clip2" before "clip10"), sub-folders
// expanded where they are met (depth first). Hidden files count. A folder reached a
// second time through symbolic links is not expanded again, so a link loop ends. A
// folder that cannot be listed gives nothing.
QStringList ListFolderEntries(const QString &folder);

// The items that texts stand for, in order: a folder's entries in its place, any other
// text as it is.
QStringList ExpandPlaylistTexts(const QStringList &texts);
