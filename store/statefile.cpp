#include "store/statefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QDateTime>

#include <cmath>
#include <functional>
#include <limits>

#include "store/resume.h"
#include "playlist/itemaddress.h"
#include "platform/platform.h"
#include "platform/savefile.h"

namespace {

// Still 1: what was added since is left alone by a version that does not know it.
constexpr int kVersion = 1;
// The largest file written: far more than the bounded lists take with items of common
// length, and what the version before reads.
constexpr qint64 kMaxStateBytes = 8 * 1024 * 1024;
// The largest file read: a version before wrote whatever it held, a huge item too,
// and its other entries are worth finding. Anything larger is not our file.
constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;

const QString kRecentKey = QStringLiteral("recent");
const QString kResumeKey = QStringLiteral("resume");
const QString kItemKey = QStringLiteral("item");
const QString kPositionKey = QStringLiteral("position");
const QString kSavedKey = QStringLiteral("saved");
// Beside "recent", so that a file keeps the same "recent" list it always had.
const QString kRecentSavedKey = QStringLiteral("recentSaved");
// An entry's choices besides its position; left out when there are none.
const QString kMemoryKey = QStringLiteral("memory");
// What was forgotten or cleared and when; left out while there is nothing.
const QString kForgottenKey = QStringLiteral("forgotten");
const QString kRecentClearedKey = QStringLiteral("recentCleared");
const QString kResumeClearedKey = QStringLiteral("resumeCleared");
// A temporary of config.ini this old is not one a save is writing now.
constexpr qint64 kLeftoverAgeMs = 10 * 60 * 1000;
// How long a save waits for another copy's save to finish.
constexpr int kLockWaitMs = 3000;

// A time as stored; anything else (missing, from an older file) is "unknown".
qint64 SavedTime(const QJsonValue &value)
{
    const double ms = value.toDouble(0);
    return ms > 0 && ms < 9.0e15 ? qint64(ms) : 0;
}

QJsonObject TrackToJson(const TTrackChoice &track)
{
    QJsonObject o{{QStringLiteral("id"), double(track.Id)}};
    if (!track.Lang.isEmpty())
        o.insert(QStringLiteral("lang"), track.Lang);
    if (!track.Title.isEmpty())
        o.insert(QStringLiteral("title"), track.Title);
    return o;
}

std::optional<TTrackChoice> TrackFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const double id = o.value(QStringLiteral("id")).toDouble(-1);
    const QString lang = o.value(QStringLiteral("lang")).toString();
    const QString title = o.value(QStringLiteral("title")).toString();
    if (!(id >= 0 && id < 1e9) || id != std::floor(id) || lang.size() > kMaxTagChars || title.size() > kMaxTagChars)
        return std::nullopt;
    return TTrackChoice{qint64(id), lang, title};
}

QJsonObject MemoryToJson(const TItemMemory &m)
{
    QJsonObject o;
    if (m.Audio)
        o.insert(QStringLiteral("audio"), TrackToJson(*m.Audio));
    if (m.Subtitle)
        o.insert(QStringLiteral("subtitle"), TrackToJson(*m.Subtitle));
    if (m.SubtitleDelayMs != 0)
        o.insert(QStringLiteral("subtitleDelay"), m.SubtitleDelayMs);
    if (m.AudioDelayMs != 0)
        o.insert(QStringLiteral("audioDelay"), m.AudioDelayMs);
    if (!m.Aspect.isEmpty())
        o.insert(QStringLiteral("aspect"), m.Aspect);
    if (m.Rotation != 0)
        o.insert(QStringLiteral("rotation"), m.Rotation);
    return o;
}

// A value of the wrong shape reads as not chosen; the rest of the entry stays.
TItemMemory MemoryFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    TItemMemory m;
    m.Audio = TrackFromJson(o.value(QStringLiteral("audio")));
    m.Subtitle = TrackFromJson(o.value(QStringLiteral("subtitle")));
    const auto delay = [&o](const char *key) {
        const double ms = o.value(QLatin1String(key)).toDouble(0);
        return std::isfinite(ms) && std::abs(ms) <= 86'400'000 ? qint32(ms) : 0;
    };
    m.SubtitleDelayMs = delay("subtitleDelay");
    m.AudioDelayMs = delay("audioDelay");
    m.Aspect = o.value(QStringLiteral("aspect")).toString();
    if (m.Aspect.size() > kMaxTagChars)
        m.Aspect.clear();
    const int rotation = o.value(QStringLiteral("rotation")).toInt(0);
    m.Rotation = rotation > 0 && rotation < 360 && rotation % 90 == 0 ? rotation : 0;
    return m;
}

} // namespace

