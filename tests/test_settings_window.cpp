// LoadSettings and SaveSettings on the real forms: what config.ini puts into the
// window and the settings dialog at the first showing, and what closing writes back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/appforms.h"
#include "widgets/glyphs.h"
#include "store/inifile.h"
#include "platform/platform.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "testsupport.h"

namespace {

// The forms are declared last and therefore destroyed first, while the prompts, the fake library
// and the folder they were started with still exist. Each test gets its own fixture, and so a new
// empty folder.
struct SettingsWindow : ::testing::Test {
    TFakeMpv fake;
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    TAppForms forms;

    // Names the file without creating it; until WriteConfig or a close writes it, a test runs with
    // a missing config.ini.
    QString ConfigPath() const { return dir.filePath(QStringLiteral("config.ini")); }

    // Call it before Start, since the file is read when the window is shown. Opening for writing
    // empties an earlier file, and leaving the function closes it, so the text is on disk by then.
    // A failed ASSERT_TRUE leaves this function, not the calling test.
    void WriteConfig(const QByteArray &text)
    {
        QFile f(ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Creates the forms and shows the main window, which loads config.ini.
    void Start(double dpi = 96, const QString &config = QString())
    {
        // A dpi of 96 means no scaling; a test passes another value to have the dialogs enlarged.
        forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), {}, {}, dpi});
        // Has to come before show(), because showing the window is what loads the file.
        forms.MainWindow->SetConfigFile(config.isEmpty() ? ConfigPath() : config);
        forms.MainWindow->show();
    }

    // Closing saves, and the file is then parsed afresh, so tests see what reached the disk. It
    // reads ConfigPath(), which makes it unsuitable after a Start with another path. EXPECT is
    // used because gtest's ASSERT macros cannot stand in a function that returns a value.
    TIniFile CloseAndRead()
    {
        forms.MainWindow->close();
        std::optional<TIniFile> ini = LoadIniFile(ConfigPath());
        EXPECT_TRUE(ini.has_value());
        return ini.value_or(TIniFile());
    }

    // Valid once Start has run. Closing does not destroy the window, so its state can still be
    // asked for afterwards.
    TMainWindow &Form() { return *forms.MainWindow; }
    // Looks a control up by type and object name. findChild returns null when either does not
    // match, so renaming a control in the form means changing the name here too.
    template <class T>
    T *InDlg(const char *name) { return forms.ConfigDlg->findChild<T *>(QString::fromLatin1(name)); }
    QLabel *FontSampleLabel() { return InDlg<QLabel>("fontSampleLabel"); }
    QLineEdit *ScreenshotFolderEdit() { return InDlg<QLineEdit>("screenshotFolderEdit"); }
    QCheckBox *SaveWindowCheck() { return InDlg<QCheckBox>("saveWindowCheck"); }
    QCheckBox *StartFullscreenCheck() { return InDlg<QCheckBox>("startFullscreenCheck"); }
    template <class T>
    T *Find(const char *name) { return Form().findChild<T *>(QString::fromLatin1(name)); }
    QAction *actionVideoResizeWindow() { return Find<QAction>("actionVideoResizeWindow"); }
};

// Images in different pixel formats do not compare equal even when they look the same, so both
// sides are brought to one format first.
QImage Argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

} // namespace

