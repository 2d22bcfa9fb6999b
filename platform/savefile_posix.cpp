#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Failures to make the temporary that say "not in this folder" rather than "not now":
// the folder takes no new entries, or the name is already at the length limit. Any
// other failure (a full disk, a quota, no descriptors left) would hit the in-place
// write as well, and there it would cut the old file short.
bool FolderRefusesNewFiles(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == ENAMETOOLONG;
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

bool WriteAll(int fd, const char *data, qint64 size, int *err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Makes the new name last: without it a power cut may bring back the old file, or none.
void SyncFolderOf(const QString &path)
{
    const int fd = ::open(Native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // some file systems cannot sync a folder; the rename has happened anyway
        ::close(fd);
    }
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const QString &path, TSaveOptions options)
    : FOptions(options)
{
    const QFileInfo info(path);
    // A link is followed, so the link stays and what it points to gets the content.
    FTarget = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

TSafeFileWriter::~TSafeFileWriter()
{
    Cancel();
}

bool TSafeFileWriter::Fail(int err)
{
    if (!FFailed) {
        FFailed = true;
        FError = qt_error_string(err);
    }
    return false;
}

bool TSafeFileWriter::Open()
{
    if (FFd >= 0 || FFailed)
        return false;
    const QString folder = QFileInfo(FTarget).absolutePath();
    if (FOptions.MakeFolder && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        FFailed = true;
        FError = QStringLiteral("the folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }

    struct stat old {};
    const bool exists = ::stat(Native(FTarget).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Fail(EISDIR);

    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = FTarget + QStringLiteral(".%1").arg(QRandomGenerator::global()->bounded(100000, 1000000));
        const int fd = ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FFd = fd;
            FTemporary = name;
            // The new file keeps the old one's permissions, as a rewrite in place would.
            if (exists)
                ::fchmod(fd, old.st_mode & 07777);
            return true;
        }
        err = errno;
        if (err != EEXIST && err != EINTR)
            break;
    }

    if (FOptions.InPlaceAllowed && exists && FolderRefusesNewFiles(err)) {
        // Not truncated first: a write that fails early leaves more of the old content.
        const int fd = ::open(Native(FTarget).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(errno);
        FFd = fd;
        FInPlace = true;
        return true;
    }
    return Fail(err);
}

bool TSafeFileWriter::Write(QByteArrayView bytes)
{
    if (FFd < 0 || FFailed)
        return false;
    int err = 0;
    if (!WriteAll(FFd, bytes.data(), bytes.size(), &err))
        return Fail(err);
    return true;
}

bool TSafeFileWriter::Commit()
{
    if (FFd < 0 || FFailed) {
        Cancel();
        return false;
    }
    if (FInPlace) {
        const off_t end = ::lseek(FFd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(FFd, end) != 0)
            Fail(errno);
    }
    // Network file systems and quotas report some failures only here.
    if (!FFailed && ::fsync(FFd) != 0)
        Fail(errno);
    const int closed = ::close(FFd);
    FFd = -1;
    if (!FFailed && closed != 0)
        Fail(errno);
    if (FInPlace)
        return !FFailed;
    if (!FFailed && ::rename(Native(FTemporary).constData(), Native(FTarget).constData()) != 0)
        Fail(errno);
    if (FFailed) {
        QFile::remove(FTemporary);
        FTemporary.clear();
        return false;
    }
    FTemporary.clear();
    SyncFolderOf(FTarget);
    return true;
}

void TSafeFileWriter::Cancel()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemporary.isEmpty()) {
        QFile::remove(FTemporary);
        FTemporary.clear();
    }
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, TSaveOptions options)
{
    TSafeFileWriter file(path, options);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}

} // namespace platform
