/*
 * Answers questions about media files from one constant table of kind, extension and MIME type,
 * filled at compile time from medialist.inc. Extension lists, MIME types and the dialog filter are
 * drawn from that table, so a format added there reaches them together; subtitle extensions have a
 * short list of their own.
 */
#include "playlist/medialist.h"

#include <array>

namespace {

// The array takes its length from the rows of the include, each of which the macro turns into a
// TMediaType.
constexpr std::array kMediaTypes{
#define CORVENA_MEDIA(kind, extension, mime) TMediaType{TMediaKind::kind, extension, mime},
#include "playlist/medialist.inc"
#undef CORVENA_MEDIA
};

QString Masks(const QStringList &extensions)
{
    QStringList masks;
    for (const QString &e : extensions)
        masks << QStringLiteral("*.") + e;
    return masks.join(QLatin1Char(';'));
}

} // namespace

std::span<const TMediaType> MediaTypes()
{
    // The span points at static storage, so it stays valid for the whole run.
    return kMediaTypes;
}

QStringList MediaExtensions(TMediaKind kind)
{
    QStringList out;
    for (const TMediaType &t : kMediaTypes) {
        const QString e = QString::fromLatin1(t.Extension);
        if (t.Kind == kind && !out.contains(e))
            out << e;
    }
    return out;
}

bool IsMediaFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    for (const TMediaType &t : kMediaTypes)
        if (t.Kind != TMediaKind::Playlist && extension.compare(QLatin1String(t.Extension), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsSubtitleFileName(const QString &name)
{
    static const char *const kSubtitleExtensions[] = {"srt", "ass", "ssa", "vtt", "sub"};
    const QString extension = name.section(QLatin1Char('.'), -1);
    // section gives back the whole name when there is no dot, so equal sizes mean no extension: a
    // file named just "sub" is no subtitle.
    if (extension.size() == name.size())
        return false;
    for (const char *e : kSubtitleExtensions)
        if (extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList MediaMimeTypes()
{
    QStringList out;
    for (const TMediaType &t : kMediaTypes) {
        const QString m = QString::fromLatin1(t.MimeType);
        if (!out.contains(m))
            out << m;
    }
    return out;
}

QString MediaOpenFilter()
{
    const QStringList video = MediaExtensions(TMediaKind::Video);
    const QStringList audio = MediaExtensions(TMediaKind::Audio);
    const QStringList playlists = MediaExtensions(TMediaKind::Playlist);
    // Names and masks alternate; mkv and mp4 would give "*.mkv;*.mp4". Playlists count as media
    // here, though IsMediaFileName refuses them.
    return QStringList{QStringLiteral("Media files"), Masks(video + audio + playlists),
                       QStringLiteral("Video files"), Masks(video),
                       QStringLiteral("Audio files"), Masks(audio),
                       QStringLiteral("Playlists"),   Masks(playlists),
                       QStringLiteral("All files"),   QStringLiteral("*")}
        .join(QLatin1Char('|'));
}