QString StateFilePathFor(const QString &configFile)
{
    if (configFile.isEmpty())
        return {};
    return QFileInfo(configFile).dir().filePath(QString::fromLatin1(kStateFileName));
}

QByteArray StateToBytes(const TPlayerState &state)
{
    QJsonArray recent;
    QJsonArray recentSaved;
    for (const QString &item : state.Recent) {
        recent.append(item);
        recentSaved.append(double(state.RecentSavedMs.value(platform::FileNameKey(item), 0)));
    }
    QJsonArray resume;
    for (const TResumeEntry &e : state.Resume) {
        QJsonObject entry{{kItemKey, e.Item}, {kPositionKey, e.PositionMs}, {kSavedKey, double(e.SavedMs)}};
        if (e.Memory != TItemMemory{})
            entry.insert(kMemoryKey, MemoryToJson(e.Memory));
        resume.append(entry);
    }
    QJsonObject root{{QStringLiteral("version"), kVersion},
                     {kRecentKey, recent},
                     {kRecentSavedKey, recentSaved},
                     {kResumeKey, resume}};
    if (!state.Forgotten.isEmpty()) {
        QJsonArray forgotten;
        for (const TForgottenEntry &f : state.Forgotten)
            forgotten.append(QJsonObject{{kItemKey, f.Item}, {kSavedKey, double(f.AtMs)}});
        root.insert(kForgottenKey, forgotten);
    }
    if (state.RecentClearedMs > 0)
        root.insert(kRecentClearedKey, double(state.RecentClearedMs));
    if (state.ResumeClearedMs > 0)
        root.insert(kResumeClearedKey, double(state.ResumeClearedMs));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TPlayerState> StateFromBytes(const QByteArray &bytes, QString *error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 at byte %2").arg(parse.errorString()).arg(parse.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("not a state document");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();

    // Read with the tolerance of config.ini: an entry of the wrong shape is left out,
    // the rest is kept. Recent is newest first, so adding from the end rebuilds it.
    // An item too long to keep (from a version that kept any) is left out alone.
    TPlayerState state;
    const auto keptItem = [](const QJsonValue &item) {
        return item.isString() && !item.toString().isEmpty() && item.toString().size() <= kMaxItemChars;
    };
    const QJsonArray recent = root.value(kRecentKey).toArray();
    const QJsonArray recentSaved = root.value(kRecentSavedKey).toArray();
    for (qsizetype i = recent.size() - 1; i >= 0; --i)
        if (keptItem(recent.at(i)))
            AddRecentItem(state, AddressWithoutSecrets(recent.at(i).toString()), SavedTime(recentSaved.at(i)));
    for (const QJsonValue &v : root.value(kForgottenKey).toArray()) {
        const QJsonObject entry = v.toObject();
        const qint64 at = SavedTime(entry.value(kSavedKey));
        if (keptItem(entry.value(kItemKey)) && at > 0)
            ApplyStateChange(state, {TStateChange::TKind::Forget, entry.value(kItemKey).toString(), 0, at});
    }
    state.RecentClearedMs = SavedTime(root.value(kRecentClearedKey));
    state.ResumeClearedMs = SavedTime(root.value(kResumeClearedKey));
    for (const QJsonValue &v : root.value(kResumeKey).toArray()) {
        const QJsonObject entry = v.toObject();
        const QJsonValue item = entry.value(kItemKey);
        const QJsonValue position = entry.value(kPositionKey);
        if (!keptItem(item) || !position.isDouble())
            continue;
        const double ms = position.toDouble();
        if (!(ms > 0 && ms <= std::numeric_limits<qint32>::max()))
            continue;
        RememberPosition(state.Resume, AddressWithoutSecrets(item.toString()), static_cast<qint32>(ms),
                         SavedTime(entry.value(kSavedKey)), MemoryFromJson(entry.value(kMemoryKey)));
    }
    return state;
}

TStateLoad LoadStateFile(const QString &path)
{
    TStateLoad result;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return result;

    QString reason;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else if (file.size() > kMaxReadBytes) {
        reason = QStringLiteral("larger than %1 bytes").arg(kMaxReadBytes);
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
        else if (std::optional<TPlayerState> state = StateFromBytes(bytes, &reason))
            result.State = std::move(*state);
    }
    file.close();
    if (reason.isEmpty())
        return result;

    // Keep the damaged file for whoever wants to look at it, beside any set aside
    // before (the first damage may be the one that tells what happened); the next save
    // starts afresh.
    QString aside;
    for (int n = 1; n < 10000 && aside.isEmpty(); ++n) {
        const QString name = path + QStringLiteral(".damaged") + (n > 1 ? QStringLiteral(".%1").arg(n) : QString());
        if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink())
            aside = name;
    }
    // Qt's rename never replaces a file of that name.
    if (!aside.isEmpty() && QFile::rename(path, aside))
        result.Problem = QStringLiteral("The state file %1 could not be read (%2). It was set aside as %3; "
                                        "resume positions and recent items start afresh.")
                             .arg(QDir::toNativeSeparators(path), reason, QDir::toNativeSeparators(aside));
    else
        result.Problem = QStringLiteral("The state file %1 could not be read (%2), nor set aside; "
                                        "resume positions and recent items start afresh.")
                             .arg(QDir::toNativeSeparators(path), reason);
    return result;
}

