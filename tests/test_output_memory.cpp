// The remembered video and audio outputs: how they reorder libmpv's lists, what a run
// teaches, and the file that keeps them.
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "platform/platform.h"
#include "player/outputmemory.h"

namespace {

// The environment key that memories made here carry by default and that every case passes as the
// current one, so only a case naming another display mismatches.
const QString kEnv = QStringLiteral("display-A");
// A fixed UTC time keeps the ages exact: with the real clock the cases at either side of the
// one-week limit could not be written as plain numbers.
const QDateTime kNow = QDateTime(QDate(2026, 12, 15), QTime(10, 0), QTimeZone::utc());
const QStringList kBase{QStringLiteral("vo=gpu,xv,x11"), QStringLiteral("gpu-context=x11egl,x11"),
                        QStringLiteral("input-cursor=no")};

// The learned time is counted back from kNow, so a negative age lies in the future. The default of
// one hour is well inside the week for which a memory applies.
TOutputMemory Memory(const char *vo, const char *ao, bool software, qint64 ageSeconds = 3600,
                     const QString &env = kEnv)
{
    return {env, QString::fromLatin1(vo), QString::fromLatin1(ao), software, kNow.addSecs(-ageSeconds)};
}

} // namespace

TEST(OutputMemory, ReordersTheListsItApplies)
{
    struct Case {
        const char *name;
        TOutputMemory memory;
        QStringList base;
        QStringList want;
    };
    const QStringList rest{QStringLiteral("gpu-context=x11egl,x11"), QStringLiteral("input-cursor=no")};
    // The remembered output moves to the front and a software gpu to the end, the others keeping
    // their order: with x11 remembered and gpu in software, gpu,xv,x11 becomes x11,xv,gpu. In
    // libmpv a trailing comma, as in "ao=pulse,", lets it go on to outputs not named, so a
    // remembered sound output that no longer opens does not leave the run silent.
    const Case cases[] = {
        {"no memory", {}, kBase, kBase},
        {"worked output first", Memory("x11", "", false), kBase, QStringList{"vo=x11,gpu,xv"} + rest},
        {"software GPU last", Memory("gpu", "", true), kBase, QStringList{"vo=xv,x11,gpu"} + rest},
        {"worked output first, software GPU last", Memory("x11", "", true), kBase,
         QStringList{"vo=x11,xv,gpu"} + rest},
        {"audio output ahead of the default list", Memory("", "pulse", false), kBase,
         kBase + QStringList{"ao=pulse,"}},
        {"a host's own audio list is only reordered", Memory("", "pulse", false),
         QStringList{"vo=null", "ao=null"}, QStringList{"vo=null", "ao=null"}},
        {"an output not in the list changes nothing", Memory("libmpv", "", false), kBase, kBase},
        {"another display", Memory("x11", "pulse", true, 3600, QStringLiteral("display-B")), kBase, kBase},
        {"older than a week", Memory("x11", "pulse", true, 8 * 86400), kBase, kBase},
        {"learned in the future", Memory("x11", "pulse", true, -3600), kBase, kBase},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyOutputMemory(c.base, c.memory, kEnv, kNow), c.want) << c.name;
}

