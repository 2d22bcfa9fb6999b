/*
 * Tells from file names alone which subtitle files belong to a video and what they say about
 * language and kind. SubtitleNameTags is the one parser: SubtitleFilesToAdd runs it over names
 * found in the video's folder, and SubtitleFileCaption runs it on a track's external file to build
 * the menu text. No state is kept between calls, and subtitle files are not opened here.
 */
#include "playlist/subtitlefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include "player/tracklist.h"
#include "playlist/medialist.h"
#include "playlist/playlistorder.h"

namespace {

bool IsLanguageCode(const QString &tag)
{
    // "en", "eng", "pt-BR", "zh_Hans": two or three letters, maybe a region or script.
    qsizetype mainEnd = 0;
    while (mainEnd < tag.size() && tag[mainEnd] != QLatin1Char('-') && tag[mainEnd] != QLatin1Char('_'))
        ++mainEnd;
    const QString main = tag.left(mainEnd);
    if (main.size() < 2 || main.size() > 3)
        return false;
    // isLetter alone would let letters of other scripts through; language codes are ASCII.
    if (!std::all_of(main.cbegin(), main.cend(), [](QChar c) { return c.isLetter() && c.unicode() < 128; }))
        return false;
    // QLocale falls back to the C locale for a name it does not know, so a short word that is no
    // language is refused. The second test accepts a known language whose suffix QLocale cannot
    // place.
    return QLocale(tag).language() != QLocale::C || QLocale(main).language() != QLocale::C;
}

} // namespace

std::optional<TSubtitleNameTags> SubtitleNameTags(const QString &videoFileName, const QString &subtitleFileName)
{
    if (!IsSubtitleFileName(subtitleFileName))
        return std::nullopt;
    const QString base = QFileInfo(videoFileName).completeBaseName();
    const QString stem = QFileInfo(subtitleFileName).completeBaseName();
    // Every name starts with an empty text, so a video without a base name would otherwise claim
    // every subtitle file.
    if (base.isEmpty() || !stem.startsWith(base, Qt::CaseInsensitive))
        return std::nullopt;
    if (stem.size() == base.size())
        return TSubtitleNameTags{};
    if (stem.at(base.size()) != QLatin1Char('.'))
        return std::nullopt; // "Movie 2.srt" is another video's
    TSubtitleNameTags tags;
    // "Movie.en.forced.srt" gives the words "en" and "forced": TagCount 2, Lang "en", Forced set.
    // Two dots in a row give an empty word, which is no language code, so the name is refused. A
    // second language code is counted, but the first stays in Lang.
    const QStringList words = stem.mid(base.size() + 1).split(QLatin1Char('.'));
    tags.TagCount = int(words.size());
    for (const QString &word : words) {
        const QString w = word.toLower();
        // The fixed words are tested before language codes, so "hi" means hearing impaired and not
        // Hindi.
        if (w == QLatin1String("forced"))
            tags.Forced = true;
        else if (w == QLatin1String("sdh") || w == QLatin1String("cc") || w == QLatin1String("hi"))
            tags.HearingImpaired = true;
        else if (!IsLanguageCode(word))
            return std::nullopt; // "Movie.Extras.en.srt" is the video Movie.Extras's
        else if (tags.Lang.isEmpty())
            tags.Lang = word;
    }
    return tags;
}

QList<TSubtitleFile> SubtitleFilesToAdd(const QString &videoPath)
{
    const QFileInfo video(videoPath);
    if (!video.isFile())
        return {};
    QList<TSubtitleFile> files;
    const QString base = video.completeBaseName();
    // Only names that start like the video's: a folder of many files is not read in full.
    QString pattern;
    // "Movie [1]" becomes "Movie [[]1]"; a closing bracket with no opening one already stands for
    // itself.
    for (const QChar c : base) // the name as it is: wildcard characters stand for themselves
        pattern += c == QLatin1Char('[') || c == QLatin1Char('*') || c == QLatin1Char('?') ? QStringLiteral("[%1]").arg(c) : QString(c);
    // The pattern only narrows the listing; SubtitleNameTags decides. Hidden is needed for videos
    // whose own name starts with a dot.
    for (const QString &name : video.dir().entryList({pattern + QStringLiteral(".*")}, QDir::Files | QDir::Readable | QDir::Hidden)) {
        const std::optional<TSubtitleNameTags> tags = SubtitleNameTags(video.fileName(), name);
        if (tags && tags->TagCount >= 2)
            files.append({name, *tags});
    }
    // Path holds the bare file name until the sort is done; the folder is added afterwards.
    std::sort(files.begin(), files.end(), [](const TSubtitleFile &a, const TSubtitleFile &b) {
        return NaturalNameLess(a.Path.toCaseFolded(), a.Path, b.Path.toCaseFolded(), b.Path);
    });
    for (TSubtitleFile &file : files)
        file.Path = video.dir().filePath(file.Path);
    return files;
}

QString LanguageName(const QString &code)
{
    // Only the language is named, so "pt-BR" reads "Portuguese".
    const QLocale::Language language = QLocale(code).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return code;
    return QLocale::languageToString(language);
}

std::optional<QString> SubtitleFileCaption(const QString &videoFileName, const TMPVPlayerTrackInfo &track)
{
    if (track.TrackType != 2 || track.ExternalFile.isEmpty())
        return std::nullopt;
    const QString fileName = QFileInfo(track.ExternalFile).fileName();
    std::optional<TSubtitleNameTags> tags = SubtitleNameTags(videoFileName, fileName);
    if (!tags)
        return std::nullopt;
    // The file name's language wins; the track's own fills in for names such as
    // "Movie.forced.srt".
    const QString lang = !tags->Lang.isEmpty() ? tags->Lang : track.Lang;
    // Past this test, an empty lang means at least one flag is set, so the caption has a first
    // character to capitalise below.
    if (lang.isEmpty() && !tags->Forced && !tags->HearingImpaired)
        return std::nullopt;
    QStringList parts;
    if (!lang.isEmpty())
        parts << LanguageName(lang);
    if (tags->Forced)
        parts << QStringLiteral("forced");
    if (tags->HearingImpaired)
        parts << QStringLiteral("hearing impaired");
    QString caption = parts.join(QStringLiteral(", "));
    if (lang.isEmpty())
        caption[0] = caption[0].toUpper(); // "Forced", not "forced"
    return caption + QStringLiteral(" (") + fileName + QLatin1Char(')');
}
