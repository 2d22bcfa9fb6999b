/*
 * Works out where a screenshot goes, has the caller's writer make it and judges the outcome from
 * the file itself. ScreenshotPath joins a folder and a name made from the time and steps past
 * names already taken. WriteScreenshotSafely runs the writer, on a temporary name when the target
 * exists, has PictureFileState look at the bytes, and then renames or removes. Two more functions
 * put into words why a picture was not saved or why a folder will not do.
 */
#include "tools/screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <mpv/client.h>

#include "platform/platform.h"
#include "tools/pathrules.h"

namespace {

QString WithTrailingDelimiter(const QString &folder)
{
    // An empty folder stays empty: adding "/" would turn the current folder into the root.
    if (folder.isEmpty() || platform::IsPathDelimiter(folder.back()) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// A new, empty file beside path with the same extension (libmpv picks the picture
// format by it); empty when the folder takes no new file.
QString ReserveFileBeside(const QFileInfo &target)
{
    // "a.b.png" splits at its last dot and gives a hidden name such as ".a.b.123456.png".
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = target.absolutePath() + QLatin1String("/.") + target.completeBaseName() +
                             QStringLiteral(".%1").arg(QRandomGenerator::global()->bounded(100000, 1000000)) + suffix;
        QFile probe(name);
        // NewOnly fails on a name already taken, so testing and claiming it are one step. The
        // empty file stays behind to hold the name.
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // Nothing has this name and it still could not be made, so another name would fare no
        // better. A name that is taken gets a new draw instead.
        if (!probe.exists())
            return {};
    }
    return {};
}

// The caller must have checked that four bytes follow at. The bytes 00 00 03 20 read big-endian
// give 800. Without the cast to quint8, a byte above 0x7f could be sign-extended over the higher
// bits.
quint32 Read32(const QByteArray &bytes, int at, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[at + (bigEndian ? i : 3 - i)]);
    return value;
}

} // namespace

TPictureState PictureFileState(const QString &path)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length is given because the text starts with zero bytes, which would otherwise end it at
    // once.
    static const QByteArray pngHeader("\0\0\0\x0dIHDR", 8);
    static const QByteArray pngEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    static const QByteArray jpeg("\xff\xd8\xff", 3);
    static const QByteArray jpegEnd("\xff\xd9", 2);
    static const QByteArray riff("RIFF", 4);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TPictureState::Unchecked;
    const qint64 size = file.size();
    if (size <= 0)
        return TPictureState::CutOff;
    // Enough for the PNG signature (8), the first chunk's length and type (8), the width (4) and
    // the height (4).
    const QByteArray head = file.read(24);
    QByteArray tail;
    // In a file shorter than 12 bytes the start is held at 0 and tail is the whole file.
    if (file.seek(qMax<qint64>(0, size - pngEnd.size())))
        tail = file.read(pngEnd.size());
    const QString ext = QFileInfo(path).suffix().toLower();

    // The signature is tried before other extensions, so a PNG named .jpg is still judged as a
    // PNG. The least size, 45, is the signature, a header chunk of 25 bytes and an end chunk of
    // 12.
    if (head.startsWith(png) || ext == QLatin1String("png"))
        return head.startsWith(png) && head.mid(8).startsWith(pngHeader) && head.size() >= 24 &&
                       Read32(head, 16, true) > 0 && Read32(head, 20, true) > 0 && size >= 8 + 25 + 12 &&
                       tail.endsWith(pngEnd)
                   ? TPictureState::Whole
                   : TPictureState::CutOff;
    if (head.startsWith(jpeg) || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return head.startsWith(jpeg) && size >= 4 && tail.endsWith(jpegEnd) ? TPictureState::Whole
                                                                             : TPictureState::CutOff;
    const bool webp = head.startsWith(riff) && head.size() >= 12 && head.mid(8, 4) == "WEBP";
    // RIFF counts the bytes after its first 8: a header value of 1000 needs a file of at least
    // 1008. The sum is 64-bit so that a value near 4 GiB cannot wrap.
    if (webp || ext == QLatin1String("webp"))
        return webp && size >= 8 + qint64(Read32(head, 4, false)) ? TPictureState::Whole : TPictureState::CutOff;
    return TPictureState::Unchecked;
}

TScreenshotWrite WriteScreenshotSafely(const QString &path, const std::function<int(const QString &)> &writer)
{
    const QFileInfo target(path);
    const bool replaces = target.exists();
    const QString temporary = replaces ? ReserveFileBeside(target) : QString();
    // The folder refuses a new file: an old one can only be written in place.
    if (replaces && temporary.isEmpty())
        return {writer(path), {}};
    const QString written = replaces ? temporary : path;
    // When replacing, the reserved file is there and empty, so a writer that reports success but
    // writes nothing counts as cut off and the old picture stays.
    TScreenshotWrite write{writer(written), {}};
    // A writer that reports success without a file (no picture to take) is believed.
    if (write.Result >= 0 && (replaces || QFileInfo::exists(written)) &&
        PictureFileState(written) == TPictureState::CutOff) {
        write.Result = MPV_ERROR_GENERIC;
        write.Problem = QStringLiteral("the picture could not be written in full (is the disk full?)");
    }
    if (write.Result >= 0 && replaces) {
        // With an error code rename does not throw. If it fails, the negative result has the
        // temporary file removed below.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdWString()),
                                std::filesystem::path(path.toStdWString()), error);
        if (error) {
            write.Result = MPV_ERROR_GENERIC;
            write.Problem = QString::fromStdString(error.message());
        }
    }
    // When replacing, written is the temporary file, so the older picture is not touched here.
    if (write.Result < 0)
        QFile::remove(written);
    return write;
}

QString ScreenshotFolder(const TScreenshotPlace &place)
{
    switch (place.Location) {
    case slSameAsVideo:
        if (place.IsAddress)
            return WithTrailingDelimiter(place.PicturesFolder ? place.PicturesFolder() : QString());
        return FolderPartOf(place.CurrentFile);
    case slSpecifiedFolder:
        return WithTrailingDelimiter(place.FolderText);
    // With no folder, ScreenshotPath is left with a bare name, which then lies in currentFolder.
    default:
        return {};
    }
}

QString ScreenshotFileName(const QDateTime &when)
{
    // Without an AM/PM mark hh runs from 00 to 23. Two shots within one second get the same name
    // here and are told apart by UniqueFileName.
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
    // Both texts go in with one arg call, so a "%2" inside path is not taken for the place of
    // reason.
    return QStringLiteral("Screenshot not saved to %1: %2").arg(path, reason);
}

QString ScreenshotFolderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder does not exist");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    // The probe's file is removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".cvp-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("no file can be written there");
    return {};
}
