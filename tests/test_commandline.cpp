// The command line: the options before the items, and the items.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "app/commandline.h"
#include "platform/platform.h"
#include "platform/stopsignals.h"
#include "testsupport.h"

using platform::TVideoOutput;

TEST(CommandLine, RendererOptionBeforeTheItems)
{
    struct Case {
        QStringList arguments;
        std::optional<TVideoOutput> renderer;
        QStringList items;
        int errors;
    } cases[] = {
        {{}, std::nullopt, {}, 0},
        {{"a.mkv", "b.mkv"}, std::nullopt, {"a.mkv", "b.mkv"}, 0},
        {{"--renderer=opengl", "a.mkv"}, TVideoOutput::OpenGL, {"a.mkv"}, 0},
        {{"--renderer=embed"}, TVideoOutput::Embedded, {}, 0},
        // The last of several wins; after an item the text is an item.
        {{"--renderer=embed", "--renderer=opengl", "a.mkv", "--renderer=embed"},
         TVideoOutput::OpenGL, {"a.mkv", "--renderer=embed"}, 0},
        // Not understood: reported, dropped, and the default stays.
        {{"--renderer=vulkan", "a.mkv"}, std::nullopt, {"a.mkv"}, 1},
        // The value may also follow as the next argument, as with most programs.
        {{"--renderer", "opengl", "a.mkv"}, TVideoOutput::OpenGL, {"a.mkv"}, 0},
        {{"--renderer", "embed"}, TVideoOutput::Embedded, {}, 0},
        {{"--renderer", "a.mkv"}, std::nullopt, {}, 1},
        {{"--renderer"}, std::nullopt, {}, 1},
        {{"--renderer=OpenGL"}, std::nullopt, {}, 1},
        // After "--" everything is an item.
        {{"--", "--renderer=opengl"}, std::nullopt, {"--renderer=opengl"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.Renderer, c.renderer);
        EXPECT_EQ(parsed.Items, c.items);
        EXPECT_EQ(parsed.Errors.size(), c.errors);
    }
    EXPECT_EQ(ParseCommandLine({QStringLiteral("--renderer=vulkan")}).Errors,
              QStringList{QStringLiteral(
                  "Unknown video output \"vulkan\" in --renderer=vulkan: use --renderer=opengl or --renderer=embed")});
}

TEST(CommandLine, OptionsAreNeverItems)
{
    struct Case {
        QStringList arguments;
        bool help;
        bool version;
        bool usageError;
        QStringList items;
    } cases[] = {
        {{"--help"}, true, false, false, {}},
        {{"-h", "a.mkv"}, true, false, false, {"a.mkv"}},
        {{"--version"}, false, true, false, {}},
        {{"--bogus"}, false, false, true, {}},
        {{"-x.mkv"}, false, false, true, {}},
        {{"--rendererx=opengl"}, false, false, true, {}},
        {{"--help=yes"}, false, false, true, {}},
        // "--" ends the options; a name after it or after an item is an item.
        {{"--", "-x.mkv"}, false, false, false, {"-x.mkv"}},
        {{"--", "--help"}, false, false, false, {"--help"}},
        {{"a.mkv", "--help", "--bogus"}, false, false, false, {"a.mkv", "--help", "--bogus"}},
        {{"-"}, false, false, false, {"-"}},
        // Qt's own options and their values, with one dash or two, are passed over.
        {{"-platform", "offscreen", "a.mkv"}, false, false, false, {"a.mkv"}},
        {{"--platform", "xcb", "--renderer=embed", "-h"}, true, false, false, {}},
        {{"-style=fusion", "-reverse", "-qwindowtitle", "-x", "a.mkv"}, false, false, false, {"a.mkv"}},
        {{"-platformx", "a.mkv"}, false, false, true, {"a.mkv"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.Help, c.help);
        EXPECT_EQ(parsed.Version, c.version);
        EXPECT_EQ(!parsed.UsageError.isEmpty(), c.usageError) << parsed.UsageError.toStdString();
        EXPECT_FALSE(parsed.UsageError.contains(QLatin1Char('\n')));
        EXPECT_EQ(parsed.Items, c.items);
    }
    EXPECT_EQ(ParseCommandLine({QStringLiteral("--platform"), QStringLiteral("xcb"),
                                QStringLiteral("--renderer=opengl")})
                  .Renderer,
              TVideoOutput::OpenGL);
}

// Every option the help names is in the man page, and the other way round.
TEST(CommandLine, HelpAndManPageNameTheSameOptions)
{
    QFile page(QStringLiteral(TESTS_SOURCE_DIR "/../resources/desktop/corvena-player.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString man = QString::fromUtf8(page.readAll())
                          .remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")))
                          .remove(QLatin1Char('\\'));
    const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z]+)"));
    auto optionsIn = [&option](const QString &text) {
        QStringList found;
        for (auto it = option.globalMatch(text); it.hasNext();)
            found << it.next().captured(1);
        found.removeDuplicates();
        found.sort();
        return found;
    };
    // The man page's options are those between ".SH OPTIONS" and the next section.
    const QString manOptions = man.section(QStringLiteral(".SH OPTIONS"), 1).section(QStringLiteral(".SH"), 0, 0);
    EXPECT_EQ(optionsIn(CommandLineHelp()), optionsIn(manOptions));
}

// The built program answers on standard output without a display and opens no window.
TEST(CommandLine, ProgramAnswersWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        int status;
        QString out;
        bool error;
    } cases[] = {
        {{"--help"}, 0, CommandLineHelp(), false},
        {{"-h"}, 0, CommandLineHelp(), false},
        {{"--version"}, 0, CommandLineVersion(), false},
        {{"--bogus"}, kUsageErrorStatus, QString(), true},
        {{"--renderer=embed", "--bogus", "a.mkv"}, kUsageErrorStatus, QString(), true},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Were a window attempted, Qt would find no display and fail.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess player;
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral(PLAYER_BINARY), c.arguments);
        ASSERT_TRUE(player.waitForFinished(60000));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), c.status);
        EXPECT_EQ(QString::fromLocal8Bit(player.readAllStandardOutput()), c.out);
        const QString error = QString::fromLocal8Bit(player.readAllStandardError());
        if (c.error) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("corvena-player: unknown option --bogus"))) << error.toStdString();
            EXPECT_EQ(error.count(QLatin1Char('\n')), 1);
        } else {
            EXPECT_EQ(error, QString());
        }
    }
    EXPECT_TRUE(CommandLineVersion().startsWith(QStringLiteral("Corvena Video Player 1.")));
}

