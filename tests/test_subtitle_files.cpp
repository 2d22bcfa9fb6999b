// Subtitle files that belong to a video by their names, and how the Subtitles menu names
// their tracks.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "player/tracklist.h"
#include "playlist/subtitlefiles.h"
#include "testsupport.h"

// An empty optional means the subtitle is not this video's; a default TSubtitleNameTags means it
// is, but carries no tags.
TEST(SubtitleFiles, WhatANameSaysAboutItsVideo)
{
    struct TCase {
        const char *Video;
        const char *Subtitle;
        std::optional<TSubtitleNameTags> Expected;
    };
    // The fields are language, forced, hearing impaired and the number of dot-separated tags after
    // the video's base name. Movie.en.cc.hi.srt gives 3, as cc and hi both set the same flag. The
    // language may come before or after a kind, and one unknown part, such as director, rejects
    // the whole name.
    const TCase cases[] = {
        {"Movie.mkv", "Movie.srt", TSubtitleNameTags{}},
        {"Movie.mkv", "movie.SRT", TSubtitleNameTags{}}, // letter case ignored
        {"Movie.mkv", "Movie.en.srt", TSubtitleNameTags{"en", false, false, 1}},
        {"Movie.mkv", "Movie.en.forced.srt", TSubtitleNameTags{"en", true, false, 2}},
        {"Movie.mkv", "Movie.forced.de.ass", TSubtitleNameTags{"de", true, false, 2}},
        {"Movie.mkv", "Movie.pt-BR.sdh.vtt", TSubtitleNameTags{"pt-BR", false, true, 2}},
        {"Movie.mkv", "Movie.eng.srt", TSubtitleNameTags{"eng", false, false, 1}},
        {"Movie.mkv", "Movie.director.srt", std::nullopt}, // only languages and the three kinds are tags
        {"Movie.mkv", "Movie.Extras.en.srt", std::nullopt}, // the video Movie.Extras's
        {"Movie.mkv", "Movie.Part.2.de.srt", std::nullopt},
        {"Movie.Part.2.mkv", "Movie.Part.2.de.srt", TSubtitleNameTags{"de", false, false, 1}},
        {"Movie.mkv", "Movie.en.cc.hi.srt", TSubtitleNameTags{"en", false, true, 3}},
        {"The.Movie.2020.mkv", "The.Movie.2020.fr.forced.srt", TSubtitleNameTags{"fr", true, false, 2}},
        {"Movie.mkv", "Movie 2.srt", std::nullopt},  // another video's
        {"Movie.mkv", "Movie2.en.srt", std::nullopt},
        {"Movie.mkv", "Movie.en.txt", std::nullopt}, // not a subtitle file
        {"Movie.mkv", "Other.en.srt", std::nullopt},
        {".mkv", ".en.srt", std::nullopt},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(SubtitleNameTags(c.Video, c.Subtitle), c.Expected) << c.Video << " / " << c.Subtitle;
}

TEST(SubtitleFiles, OnlyTheFilesLibmpvPassesOverAreAdded)
{
    QTemporaryDir tmp;
    // Square brackets are wildcards in a file name pattern, so these names show that the video's
    // name is matched literally.
    const QStringList names{"Film [1080p].mkv",          "Film [1080p].srt",       "Film [1080p].en.srt",
                            "Film [1080p].en.forced.srt", "Film [1080p].de.sdh.ass", "Film [1080p]x.de.forced.srt",
                            "Film [1080p].en.forced.txt", "Other.en.forced.srt",
                            // Siblings' files: another video's name before their tags.
                            "Film [1080p].Extras.en.forced.srt", "Film [1080p].Part.2.de.sdh.srt"};
    // Empty files are enough, because the expected tags come from the names alone.
    for (const QString &name : names) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only names with two tags come back; the untagged file and the one tagged just en are left
    // out. The lists are compared in order, so de has to precede en.
    EXPECT_EQ(SubtitleFilesToAdd(tmp.filePath("Film [1080p].mkv")),
              (QList<TSubtitleFile>{{tmp.filePath("Film [1080p].de.sdh.ass"), {"de", false, true, 2}},
                                    {tmp.filePath("Film [1080p].en.forced.srt"), {"en", true, false, 2}}}));
    EXPECT_TRUE(SubtitleFilesToAdd(tmp.filePath("missing.mkv")).isEmpty());
}

TEST(SubtitleFiles, TheMenuNamesAFilesTrackByItsLanguageAndTags)
{
    // Type 2 is a subtitle track and 1 an audio track. The title is the text after the last slash,
    // so an empty path leaves the title empty too.
    const auto track = [](const QString &file, const QString &lang = {}, int type = 2) {
        TMPVPlayerTrackInfo t;
        t.TrackType = type;
        t.ExternalFile = file;
        t.Lang = lang;
        t.Title = file.section('/', -1);
        return t;
    };
    struct TCase {
        TMPVPlayerTrackInfo Track;
        std::optional<QString> Expected;
    };
    // The language in the file name serves when the track has none, as with eng; the track's own
    // code serves when the name has only forced. The last case repeats the first as an audio
    // track, which gets no caption.
    const TCase cases[] = {
        {track("/v/Movie.en.srt", "en"), "English (Movie.en.srt)"},
        {track("/v/Movie.de.forced.srt", "de"), "German, forced (Movie.de.forced.srt)"},
        {track("/v/Movie.eng.sdh.srt"), "English, hearing impaired (Movie.eng.sdh.srt)"},
        {track("/v/Movie.forced.srt"), "Forced (Movie.forced.srt)"},
        {track("/v/Movie.forced.srt", "xq"), "xq, forced (Movie.forced.srt)"}, // libmpv's code without a known language, as given
        {track("/v/Movie.xq.srt", "xq"), std::nullopt}, // not a language code: the video Movie.xq's
        {track("/v/Movie.srt"), std::nullopt},          // nothing to say beyond its name
        {track("/v/Other.en.srt", "en"), std::nullopt}, // not this video's
        {track(""), std::nullopt},                       // the item's own track
        {track("/v/Movie.en.srt", "en", 1), std::nullopt},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(SubtitleFileCaption("Movie.mkv", c.Track), c.Expected) << c.Track.ExternalFile.toStdString();
    EXPECT_EQ(LanguageName("fr"), "French");
    // The region after the hyphen does not appear in the name.
    EXPECT_EQ(LanguageName("pt-BR"), "Portuguese");
}
