#pragma once
// Save as: the dialog's filter for the playing file and a copy that never harms the
// source or an old target.
#include <QString>
#include <QtGlobal>

#include <functional>

// ".MKV Video|*.MKV" for "/media/film.mkv"; " Video|*" for a name without extension.
QString SaveAsFilter(const QString &currentFile);

struct TCopyResult {
    bool Ok = false;
    bool Cancelled = false;
    QString Error; // why it failed; empty when it worked or was cancelled
};

// Told the bytes copied so far and the total after each chunk; false cancels.
using TCopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies source to target byte for byte. The bytes go to a temporary file in the
// target's folder that is renamed into place only when complete, so a failed or
// cancelled copy leaves any old target as it was and nothing else behind. Refuses
// to copy a file onto itself (same path, a link, another spelling).
TCopyResult CopyFileSafely(const QString &source, const QString &target, const TCopyProgress &progress = {},
                           qint64 chunkSize = 4 << 20);
