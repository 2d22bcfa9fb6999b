#pragma once
// Which of libmpv's video and audio outputs worked on this machine, remembered between
// runs so that the next start tries that one first instead of probing outputs that
// cannot work here (each failed probe costs a display connection, a driver load or an
// OpenGL context). Every remembered choice only reorders: libmpv still falls back to
// the rest in their usual order when it fails, and a memory that is too old or was
// made under another display is not used, so outputs that start to work are found.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TOutputMemory {
    QString Environment;         // the display it was learned under (see platform::OutputEnvironment)
    QString VideoOutput;         // the video output libmpv used ("x11"); empty: unknown
    QString AudioOutput;         // the audio output libmpv used ("pulse"); "null" when none could be
                                 // opened (no sound either way, without probing them all); empty: unknown
    bool SoftwareGpu = false;    // the GPU output ran on a software renderer
    QDateTime Learned;           // UTC; a memory older than kOutputMemoryDays is not used

    bool operator==(const TOutputMemory &) const = default;
};

inline constexpr int kOutputMemoryDays = 7;
inline constexpr char kOutputMemoryFileName[] = "outputs.json";

// What one run saw: libmpv's outputs in use, and whether it called its OpenGL
// renderer a software one.
struct TOutputFacts {
    QString VideoOutput;
    QString AudioOutput;
    bool SoftwareGpu = false;
};

// True when libmpv's log line is its verdict that the GPU output has no hardware
// behind it. Its own probe then skips that output; with a fixed GPU context it keeps it.
bool IsSoftwareRendererMessage(const QString &prefix, const QString &text);
// True when libmpv's log line says that no audio output could be opened, so the file
// plays without sound.
bool IsNoAudioOutputMessage(const QString &prefix, const QString &text);
inline constexpr char kNoAudioOutput[] = "null";

// The memory applies to this start: same display, not too old, not from the future.
bool IsOutputMemoryUsable(const TOutputMemory &memory, const QString &environment, const QDateTime &now);

// options with "vo" and "ao" reordered by a usable memory: the output that worked
// first; a GPU output on a software renderer last, as libmpv's own probe would skip it;
// the audio output that worked ahead of libmpv's default list (a trailing "," keeps
// the rest). Options of other names, and both lists without a usable memory, are
// returned as they are.
QStringList ApplyOutputMemory(const QStringList &options, const TOutputMemory &memory, const QString &environment,
                              const QDateTime &now);

// The memory to keep after a run that saw facts. Outputs seen only under a usable
// memory's order are not proof that an earlier output fails, so such a memory is
// kept as it is unless the run ended on other outputs; a run with the plain order
// (no usable memory) is learned with its time. Returns the memory unchanged when
// there is nothing new.
TOutputMemory LearnOutputs(const TOutputMemory &memory, const QString &environment, const TOutputFacts &facts,
                           const QDateTime &now);

QByteArray OutputMemoryToBytes(const TOutputMemory &memory);
// An empty memory for anything that is not such a document.
TOutputMemory OutputMemoryFromBytes(const QByteArray &bytes);

// The memory file, read once at start; an empty memory when there is none or it is
// not readable.
TOutputMemory ReadOutputMemory(const QString &file);

// Collects what a run shows about its outputs and keeps what LearnOutputs makes of it
// in the memory file, written only when it changes. With an empty file name it learns
// nothing and writes nothing (tests, and hosts that keep no memory).
class TOutputLearner {
public:
    TOutputLearner() = default;
    TOutputLearner(QString file, QString environment, TOutputMemory memory);

    // A libmpv log line: a software renderer, or that no audio output could be opened,
    // which is learned as libmpv's "null" output.
    void SawLogMessage(const QString &prefix, const QString &text);
    // libmpv's "current-vo" and "current-ao" (empty while there is none).
    void SawOutputs(const QString &video, const QString &audio);

    const TOutputMemory &Memory() const { return FMemory; }

private:
    void Keep();

    QString FFile;
    QString FEnvironment;
    TOutputMemory FMemory;
    TOutputFacts FFacts;
};
