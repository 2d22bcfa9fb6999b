#include "tools/screenshot.h"

#include "platform/platform.h"
#include "tools/pathrules.h"

namespace {

QString WithTrailingDelimiter(const QString &folder)
{
    if (folder.isEmpty() || platform::IsPathDelimiter(folder.back()) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

QString ScreenshotFolder(const TScreenshotPlace &place)
{
    switch (place.Location) {
    case slSameAsVideo:
        if (place.IsWeb)
            return WithTrailingDelimiter(place.PicturesFolder ? place.PicturesFolder() : QString());
        return FolderPartOf(place.CurrentFile);
    case slSpecifiedFolder:
        return WithTrailingDelimiter(place.FolderText);
    default:
        return {};
    }
}

QString ScreenshotFileName(const QDateTime &when)
{
    return QStringLiteral("CVP_") + when.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".png");
}

QString ScreenshotPath(const TScreenshotPlace &place, const QDateTime &when, const QString &currentFolder,
                       const std::function<bool(const QString &)> &exists)
{
    const QString path = AbsoluteAgainst(ScreenshotFolder(place) + ScreenshotFileName(when), currentFolder);
    return UniqueFileName(path, exists);
}

QString ScreenshotFailureMessage(const QString &path, const TScreenshotFailure &failure,
                                 const std::function<bool(const QString &)> &folderExists)
{
    QString reason;
    if (!failure.Loaded)
        reason = QStringLiteral("nothing is playing");
    else if (!failure.HasVideo)
        reason = QStringLiteral("the item has no picture");
    else if (const QString folder = FolderPartOf(path); !folder.isEmpty() && !folderExists(folder))
        reason = QStringLiteral("the folder does not exist");
    else
        reason = failure.LibraryText;
    return QStringLiteral("Screenshot not saved to %1: %2").arg(path, reason);
}
