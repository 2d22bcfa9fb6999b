// The media tools of the main window against the fake libmpv: screenshots and Locate
// screenshot, the filter and zoom items, and Save as with real files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QThread>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "dialogs/configdlg.h"
#include "dialogs/infodlg.h"
#include "dialogs/moviedlg.h"
#include "formtest.h"
#include "player/mpvplayer.h"
#include "tools/filecopy.h"

namespace {

// Records the folders handed to the desktop instead of opening a file manager.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl &url) { Opened << url; }
};

struct ToolsWindow : FormTest {
    QAction *Action(const char *name) { return Find<QAction>(name); }
    QStringList VfOptions() const { return fake.CallsStartingWith(QStringLiteral("mpv_set_option_string(vf,")); }
    QStringList Screenshots() const { return fake.CallsStartingWith(QStringLiteral("mpv_command(screenshot-to-file")); }
    QString Status() { return Find<QStatusBar>("statusBar")->currentMessage(); }

    void SetLocation(int mode, const QString &folder = QString())
    {
        forms.ConfigDlg->SetScreenshotLocationIndex(mode);
        Child<QLineEdit>(forms.ConfigDlg.get(), "screenshotFolderEdit")->setText(folder);
    }

    // The screenshot command's path, checked for the name pattern in folder.
    QString ShotPath(const QString &call, const QString &folder)
    {
        const QString prefix = QStringLiteral("mpv_command(screenshot-to-file,");
        const QString suffix = QStringLiteral(",video)");
        EXPECT_TRUE(call.startsWith(prefix) && call.endsWith(suffix)) << call.toStdString();
        const QString path = call.mid(prefix.size(), call.size() - prefix.size() - suffix.size());
        const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(folder) +
                                         QStringLiteral("CVP_\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.png$"));
        EXPECT_TRUE(pattern.match(path).hasMatch()) << path.toStdString();
        return path;
    }
};

TEST_F(ToolsWindow, FiltersGoToThePlayerInBitOrder)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    fake.ClearCalls();
    const QString sharpen = QString::fromLatin1(MPVPlayerFilters[2].FilterName) + '=' + MPVPlayerFilters[2].FilterParams;
    const QString blur = QString::fromLatin1(MPVPlayerFilters[3].FilterName) + '=' + MPVPlayerFilters[3].FilterParams;

    Action("actionVideoFilterBlur")->trigger(); // Blur first, then Sharpen: the chain keeps bit order
    Action("actionVideoFilterSharpen")->trigger();
    EXPECT_EQ(State().FFilters, 0x000Cu);
    EXPECT_TRUE(Action("actionVideoFilterSharpen")->isChecked());
    EXPECT_TRUE(Action("actionVideoFilterBlur")->isChecked());
    EXPECT_EQ(VfOptions().last(), "mpv_set_option_string(vf," + sharpen + "," + blur + ")");

    Action("actionVideoFilterVibrance")->trigger(); // Vibrance on and off again
    EXPECT_EQ(State().FFilters, 0x200Cu);
    Action("actionVideoFilterVibrance")->trigger();
    EXPECT_EQ(State().FFilters, 0x000Cu);
    EXPECT_FALSE(Action("actionVideoFilterVibrance")->isChecked());
    EXPECT_EQ(VfOptions().last(), "mpv_set_option_string(vf," + sharpen + "," + blur + ")");

    Action("actionVideoFilterSharpen")->trigger();
    Action("actionVideoFilterBlur")->trigger();
    EXPECT_EQ(State().FFilters, 0u);
    EXPECT_EQ(VfOptions().last(), "mpv_set_option_string(vf,)"); // the last one off: no filters

    // Every item owns its own bit.
    const struct {
        const char *item;
        quint32 bit;
    } items[] = {{"actionVideoFilterSharpen", 0x4},   {"actionVideoFilterBlur", 0x8},    {"actionVideoFilterSmartBlur", 0x1000},
                 {"actionVideoFilterDenoise", 0x8000}, {"actionVideoFilterVibrance", 0x2000}, {"actionVideoFilterVintage", 0x80}};
    for (const auto &i : items) {
        Action(i.item)->trigger();
        EXPECT_EQ(State().FFilters, i.bit) << i.item;
        Action(i.item)->trigger();
    }
}