TEST_F(SettingsWindow, MissingFileLoadsDefaultsAndCloseWritesEveryKeyInOrder)
{
    // Where the form stands by design. A new window must be found there as long as no saved bounds
    // apply.
    const QPoint designedPos(467, 170);
    Start();
    const TFontChoice &font = forms.ConfigDlg->SubtitleFont();
    EXPECT_EQ(font.Font.family(), "Arial");
    EXPECT_EQ(font.Font.pointSize(), 20);
    EXPECT_EQ(font.Color, QColor(Qt::white));
    EXPECT_EQ(FontSampleLabel()->font().family(), "Arial");
    EXPECT_EQ(forms.ConfigDlg->ScreenshotLocationIndex(), 0);
    EXPECT_TRUE(ScreenshotFolderEdit()->text().isEmpty());
    EXPECT_FALSE(SaveWindowCheck()->isChecked());
    EXPECT_FALSE(StartFullscreenCheck()->isChecked());
    EXPECT_FALSE(actionVideoResizeWindow()->isChecked());
    EXPECT_FALSE(Form().State().FFitSize);
    EXPECT_EQ(Form().State().FVolume, 70);
    // The bar is 80 wide when full: 80 × 70 / 100 = 56.
    EXPECT_EQ(Find<QLabel>("volumeBarFill")->width(), 56);
    EXPECT_EQ(Form().State().FLoopMode, 0);
    EXPECT_EQ(Find<QToolButton>("loopButton")->toolTip(), "Don't loop");
    EXPECT_EQ(Form().pos(), designedPos); // no stored bounds applied

    // Taken before closing, to be compared with what the close writes. geometry() leaves out the
    // window frame, while pos() above includes it, so the two corners can differ.
    const QRect bounds = Form().geometry(); // the client area's, as written
    const TIniFile ini = CloseAndRead();
    EXPECT_EQ(ini.Sections(), QStringList({"Subtitles", "Screenshot", "Window", "Audio", "Playback", "Player"}));
    EXPECT_EQ(ini.Keys("Subtitles"), QStringList({"Size", "Name", "Color"}));
    EXPECT_EQ(ini.Keys("Screenshot"), QStringList({"Location", "Path"}));
    EXPECT_EQ(ini.Keys("Window"), QStringList({"Left", "Top", "Width", "Height", "SaveSize", "Fullscreen", "FitSize"}));
    const std::pair<const char *, QString> expected[] = {
        {"Subtitles/Size", "20"},   {"Subtitles/Name", "Arial"}, {"Subtitles/Color", "FFFFFF"},
        {"Screenshot/Location", "0"}, {"Screenshot/Path", ""},   {"Window/Left", QString::number(bounds.x())},
        {"Window/Top", QString::number(bounds.y())}, {"Window/Width", QString::number(bounds.width())},
        {"Window/Height", QString::number(bounds.height())},       {"Window/SaveSize", "0"},
        {"Window/Fullscreen", "0"}, {"Window/FitSize", "0"},     {"Audio/Volume", "70"},
        {"Playback/Loop", "0"},     {"Player/Resume", "1"},
    };
    for (const auto &[key, value] : expected) {
        // The table names each value as section/key, and the slash separates the two for the
        // lookup.
        const QStringList parts = QString::fromLatin1(key).split('/');
        EXPECT_EQ(ini.Value(parts[0], parts[1]), value) << key;
    }
    // A missing config.ini is the normal first start and must not produce a message.
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

TEST_F(SettingsWindow, StoredValuesReachTheirControls)
{
    // Valid values other than the defaults, so a control that was not filled from the file shows
    // up at once.
    WriteConfig("[Subtitles]\nSize=14\nName=Times New Roman\nColor=FF0000\n"
                "[Screenshot]\nLocation=2\nPath=/home/u/Shots\n"
                "[Audio]\nVolume=50\n[Playback]\nLoop=2\n");
    Start();
    const TFontChoice &font = forms.ConfigDlg->SubtitleFont();
    EXPECT_EQ(font.Font.family(), "Times New Roman");
    EXPECT_EQ(font.Font.pointSize(), 14);
    EXPECT_EQ(font.Color, QColor(Qt::blue)); // the digits read BBGGRR
    EXPECT_EQ(FontSampleLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(forms.ConfigDlg->ScreenshotLocationIndex(), 2);
    EXPECT_EQ(ScreenshotFolderEdit()->text(), "/home/u/Shots");
    EXPECT_EQ(Form().State().FVolume, 50);
    // Half volume fills half of the bar: 80 × 50 / 100 = 40.
    EXPECT_EQ(Find<QLabel>("volumeBarFill")->width(), 40);
    // The two buttons take turns: while there is sound the one that mutes is visible and the other
    // hidden.
    EXPECT_TRUE(Find<QToolButton>("muteButton")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("unmuteButton")->isVisible());
    EXPECT_EQ(Form().State().FLoopMode, 2);
    QToolButton *loop = Find<QToolButton>("loopButton");
    EXPECT_EQ(loop->toolTip(), "Loop playlist");
    // Compares the pixels, since the tooltip alone would not reveal a button that kept the picture
    // of another loop mode.
    EXPECT_EQ(Argb(loop->icon().pixmap(24, 24).toImage()), Argb(LoopImage(2)));

    // Unchanged, they are written back as they were read.
    const TIniFile ini = CloseAndRead();
    EXPECT_EQ(ini.Value("Subtitles", "Name"), QString("Times New Roman"));
    EXPECT_EQ(ini.Value("Subtitles", "Size"), QString("14"));
    EXPECT_EQ(ini.Value("Subtitles", "Color"), QString("FF0000"));
    EXPECT_EQ(ini.Value("Screenshot", "Location"), QString("2"));
    EXPECT_EQ(ini.Value("Screenshot", "Path"), QString("/home/u/Shots"));
    EXPECT_EQ(ini.Value("Audio", "Volume"), QString("50"));
    EXPECT_EQ(ini.Value("Playback", "Loop"), QString("2"));
}

TEST_F(SettingsWindow, VolumeZeroShowsTheMuteButtonAndAnEmptyFill)
{
    // Zero is a valid volume and must not be taken for a missing value, which would give 70.
    WriteConfig("[Audio]\nVolume=0\n");
    Start();
    EXPECT_EQ(Form().State().FVolume, 0);
    EXPECT_EQ(Find<QLabel>("volumeBarFill")->width(), 0);
    EXPECT_FALSE(Find<QToolButton>("muteButton")->isVisible());
    EXPECT_TRUE(Find<QToolButton>("unmuteButton")->isVisible());
}

TEST_F(SettingsWindow, BoundsAndStartOptionsFollowSaveSize)
{
    // Read from the running platform, because the expected centre depends on the screen the tests
    // run on.
    const QSize screen = platform::GetScreenMetrics().PrimarySize;
    struct Case {
        const char *window;
        QPoint pos;           // client area's corner; (-1, -1): centred on the screen
        bool saveWindow;
        bool startFullscreen;
        const char *writtenFullscreen;
    } cases[] = {
        // Without SaveSize the stored bounds and Fullscreen are ignored, and Fullscreen is written 0.
        {"SaveSize=0\nLeft=20\nTop=30\nWidth=640\nHeight=480\nFullscreen=1\n", {0, 0}, false, false, "0"},
        {"SaveSize=1\nLeft=20\nTop=30\nWidth=640\nHeight=480\nFullscreen=0\n", {20, 30}, true, false, "0"},
        // Starting in fullscreen skips the centring that "Resize window" asks for.
        {"SaveSize=1\nLeft=20\nTop=30\nWidth=640\nHeight=480\nFullscreen=1\nFitSize=1\n", {20, 30}, true, true, "1"},
        // "Resize window" alone centres the window on the whole screen.
        {"FitSize=1\n", {-1, -1}, false, false, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        // Replaces the file the previous row saved at its close, so no setting carries over from
        // row to row.
        WriteConfig(QByteArray("[Window]\n") + c.window);
        Start();
        const bool saveSize = QByteArray(c.window).contains("SaveSize=1");
        if (saveSize) {
            EXPECT_EQ(Form().size(), QSize(640, 480));
        }
        // Uses the form's actual size, as the row that is centred stores none.
        const QPoint want = c.pos == QPoint(-1, -1)
            ? QPoint((screen.width() - Form().width()) / 2, (screen.height() - Form().height()) / 2)
            : c.pos;
        if (saveSize || c.pos == QPoint(-1, -1)) {
            EXPECT_EQ(Form().geometry().topLeft(), want);
        } else {
            EXPECT_EQ(Form().pos(), QPoint(467, 170)); // the designed place
        }
        EXPECT_EQ(SaveWindowCheck()->isChecked(), c.saveWindow);
        EXPECT_EQ(StartFullscreenCheck()->isChecked(), c.startFullscreen);
        EXPECT_EQ(actionVideoResizeWindow()->isChecked(), QByteArray(c.window).contains("FitSize=1"));
        // The menu item and the window's own flag hold the same setting and have to agree after
        // loading.
        EXPECT_EQ(Form().State().FFitSize, actionVideoResizeWindow()->isChecked());
        const TIniFile ini = CloseAndRead();
        // In the first row the file said 1 and now says 0: an ignored Fullscreen is not kept for
        // later.
        EXPECT_EQ(ini.Value("Window", "Fullscreen"), QString(c.writtenFullscreen));
        EXPECT_EQ(ini.Value("Window", "SaveSize"), QString(saveSize ? "1" : "0"));
        // Lets go of this row's forms before the next Start creates new ones, so two sets do not
        // exist side by side.
        forms = TAppForms();
    }
}

TEST_F(SettingsWindow, ChangesMadeWhileRunningAreWrittenAtClose)
{
    Start();
    // Sets the client area, the same rectangle the file stores, so the numbers must come back
    // unchanged whatever frame the window has.
    Form().setGeometry(40, 50, 700, 500);
    ScreenshotFolderEdit()->setText("/tmp/shots");
    forms.ConfigDlg->SetScreenshotLocationIndex(1);
    SaveWindowCheck()->setChecked(true);
    // Ticked together with the box above, since Fullscreen has no effect at the next start without
    // SaveSize.
    StartFullscreenCheck()->setChecked(true);
    actionVideoResizeWindow()->setChecked(true);
    QFont font("DejaVu Serif");
    font.setPointSize(9);
    // The colour is given as red, green, blue, but the file holds blue first: 12, 34, 56 is
    // written as 563412.
    forms.ConfigDlg->SetSubtitleFont({font, QColor(0x12, 0x34, 0x56)});

    const TIniFile ini = CloseAndRead();
    // The keys are listed without their sections, which works because each of these names occurs
    // in a single section of the file.
    const std::pair<const char *, const char *> expected[] = {
        {"Size", "9"},       {"Name", "DejaVu Serif"}, {"Color", "563412"}, {"Location", "1"},
        {"Path", "/tmp/shots"}, {"Left", "40"},        {"Top", "50"},       {"Width", "700"},
        {"Height", "500"},   {"SaveSize", "1"},        {"Fullscreen", "1"}, {"FitSize", "1"},
    };
    for (const auto &[key, value] : expected) {
        // Without this flag a key missing from the file would go unnoticed, as the comparison
        // inside the loop would simply not run.
        bool found = false;
        for (const QString &section : ini.Sections())
            if (ini.Keys(section).contains(key)) {
                EXPECT_EQ(ini.Value(section, key), QString(value)) << key;
                found = true;
            }
        EXPECT_TRUE(found) << key;
    }
}

TEST_F(SettingsWindow, ClosingMaximisedWritesTheNormalBoundsAndStaysMaximised)
{
    Start();
    Form().setGeometry(30, 40, 520, 380);
    // Lets the new bounds take effect before the window is maximised, since they are the normal
    // bounds expected in the file.
    QCoreApplication::processEvents();
    Form().showMaximized();
    // Maximising may take effect after the call returns, and the state can change before the size
    // does. Waiting for both ensures that the close really meets a window larger or smaller than
    // its normal bounds.
    ASSERT_TRUE(WaitFor([&] { return Form().isMaximized() && Form().size() != QSize(520, 380); }));
    const TIniFile ini = CloseAndRead();
    EXPECT_EQ(ini.Value("Window", "Left"), QString("30"));
    EXPECT_EQ(ini.Value("Window", "Top"), QString("40"));
    EXPECT_EQ(ini.Value("Window", "Width"), QString("520"));
    EXPECT_EQ(ini.Value("Window", "Height"), QString("380"));
    // The normal bounds must be obtained without restoring the window, which the user would see as
    // a jump while closing.
    EXPECT_TRUE(Form().windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(SettingsWindow, ForeignContentSurvivesAndBadValuesFallBack)
{
    // Bad values stand among good and foreign ones: a volume above 100, an unknown loop mode, and
    // a colour and a size that are not numbers.
    WriteConfig("; kept\n[Plugins]\nPath=/opt/x\n[Audio]\nVolume=250\nDevice=hdmi\n"
                "[Playback]\nLoop=9\n[Subtitles]\nColor=pink\nSize=abc\n");
    Start();
    EXPECT_EQ(Form().State().FVolume, 70);
    EXPECT_EQ(Form().State().FLoopMode, 0);
    EXPECT_EQ(forms.ConfigDlg->SubtitleFont().Color, QColor(Qt::white));
    EXPECT_EQ(forms.ConfigDlg->SubtitleFont().Font.pointSize(), 20);
    // The steps after the bad colour still ran.
    EXPECT_EQ(Find<QLabel>("volumeBarFill")->width(), 56);

    const TIniFile ini = CloseAndRead();
    // Sections already in the file keep their order, and the three missing ones follow in the
    // order of the settings table.
    EXPECT_EQ(ini.Sections(), QStringList({"Plugins", "Audio", "Playback", "Subtitles", "Screenshot", "Window", "Player"}));
    EXPECT_EQ(ini.Value("Plugins", "Path"), QString("/opt/x"));
    EXPECT_EQ(ini.Value("Audio", "Device"), QString("hdmi"));
    // The close writes the value in force, so the unusable 250 is replaced by the default, while
    // Device beside it stays.
    EXPECT_EQ(ini.Value("Audio", "Volume"), QString("70"));
    EXPECT_TRUE(ini.ToBytes().startsWith("; kept\n[Plugins]\n"));
}

TEST_F(SettingsWindow, UnwritableFileIsReportedAndTheProgramStillEnds)
{
    ASSERT_TRUE(QDir().mkpath(ConfigPath())); // a folder where the file should be
    Start();
    // Counts the signal to show that the close goes through in spite of the failed save, and that
    // it is announced once.
    int closed = 0;
    QObject::connect(&Form(), &TMainWindow::Closed, [&] { ++closed; });
    Form().close();
    EXPECT_EQ(closed, 1);
    // One message in all, although the folder gets in the way of loading as well as saving. ASSERT
    // protects the access to the first element below.
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].contains(ConfigPath())) << prompts.Messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(ConfigPath()).isDir());
}

// A file another tool wrote in UTF-16 with CR-only line ends and an 8-bit path: its
// values load, and closing rewrites only the lines whose values changed.
TEST_F(SettingsWindow, FilesOtherToolsWroteLoadAndOnlyChangedLinesChange)
{
    // "050" reads as 50. The line must still say 050 after the close, because a setting that did
    // not change is not respelled.
    const QString before = QStringLiteral("[Screenshot]\rPath=C:\\Vid\u00e9os\r[Audio]\rVolume=050\r");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    WriteConfig(utf16.encode(before));
    Start();
    EXPECT_EQ(ScreenshotFolderEdit()->text(), QStringLiteral("C:\\Vid\u00e9os"));
    EXPECT_EQ(Form().State().FVolume, 50);
    ScreenshotFolderEdit()->setText(QStringLiteral("C:\\Films"));
    // Just names the file; it is opened after the close, when the saved version is in place.
    QFile file(ConfigPath());
    forms.MainWindow->close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    ASSERT_TRUE(after.startsWith("\xFF\xFE"));
    QStringDecoder decode(QStringConverter::Utf16LE);
    // The two bytes of the mark are cut off before decoding. Path is rewritten in its place, the
    // missing Location follows as the last key of its section, and the CR line ends stay. More
    // keys and sections come after this, hence startsWith.
    EXPECT_TRUE(QString(decode(after.mid(2))).startsWith(QStringLiteral("[Screenshot]\rPath=C:\\Films\rLocation=0\r[Audio]\rVolume=050\r")))
        << after.toHex().constData();
    EXPECT_TRUE(prompts.Messages.isEmpty());
}

// A file that is not text the program can read loads as defaults and is left alone.
TEST_F(SettingsWindow, FileThatIsNotTextIsNotOverwritten)
{
    // Without the mark every second byte of this ASCII text is zero, which the parser refuses
    // instead of guessing an encoding.
    QStringEncoder utf16WithoutMark(QStringConverter::Utf16LE);
    const QByteArray bytes = utf16WithoutMark.encode(QStringLiteral("[Audio]\r\nVolume=5\r\n"));
    WriteConfig(bytes);
    Start();
    // The default, not the 5 in the file: nothing of a refused file is used.
    EXPECT_EQ(Form().State().FVolume, 70);
    forms.MainWindow->close();
    ASSERT_EQ(prompts.Messages.size(), 1);
    EXPECT_TRUE(prompts.Messages[0].contains(ConfigPath())) << prompts.Messages[0].toStdString();
    QFile file(ConfigPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The close must leave the bytes alone, since saving the defaults here would destroy content
    // the program could not read.
    EXPECT_EQ(file.readAll(), bytes);
}

// config.ini in a folder that takes no new file is still saved, in place.
TEST_F(SettingsWindow, FolderThatRefusesATemporaryFileStillTakesTheSave)
{
    TFolderRefusingNewFiles folder(QStringLiteral(".ini"), "[Audio]\nVolume=30\n");
    // The file lies outside the fixture's folder, so its path is passed in and its content is read
    // through the helper, not with CloseAndRead.
    Start(96, folder.FilePath());
    EXPECT_EQ(Form().State().FVolume, 30);
    forms.MainWindow->close();
    EXPECT_TRUE(prompts.Messages.isEmpty()) << prompts.Messages.join('\n').toStdString();
    // The sections the file lacked have been added, which proves that the save took place and did
    // not merely fail in silence.
    EXPECT_TRUE(folder.Content().startsWith("[Audio]\nVolume=30\n[Subtitles]\n")) << folder.Content().constData();
    // No temporary file is left; the resume state file may sit beside config.ini.
    QStringList entries = folder.Entries();
    // Does nothing when there is no such file, so the count below is one in both cases.
    entries.removeAll(QStringLiteral("state.json"));
    EXPECT_EQ(entries.size(), 1) << entries.join(' ').toStdString();
}

TEST_F(SettingsWindow, ScalingTheDialogsLeavesTheStoredFontSizeAlone)
{
    WriteConfig("[Subtitles]\nSize=20\n");
    Start(120); // the five dialogs are scaled by 125 %
    // 120 / 96 = 1.25, so a scaled size would be 25. Were that stored, the subtitles would grow
    // with each run on such a screen.
    EXPECT_EQ(forms.ConfigDlg->SubtitleFont().Font.pointSize(), 20);
    EXPECT_EQ(CloseAndRead().Value("Subtitles", "Size"), QString("20"));
}

TEST_F(SettingsWindow, ReadOnlyConfigIsReadAndTheFirstSaveGoesToTheUsersFile)
{
    // A config.ini beside an installed program that cannot be written: its settings and
    // foreign keys are in force, and closing writes them to the user's file instead.
    WriteConfig("[Audio]\r\nVolume=35\r\n[Mine]\r\nkeep=1\r\n");
    // The folder "user" does not exist yet, so the first save has to create it.
    const QString own = dir.filePath(QStringLiteral("user/config.ini"));
    forms = CreateAppForms(TMainWindowContext{prompts, fake.Path(), {}, {}, 96});
    // Takes the file to write first and the file to read second. Start sets a single path for
    // both, which is why the forms are created by hand here.
    Form().SetConfigFile(own, ConfigPath());
    Form().show();
    EXPECT_EQ(Form().State().FVolume, 35);
    Form().close();
    std::optional<TIniFile> written = LoadIniFile(own);
    ASSERT_TRUE(written.has_value());
    // A missing file loads as an empty document without an error, so it is these values, not
    // has_value(), that prove the user's file was written.
    EXPECT_EQ(written->ReadString("Audio", "Volume", ""), "35");
    EXPECT_EQ(written->ReadString("Mine", "keep", ""), "1");
    std::optional<TIniFile> seed = LoadIniFile(ConfigPath());
    ASSERT_TRUE(seed.has_value());
    // Every save writes a Window section, so its absence shows that the file beside the program
    // was left as it was.
    EXPECT_FALSE(seed->Sections().contains("Window"));
}
