#include "app/itemrules.h"

#include <QFileInfo>

#include "net/ytdlp.h"

namespace {
const QString kProgramTitle = QStringLiteral("Corvena Video Player");
}

bool IsWebItem(const QString &item)
{
    return item.startsWith(QLatin1String("http"));
}

bool IsVideoSitePage(const QString &item)
{
    return IsWebItem(item) && (item.contains(VideoSiteShortHost) || item.contains(VideoSiteHost));
}

QString ItemCaption(const QString &item, bool isWeb)
{
    if (isWeb)
        return QStringLiteral("Web Playback - ") + kProgramTitle;
    // Only "/" separates folders here; the text after the last one is the name.
    const QString name = item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
    return name + QStringLiteral(" - ") + kProgramTitle;
}

QString CannotPlayMessage(const QString &item, const QString &reason)
{
    const QString name = IsWebItem(item) ? item : item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Cannot play %1: %2").arg(name, reason);
}

bool RoundHasFailed(int failedInRow, int itemCount, int loopMode)
{
    return failedInRow >= (loopMode == 1 ? 1 : itemCount);
}

TPasteAction ClassifyPaste(const QString &text, const std::function<bool(const QString &)> &fileExists)
{
    if (text.contains(VideoSiteHost))
        return TPasteAction::VideoSiteDialog;
    if (text.contains(QLatin1String("http")))
        return TPasteAction::WebDialog;
    if (!text.isEmpty() && fileExists(text))
        return TPasteAction::PlayFile;
    return TPasteAction::None;
}

QString OpenDialogFolder(const QString &currentItem, bool isWeb, const QString &lastFolder)
{
    if (!currentItem.isEmpty() && !isWeb) {
        const QFileInfo item(currentItem);
        const QString folder = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QFileInfo(lastFolder).isDir() ? lastFolder : QString();
}
