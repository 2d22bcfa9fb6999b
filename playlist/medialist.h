#pragma once
// The media the program offers to play, by file extension: one list from which the
// folder filter, the Open dialog's filters and the desktop entry's MIME types are made.
#include <QString>
#include <QStringList>
#include <span>

enum class TMediaKind { Video, Audio, Playlist };

struct TMediaType {
    TMediaKind Kind;
    const char *Extension; // lower case, without the dot
    const char *MimeType;
};

std::span<const TMediaType> MediaTypes();

// The extensions of one kind, each once, in list order.
QStringList MediaExtensions(TMediaKind kind);

// Whether a file name ends in the extension of a video or audio type, letter case
// ignored. Playlists are left out: in a folder they list the files beside them.
bool IsMediaFileName(const QString &name);

// Whether a file name ends in a subtitle file's extension (.srt, .ass, .ssa, .vtt, .sub).
bool IsSubtitleFileName(const QString &name);

// Every MIME type of the list, each once, in list order.
QStringList MediaMimeTypes();

// The Open dialog's filter, "Name|*.a;*.b|..." as the dialogs take it: all media
// first, then each kind, then every file.
QString MediaOpenFilter();
