#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Failures to make the temporary that say "not in this folder" rather than "not now":
// the folder takes no new entries, or the path is already at the length limit. Any
// other failure (a full disk, a quota, no descriptors left) would hit the in-place
// write as well.
bool FolderRefusesNewFiles(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == ENAMETOOLONG;
}

constexpr int kTemporaryDigits = 6;
constexpr int kTemporarySuffixBytes = 1 + kTemporaryDigits; // ".NNNNNN"
constexpr int kMaxLinkHops = 40; // as the system's own limit on a chain of links

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

// The folder part and the name of a path, split at its last slash, without resolving
// anything: "a/link/../b" is "a/link/.." and "b".
std::pair<QByteArray, QByteArray> SplitLast(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

std::optional<QByteArray> RealPath(const QByteArray &path, int *err)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    if (!real) {
        *err = errno;
        return std::nullopt;
    }
    return QByteArray(real.get());
}

// The file a save to path writes: path itself, or what its chain of links leads to.
// The system resolves every folder on the way, so ".." in a link is the folder above
// where the link really is, not above how it was reached. A link to no file yet gives
// the file it names, in its real folder: the save makes it there.
std::optional<QByteArray> ResolveTarget(QByteArray path, int *err)
{
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT) {
                *err = errno;
                return std::nullopt;
            }
            const auto [folder, name] = SplitLast(path);
            if (name.isEmpty() || name == "." || name == "..") {
                *err = EISDIR;
                return std::nullopt;
            }
            const std::optional<QByteArray> realFolder = RealPath(folder, err);
            if (!realFolder)
                return std::nullopt;
            return (realFolder->endsWith('/') ? *realFolder : *realFolder + '/') + name;
        }
        if (!S_ISLNK(st.st_mode))
            return RealPath(path, err);
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            *err = n < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        link.truncate(n);
        path = link.startsWith('/') ? link : SplitLast(path).first + '/' + link;
    }
    *err = ELOOP;
    return std::nullopt;
}

// "name.NNNNNN" beside the target; a name at the folder's length limit is cut short
// (at a character's start) so that the temporary fits where the target does.
QByteArray TemporaryPath(const QByteArray &target)
{
    const auto [folder, name] = SplitLast(target);
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype nameMax = limit > kTemporarySuffixBytes ? limit : NAME_MAX;
    QByteArray kept = name;
    if (kept.size() + kTemporarySuffixBytes > nameMax) {
        kept.truncate(nameMax - kTemporarySuffixBytes);
        while (!kept.isEmpty() && (uchar(kept.at(kept.size() - 1)) & 0xC0) == 0x80)
            kept.chop(1); // continuation bytes of a character cut in two
        if (!kept.isEmpty() && uchar(kept.at(kept.size() - 1)) >= 0xC0)
            kept.chop(1); // its first byte
    }
    const quint32 digits = QRandomGenerator::global()->bounded(100000u, 1000000u);
    return folder + '/' + kept + '.' + QByteArray::number(digits);
}

int PWriteAll(int fd, QByteArrayView bytes, off_t offset, qint64 *written = nullptr)
{
    return WriteAll([fd, offset](const char *data, size_t size, qint64 at) { return ::pwrite(fd, data, size, offset + at); },
                    bytes, written);
}

// Makes the new name last: without it a power cut may bring back the old file, or none.
void SyncFolderOf(const QByteArray &path)
{
    const int fd = ::open(SplitLast(path).first.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // some file systems cannot sync a folder; the rename has happened anyway
        ::close(fd);
    }
}

} // namespace

int WriteAll(const TWriteCall &write, QByteArrayView bytes, qint64 *written)
{
    qint64 done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (written)
        *written = done;
    return err;
}

