/*
 * Turns item texts, media tags and failure counts into the captions, messages and decisions the
 * main window needs. The functions keep nothing between calls; OpenDialogFolder looks at the disk
 * itself, while ClassifyPaste asks through the callback it is given. Tag text passes through
 * TagLine before it is shown, and the failure messages shorten local items through NameInMessage.
 */
#include "app/itemrules.h"

#include <QFileInfo>

#include "net/ytdlp.h"

namespace {
const QString kProgramTitle = QStringLiteral("Corvena Video Player");
}

bool IsVideoSitePage(const QString &item)
{
    const bool web = item.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     item.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return web && (item.contains(VideoSiteShortHost) || item.contains(VideoSiteHost));
}

QString ItemCaption(const QString &item, bool isAddress)
{
    if (isAddress)
        return QStringLiteral("Web Playback - ") + kProgramTitle;
    // Only "/" separates folders here; the text after the last one is the name.
    const QString name = item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
    return name + QStringLiteral(" - ") + kProgramTitle;
}

namespace {
// A tag is outside text: one line of it, without control characters.
QString TagLine(const QString &tag)
{
    QString line;
    // A control character becomes a blank instead of vanishing, so the words around it stay apart;
    // simplified() then merges runs of blanks and trims the ends: "One\r\nTwo" gives "One Two".
    for (const QChar c : tag)
        line += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    return line.simplified();
}
} // namespace

QString TaggedCaption(const QString &title)
{
    const QString line = TagLine(title);
    return line.isEmpty() ? QString() : line + QStringLiteral(" - ") + kProgramTitle;
}

std::optional<TVideoCardText> VideoCardFor(bool loaded, TPictureKind picture, const QString &fileName,
                                           const QString &titleTag, const QString &artistTag)
{
    if (!loaded)
        return TVideoCardText{QStringLiteral("Drop files here to play them"),
                              QStringLiteral("or open them from the File menu")};
    if (picture != TPictureKind::None)
        return std::nullopt;
    const QString title = TagLine(titleTag);
    return TVideoCardText{title.isEmpty() ? fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1) : title,
                          TagLine(artistTag)};
}

namespace {
// A file by its name, an address in full.
QString NameInMessage(const QString &item)
{
    return IsAddress(item) ? item : item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

QString CannotPlayMessage(const QString &item, const QString &reason)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name stays as
    // it is; chained calls would put the reason there.
    return QStringLiteral("Cannot play %1: %2").arg(NameInMessage(item), reason);
}

QString EndedEarlyMessage(const QString &item)
{
    return QStringLiteral("%1 ended early: the file is incomplete").arg(NameInMessage(item));
}

QString SubtitleFailureMessage(const QString &file)
{
    return QStringLiteral("Cannot load the subtitles in %1: the file is damaged or not in a subtitle format")
        .arg(NameInMessage(file));
}

bool RoundHasFailed(int failedInRow, int itemCount, int loopMode)
{
    // With three items the third failure in a row completes the round; in loop mode 1 the first
    // one does.
    return failedInRow >= (loopMode == 1 ? 1 : itemCount);
}

TPasteAction ClassifyPaste(const QString &text, const std::function<bool(const QString &)> &fileExists)
{
    // Must come before the "http" test, which a full video-site link would also pass.
    if (text.contains(VideoSiteHost))
        return TPasteAction::VideoSiteDialog;
    if (text.contains(QLatin1String("http")) || IsAddress(text.trimmed()))
        return TPasteAction::WebDialog;
    if (!text.isEmpty() && fileExists(text))
        return TPasteAction::PlayFile;
    return TPasteAction::None;
}

QString OpenDialogFolder(const QString &currentItem, bool isAddress, const QString &lastFolder)
{
    if (!currentItem.isEmpty() && !isAddress) {
        const QFileInfo item(currentItem);
        // absolutePath() works on the text alone, so a deleted clip still leads to its folder; the
        // check below covers a folder that has gone too.
        const QString folder = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QFileInfo(lastFolder).isDir() ? lastFolder : QString();
}