TEST_F(ToolsWindow, ZoomSendsItsText)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    fake.ClearCalls();
    for (const char *item : {"actionVideoZoom200", "actionVideoZoom100", "actionVideoZoom125", "actionVideoZoom150"})
        Action(item)->trigger();
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_option_string(video-zoom")),
              (QStringList{"mpv_set_option_string(video-zoom,1)", "mpv_set_option_string(video-zoom,0)",
                           "mpv_set_option_string(video-zoom,0.25)", "mpv_set_option_string(video-zoom,0.5)"}));
}

TEST_F(ToolsWindow, FilterAndZoomChosenBeforeTheFirstItemReachTheFirstInstance)
{
    Action("actionVideoFilterVintage")->trigger(); // Vintage
    Action("actionVideoZoom200")->trigger(); // 200%
    EXPECT_TRUE(Action("actionVideoFilterVintage")->isChecked());
    EXPECT_EQ(State().FFilters, 0x80u);

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    const QStringList calls = fake.Calls();
    const qsizetype init = calls.indexOf(QStringLiteral("mpv_initialize"));
    ASSERT_GE(init, 0);
    const qsizetype vf = calls.indexOf(QStringLiteral("mpv_set_option_string(vf,curves=preset=vintage)"));
    const qsizetype zoom = calls.indexOf(QStringLiteral("mpv_set_option_string(video-zoom,1)"));
    EXPECT_GE(vf, 0);
    EXPECT_LT(vf, init);
    EXPECT_GE(zoom, 0);
    EXPECT_LT(zoom, init);
}

TEST_F(ToolsWindow, ScreenshotFolderFollowsTheLiveLocationMode)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    fake.ClearCalls();
    QTemporaryDir shots;

    SetLocation(0, shots.path());
    Action("actionVideoScreenshot")->trigger();
    SetLocation(2, shots.path());
    Action("actionVideoMenuScreenshot")->trigger(); // the video area's "Screenshot"
    SetLocation(2, shots.path() + '/');
    Action("actionVideoScreenshot")->trigger();

    const QStringList calls = Screenshots();
    ASSERT_EQ(calls.size(), 3);
    ShotPath(calls[0], QStringLiteral("/media/"));
    ShotPath(calls[1], shots.path() + '/');
    const QString last = ShotPath(calls[2], shots.path() + '/');
    EXPECT_EQ(State().FLastScreenshot, last);
    EXPECT_TRUE(prompts.AskedRequests.isEmpty());
    EXPECT_EQ(Status(), "Screenshot saved to " + last);
}

TEST_F(ToolsWindow, AskedScreenshotCancelledChangesNothing)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    SetLocation(0);
    Action("actionVideoScreenshot")->trigger();
    const QString before = State().FLastScreenshot;
    fake.ClearCalls();

    SetLocation(1);
    Action("actionVideoScreenshot")->trigger(); // no answer: cancelled
    EXPECT_TRUE(Screenshots().isEmpty());
    EXPECT_EQ(State().FLastScreenshot, before);

    prompts.SaveAnswers = {QStringLiteral("/shots/mine")};
    Action("actionVideoScreenshot")->trigger();
    EXPECT_EQ(Screenshots(), QStringList{"mpv_command(screenshot-to-file,/shots/mine.png,video)"});
    EXPECT_EQ(State().FLastScreenshot, "/shots/mine.png");
    ASSERT_EQ(prompts.AskedRequests.size(), 2);
    EXPECT_EQ(prompts.AskedRequests[1].Filter, "PNG Image|*.png");
    EXPECT_EQ(prompts.AskedRequests[1].DefaultExt, ".png");
}

