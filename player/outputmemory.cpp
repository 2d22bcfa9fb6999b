/*
 * Turns what a run observed about libmpv's outputs into a small JSON file, and turns that file
 * back into reordered "vo" and "ao" options. ReadOutputMemory loads the memory, and
 * ApplyOutputMemory uses it if IsOutputMemoryUsable accepts its environment and age. During the
 * run, TOutputLearner gathers facts from log lines and reported outputs, and passes them through
 * LearnOutputs after each new one. The file is written only when that result differs from the
 * memory held. Apart from the file access and the clock reading in TOutputLearner, the rules are
 * plain functions that take the time as an argument.
 */
#include "player/outputmemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

#include "platform/savefile.h"


namespace {

const QString kGpuOutput = QStringLiteral("gpu");

// libmpv's output names: lower-case words. Anything else in the file is not used.
// Checked by hand: this runs while libmpv loads on another thread, and compiling a
// regular expression waits for that load to finish.
bool IsOutputName(const QString &name)
{
    // Commas and equals signs fail here too, so an accepted name stays a single entry when it is
    // joined into an option list.
    return !name.isEmpty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    });
}

QString OptionValue(const QString &option, const QString &name)
{
    return option.startsWith(name + QLatin1Char('=')) ? option.mid(name.size() + 1) : QString();
}

} // namespace

bool IsSoftwareRendererMessage(const QString &prefix, const QString &text)
{
    return prefix.startsWith(QLatin1String("vo/gpu")) && text.contains(QLatin1String("software renderer"));
}

bool IsNoAudioOutputMessage(const QString &prefix, const QString &text)
{
    return prefix == QLatin1String("cplayer") && text.contains(QLatin1String("Could not open/initialize audio device"));
}

// The window is Learned <= now < Learned + kOutputMemoryDays: a memory from the 1st at 12:00 UTC
// stops counting on the 8th at 12:00. An empty environment never matches, not even another empty
// one.
bool IsOutputMemoryUsable(const TOutputMemory &memory, const QString &environment, const QDateTime &now)
{
    if (environment.isEmpty() || memory.Environment != environment || !memory.Learned.isValid())
        return false;
    return memory.Learned <= now && memory.Learned.addDays(kOutputMemoryDays) > now;
}

