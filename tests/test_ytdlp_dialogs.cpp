// The URL and Youtube dialogs: what their OK buttons hand to the main window, with
// a stand-in yt-dlp in a temporary program folder.
#include <QAction>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "dialogs/webdlg.h"
#include "dialogs/tubedlg.h"
#include "formtest.h"

namespace {

struct Dialogs : FormTest {
    // Apart from noTools on purpose: until PlaceTool is called the form looks in noTools, finds
    // nothing there and names that folder in its message.
    QTemporaryDir toolFolder;

    void PlaceTool(const QString &answer)
    {
        QFile f(QDir(toolFolder.path()).filePath(QStringLiteral("yt-dlp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each start appends one line, which is what Runs counts. The answer is used as printf's
        // format, so a \\n in a test's literal becomes a real line end, and a percent sign would
        // not come through as plain text.
        f.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nprintf '%2'\n").arg(RunsFile(), answer).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // From here on the form finds the tool in toolFolder. A test that needs the tool to be
        // absent must do that part before its first PlaceTool.
        Form().SetYtDlpPlace(toolFolder.path(), {noTools.path()});
    }
    QString RunsFile() const { return QDir(toolFolder.path()).filePath(QStringLiteral("runs")); }
    int Runs() const
    {
        QFile f(RunsFile());
        // No file means the script never started, which counts as 0 runs.
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }

    // OK, and the wait for what it started (a yt-dlp run) to end.
    void Ok(QWidget *dialog)
    {
        Child<QPushButton>(dialog, "okButton")->click();
        // WaitFor tests its condition before it waits, so an OK that starts no run returns at
        // once.
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
    }

    TTubeDlg &Tube()
    {
        Find<QAction>("actionFileOpenYoutube")->trigger();
        return *forms.TubeDlg;
    }
    TWebDlg &Web()
    {
        Find<QAction>("actionFileOpenUrl")->trigger();
        return *forms.WebDlg;
    }
};

const char kFailure[] = "Could not get link to the video. Please update yt-dlp";
// Each test fills %1 with the folder it expects the message to name.
const char kMissing[] = "Could not get link to the video: yt-dlp is not installed.\nOn Debian and Ubuntu install "
                        "it with \"sudo apt install yt-dlp\", or put yt-dlp in %1.";

} // namespace

TEST_F(Dialogs, MenuItemsShowTheDialogs)
{
    EXPECT_TRUE(Tube().isVisible());
    // The hint says how to get the tool, not only where this program lies.
    EXPECT_TRUE(Child<QLabel>(forms.TubeDlg.get(), "hintLabel")->text().contains("sudo apt install yt-dlp"));
    EXPECT_TRUE(Web().isVisible());
    EXPECT_FALSE(Child<QPushButton>(forms.TubeDlg.get(), "okButton")->isDefault());
}

// The URL dialog: Enter in the address field is OK; Cancel and Escape close it and
// open nothing, keeping the text for the next time.
TEST_F(Dialogs, WebEnterIsOkAndCancelOpensNothing)
{
    const auto key = [](QWidget *to, int which) {
        // sendEvent delivers the key before it returns and needs no keyboard focus, so the event
        // can live on the stack and the checks can follow directly.
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    };
    const QString address = QStringLiteral("https://example.org/live/index.m3u8");
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both have to
    // work.
    for (const int enter : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        fake.ClearCalls();
        TWebDlg &web = Web();
        QLineEdit *edit = Child<QLineEdit>(&web, "addressEdit");
        edit->setText(address);
        key(edit, enter);
        EXPECT_FALSE(web.isVisible()) << enter;
        // Checked without waiting: this address needs no yt-dlp run, so the loadfile call is made
        // during the key press itself.
        EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile," + address + ")"}) << enter;
    }

    QPushButton *cancel = Child<QPushButton>(forms.WebDlg.get(), "cancelButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    fake.ClearCalls();
    // The two ways of closing share one list of calls, cleared once above, so the final check
    // covers both of them.
    const std::function<void()> closers[] = {[&] { cancel->click(); },
                                             [&] { key(Child<QLineEdit>(forms.WebDlg.get(), "addressEdit"), Qt::Key_Escape); }};
    for (const auto &close : closers) {
        TWebDlg &web = Web();
        Child<QLineEdit>(&web, "addressEdit")->setText(QStringLiteral("/media/other.mkv"));
        close();
        EXPECT_FALSE(web.isVisible());
        EXPECT_EQ(Child<QLineEdit>(&web, "addressEdit")->text(), "/media/other.mkv");
    }
    EXPECT_TRUE(Loadfiles().isEmpty());
}

TEST_F(Dialogs, TubeOkPlaysThePageWithTheToolsLink)
{
    // The link has to reach loadfile without the line ending that the tool's answer carries.
    PlaceTool(QStringLiteral("https://r2.googlevideo.com/videoplayback?x=1\\n"));
    TTubeDlg &tube = Tube();
    const QString page = QStringLiteral("https://www.youtube.com/watch?v=abc");
    Child<QLineEdit>(&tube, "addressEdit")->setText(page);
    Ok(&tube);
    EXPECT_TRUE(prompts.Messages.isEmpty());
    EXPECT_FALSE(tube.isVisible());
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,https://r2.googlevideo.com/videoplayback?x=1)"});
    // The player gets the resolved link, but the current file stays the page the user entered.
    EXPECT_EQ(State().FCurrentFile, page);
    EXPECT_EQ(Form().windowTitle(), "Web Playback - Corvena Video Player");
    // PlayItem does not ask the tool a second time.
    EXPECT_EQ(Runs(), 1);
}

TEST_F(Dialogs, TubeTextWithoutHttpStillGoesToTheTool)
{
    PlaceTool(QStringLiteral("https://r2.googlevideo.com/v\\n"));
    TTubeDlg &tube = Tube();
    // With no scheme in front the text is still passed to the tool. The title then comes from the
    // part after the last slash, here watch?v=abc.
    Child<QLineEdit>(&tube, "addressEdit")->setText(QStringLiteral("www.youtube.com/watch?v=abc"));
    Ok(&tube);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,https://r2.googlevideo.com/v)"});
    EXPECT_EQ(Form().windowTitle(), "watch?v=abc - Corvena Video Player");
}

TEST_F(Dialogs, TubeFailuresKeepTheDialogOpen)
{
    struct Case {
        const char *name;
        const char *answer; // nullptr: no tool
        const char *text;
        int runs;
        QString message;
    };
    // The order matters: "no tool" comes first because PlaceTool stays in force for the cases
    // after it. The bad answer is a proper https address on the wrong host, so the tool runs once
    // and its answer is turned down. The option-like text is refused before the tool starts, hence
    // 0 runs.
    const Case cases[] = {
        {"no tool", nullptr, "https://www.youtube.com/watch?v=abc", 0, QString::fromLatin1(kMissing).arg(noTools.path())},
        {"bad answer", "https://example.org/page\\n", "https://www.youtube.com/watch?v=abc", 1, kFailure},
        {"option-like text", "https://r2.googlevideo.com/v\\n", "--version", 0, kFailure},
    };
    for (const Case &c : cases) {
        prompts.Messages.clear();
        // The script only appends, so without this the runs of an earlier case would be counted
        // again.
        QFile::remove(RunsFile());
        if (c.answer)
            PlaceTool(QString::fromLatin1(c.answer));
        TTubeDlg &tube = Tube();
        Child<QLineEdit>(&tube, "addressEdit")->setText(QString::fromLatin1(c.text));
        Ok(&tube);
        EXPECT_EQ(prompts.Messages, QStringList{c.message}) << c.name;
        EXPECT_TRUE(tube.isVisible()) << c.name;
        // The text stays in place so the user can correct it and press OK again.
        EXPECT_EQ(Child<QLineEdit>(&tube, "addressEdit")->text(), c.text) << c.name;
        EXPECT_EQ(Runs(), c.runs) << c.name;
        EXPECT_TRUE(Loadfiles().isEmpty()) << c.name;
    }
}

TEST_F(Dialogs, WebOkPlaysTheTextAndClosesEvenAfterAFailure)
{
    TWebDlg &web = Web();
    Child<QLineEdit>(&web, "addressEdit")->setText(QStringLiteral("https://example.org/live/index.m3u8"));
    Ok(&web);
    EXPECT_FALSE(web.isVisible());
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,https://example.org/live/index.m3u8)"});
    EXPECT_EQ(Form().windowTitle(), "Web Playback - Corvena Video Player");

    // A video-site page is resolved by PlayItem; without the tool it fails, and the dialog still closes.
    fake.ClearCalls();
    // The checks below go on using web, so the menu item has to show the same dialog object again.
    Child<QLineEdit>(&Web(), "addressEdit")->setText(QStringLiteral("https://youtu.be/abc"));
    Ok(&web);
    EXPECT_EQ(prompts.Messages, QStringList{QString::fromLatin1(kMissing).arg(noTools.path())});
    EXPECT_FALSE(web.isVisible());
    EXPECT_TRUE(Loadfiles().isEmpty());
}

TEST_F(Dialogs, OkReachesTheMainWindowHoweverTheDialogWasShown)
{
    Form().show();
    // Shown directly, not through the menu item, so the OK button's link to the main window may
    // not depend on the menu's handler.
    forms.WebDlg->show();
    Child<QLineEdit>(forms.WebDlg.get(), "addressEdit")->setText(QStringLiteral("/media/typed.mkv"));
    Ok(forms.WebDlg.get());
    EXPECT_EQ(Loadfiles(), QStringList{"mpv_command(loadfile,/media/typed.mkv)"});
    EXPECT_FALSE(forms.WebDlg->isVisible());
}

// While yt-dlp runs the window stays live: keys act at once and are not kept to act again
// afterwards, other items are refused rather than queued, and closing stops the tool.
TEST_F(Dialogs, TheWindowStaysLiveWhileThePageIsResolved)
{
    // With a.mkv loaded, the check further down can tell a refused item from one that replaced it.
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded();
    fake.SetProperty("pause", "no");
    PlaceTool(QStringLiteral("https://r2.googlevideo.com/v\\n"));
    // The stand-in answers once the test lets it.
    const QString gate = QDir(toolFolder.path()).filePath(QStringLiteral("go"));
    QFile tool(QDir(toolFolder.path()).filePath(QStringLiteral("yt-dlp")));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    QByteArray script = tool.readAll();
    tool.close();
    // The wait goes between the line that records the run and the one that answers, so Runs()
    // turns 1 while the answer is held back. Truncating the existing file keeps its execute
    // permission.
    script.replace("printf", "while [ ! -e '" + gate.toUtf8() + "' ]; do sleep 0.05; done\nprintf");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tool.write(script);
    tool.close();

    TTubeDlg &tube = Tube();
    Child<QLineEdit>(&tube, "addressEdit")->setText(QStringLiteral("https://www.youtube.com/watch?v=abc"));
    // Clicked directly because Ok() would wait for the end of a run that can't end before the gate
    // opens.
    Child<QPushButton>(&tube, "okButton")->click();
    ASSERT_EQ(Form().Busy(), TBusyWork::ResolvingPage);
    ASSERT_TRUE(WaitFor([this] { return Runs() == 1; }, 10000));

    fake.ClearCalls();
    for (int i = 0; i < 3; ++i) {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(&Form(), &space);
    }
    const auto pauses = [this] {
        int n = 0;
        for (const QString &call : fake.Calls())
            n += call.startsWith(QStringLiteral("mpv_set_property(pause"));
        return n;
    };
    // No event loop turns between the key presses and this count, so keys that were only queued
    // would not show up in it.
    EXPECT_EQ(pauses(), 3) << "the keys acted at once";
    // Another item now would race the page: refused, and said so.
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    EXPECT_EQ(State().FCurrentFile, "/media/a.mkv");
    EXPECT_FALSE(Find<QAction>("actionFileOpen")->isEnabled());
    EXPECT_TRUE(Find<QStatusBar>("statusBar")->currentMessage().startsWith("Not now: "));

    // Drops the three pause calls made above, so that whatever is counted next came after the run.
    fake.ClearCalls();
    // Opening for writing creates the file, and its existence ends the script's loop.
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 10000));
    // Gives any keys that were held back time to be delivered before the calls are counted.
    WaitFor([] { return false; }, 200);
    // Only the page's own start: it plays.
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_property(pause")),
              QStringList{"mpv_set_property(pause,flag=0)"}) << "keys were replayed after the run";
    EXPECT_EQ(State().FCurrentFile, "https://www.youtube.com/watch?v=abc");
    EXPECT_TRUE(Find<QAction>("actionFileOpen")->isEnabled());
    // The gate is shut again, otherwise the next run would answer at once and closing would come
    // too late to stop it.
    QFile::remove(gate);

    // Closing the window during a run stops the tool; nothing is opened afterwards.
    QFile::remove(RunsFile());
    fake.ClearCalls();
    Child<QLineEdit>(&Tube(), "addressEdit")->setText(QStringLiteral("https://www.youtube.com/watch?v=def"));
    Child<QPushButton>(forms.TubeDlg.get(), "okButton")->click();
    ASSERT_TRUE(WaitFor([this] { return Runs() == 1; }, 10000));
    Form().close();
    // Close ends the run before it returns; no turn of the event loop is needed.
    EXPECT_EQ(Form().Busy(), TBusyWork::None);
    // A tool that was still alive would see the gate within 0.05 seconds and answer, well inside
    // the 300 ms wait.
    QFile(gate).open(QIODevice::WriteOnly);
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(Loadfiles().isEmpty());
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
}