TEST_F(ToolsWindow, AskedScreenshotOntoAnExistingFileAsksFirst)
{
    QTemporaryDir shots;
    const QString existing = shots.filePath("mine.png");
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    SetLocation(1);
    fake.ClearCalls();

    // "mine" names no file, so the dialog asked nothing; ".png" makes it mine.png.
    prompts.SaveAnswers = {shots.filePath("mine")}; // No, then the dialog is cancelled
    Action("actionVideoScreenshot")->trigger();
    EXPECT_EQ(prompts.Questions, QStringList{"mine.png already exists.\nDo you want to replace it?"});
    EXPECT_TRUE(Screenshots().isEmpty());
    EXPECT_TRUE(State().FLastScreenshot.isEmpty());
    ASSERT_EQ(prompts.AskedRequests.size(), 2);
    EXPECT_EQ(prompts.AskedRequests[1].InitialName, existing);

    prompts.SaveAnswers = {shots.filePath("mine")};
    prompts.YesNoAnswers = {true};
    Action("actionVideoScreenshot")->trigger();
    EXPECT_EQ(Screenshots().size(), 1); // into a file beside it, which then replaces it
    EXPECT_EQ(State().FLastScreenshot, existing);
}

TEST_F(ToolsWindow, FailedScreenshotIsNamedInTheStatusBar)
{
    // Nothing opened yet: the bare name is made absolute and the reason shown.
    SetLocation(0);
    Action("actionVideoScreenshot")->trigger();
    const QString first = State().FLastScreenshot;
    EXPECT_TRUE(first.startsWith(QDir::currentPath() + "/CVP_")) << first.toStdString();
    EXPECT_EQ(Status(), "Screenshot not saved to " + first + ": nothing is playing");

    Form().PlayItem(QStringLiteral("/no/such/folder/a.mkv"));
    fake.AddTrack("id=1;type=video;codec=mpeg4;selected=1");
    Mpv().RefreshTrackList();
    fake.SetCommandResult(MPV_ERROR_COMMAND);
    Action("actionVideoScreenshot")->trigger();
    EXPECT_EQ(Status(), "Screenshot not saved to " + State().FLastScreenshot + ": the folder does not exist");
    fake.SetCommandResult(0);
}

TEST_F(ToolsWindow, LocateOpensTheScreenshotsFolder)
{
    TUrlRecorder desktop;
    Action("actionVideoLocateScreenshot")->trigger(); // before any screenshot: nothing
    EXPECT_TRUE(desktop.Opened.isEmpty());

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    SetLocation(0);
    Action("actionVideoScreenshot")->trigger();
    Action("actionVideoLocateScreenshot")->trigger();
    SetLocation(2, QString());
    Action("actionVideoScreenshot")->trigger(); // empty folder text: the working folder
    Action("actionVideoLocateScreenshot")->trigger();
    EXPECT_EQ(desktop.Opened, (QList<QUrl>{QUrl::fromLocalFile("/media"), QUrl::fromLocalFile(QDir::currentPath())}));
    EXPECT_FALSE(Status().startsWith("Could not open")) << Status().toStdString();
}

TEST_F(ToolsWindow, LocateWithoutAFileManagerSaysSo)
{
    // No handler for folders, and no desktop on this platform: nothing can show it.
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    SetLocation(0);
    Action("actionVideoScreenshot")->trigger();
    Action("actionVideoLocateScreenshot")->trigger();
    EXPECT_EQ(Status(), "Could not open the folder /media: no file manager was found");
}

// With nothing open each command says why it does nothing, in the status bar, and
// opens no dialog: no save dialog, no form of blank boxes, no lookup.
TEST_F(ToolsWindow, WithNothingOpenCommandsSayWhyTheyDoNothing)
{
    SetLocation(1); // "Always ask" would otherwise show the save dialog first
    const struct {
        const char *item;
        const char *status;
    } cases[] = {
        {"actionVideoScreenshot", "Screenshot not taken: nothing is playing"},
        {"actionVideoMenuScreenshot", "Screenshot not taken: nothing is playing"},
        {"actionFileSaveAs", "No copy saved: nothing is playing"},
        {"actionInfoVideo", "No video information: nothing is playing"},
        {"actionInfoMovie", "No movie information: nothing is playing"},
    };
    for (const auto &c : cases) {
        Find<QStatusBar>("statusBar")->clearMessage();
        Action(c.item)->trigger();
        EXPECT_EQ(Status(), c.status) << c.item;
    }
    EXPECT_TRUE(prompts.AskedRequests.isEmpty());
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    EXPECT_TRUE(Screenshots().isEmpty());
    EXPECT_TRUE(State().FLastScreenshot.isEmpty());
    EXPECT_FALSE(forms.InfoDlg->isVisible());
    EXPECT_FALSE(forms.MovieDlg->isVisible());

    // An address has no file to copy.
    Form().PlayItem(QStringLiteral("https://example.com/v.mp4"));
    Action("actionFileSaveAs")->trigger();
    EXPECT_EQ(Status(), "No copy saved: only a local file can be saved, not an address");
    EXPECT_TRUE(prompts.AskedRequests.isEmpty());
}

