// yt-dlp as a real child process: a stand-in script in a temporary program folder
// records what it was given and prints what the test wants.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "net/ytdlp.h"
#include "testsupport.h"

namespace {

// One run to its end; every run reports exactly once.
TYtDlpResult RunYtDlp(const QString &page, const TYtDlpSettings &settings)
{
    TYtDlpRunner runner(settings);
    int reports = 0;
    TYtDlpResult result;
    runner.OnFinished = [&](const TYtDlpResult &r) {
        ++reports;
        result = r;
    };
    // Start only launches the run: Running is already true when it returns and the report comes
    // later from the event loop. That holds as well for the runs below that cannot start, so a
    // caller never gets its callback before Start has returned.
    runner.Start(page);
    EXPECT_TRUE(runner.Running());
    EXPECT_EQ(reports, 0) << "reported from inside Start";
    EXPECT_TRUE(WaitFor([&] { return reports > 0; }, 30000));
    // The condition can't come true, so this just turns the event loop for 50 ms. A second report
    // would arrive here and raise the count to 2.
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(runner.Running());
    return result;
}

// Each test gets a new fixture, so the program folder holds no tool until PlaceTool puts one
// there.
struct YtDlp : ::testing::Test {
    QTemporaryDir programFolder;
    QTemporaryDir emptyFolder;
    TYtDlpSettings settings;

    void SetUp() override
    {
        ASSERT_TRUE(programFolder.isValid());
        settings.ProgramFolder = programFolder.path();
        // Never fall back to a yt-dlp that happens to be installed on this machine.
        settings.SearchPaths = {emptyFolder.path()};
    }

    // The script writes this file as its first act, so its presence also shows that the tool was
    // started at all.
    QString ArgsFile() const { return programFolder.filePath(QStringLiteral("args.txt")); }

