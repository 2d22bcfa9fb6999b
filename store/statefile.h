#pragma once
// What the program remembers between runs besides its settings: resume positions and
// recent items. They live in one small JSON file beside config.ini, so config.ini keeps
// the layout that stored files rely on. Written atomically; a damaged file is set aside
// and the program goes on with an empty state.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A track chosen for an item, known by more than its id, so that a file that changed
// since does not get a wrong one.
struct TTrackChoice {
    qint64 Id = 0; // libmpv's track id; 0: no track (subtitles off)
    QString Lang;
    QString Title;

    bool operator==(const TTrackChoice &) const = default;
};

// What a user chose for one item besides its position; kept with its resume point.
struct TItemMemory {
    std::optional<TTrackChoice> Audio;
    std::optional<TTrackChoice> Subtitle;
    qint32 SubtitleDelayMs = 0;
    qint32 AudioDelayMs = 0;
    QString Aspect; // libmpv's "video-aspect-override" value; empty: as the file says
    int Rotation = 0;

    bool operator==(const TItemMemory &) const = default;
};

struct TResumeEntry {
    QString Item;        // the item text as it was opened, an address without its secrets
    qint32 PositionMs = 0;
    qint64 SavedMs = 0;  // when it was kept (ms since the epoch); 0 in files from before
    TItemMemory Memory{};

    bool operator==(const TResumeEntry &) const = default;
};

// A resume point that was forgotten (the item finished, or started again near its
// start), and when.
struct TForgottenEntry {
    QString Item;
    qint64 AtMs = 0;

    bool operator==(const TForgottenEntry &) const = default;
};

struct TPlayerState {
    QVector<TResumeEntry> Resume; // least recently saved first
    QStringList Recent;           // newest first
    // When each recent entry was opened, by the item's identity key; 0 when unknown.
    QHash<QString, qint64> RecentSavedMs;
    // What was taken away and when, so that an older change from another copy, saved
    // after it, does not bring it back. 0: never (or before the file kept it).
    QVector<TForgottenEntry> Forgotten; // least recently forgotten first
    qint64 RecentClearedMs = 0;
    qint64 ResumeClearedMs = 0;

    bool operator==(const TPlayerState &) const = default;
};

// An item's text longer than this is not kept: no path is, and an address this long
// carries data rather than naming a place.
inline constexpr int kMaxItemChars = 8192;
// A track's language or title or an aspect longer than this is not kept with the item.
inline constexpr int kMaxTagChars = 1024;

// File name of the state file; it sits in config.ini's folder.
inline constexpr char kStateFileName[] = "state.json";
// The state file beside a config.ini path; empty for an empty path.
QString StateFilePathFor(const QString &configFile);

QByteArray StateToBytes(const TPlayerState &state);
// The state of a document. Entries of the wrong shape are skipped and the lists are
// bounded as when they are kept; a document that is not a state at all gives nullopt
// and the reason in *error.
std::optional<TPlayerState> StateFromBytes(const QByteArray &bytes, QString *error = nullptr);

struct TStateLoad {
    TPlayerState State;
    QString Problem; // empty when the file was read or there was none; else a message for the user
};
// Reads the state file. A missing file is an empty state. A damaged or unreadable one
// is renamed to path + ".damaged" (or ".damaged.2" and on, keeping those set aside
// before) and Problem says so.
TStateLoad LoadStateFile(const QString &path);
// The file's bytes for state, which is made to fit first: the oldest resume points
// and records of forgotten ones go until the file is small enough to be read back,
// by this version and by the one before.
QByteArray StateToFileBytes(TPlayerState &state);
// Writes atomically, within the size the file can be read back at: a failed write
// leaves the old file in place.
bool SaveStateFile(const TPlayerState &state, const QString &path, QString *error = nullptr);
// Removes what saves of copies of the program that were killed left beside the state
// file and config.ini: state.json's temporaries (under the lock of its saves, so a
// save running now keeps its own), config.ini's once they have not changed for a while.
void RemoveLeftoverTemporaries(const QString &statePath, const QString &configPath);

// One change a running copy made to its state. Changes are kept until they are saved
// and then laid over what is on disk, so two copies running at once keep each
// other's resume points and recent items.
struct TStateChange {
    enum class TKind { Remember, Forget, AddRecent, ClearRecent, ClearResume };
    TKind Kind = TKind::Remember;
    QString Item;
    qint32 PositionMs = 0;
    qint64 AtMs = 0; // when the change was made (ms since the epoch)
    TItemMemory Memory{}; // with Remember: the item's choices

    bool operator==(const TStateChange &) const = default;
};

struct TStateSave {
    bool Saved = false;
    QString Error;      // why not, when not saved
    TPlayerState State; // what the file holds now, when saved
};
// Under a lock beside the file: reads the file, lays changes over it and writes the
// result. A missing or unreadable file counts as current, the state of this copy.
// Times in the file later than nowMs (a clock that was ahead) count as unknown.
TStateSave SaveStateChanges(const QString &path, const TPlayerState &current, const QVector<TStateChange> &changes,
                            qint64 nowMs);
TStateSave SaveStateChanges(const QString &path, const TPlayerState &current, const QVector<TStateChange> &changes);