// Browse beside the screenshot folder: the folder is checked when it is chosen, and
// only a folder that takes files is put into the field.
TEST_F(ToolsWindow, BrowsedScreenshotFolderIsCheckedWhenChosen)
{
    QTemporaryDir good;
    QTemporaryDir other;
    const QString file = other.filePath("a file");
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        QString chosen; // empty: the dialog is cancelled
        QString field;  // the folder field afterwards
        QString message;
    } cases[] = {
        {good.path(), good.path(), QString()},
        {QString(), good.path(), QString()},
        {other.filePath("missing"), good.path(),
         "Screenshots cannot be saved in " + other.filePath("missing") + ": the folder does not exist"},
        {file, good.path(), "Screenshots cannot be saved in " + file + ": it is not a folder"},
        // Not even root may make a file here.
        {"/proc", good.path(), "Screenshots cannot be saved in /proc: no file can be written there"},
    };
    SetLocation(0, QStringLiteral("/old/shots"));
    QPushButton *browse = Child<QPushButton>(forms.ConfigDlg.get(), "browseButton");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), "Browse...");
    QString start = QStringLiteral("/old/shots");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        prompts.Messages.clear();
        prompts.AskedFolders.clear();
        prompts.FolderAnswers = QStringList{c.chosen};
        browse->click();
        EXPECT_EQ(prompts.AskedFolders, QStringList{start}); // starts at the folder in the field
        EXPECT_EQ(Child<QLineEdit>(forms.ConfigDlg.get(), "screenshotFolderEdit")->text(), c.field);
        EXPECT_EQ(prompts.Messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A chosen folder is the one screenshots go to.
        EXPECT_EQ(forms.ConfigDlg->ScreenshotLocationIndex(), 2);
        start = c.field;
    }

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    fake.ClearCalls();
    Action("actionVideoScreenshot")->trigger();
    ASSERT_EQ(Screenshots().size(), 1);
    ShotPath(Screenshots()[0], good.path() + '/');
}

// Movie thumbnails, cancelled at the save dialog: the player is back where it was,
// playing or paused as it was.
TEST_F(ToolsWindow, CancelledThumbnailSheetPutsThePlayerBack)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded("120");
    fake.SetProperty("width", "320");
    fake.SetProperty("height", "240");
    for (const bool paused : {false, true}) {
        fake.SetProperty("pause", paused ? "yes" : "no");
        fake.SetProperty("time-pos", "37.5");
        Action("actionVideoThumbnails")->trigger(); // no answer: cancelled
        EXPECT_EQ(Mpv().GetPositionMs(), 37500) << paused;
        EXPECT_EQ(Mpv().IsPaused(), paused);
        EXPECT_EQ(State().FPlaying, !paused);
    }
    EXPECT_EQ(prompts.AskedRequests.size(), 2);
}

// ---- Save as

struct SaveAs : FormTest {
    QTemporaryDir dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QString Status() { return Find<QStatusBar>("statusBar")->currentMessage(); }
    // Saves and waits for the copy's end.
    void SaveCurrentAs(const QString &target)
    {
        prompts.SaveAnswers = {target};
        Find<QAction>("actionFileSaveAs")->trigger();
        EXPECT_TRUE(WaitFor([this] { return Form().Busy() == TBusyWork::None; }, 30000));
    }
};

QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((static_cast<quint32>(i) * 7919u) >> 3);
    return b;
}

