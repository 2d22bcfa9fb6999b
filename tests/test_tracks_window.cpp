// The track menus, "Load from file", the subtitle style and the font preview of the
// settings dialog, checked against what reaches the fake libmpv.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/appforms.h"
#include "store/inifile.h"
#include "formtest.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "playlist/tracks.h"
#include "testsupport.h"
#include "dialogs/configdlg.h"

namespace {

struct TracksWindow : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        forms.MainWindow->show(); // loads the defaults (no config file)
    }

    // Opens an item, which gives the player its libmpv handle.
    void Open()
    {
        forms.MainWindow->PlayItem(QStringLiteral("/media/a.mkv"));
        ASSERT_TRUE(forms.MainWindow->Player()->IsInitialized());
        fake.ClearCalls();
    }

    QStringList SubOptions() const { return fake.CallsStartingWith(QStringLiteral("mpv_set_option_string(sub")); }
    QMenu *Menu(const char *name) { return forms.MainWindow->findChild<QMenu *>(QString::fromLatin1(name)); }
    QAction *Action(const char *name) { return forms.MainWindow->findChild<QAction *>(QString::fromLatin1(name)); }
    TConfigDlg &Dlg() { return *forms.ConfigDlg; }
};

QFont Font(const char *family, int points)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    return f;
}

// What a fontconfig tool prints; empty when it cannot run.
QString FontTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An installed family as fontconfig names it, and the name Qt's font dialog gives it:
// "Family [foundry]" when Qt lists it that way (a family offered by several foundries),
// else the family with its fontconfig foundry added, as a dialog on such a machine
// stores it. Empty when no font is installed.
struct TInstalledFamily {
    QString Family;
    QString QtName;
};
TInstalledFamily PickInstalledFamily()
{
    QStringList rows = FontTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{family[0]}|%{foundry}\\n")})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    rows.sort();
    const QStringList qtFamilies = QFontDatabase::families();
    for (const QString &row : rows) {
        const QString family = row.section(QLatin1Char('|'), 0, 0);
        for (const QString &qt : qtFamilies)
            if (qt.startsWith(family + QStringLiteral(" [")) && qt.endsWith(QLatin1Char(']')))
                return {family, qt};
    }
    if (rows.isEmpty())
        return {};
    const QString family = rows[0].section(QLatin1Char('|'), 0, 0);
    const QString foundry = rows[0].section(QLatin1Char('|'), 1, 1);
    return {family, QStringLiteral("%1 [%2]").arg(family, foundry.isEmpty() ? QStringLiteral("unknown") : foundry)};
}

} // namespace

TEST_F(TracksWindow, SubtitleStyleSendsSevenOptionsInOrder)
{
    // Before the first open the player has no handle: nothing is sent.
    forms.MainWindow->ApplySubtitleStyle();
    EXPECT_TRUE(SubOptions().isEmpty());

    Open();
    forms.MainWindow->ApplySubtitleStyle();
    EXPECT_EQ(SubOptions(), QStringList({"mpv_set_option_string(sub-ass-override,force)",
                                         "mpv_set_option_string(sub-color,#FFFFFFFF)",
                                         "mpv_set_option_string(sub-shadow-color,#000000)",
                                         "mpv_set_option_string(sub-font,Arial)",
                                         "mpv_set_option_string(sub-bold,yes)",
                                         "mpv_set_option_string(sub-font-size,40)",
                                         "mpv_set_option_string(sub-pos,95)"}));

    const std::pair<QColor, const char *> colours[] = {{Qt::red, "#FFFF0000"}, {Qt::blue, "#FF0000FF"}};
    for (const auto &[colour, text] : colours) {
        QFont italic = Font("Times New Roman", 12);
        italic.setItalic(true); // the style changes only the preview
        italic.setUnderline(true);
        Dlg().SetSubtitleFont({italic, colour});
        fake.ClearCalls();
        forms.MainWindow->ApplySubtitleStyle();
        const QStringList sent = SubOptions();
        ASSERT_EQ(sent.size(), 7);
        EXPECT_EQ(sent[1], QStringLiteral("mpv_set_option_string(sub-color,%1)").arg(text));
        EXPECT_EQ(sent[3], "mpv_set_option_string(sub-font,Times New Roman)");
        EXPECT_EQ(sent[4], "mpv_set_option_string(sub-bold,yes)");
        EXPECT_EQ(sent[5], "mpv_set_option_string(sub-font-size,24)");
    }
}