TSafeFileWriter::TSafeFileWriter(const QString &path, TSaveOptions options)
    : FPath(path), FOptions(options)
{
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
    // Made absolute without tidying: "link/.." is for the system to resolve.
    const QString absolute = QDir::isAbsolutePath(FPath) ? FPath : QDir::currentPath() + QLatin1Char('/') + FPath;
    const QString folder = QString::fromLocal8Bit(SplitLast(Native(absolute)).first);
    if (FOptions.MakeFolder && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        FFailed = true;
        FError = QStringLiteral("the folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    int err = 0;
    const std::optional<QByteArray> target = ResolveTarget(Native(absolute), &err);
    if (!target)
        return Fail(err);
    FTarget = QFile::decodeName(*target);

    struct stat old {};
    const bool exists = ::stat(target->constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Fail(EISDIR);

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryPath(*target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FFd = fd;
            FTemporary = QFile::decodeName(name);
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
        // Read as well: the old content is kept until the new one is safely there.
        const int fd = ::open(target->constData(), O_RDWR | O_CLOEXEC);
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
    if (FInPlace) {
        FInPlaceBytes.append(bytes);
        return true;
    }
    const int fd = FFd;
    if (const int err = WriteAll([fd](const char *data, size_t size, qint64) { return ::write(fd, data, size); }, bytes))
        return Fail(err);
    return true;
}

// The old file is changed only where its new content has a place already: the part
// past its end goes first (if that fails, cutting it off again leaves the old file as
// it was), then the rest over the old bytes. A write that fails there, or a sync that
// fails, has the old bytes written back.
bool TSafeFileWriter::CommitInPlace()
{
    struct stat st {};
    if (::fstat(FFd, &st) != 0)
        return Fail(errno);
    QByteArray old(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 have = 0;
    while (have < old.size()) {
        const ssize_t n = ::pread(FFd, old.data() + have, size_t(old.size() - have), have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno);
        if (n == 0)
            break;
        have += n;
    }
    old.truncate(have);

    const QByteArray &fresh = FInPlaceBytes;
    const qsizetype common = std::min(old.size(), fresh.size());
    const auto putBack = [&](qint64 changed, int err) {
        const bool restored = PWriteAll(FFd, QByteArrayView(old).first(changed), 0) == 0
                              && ::ftruncate(FFd, old.size()) == 0 && ::fsync(FFd) == 0;
        Fail(err);
        if (!restored)
            FError += QStringLiteral("; the old content could not be put back either");
        return false;
    };
    if (fresh.size() > old.size()) {
        if (const int err = PWriteAll(FFd, QByteArrayView(fresh).sliced(old.size()), old.size())) {
            if (::ftruncate(FFd, old.size()) != 0)
                return putBack(0, err);
            return Fail(err);
        }
    }
    qint64 written = 0;
    if (const int err = PWriteAll(FFd, QByteArrayView(fresh).first(common), 0, &written))
        return putBack(written, err);
    if (fresh.size() < old.size() && ::ftruncate(FFd, fresh.size()) != 0)
        return putBack(common, errno);
    // Network file systems and quotas report some failures only here.
    if (::fsync(FFd) != 0)
        return putBack(common, errno);
    return true;
}

bool TSafeFileWriter::Commit(const std::function<bool()> &stillWanted)
{
    if (FFd < 0 || FFailed) {
        Cancel();
        return false;
    }
    if (FInPlace) {
        if (stillWanted && !stillWanted()) {
            FCancelled = true;
            Cancel();
            return false;
        }
        CommitInPlace();
        ::close(FFd);
        FFd = -1;
        FInPlaceBytes.clear();
        return !FFailed;
    }
    // Network file systems and quotas report some failures only here.
    if (::fsync(FFd) != 0)
        Fail(errno);
    const int closed = ::close(FFd);
    FFd = -1;
    if (!FFailed && closed != 0)
        Fail(errno);
    if (!FFailed && stillWanted && !stillWanted())
        FCancelled = true;
    if (!FFailed && !FCancelled && ::rename(Native(FTemporary).constData(), Native(FTarget).constData()) != 0)
        Fail(errno);
    if (FFailed || FCancelled) {
        QFile::remove(FTemporary);
        FTemporary.clear();
        return false;
    }
    FTemporary.clear();
    SyncFolderOf(Native(FTarget));
    return true;
}

void TSafeFileWriter::Cancel()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    FInPlaceBytes.clear();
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

bool IsTemporaryNameFor(const QString &name, const QString &targetName)
{
    const QByteArray bytes = Native(name);
    const QByteArray target = Native(targetName);
    if (bytes.size() != target.size() + kTemporarySuffixBytes || !bytes.startsWith(target)
        || bytes.at(target.size()) != '.')
        return false;
    const QByteArray digits = bytes.right(kTemporaryDigits);
    return std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace platform