QByteArray StateToFileBytes(TPlayerState &state)
{
    QByteArray bytes = StateToBytes(state);
    // Only items and texts near their limits, by the hundred, come this far; the oldest
    // eighth goes at a time.
    while (bytes.size() > kMaxStateBytes && !(state.Resume.isEmpty() && state.Forgotten.isEmpty())) {
        state.Resume.remove(0, (state.Resume.size() + 7) / 8);
        state.Forgotten.remove(0, (state.Forgotten.size() + 7) / 8);
        bytes = StateToBytes(state);
    }
    return bytes;
}

bool SaveStateFile(const TPlayerState &state, const QString &path, QString *error)
{
    TPlayerState fitting = state;
    return platform::WriteWholeFile(path, StateToFileBytes(fitting), error, platform::kOwnFile);
}

void RemoveLeftoverTemporaries(const QString &statePath, const QString &configPath)
{
    const auto remove = [](const QString &ownFile, const std::function<bool(const QFileInfo &)> &when) {
        const QFileInfo own(ownFile);
        const QDir folder = own.dir();
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (platform::IsTemporaryNameFor(entry.fileName(), own.fileName()) && !entry.isSymLink() && when(entry))
                QFile::remove(entry.filePath());
    };
    if (!statePath.isEmpty()) {
        QLockFile lock(statePath + QStringLiteral(".lock"));
        if (lock.tryLock(0))
            remove(statePath, [](const QFileInfo &) { return true; });
    }
    if (!configPath.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTime();
        remove(configPath, [&now](const QFileInfo &entry) {
            return std::abs(entry.lastModified().msecsTo(now)) > kLeftoverAgeMs;
        });
    }
}

TStateSave SaveStateChanges(const QString &path, const TPlayerState &current, const QVector<TStateChange> &changes)
{
    return SaveStateChanges(path, current, changes, QDateTime::currentMSecsSinceEpoch());
}

TStateSave SaveStateChanges(const QString &path, const TPlayerState &current, const QVector<TStateChange> &changes,
                            qint64 nowMs)
{
    TStateSave result;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    // A folder that takes no new file has no room for the lock either; the save goes
    // on without it rather than not at all.
    if (!lock.tryLock(kLockWaitMs) && lock.error() != QLockFile::PermissionError) {
        result.Error = lock.error() == QLockFile::LockFailedError
                           ? QStringLiteral("another copy of the program is saving it")
                           : QStringLiteral("its lock file could not be made");
        return result;
    }

    TPlayerState merged = current;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxReadBytes)
        if (std::optional<TPlayerState> onDisk = StateFromBytes(file.readAll()))
            merged = std::move(*onDisk);
    file.close();
    ForgetFutureTimes(merged, nowMs);
    // A change made while this copy's clock was ahead counts as made no later than now.
    QVector<TStateChange> inOrder = changes;
    KeepChangesInOrder(inOrder, nowMs);
    for (const TStateChange &change : std::as_const(inOrder))
        ApplyStateChange(merged, change);

    // What the file holds is what this copy goes on with.
    if (!platform::WriteWholeFile(path, StateToFileBytes(merged), &result.Error, platform::kOwnFile))
        return result;
    result.Saved = true;
    result.State = std::move(merged);
    return result;
}
