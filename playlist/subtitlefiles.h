#pragma once
// Subtitle files that belong to a video by their names: "Movie.srt", "Movie.en.srt",
// "Movie.en.forced.srt" beside "Movie.mkv". libmpv finds the first two forms itself;
// the program adds the files with more than one tag and names each track by what its
// file name says.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TMPVPlayerTrackInfo;

struct TSubtitleNameTags {
    QString Lang;              // as written in the name ("en", "pt-BR"); empty when none
    bool Forced = false;       // only the parts in another language
    bool HearingImpaired = false; // "sdh", "cc", "hi"
    int TagCount = 0;          // dot-separated words between the video's name and the extension

    bool operator==(const TSubtitleNameTags &) const = default;
};

// What subtitleFileName says about itself when it belongs to the video videoFileName
// (both file names without folders): the video's name without its extension, any tags,
// a subtitle extension. Tags are language codes, "forced", "sdh", "cc" and "hi"; any
// other word makes it another video's name. Names are compared with letter case
// ignored. nullopt otherwise.
std::optional<TSubtitleNameTags> SubtitleNameTags(const QString &videoFileName, const QString &subtitleFileName);

struct TSubtitleFile {
    QString Path;
    TSubtitleNameTags Tags;
    bool operator==(const TSubtitleFile &) const = default;
};

// The subtitle files beside videoPath (a local file) with two tags or more, which
// libmpv's own search passes over, in name order.
QList<TSubtitleFile> SubtitleFilesToAdd(const QString &videoPath);

// A language code as a user reads it: "en" -> "English"; the code itself when unknown.
QString LanguageName(const QString &code);

// The Subtitles menu's caption of a subtitle file's track: its language and tags and the
// file's name ("English, forced (Movie.en.forced.srt)"); nullopt for a track that did not
// come from a file beside videoFileName with a language in its name.
std::optional<QString> SubtitleFileCaption(const QString &videoFileName, const TMPVPlayerTrackInfo &track);
