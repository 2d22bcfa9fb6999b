#include "tools/filecopy.h"

#include <QFile>

#include <vector>

#include "platform/platform.h"
#include "platform/savefile.h"
#include "tools/pathrules.h"

QString SaveAsFilter(const QString &currentFile)
{
    const QString ext = UpperExtension(currentFile);
    return ext + QStringLiteral(" Video|*") + ext;
}

TCopyResult CopyFileSafely(const QString &source, const QString &target, const TCopyProgress &progress,
                           qint64 chunkSize)
{
    TCopyResult result;
    if (source == target || platform::SameFile(source, target)) {
        result.Error = QStringLiteral("the target is the file itself");
        return result;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.Error = in.errorString();
        return result;
    }
    platform::TSafeFileWriter out(target);
    if (!out.Open()) {
        result.Error = out.Error();
        return result;
    }
    const qint64 total = in.size();
    qint64 done = 0;
    std::vector<char> buffer(static_cast<size_t>(qMax<qint64>(chunkSize, 4096)));
    for (;;) {
        const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            result.Error = in.errorString();
            out.Cancel();
            return result;
        }
        if (n == 0)
            break;
        if (!out.Write(QByteArrayView(buffer.data(), n))) {
            result.Error = out.Error();
            return result;
        }
        done += n;
        if (progress && !progress(done, total)) {
            out.Cancel();
            result.Cancelled = true;
            return result;
        }
    }
    if (!out.Commit()) {
        result.Error = out.Error();
        return result;
    }
    result.Ok = true;
    return result;
}
