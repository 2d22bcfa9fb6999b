#pragma once
// Path texts as the media tools read them: the folder part of an item, the folder
// to show for a file, extensions, and a free name beside existing files. The
// folder separators are the platform's (platform::IsPathDelimiter).
#include <QString>

#include <functional>

// Everything up to and including the last folder separator; empty when there is none.
// "/media/film.mkv" -> "/media/"
QString FolderPartOf(const QString &item);

// The folder that holds path, without its trailing separator except at a root
// ("/shot.png" -> "/", "/home/u/a.png" -> "/home/u"). A bare name lies in
// currentFolder.
QString ContainingFolder(const QString &path, const QString &currentFolder);

// path made absolute against currentFolder; an absolute path is returned as it is.
QString AbsoluteAgainst(const QString &path, const QString &currentFolder);

// The extension of the file name, dot included, with a-z in upper case; empty when
// the name has no dot or its only dot is its first character.
// "/media/film.mkv" -> ".MKV", "/media/.hidden" -> ""
QString UpperExtension(const QString &path);

// name with defaultExt (".png") appended when its file name has no extension.
QString WithDefaultExtension(const QString &name, const QString &defaultExt);

// path itself when nothing exists there, else the first free "name (2).ext",
// "name (3).ext" ...
QString UniqueFileName(const QString &path, const std::function<bool(const QString &)> &exists);
// The same against the file system.
QString UniqueFileName(const QString &path);