TEST(OutputMemory, LearnsOnlyWhatARunProves)
{
    struct Case {
        const char *name;
        TOutputMemory memory;
        TOutputFacts facts;
        TOutputMemory want;
    };
    const TOutputMemory x11Software = Memory("x11", "pulse", true);
    // The comparison includes the learned time, which is how the cases tell a kept memory from a
    // renewed one. When xv replaces x11 on the same display, the unseen audio output and the
    // software verdict stay while the time becomes kNow. From another display nothing carries
    // over, so pulse is lost there although no new audio output was seen.
    const Case cases[] = {
        {"full probe learned", {}, {"gpu", "", true}, {kEnv, "gpu", "", true, kNow}},
        {"nothing seen", {}, {}, {}},
        {"names that are no output names are not kept", {}, {"x11;rm", "pulse", false},
         {kEnv, "", "pulse", false, kNow}},
        {"same outputs keep the memory and its age", x11Software, {"x11", "pulse", false}, x11Software},
        {"no audio this time keeps the audio output", x11Software, {"x11", "", false}, x11Software},
        {"remembered output failed", x11Software, {"xv", "", false}, {kEnv, "xv", "pulse", true, kNow}},
        {"expired memory is learned again", Memory("x11", "", false, 8 * 86400), {"x11", "", false},
         {kEnv, "x11", "", false, kNow}},
        {"memory of another display is replaced", Memory("x11", "pulse", false, 60, QStringLiteral("display-B")),
         {"gpu", "", false}, {kEnv, "gpu", "", false, kNow}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LearnOutputs(c.memory, kEnv, c.facts, kNow), c.want) << c.name;
}

TEST(OutputMemory, FileRoundTripAndDamage)
{
    // Each field differs from its default, so a field lost on the way to bytes or back makes the
    // comparison fail.
    const TOutputMemory memory = Memory("x11", "pulse", true);
    EXPECT_EQ(OutputMemoryFromBytes(OutputMemoryToBytes(memory)), memory);
    // The last three are valid JSON objects, each refused as a whole: one for a version other than
    // 1, one for an empty environment and one for a learned time that is no date.
    const QByteArray damaged[] = {"", "not json", "[]", "{\"version\":2,\"environment\":\"a\"}",
                                  "{\"version\":1,\"environment\":\"\",\"learned\":\"2026-12-15T10:00:00Z\"}",
                                  "{\"version\":1,\"environment\":\"a\",\"learned\":\"yesterday\"}"};
    for (const QByteArray &bytes : damaged)
        EXPECT_EQ(OutputMemoryFromBytes(bytes), TOutputMemory()) << bytes.constData();
    // A bad output name costs only its own field: "x11,gpu" is a list and not one name, so it is
    // dropped, while pulse beside it survives.
    const TOutputMemory odd = OutputMemoryFromBytes(
        "{\"version\":1,\"environment\":\"a\",\"vo\":\"x11,gpu\",\"ao\":\"pulse\",\"learned\":\"2026-12-15T10:00:00Z\"}");
    EXPECT_EQ(odd.VideoOutput, QString());
    EXPECT_EQ(odd.AudioOutput, QStringLiteral("pulse"));
}

TEST(OutputMemory, SoftwareRendererVerdict)
{
    EXPECT_TRUE(IsSoftwareRendererMessage("vo/gpu/opengl", "Suspected software renderer or indirect context.\n"));
    // The verdict needs both the text and a video output as the sender: the same words from
    // cplayer do not count, and neither does another message from vo/gpu/opengl.
    EXPECT_FALSE(IsSoftwareRendererMessage("cplayer", "Suspected software renderer or indirect context.\n"));
    EXPECT_FALSE(IsSoftwareRendererMessage("vo/gpu/opengl", "GL_VERSION='4.5 (Core Profile) Mesa'\n"));
}

TEST(OutputMemory, LearnerWritesTheFileOnlyWhenItChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The cache folder does not exist yet, so the learner has to create it before the file can be
    // read back.
    const QString file = dir.filePath(QStringLiteral("cache/outputs.json"));

    TOutputLearner first(file, kEnv, {});
    first.SawLogMessage("vo/gpu/opengl", "Suspected software renderer or indirect context.\n");
    // The renderer message comes before the outputs are known, so the learner has to hold the
    // verdict until this call. The file is read straight afterwards, which means it must be
    // written by the time the call returns.
    first.SawOutputs("gpu", "");
    TOutputMemory kept = ReadOutputMemory(file);
    EXPECT_EQ(kept.VideoOutput, QStringLiteral("gpu"));
    EXPECT_TRUE(kept.SoftwareGpu);
    EXPECT_EQ(kept.Environment, kEnv);

    // The next start tried x11 first and kept it: nothing new, nothing written.
    ASSERT_TRUE(QFile::remove(file));
    TOutputLearner second(file, kEnv, Memory("x11", "", true, 60));
    second.SawOutputs("x11", "");
    // The file was removed beforehand, so any write, even of equal content, would show here as a
    // file that exists again.
    EXPECT_FALSE(QFile::exists(file));

    // No audio output could be opened: learned as the silent one, which the next start
    // puts first instead of probing every sound system again.
    TOutputLearner silent(file, kEnv, {});
    silent.SawLogMessage("ao/alsa", "Playback open error: No such file or directory\n");
    silent.SawLogMessage("cplayer", "Could not open/initialize audio device -> no sound.\n");
    // The audio name passed is empty, so the "null" expected below can only come from the log
    // messages seen before.
    silent.SawOutputs("x11", "");
    EXPECT_EQ(ReadOutputMemory(file).AudioOutput, QStringLiteral("null"));
    EXPECT_TRUE(ApplyOutputMemory(kBase, ReadOutputMemory(file), kEnv, QDateTime::currentDateTimeUtc()).contains("ao=null,"));

    // A learner without a file keeps nothing.
    TOutputLearner none;
    none.SawOutputs("x11", "pulse");
    EXPECT_EQ(none.Memory(), TOutputMemory());
}

// A sound server that starts, or a sound card that appears, makes the remembered outputs
// (and so a remembered "no audio output works here") not apply any more.
TEST(OutputMemory, EnvironmentFollowsSoundServers)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The variable comes back as it was (set or not) however the test ends.
    struct RestoreRuntime {
        // The optional keeps a variable that was not set apart from one set to an empty value,
        // which qgetenv alone returns alike.
        std::optional<QByteArray> Value = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                                              ? std::optional(qgetenv("XDG_RUNTIME_DIR"))
                                              : std::nullopt;
        // Being a destructor, this also runs when an ASSERT leaves the test early. It runs before
        // the temporary directory is removed, because restore is declared after runtime.
        ~RestoreRuntime()
        {
            if (Value)
                qputenv("XDG_RUNTIME_DIR", *Value);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        }
    } restore;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString without = platform::OutputEnvironment();
    ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("pulse")));
    // An ordinary file takes the place of the server's socket: its presence under pulse/native is
    // enough to change the environment text, with nothing listening.
    QFile socket(runtime.filePath(QStringLiteral("pulse/native")));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    const QString with = platform::OutputEnvironment();
    EXPECT_FALSE(without.isEmpty());
    EXPECT_NE(without, with);
}