TEST_F(SaveAs, CopiesTheBytesUnchangedOverAnOldFile)
{
    const QByteArray bytes = Pattern(3 << 20);
    const QString source = Write("film.mkv", bytes);
    const QString target = Write("old.mkv", "old");
    Form().PlayItem(source);
    SaveCurrentAs(target);
    EXPECT_EQ(Read(target), bytes);
    EXPECT_EQ(Read(source), bytes);
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_EQ(prompts.AskedRequests[0].Filter, ".MKV Video|*.MKV");
    EXPECT_EQ(prompts.AskedRequests[0].DefaultExt, ".MKV");
    EXPECT_EQ(Status(), "Saved a copy as " + target);

    SaveCurrentAs(dir.filePath("named")); // the default extension is added
    EXPECT_EQ(Read(dir.filePath("named.MKV")), bytes);
    EXPECT_EQ(Status(), "Saved a copy as " + dir.filePath("named.MKV"));
    EXPECT_EQ(Entries(), (QStringList{"film.mkv", "named.MKV", "old.mkv"}));
}

TEST_F(SaveAs, ItemEndingWhileTheDialogIsUpIsStillTheOneCopied)
{
    const QByteArray first = Pattern(200000);
    const QString film = Write("film.mkv", first);
    const QString next = Write("next.webm", "the next item");
    Form().AddToPlaylist(film, true);
    Form().AddToPlaylist(next, true);
    Form().PlayItem(film);
    Loaded();
    prompts.WhileSaveDialogOpen = [&] {
        fake.SetProperty("eof-reached", "yes");
        fake.QueueFlag("eof-reached", 1); // film ends; the playlist opens next.webm
        fake.Deliver();
        Loaded();
    };
    SaveCurrentAs(dir.filePath("copy"));
    ASSERT_EQ(State().FCurrentFile, next);
    EXPECT_EQ(Read(dir.filePath("copy.MKV")), first);
    EXPECT_EQ(Entries(), (QStringList{"copy.MKV", "film.mkv", "next.webm"}));
    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_EQ(prompts.AskedRequests[0].DefaultExt, ".MKV");
}

TEST_F(SaveAs, ReplacingTheFileTheExtensionLeadsToIsAskedFirst)
{
    const QByteArray bytes = Pattern(100000);
    Form().PlayItem(Write("film.mkv", bytes));
    const QString existing = Write("copy.MKV", "keep me");

    // The dialog asked nothing about "copy", which names no file.
    SaveCurrentAs(dir.filePath("copy")); // No, then the dialog is cancelled
    EXPECT_EQ(prompts.Questions, QStringList{"copy.MKV already exists.\nDo you want to replace it?"});
    EXPECT_EQ(Read(existing), "keep me");
    ASSERT_EQ(prompts.AskedRequests.size(), 2); // back to the dialog, offering the file asked about
    EXPECT_EQ(prompts.AskedRequests[1].InitialName, existing);

    prompts.YesNoAnswers = {true};
    SaveCurrentAs(dir.filePath("copy"));
    EXPECT_EQ(Read(existing), bytes);

    // A name typed whole was asked about by the dialog itself: no second question.
    prompts.Questions.clear();
    SaveCurrentAs(existing);
    EXPECT_TRUE(prompts.Questions.isEmpty());
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
}