// Run in a child process: the signal disposition is the whole process's.
TEST(ProgramProcess, ABrokenPipeIsAnErrorHereAndTheDefaultInProgramsStartedFromHere)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(report[0]);
        platform::KeepBrokenPipesFromEndingTheProgram();
        int ends[2];
        if (pipe(ends) != 0)
            _exit(10);
        close(ends[0]);
        // Written to a pipe nobody reads: an error, and this process goes on to say so.
        if (write(ends[1], "x", 1) != -1 || errno != EPIPE)
            _exit(11);
        if (write(report[1], "E", 1) != 1)
            _exit(12);
        // A shell that sends itself SIGPIPE dies of it, as it would started anywhere else.
        execl("/bin/sh", "sh", "-c", "kill -PIPE $$; exit 13", static_cast<char *>(nullptr));
        _exit(14);
    }
    close(report[1]);
    char said = 0;
    const ssize_t got = read(report[0], &said, 1);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(got, 1) << "the write to a broken pipe ended the process";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

// A logout's SIGTERM or Ctrl+C asks the window to close; when the window's thread is
// stuck (a read from a dead network mount) it never gets to, and a second one, of
// either kind, ends the program. Run in a child: the signals' actions are the process's.
TEST(ProgramProcess, ASecondStopSignalEndsAProgramWhoseWindowIsStuck)
{
    const std::pair<int, int> cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGHUP, SIGTERM}};
    for (const auto &[first, second] : cases) {
        SCOPED_TRACE(std::string(strsignal(first)) + ", then " + strsignal(second));
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(report[0]);
            bool asked = false;
            const platform::TStopSignals stop([&asked] { asked = true; });
            // The event loop never runs again here: the window's thread is stuck.
            raise(first);
            const char alive = asked ? 'A' : 'W'; // asked already would be a handler doing too much
            if (write(report[1], &alive, 1) != 1)
                _exit(10);
            raise(second);
            _exit(11); // still here: nothing could end the program but SIGKILL
        }
        close(report[1]);
        char said = 0;
        const ssize_t got = read(report[0], &said, 1);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(got, 1) << "the first signal ended the program before its window could close";
        EXPECT_EQ(said, 'W');
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), second);
    }
}