TEST_F(TracksWindow, ClickOnThePreviewChoosesTheFontAndAppliesIt)
{
    Open();
    QLabel *label = Dlg().findChild<QLabel *>(QStringLiteral("fontSampleLabel"));
    ASSERT_NE(label, nullptr);
    const auto click = [label] {
        const QPointF at(label->width() / 2.0, label->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        QCoreApplication::sendEvent(label, &release);
    };

    // Cancelled: the dialog started from the current font, and nothing changed.
    click();
    ASSERT_EQ(prompts.AskedFonts.size(), 1);
    EXPECT_EQ(prompts.AskedFonts[0].Font.family(), "Arial");
    EXPECT_EQ(prompts.AskedFonts[0].Font.pointSize(), 20);
    EXPECT_EQ(prompts.AskedFonts[0].Color, QColor(Qt::white));
    EXPECT_EQ(Dlg().SubtitleFont().Font.family(), "Arial");
    EXPECT_TRUE(SubOptions().isEmpty());

    prompts.FontAnswer = TFontChoice{Font("Times New Roman", 12), QColor(Qt::red)};
    click();
    EXPECT_EQ(label->font().family(), "Times New Roman");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Dlg().SubtitleFont().Font.pointSize(), 12);
    const QStringList sent = SubOptions();
    ASSERT_EQ(sent.size(), 7);
    EXPECT_EQ(sent[1], "mpv_set_option_string(sub-color,#FFFF0000)");
    EXPECT_EQ(sent[5], "mpv_set_option_string(sub-font-size,24)");
}