// The copy runs while the window goes on; its Cancel, or closing the window, ends it
// with nothing written and the old target as it was.
TEST_F(SaveAs, CancelledMidwayLeavesNoFileAndTheWindowAsItWas)
{
    const QString source = Write("film.mkv", Pattern(64 << 20));
    const QString target = Write("old.mkv", "old target");
    Form().PlayItem(source);
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing the window" : "Cancel");
        prompts.SaveAnswers = {byClosing ? dir.filePath("new.mkv") : target};
        Find<QAction>("actionFileSaveAs")->trigger();
        ASSERT_EQ(Form().Busy(), TBusyWork::SavingCopy);
        // One piece of long work at a time: the others wait, disabled.
        EXPECT_FALSE(Find<QAction>("actionFileSaveAs")->isEnabled());
        EXPECT_FALSE(Find<QAction>("actionVideoThumbnails")->isEnabled());
        // The copy does not keep the user from the item.
        EXPECT_TRUE(Find<QAction>("actionFileOpen")->isEnabled());
        if (byClosing) {
            Form().close();
        } else {
            auto *progress = Form().findChild<QProgressDialog *>();
            ASSERT_NE(progress, nullptr);
            progress->findChild<QPushButton *>()->click();
        }
        EXPECT_EQ(Form().Busy(), TBusyWork::None);
        // The copy's thread removes what it had written as it ends; any report on its way is dropped.
        EXPECT_TRUE(WaitFor([this] { return Entries() == QStringList{"film.mkv", "old.mkv"}; }, 10000))
            << Entries().join(' ').toStdString();
        WaitFor([] { return false; }, 200);
        EXPECT_EQ(Read(target), "old target");
        EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
        EXPECT_FALSE(Status().startsWith("Saved")) << Status().toStdString();
        EXPECT_TRUE(Find<QAction>("actionFileSaveAs")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SaveAs, NothingToSaveAsksNothing)
{
    Find<QAction>("actionFileSaveAs")->trigger(); // nothing opened
    Form().PlayItem(QStringLiteral("https://example.com/v.mp4"));
    Find<QAction>("actionFileSaveAs")->trigger();
    EXPECT_TRUE(prompts.AskedRequests.isEmpty());
}

TEST_F(SaveAs, NoExtensionGivesABareFilter)
{
    Form().PlayItem(Write("holiday", "x"));
    SaveCurrentAs(QString());
    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_EQ(prompts.AskedRequests[0].Filter, " Video|*");
    EXPECT_EQ(prompts.AskedRequests[0].DefaultExt, "");
}

TEST_F(SaveAs, NeverOntoItself)
{
    const QByteArray bytes = Pattern(100000);
    const QString source = Write("film.mkv", bytes);
    ASSERT_TRUE(QFile::link(source, dir.filePath("link.mkv")));
    QDir(dir.path()).mkdir("sub");
    Form().PlayItem(source);
    for (const QString &target : {source, dir.filePath("link.mkv"), dir.filePath("sub/../film.mkv")}) {
        prompts.Messages.clear();
        SaveCurrentAs(target);
        EXPECT_EQ(Read(source), bytes) << target.toStdString();
        ASSERT_EQ(prompts.Messages.size(), 1) << target.toStdString();
        EXPECT_TRUE(prompts.Messages[0].contains(target)) << prompts.Messages[0].toStdString();
    }
    EXPECT_EQ(Entries(), (QStringList{"film.mkv", "link.mkv"}));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.mkv")).isSymLink());
}

TEST_F(SaveAs, FailingTargetKeepsTheOldOne)
{
    const QString source = Write("film.mkv", Pattern(1 << 20));
    const QString target = Write("old.mkv", "old target");
    Form().PlayItem(source);

    // A file-size limit stands in for a full disk: writes past it fail.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveCurrentAs(target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Read(target), "old target");
    EXPECT_FALSE(Status().startsWith("Saved")) << Status().toStdString();
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].contains(target)) << prompts.Messages[0].toStdString();
    EXPECT_EQ(Entries(), (QStringList{"film.mkv", "old.mkv"})); // no temporary file left

    prompts.Messages.clear();
    SaveCurrentAs(dir.filePath("no/such/folder/x.mkv"));
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].contains(dir.filePath("no/such/folder/x.mkv")));
}

TEST(FileCopy, CancelledOrUnreadableLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.bin");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(1 << 20));
    }
    const QString target = dir.filePath("b.bin");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QList<qint64> seen;
    const TCopyResult cancelled = CopyFileSafely(source, target, [&](qint64 done, qint64 total) {
        seen << done;
        EXPECT_EQ(total, 1 << 20);
        return seen.size() < 2;
    }, 256 * 1024);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(seen, (QList<qint64>{256 * 1024, 512 * 1024}));

    // A source that fails part-way: the kernel refuses reads of this file.
    const TCopyResult unreadable = CopyFileSafely(QStringLiteral("/proc/self/mem"), target);
    EXPECT_FALSE(unreadable.Ok);
    EXPECT_FALSE(unreadable.Error.isEmpty());

    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "b.bin"}));
}