QStringList ApplyOutputMemory(const QStringList &options, const TOutputMemory &memory, const QString &environment,
                              const QDateTime &now)
{
    if (!IsOutputMemoryUsable(memory, environment, now))
        return options;
    QStringList result;
    bool audioListed = false;
    for (const QString &option : options) {
        if (option.startsWith(QLatin1String("vo="))) {
            QStringList outputs = OptionValue(option, QStringLiteral("vo")).split(QLatin1Char(','));
            // The software check comes first, so "gpu" goes last even when it is the remembered
            // output. With "x11" remembered and SoftwareGpu set, "gpu,x11,sdl" ranks 2,0,1 and
            // becomes "x11,sdl,gpu".
            const auto rank = [&](const QString &name) {
                if (name == kGpuOutput && memory.SoftwareGpu)
                    return 2;
                return name == memory.VideoOutput ? 0 : 1;
            };
            // The sort must be stable, since names of equal rank keep the order the caller gave
            // them. A remembered name that is not in the list is not added.
            std::stable_sort(outputs.begin(), outputs.end(),
                             [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
            result << QStringLiteral("vo=") + outputs.join(QLatin1Char(','));
        } else if (option.startsWith(QLatin1String("ao=")) && !memory.AudioOutput.isEmpty()) {
            // Keeps the step after the loop from appending a second "ao" option, which would
            // compete with this reordered one.
            audioListed = true;
            QStringList outputs = OptionValue(option, QStringLiteral("ao")).split(QLatin1Char(','));
            std::stable_partition(outputs.begin(), outputs.end(),
                                  [&](const QString &name) { return name == memory.AudioOutput; });
            result << QStringLiteral("ao=") + outputs.join(QLatin1Char(','));
        } else {
            result << option;
        }
    }
    // libmpv's default audio list with the one that worked ahead of it.
    if (!audioListed && !memory.AudioOutput.isEmpty())
        result << QStringLiteral("ao=") + memory.AudioOutput + QLatin1Char(',');
    return result;
}

TOutputMemory LearnOutputs(const TOutputMemory &memory, const QString &environment, const TOutputFacts &facts,
                           const QDateTime &now)
{
    if (environment.isEmpty())
        return memory;
    // A name that IsOutputName rejects counts as not seen, so it can neither replace a remembered
    // output nor reach the file.
    const bool videoSeen = IsOutputName(facts.VideoOutput);
    const bool audioSeen = IsOutputName(facts.AudioOutput);
    if (IsOutputMemoryUsable(memory, environment, now)) {
        // Only a change of outputs says the remembered one stopped working.
        const bool videoChanged = videoSeen && facts.VideoOutput != memory.VideoOutput;
        const bool audioChanged = audioSeen && facts.AudioOutput != memory.AudioOutput;
        const bool softwareFound = facts.SoftwareGpu && !memory.SoftwareGpu;
        // Learned is deliberately not renewed here. A memory that is merely confirmed still
        // expires, and the plain order then gets another try.
        if (!videoChanged && !audioChanged && !softwareFound)
            return memory;
        TOutputMemory changed = memory;
        if (videoSeen)
            changed.VideoOutput = facts.VideoOutput;
        if (audioSeen)
            changed.AudioOutput = facts.AudioOutput;
        // Within a usable memory the flag only goes from false to true: "gpu" was moved to the end
        // of the list, so a run without the message may simply not have tried it.
        changed.SoftwareGpu = memory.SoftwareGpu || facts.SoftwareGpu;
        changed.Learned = now;
        return changed;
    }
    if (!videoSeen && !audioSeen && !facts.SoftwareGpu)
        return memory;
    // Starts from an empty memory, so nothing learned under another environment or before the
    // expiry is carried over.
    TOutputMemory learned;
    learned.Environment = environment;
    learned.VideoOutput = videoSeen ? facts.VideoOutput : QString();
    learned.AudioOutput = audioSeen ? facts.AudioOutput : QString();
    learned.SoftwareGpu = facts.SoftwareGpu;
    learned.Learned = now;
    return learned;
}

QByteArray OutputMemoryToBytes(const TOutputMemory &memory)
{
    QJsonObject o;
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("environment"), memory.Environment);
    o.insert(QStringLiteral("vo"), memory.VideoOutput);
    o.insert(QStringLiteral("ao"), memory.AudioOutput);
    o.insert(QStringLiteral("gpu-software"), memory.SoftwareGpu);
    // ISODate drops the milliseconds, so the time read back is never later than the one learned
    // and still passes the check against the future.
    o.insert(QStringLiteral("learned"), memory.Learned.toUTC().toString(Qt::ISODate));
    return QJsonDocument(o).toJson();
}

TOutputMemory OutputMemoryFromBytes(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    // A missing or non-numeric version reads as 0 and is rejected along with other versions.
    if (o.value(QStringLiteral("version")).toInt() != 1)
        return {};
    TOutputMemory memory;
    memory.Environment = o.value(QStringLiteral("environment")).toString();
    const QString vo = o.value(QStringLiteral("vo")).toString();
    const QString ao = o.value(QStringLiteral("ao")).toString();
    // A bad output name costs only that field, whereas a missing environment or time below
    // discards the whole memory.
    memory.VideoOutput = IsOutputName(vo) ? vo : QString();
    memory.AudioOutput = IsOutputName(ao) ? ao : QString();
    memory.SoftwareGpu = o.value(QStringLiteral("gpu-software")).toBool();
    memory.Learned = QDateTime::fromString(o.value(QStringLiteral("learned")).toString(), Qt::ISODate);
    if (memory.Environment.isEmpty() || !memory.Learned.isValid())
        return {};
    memory.Learned = memory.Learned.toUTC();
    return memory;
}

// At most 64 KiB is read; a longer document is cut off, fails to parse and gives an empty memory.
TOutputMemory ReadOutputMemory(const QString &file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // A few hundred bytes when written by us.
    return OutputMemoryFromBytes(f.read(64 * 1024));
}

TOutputLearner::TOutputLearner(QString file, QString environment, TOutputMemory memory)
    : FFile(std::move(file))
    , FEnvironment(std::move(environment))
    , FMemory(std::move(memory))
{
}

// Each kind of message is acted on once, so repeated log lines do not reach Keep. The audio line
// counts only while no audio output is known, and a name reported later through SawOutputs
// replaces it.
void TOutputLearner::SawLogMessage(const QString &prefix, const QString &text)
{
    if (!FFacts.SoftwareGpu && IsSoftwareRendererMessage(prefix, text)) {
        FFacts.SoftwareGpu = true;
        Keep();
    } else if (FFacts.AudioOutput.isEmpty() && IsNoAudioOutputMessage(prefix, text)) {
        // Every output was tried and failed: the next start under the same devices and
        // sound servers goes straight to the silent one instead of trying them all again.
        FFacts.AudioOutput = QString::fromLatin1(kNoAudioOutput);
        Keep();
    }
}

// An empty name leaves the earlier fact in place, so an output closed at the end of playback is
// not forgotten.
void TOutputLearner::SawOutputs(const QString &video, const QString &audio)
{
    if (!video.isEmpty())
        FFacts.VideoOutput = video;
    if (!audio.isEmpty())
        FFacts.AudioOutput = audio;
    Keep();
}

void TOutputLearner::Keep()
{
    if (FFile.isEmpty())
        return;
    const TOutputMemory learned = LearnOutputs(FMemory, FEnvironment, FFacts, QDateTime::currentDateTimeUtc());
    // FMemory is the baseline for the next call. Once a first fact is stored, later facts of the
    // run normally merge into it: a software renderer message followed by "x11" and "pulse" ends
    // as one memory with all three.
    if (learned == FMemory)
        return;
    FMemory = learned;
    // A memory that cannot be written only costs the next start its head start.
    QDir().mkpath(QFileInfo(FFile).absolutePath());
    platform::WriteWholeFile(FFile, OutputMemoryToBytes(FMemory), nullptr, platform::kOwnFile);
}