TEST_F(TracksWindow, TrackMenusListTracksAndMoveTheCheckMark)
{
    const char *tracks[] = {
        "id=1;type=video",
        "id=1;type=audio;lang=eng",
        "id=2;type=audio;title=Commentary",
        "id=1;type=sub;title=English;lang=eng",
        "id=3;type=audio",
        "id=2;type=sub;lang=ger",
    };
    for (const char *t : tracks)
        fake.AddTrack(t);
    Open();
    QMenu *subs = Menu("menuSubtitles");
    QMenu *audio = Menu("menuAudio");
    Loaded(); // the file-loaded event builds the menus

    QStringList audioCaptions;
    QList<int> audioTags;
    for (QAction *a : TrackItems(audio)) {
        audioCaptions << a->text();
        audioTags << TrackItemIndex(a);
        EXPECT_FALSE(a->isChecked());
    }
    EXPECT_EQ(audioCaptions, QStringList({"eng", "Commentary", "Default"}));
    EXPECT_EQ(audioTags, QList<int>({1, 2, 4}));
    // Before the tracks, only the designed items of the Audio menu.
    EXPECT_EQ(audio->actions().mid(0, 3), QList<QAction *>({Menu("menuAudioDelay")->menuAction(), Menu("menuAudioDevice")->menuAction(), Action("separatorAudioTracks")}));
    EXPECT_EQ(audio->actions().mid(3), TrackItems(audio));

    const QList<QAction *> subItems = TrackItems(subs);
    ASSERT_EQ(subItems.size(), 2);
    EXPECT_EQ(subItems[0]->text(), "English");
    EXPECT_EQ(subItems[1]->text(), "ger");
    EXPECT_EQ(TrackItemIndex(subItems[0]), 3);
    EXPECT_EQ(TrackItemIndex(subItems[1]), 5);
    EXPECT_EQ(subs->actions().first(), Action("actionSubtitlesLoadFile")); // "Load from file" stays first
    for (QAction *a : subs->actions()) {
        if (a->objectName().isEmpty() && !a->menu()) {
            EXPECT_EQ(a->parent(), subs);
        }
    }

    fake.ClearCalls();
    subItems[1]->trigger();
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(sid"), QStringList({"mpv_set_property(sid,int64=2)"}));
    EXPECT_TRUE(subItems[1]->isChecked());
    EXPECT_FALSE(subItems[0]->isChecked());
    subItems[0]->trigger();
    EXPECT_TRUE(subItems[0]->isChecked());
    EXPECT_FALSE(subItems[1]->isChecked());
    // Choosing the checked item again keeps its mark and selects the track again.
    fake.ClearCalls();
    subItems[0]->trigger();
    EXPECT_TRUE(subItems[0]->isChecked());
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(sid"), QStringList({"mpv_set_property(sid,int64=1)"}));
    EXPECT_FALSE(Action("actionSubtitlesLoadFile")->isChecked());

    // Audio items switch the audio track the same way.
    fake.ClearCalls();
    TrackItems(audio)[1]->trigger();
    EXPECT_EQ(fake.CallsStartingWith("mpv_set_property(aid"), QStringList({"mpv_set_property(aid,int64=2)"}));
    EXPECT_TRUE(TrackItems(audio)[1]->isChecked());
    EXPECT_TRUE(subItems[0]->isChecked()); // the other menu keeps its mark

    // Opening the next item takes these away; its own file-loaded event brings its tracks.
    Open();
    EXPECT_EQ(subs->actions(), QList<QAction *>({Action("actionSubtitlesLoadFile"), Menu("menuSubtitlesDelay")->menuAction(), Action("separatorSubtitlesTracks"), Action("actionSubtitlesNone")}));
    EXPECT_TRUE(TrackItems(audio).isEmpty());
    Loaded();
    EXPECT_EQ(TrackItems(audio).size(), 3);
    EXPECT_EQ(TrackItems(subs).size(), 2);
}

TEST_F(TracksWindow, LoadFromFileAddsTheSubtitleFile)
{
    Open();
    // Cancelled: nothing is sent.
    Action("actionSubtitlesLoadFile")->trigger();
    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_TRUE(prompts.AskedRequests[0].Filter.startsWith("Subtitles|*.srt;"));
    EXPECT_TRUE(fake.CallsStartingWith("mpv_command(sub-add").isEmpty());

    prompts.OpenAnswers << QStringLiteral("/media/subs/my film.srt");
    Action("actionSubtitlesLoadFile")->trigger();
    EXPECT_EQ(fake.CallsStartingWith("mpv_command(sub-add"), QStringList({"mpv_command(sub-add,/media/subs/my film.srt)"}));
    EXPECT_TRUE(TrackItems(Menu("menuSubtitles")).isEmpty()); // the menu is not rebuilt
    EXPECT_FALSE(Action("actionSubtitlesLoadFile")->isChecked());
}

// The same against the real libmpv on a clip with two audio and two subtitle tracks.
TEST(TracksReal, StyleTrackItemsAndLoadFromFileReachLibmpv)
{
    const QString clip = Fixture(QStringLiteral("clip.mkv"));
    const QString srt = Fixture(QStringLiteral("extra.srt"));
    if (clip.isEmpty() || srt.isEmpty())
        SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    TScriptedPrompts prompts;
    TAppForms forms = CreateAppForms(
        TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
    forms.MainWindow->show();
    TMPVPlayer *mpv = forms.MainWindow->Player();
    forms.MainWindow->PlayItem(clip);
    ASSERT_TRUE(WaitFor([&] { return mpv->GetDurationMs() > 0; }, 10000));

    forms.ConfigDlg->SetSubtitleFont({Font("DejaVu Sans", 12), QColor(Qt::red)});
    forms.MainWindow->ApplySubtitleStyle();
    EXPECT_EQ(mpv->GetPropertyString("sub-font"), "DejaVu Sans");
    EXPECT_EQ(mpv->GetPropertyString("sub-font-size").toDouble(), 24.0);
    EXPECT_EQ(mpv->GetPropertyString("sub-color").toUpper(), "#FFFF0000");
    EXPECT_EQ(mpv->GetPropertyString("sub-pos"), "95");

    // The menus the window built at file-loaded.
    QMenu *audio = forms.MainWindow->findChild<QMenu *>(QStringLiteral("menuAudio"));
    QMenu *subs = forms.MainWindow->findChild<QMenu *>(QStringLiteral("menuSubtitles"));
    ASSERT_TRUE(WaitFor([&] { return !forms.MainWindow->State().FOpening; }, 10000));
    QStringList captions;
    for (QAction *a : TrackItems(audio) + TrackItems(subs))
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"eng", "Commentary", "English", "ger"}));

    TrackItems(subs)[1]->trigger(); // "ger", the second subtitle track
    EXPECT_TRUE(WaitFor([&] { return mpv->GetInt64Property("sid") == 2; }));
    TrackItems(audio)[1]->trigger(); // "Commentary", the second audio track
    EXPECT_TRUE(WaitFor([&] { return mpv->GetInt64Property("aid") == 2; }));

    const int before = mpv->TrackListHigh();
    prompts.OpenAnswers << srt;
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionSubtitlesLoadFile"))->trigger();
    EXPECT_TRUE(WaitFor([&] {
        mpv->RefreshTrackList();
        return mpv->TrackListHigh() == before + 1;
    }));
    forms.MainWindow->close();
}