TEST(FileCopy, ACancelDoesNotWaitForASourceThatDoesNotAnswer)
{
    // A pipe nobody writes to stands for a dead network mount: opening it blocks.
    QTemporaryDir dir;
    const QString source = dir.filePath("stuck.mkv");
    ASSERT_EQ(mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    bool reported = false;
    {
        TFileCopyJob job;
        job.OnFinished = [&](const TCopyResult &) { reported = true; };
        job.Start(source, dir.filePath("copy.mkv"));
        job.Cancel(); // waited for the thread, forever, before
        EXPECT_FALSE(job.Running());
        job.Start(source, dir.filePath("again.mkv"));
    } // the job goes while its copy still waits
    // Let the threads go: a writer that opens and closes the pipe ends their reads, and each
    // then sees its cancel and removes what it had written. No reader left: the open fails.
    const auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    EXPECT_TRUE(WaitFor([&] {
        const int writer = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        return writer < 0 && entries() == QStringList{"stuck.mkv"};
    }, 10000)) << entries().join(' ').toStdString();
    EXPECT_FALSE(reported);
}

// A cancel that comes while the finished copy is synced (seconds for a large file on a
// slow drive) still keeps the old target.
TEST(FileCopy, ACancelDuringTheFinalSyncKeepsTheOldTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.bin");
    const QString target = dir.filePath("b.bin");
    ASSERT_TRUE(WriteBytes(source, Pattern(1 << 20)));
    ASSERT_TRUE(WriteBytes(target, "old"));
    int atTheEnd = 0;
    const TCopyResult result = CopyFileSafely(source, target, [&](qint64 done, qint64 total) {
        // The whole is reported after its last chunk, after the read that finds the end,
        // and once more when the copy is synced.
        return done < total || ++atTheEnd < 3;
    }, 256 * 1024);
    EXPECT_EQ(atTheEnd, 3);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "b.bin"}));
}

// A copy whose thread waits for a source that does not answer: a cancel (Cancel, or
// closing the window) removes its temporary file at once, not when the thread gets to
// it, which may be never before the program ends; and a program killed during a copy
// has its temporary removed at the next start, from the record the copy keeps.
TEST(FileCopy, NoTemporaryOutlivesACancelOrAKilledProgram)
{
    QTemporaryDir dir, records;
    const QString source = dir.filePath("stuck.mkv");
    ASSERT_EQ(mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    // The pipe has a writer that writes nothing: the copy's first read waits.
    const int writer = ::open(QFile::encodeName(source).constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    const auto entries = [](const QTemporaryDir &in) {
        return QDir(in.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    const auto temporaries = [&] { return entries(dir).filter(QRegularExpression("^copy\\.mkv\\.\\d{6}$")); };
    // The one temporary, once a record names it.
    const auto recorded = [&] {
        const QStringList made = temporaries();
        if (made.size() != 1)
            return false;
        for (const QString &name : entries(records))
            if (name.endsWith(".path") && ReadAll(records.filePath(name)) == QFile::encodeName(dir.filePath(made[0])))
                return true;
        return false;
    };

    {
        TFileCopyJob job;
        job.RecordFolder = records.path();
        job.Start(source, dir.filePath("copy.mkv"), 4096);
        ASSERT_TRUE(WaitFor(recorded, 10000))
            << entries(dir).join(' ').toStdString() << " / " << entries(records).join(' ').toStdString();
        RemoveTemporariesOfKilledCopies(records.path()); // its program runs: the copy's own
        EXPECT_EQ(temporaries().size(), 1);
        EXPECT_EQ(entries(records).size(), 2);
        job.Cancel();
        EXPECT_EQ(entries(dir), QStringList{"stuck.mkv"});
    }

    // A program killed while its copy ran: here a child that ends without a word.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        TFileCopyJob job;
        job.RecordFolder = records.path();
        job.Start(source, dir.filePath("copy.mkv"), 4096);
        QDeadlineTimer deadline(10000);
        while (!recorded() && !deadline.hasExpired())
            QThread::msleep(5);
        _exit(deadline.hasExpired() ? 1 : 0);
    }
    int status = 0;
    if (!WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(temporaries().size(), 1);
    RemoveTemporariesOfKilledCopies(records.path()); // the next start
    EXPECT_EQ(entries(dir), QStringList{"stuck.mkv"});

    // The first copy's thread, let go, cleans its record up as it ends.
    ::close(writer);
    EXPECT_TRUE(WaitFor([&] { return entries(records).isEmpty(); }, 10000)) << entries(records).join(' ').toStdString();
}

} // namespace

#include "test_tools_window.moc"
