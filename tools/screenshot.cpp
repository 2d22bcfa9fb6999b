#include "tools/screenshot.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#include <mpv/client.h>

#include "platform/platform.h"
#include "tools/pathrules.h"

namespace {

QString WithTrailingDelimiter(const QString &folder)
{
    if (folder.isEmpty() || platform::IsPathDelimiter(folder.back()) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// A new, empty file beside path with the same extension (libmpv picks the picture
// format by it); empty when the folder takes no new file.
QString ReserveFileBeside(const QFileInfo &target)
{
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = target.absolutePath() + QLatin1String("/.") + target.completeBaseName() +
                             QStringLiteral(".%1").arg(QRandomGenerator::global()->bounded(100000, 1000000)) + suffix;
        QFile probe(name);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!probe.exists())
            return {};
    }
    return {};
}

// Whether the file reads back as a whole picture: a cut-off one fails to decode.
bool IsWholePicture(const QString &path)
{
    QImageReader reader(path);
    QImage image;
    return reader.read(&image) && !image.isNull();
}

} // namespace

TScreenshotWrite WriteScreenshotSafely(const QString &path, const std::function<int(const QString &)> &writer)
{
    const QFileInfo target(path);
    const bool replaces = target.exists();
    const QString temporary = replaces ? ReserveFileBeside(target) : QString();
    // The folder refuses a new file: an old one can only be written in place.
    if (replaces && temporary.isEmpty())
        return {writer(path), {}};
    const QString written = replaces ? temporary : path;
    TScreenshotWrite write{writer(written), {}};
    // A writer that reports success without a file (no picture to take) is believed.
    if (write.Result >= 0 && (replaces || QFileInfo::exists(written)) && !IsWholePicture(written)) {
        write.Result = MPV_ERROR_GENERIC;
        write.Problem = QStringLiteral("the picture could not be written in full (is the disk full?)");
    }
    if (write.Result >= 0 && replaces) {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdWString()),
                                std::filesystem::path(path.toStdWString()), error);
        if (error) {
            write.Result = MPV_ERROR_GENERIC;
            write.Problem = QString::fromStdString(error.message());
        }
    }
    if (write.Result < 0)
        QFile::remove(written);
    return write;
}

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