// The subtitle font as the font dialog names it reaches libmpv as the family fontconfig
// knows, whether chosen now or read from an older config.ini that kept Qt's name; and
// what is stored is that family too.
struct SubtitleFontReal : ::testing::Test {
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    TAppForms forms;
    TInstalledFamily installed;
    QString clip;

    void SetUp() override
    {
        clip = Fixture(QStringLiteral("clip.mkv"));
        if (clip.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        for (const char *tool : {"fc-list", "fc-match"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: run scripts/install-deps";
        installed = PickInstalledFamily();
        if (installed.Family.isEmpty())
            SKIP_UNLESS_FULL_RUN() << "no font is installed: run scripts/install-deps";
        // fontconfig resolves the family to itself, not to a fallback.
        ASSERT_EQ(FontTool(QStringLiteral("fc-match"), {QStringLiteral("--format"), QStringLiteral("%{family[0]}"), installed.Family}),
                  installed.Family);
    }

    QString ConfigPath() const { return dir.filePath(QStringLiteral("config.ini")); }

    TMPVPlayer *Start()
    {
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
        forms.MainWindow->SetConfigFile(ConfigPath());
        forms.MainWindow->show();
        TMPVPlayer *mpv = forms.MainWindow->Player();
        forms.MainWindow->PlayItem(clip);
        EXPECT_TRUE(WaitFor([&] { return mpv->GetDurationMs() > 0; }, 10000));
        return mpv;
    }

    QString StoredName()
    {
        forms.MainWindow->close();
        const std::optional<TIniFile> ini = LoadIniFile(ConfigPath());
        if (!ini)
            return QStringLiteral("<unreadable>");
        return ini->Value(QStringLiteral("Subtitles"), QStringLiteral("Name")).value_or(QStringLiteral("<missing>"));
    }
};

TEST_F(SubtitleFontReal, ChosenInTheDialog)
{
    SCOPED_TRACE(installed.QtName.toStdString());
    TMPVPlayer *mpv = Start();
    QFont font(installed.QtName);
    font.setPointSize(15);
    prompts.FontAnswer = TFontChoice{font, QColor(Qt::yellow)};
    forms.ConfigDlg->FontSampleLabelClick();
    EXPECT_EQ(mpv->GetPropertyString("sub-font-size").toDouble(), 30.0); // the choice was sent
    EXPECT_EQ(mpv->GetPropertyString("sub-font"), installed.Family);
    EXPECT_EQ(StoredName(), installed.Family);
}

TEST_F(SubtitleFontReal, ReadFromAnOlderConfigFile)
{
    SCOPED_TRACE(installed.QtName.toStdString());
    QFile f(ConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Subtitles]\r\nSize=16\r\nName=%1\r\nColor=FFFFFF\r\n").arg(installed.QtName).toUtf8());
    f.close();
    TMPVPlayer *mpv = Start();
    EXPECT_EQ(mpv->GetPropertyString("sub-font-size").toDouble(), 32.0);
    EXPECT_EQ(mpv->GetPropertyString("sub-font"), installed.Family);
    EXPECT_EQ(StoredName(), installed.Family);
}