    // A stand-in whose body follows a line that records its arguments.
    void PlaceTool(const QString &body, QFileDevice::Permissions perms = QFileDevice::ReadOwner |
                                                                         QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner,
                   const QString &folder = QString())
    {
        QFile f(QDir(folder.isEmpty() ? programFolder.path() : folder).filePath(QStringLiteral("yt-dlp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The argument count goes first, then one argument per line; a later run overwrites the
        // file. The noise on stderr must not turn up in the result's Text. Both values are filled
        // in by one arg call, so a %1 inside the body would not be replaced again.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\necho noise >&2\n%2\n")
                    .arg(ArgsFile(), body)
                    .toUtf8());
        // Closed before anything starts it: Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(perms);
    }

    QStringList RecordedArgs() const
    {
        QFile f(ArgsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        // Without the last newline the split gives no empty entry at the end: "3\na\nb\nc\n"
        // becomes 3, a, b, c.
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(YtDlp, GetsExactlyThreeArgumentsAndAnswersPerLine)
{
    PlaceTool(QStringLiteral("printf 'https://r1.googlevideo.com/v?a=1,2\\n'"));
    // Shell syntax in the address stays text: no shell ever reads it.
    const QString marker = programFolder.filePath(QStringLiteral("marker"));
    // The space would split the address and $(touch ...) would create the marker if a shell
    // evaluated it.
    const QString page = QStringLiteral("https://www.youtube.com/watch?v=x y;$(touch %1)").arg(marker);
    const TYtDlpResult r = RunYtDlp(page, settings);
    EXPECT_TRUE(r.Ran);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Text, "https://r1.googlevideo.com/v?a=1,2\r\n");
    EXPECT_TRUE(IsGoodYtDlpAnswer(r.Text));
    // The leading 3 proves that the page stayed one argument despite its space. The format option
    // is also a single argument with a space inside.
    EXPECT_EQ(RecordedArgs(), (QStringList{"3", "--get-url", "-f best/bestvideo+bestaudio", page}));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(YtDlp, TwoStreamsComeBackOnePerLine)
{
    // One line ends in CR LF and the other in LF alone; both must come back with exactly one CR
    // LF.
    PlaceTool(QStringLiteral("printf 'https://a.googlevideo.com/video\\r\\nhttps://a.googlevideo.com/audio\\n'"));
    const TYtDlpResult r = RunYtDlp(QStringLiteral("https://youtu.be/x"), settings);
    EXPECT_EQ(r.Text, "https://a.googlevideo.com/video\r\nhttps://a.googlevideo.com/audio\r\n");
    const TYtDlpStreams s = SplitYtDlpAnswer(r.Text);
    EXPECT_EQ(s.Media, "https://a.googlevideo.com/video");
    EXPECT_EQ(s.Audio, "https://a.googlevideo.com/audio");
}

TEST_F(YtDlp, BadOrEmptyAnswerIsNotGood)
{
    PlaceTool(QStringLiteral("echo 'ERROR: unsupported'; exit 1"));
    TYtDlpResult r = RunYtDlp(QStringLiteral("https://www.youtube.com/watch?v=x"), settings);
    // Ran tells only that the process started. An exit status of 1 doesn't clear it, so callers
    // have to judge the text with IsGoodYtDlpAnswer.
    EXPECT_TRUE(r.Ran);
    EXPECT_FALSE(IsGoodYtDlpAnswer(r.Text));

    // PlaceTool overwrites the first script. An empty Text with Ran set means the tool said
    // nothing, unlike the runs below that never started.
    PlaceTool(QStringLiteral("exit 0"));
    r = RunYtDlp(QStringLiteral("https://www.youtube.com/watch?v=x"), settings);
    EXPECT_TRUE(r.Ran);
    EXPECT_EQ(r.Text, "");
}

TEST_F(YtDlp, NothingRunsWithoutToolOrForAnOptionLikeText)
{
    // No tool has been placed yet, and the only search path is an empty folder, so the lookup
    // finds nothing.
    TYtDlpResult r = RunYtDlp(QStringLiteral("https://www.youtube.com/watch?v=x"), settings);
    EXPECT_FALSE(r.Ran);
    EXPECT_TRUE(r.Missing);
    EXPECT_EQ(r.Text, "");

    PlaceTool(QStringLiteral("echo https://x.googlevideo.com/"));
    // A page starting with a dash would be read by the tool as an option. The run is refused
    // although the tool is there, hence Missing stays false and no arguments file appears.
    r = RunYtDlp(QStringLiteral("--version"), settings);
    EXPECT_FALSE(r.Ran);
    EXPECT_FALSE(r.Missing);
    EXPECT_EQ(r.Text, "");
    EXPECT_FALSE(QFile::exists(ArgsFile()));
}

// With no yt-dlp the user learns it is missing and how to get it; the program folder
// is offered only where a tool put there would be found and is the user's to fill.
TEST(YtDlpMissing, SaysHowToGetTheTool)
{
    struct Case {
        QString folder;
        bool installed;
        bool namesFolder;
    } const cases[] = {
        {QStringLiteral("/home/u/cvp"), false, true},
        {QStringLiteral("/usr/bin"), true, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString text = YtDlpMissingMessage(c.folder, c.installed);
        EXPECT_TRUE(text.contains(QStringLiteral("yt-dlp is not installed")));
        EXPECT_TRUE(text.contains(QStringLiteral("\"sudo apt install yt-dlp\"")));
        // Advice to update belongs to a tool that ran and gave a bad answer, not to one that is
        // absent.
        EXPECT_FALSE(text.contains(QStringLiteral("update")));
        EXPECT_EQ(text.contains(QStringLiteral("put yt-dlp in ")), c.namesFolder);
        if (c.namesFolder) {
            EXPECT_TRUE(text.contains(c.folder));
        }
    }
}

TEST_F(YtDlp, FoundOnTheSearchPathWhenNotBesideTheProgram)
{
    QTemporaryDir pathFolder;
    PlaceTool(QStringLiteral("echo https://x.googlevideo.com/p"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner,
              pathFolder.path());
    // The program folder stays empty, so only this search path can supply the tool. Its arguments
    // are still recorded in the program folder.
    settings.SearchPaths = {pathFolder.path()};
    EXPECT_EQ(YtDlpToolPath(settings), pathFolder.filePath(QStringLiteral("yt-dlp")));
    EXPECT_EQ(RunYtDlp(QStringLiteral("https://youtu.be/x"), settings).Text, "https://x.googlevideo.com/p\r\n");
}

TEST_F(YtDlp, ToolThatCannotStartReportsWhy)
{
    // The file is found but has no execute bit for anyone, which stops even root from starting it.
    PlaceTool(QStringLiteral("echo https://x.googlevideo.com/"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const TYtDlpResult r = RunYtDlp(QStringLiteral("https://youtu.be/x"), settings);
    EXPECT_FALSE(r.Ran);
    EXPECT_FALSE(r.StartError.isEmpty());
    EXPECT_EQ(r.Text, "");
}

TEST_F(YtDlp, ToolThatNeverEndsIsKilledWhileTheLoopKeepsRunning)
{
    // With exec the shell becomes the sleep, so killing the one process ends it all. The line
    // printed before that must be dropped: a timed-out run returns no partial text.
    PlaceTool(QStringLiteral("echo https://x.googlevideo.com/partial; exec sleep 60"));
    settings.TimeoutMs = 700;
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    painter.start(50);
    QElapsedTimer clock;
    clock.start();
    const TYtDlpResult r = RunYtDlp(QStringLiteral("https://youtu.be/x"), settings);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(r.Ran);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_EQ(r.Text, "");
    // Timers (and with them painting) went on while we waited.
    EXPECT_GE(ticks, 5);
}

TEST_F(YtDlp, ACancelledRunStopsTheToolAndReportsNothing)
{
    const QString marker = programFolder.filePath(QStringLiteral("finished"));
    PlaceTool(QStringLiteral("sleep 3; touch '%1'; echo https://x.googlevideo.com/late").arg(marker));
    // Declared outside the block because the callback refers to it and it is read after the runner
    // is gone.
    int reports = 0;
    {
        TYtDlpRunner runner(settings);
        runner.OnFinished = [&](const TYtDlpResult &) { ++reports; };
        runner.Start(QStringLiteral("https://youtu.be/x"));
        // Cancel must meet a tool that is already running, which the arguments file proves.
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(ArgsFile()); }, 10000));
        runner.Cancel();
        EXPECT_FALSE(runner.Running());
        // Started again and dropped with the runner: that one ends unreported too.
        runner.Start(QStringLiteral("https://youtu.be/y"));
    }
    // Longer than the script's 3 second sleep, so a tool that survived would have created the
    // marker by now.
    WaitFor([] { return false; }, 4000);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(QFile::exists(marker)) << "the tool ran on";
}

TEST(YtDlpOutput, LinesAreJoinedWithCrLf)
{
    struct Case {
        const char *out;
        const char *want;
    };
    // CR, LF and CR LF each end one line, an unfinished last line gets an ending too, and an empty
    // line in the middle is kept. No output stays empty instead of becoming one blank line.
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinOutputLines(QByteArray(c.out)).toStdString(), c.want) << c.out;
    // The two bytes C3 A9 are one character in UTF-8, so the output is decoded as UTF-8 and not
    // byte by byte.
    EXPECT_EQ(JoinOutputLines(QByteArray("h\xc3\xa9")), QStringLiteral("h\u00e9\r\n"));
    EXPECT_EQ(SplitYtDlpAnswer(QStringLiteral("only\r\n")).Audio, "");
}
