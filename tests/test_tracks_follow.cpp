// The track menus tell the truth: check marks on the tracks libmpv plays, also the ones
// it chose itself; a subtitle file added with "Load from file" listed and checked;
// "None" turns subtitles off. Against the fake libmpv and against the real one.
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <QMenu>
#include <QTemporaryDir>

#include "formtest.h"
#include "playlist/tracks.h"

namespace {

QMenu *MenuOf(TMainWindow &form, const char *name)
{
    return form.findChild<QMenu *>(QString::fromLatin1(name));
}

// "caption" or "caption*" for a checked item, the visible items after the separator.
QStringList Shown(QMenu *menu)
{
    QStringList shown;
    // Both menus list their tracks after a separator.
    bool afterSeparator = false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            afterSeparator = true;
            continue;
        }
        if (afterSeparator && a->isVisible())
            shown << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    }
    return shown;
}

std::string Text(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

struct TracksFollow : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        Form().show();
    }
};

} // namespace

TEST_F(TracksFollow, CheckMarksShowWhatLibmpvChoseAndTheMenusFollowItsList)
{
    for (const char *t : {"id=1;type=video;selected=1", "id=1;type=audio;lang=eng", "id=2;type=audio;title=Commentary;selected=1",
                          "id=1;type=sub;title=English;lang=eng;selected=1", "id=2;type=sub;lang=ger"})
        fake.AddTrack(t);
    QMenu *subs = MenuOf(Form(), "menuSubtitles");
    QMenu *audio = MenuOf(Form(), "menuAudio");
    // Before the first item: "Load from file" alone.
    EXPECT_EQ(Shown(subs), QStringList());

    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    // Changes while the item opens wait for its file-loaded event.
    fake.QueueInt64("track-list", 0);
    fake.Deliver();
    EXPECT_TRUE(Shown(audio).isEmpty());
    Loaded();
    EXPECT_EQ(Shown(audio), QStringList({"eng", "Commentary*"}));
    EXPECT_EQ(Shown(subs), QStringList({"None", "English*", "ger"}));

    // libmpv's list grows (a file added by any route): the menu follows with its check marks.
    fake.AddTrack("id=3;type=sub;title=extra.srt;selected=1");
    fake.QueueInt64("track-list", 0);
    fake.Deliver();
    EXPECT_EQ(Shown(subs), QStringList({"None", "English*", "ger", "extra.srt*"}));
    EXPECT_EQ(TrackItemIndex(TrackItems(subs).at(2)), 5);

    // "None" turns subtitles off and takes the check marks; a track item puts them back.
    fake.ClearCalls();
    Find<QAction>("actionSubtitlesNone")->trigger();
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_command(set")), QStringList({"mpv_command(set,sid,no)"}));
    EXPECT_EQ(Shown(subs), QStringList({"None*", "English", "ger", "extra.srt"}));
    TrackItems(subs).at(1)->trigger();
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_property(sid")), QStringList({"mpv_set_property(sid,int64=2)"}));
    EXPECT_EQ(Shown(subs).first(), "None");
}

TEST_F(TracksFollow, LoadFromFileOffersSubtitlesFirstAndStartsWhereTheItemIs)
{
    QTemporaryDir media;
    ASSERT_TRUE(media.isValid());
    const QString clip = media.path() + QStringLiteral("/clip.mkv");
    Form().PlayItem(clip);
    Loaded();
    prompts.OpenAnswers << media.path() + QStringLiteral("/clip.en.srt");
    fake.ClearCalls();
    Find<QAction>("actionSubtitlesLoadFile")->trigger();
    ASSERT_EQ(prompts.AskedRequests.size(), 1);
    EXPECT_EQ(prompts.AskedRequests[0].Filter, "Subtitles|*.srt;*.ass;*.ssa;*.vtt;*.sub|All files|*");
    EXPECT_EQ(prompts.AskedRequests[0].Folder, media.path());
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_command(sub-add")),
              QStringList({"mpv_command(sub-add," + media.path() + "/clip.en.srt)"}));

    // With a web address playing, File > Open starts in the last folder used.
    Form().PlayItem(QStringLiteral("http://host/live.m3u8"));
    Find<QAction>("actionFileOpen")->trigger();
    ASSERT_EQ(prompts.AskedRequests.size(), 2);
    EXPECT_EQ(prompts.AskedRequests[1].Folder, media.path());
    // The media list's filters, not the subtitle ones.
    EXPECT_TRUE(prompts.AskedRequests[1].Filter.startsWith("Media files|")) << prompts.AskedRequests[1].Filter.toStdString();
}

namespace {

// The real libmpv, without picture or sound.
struct TracksReal : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;

    void SetUp() override
    {
        if (Fixture(QStringLiteral("clip.mkv")).isEmpty() || Fixture(QStringLiteral("extra.srt")).isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
        forms.MainWindow->show();
    }

    QMenu *Menu(const char *name) { return MenuOf(*forms.MainWindow, name); }
    bool WaitShown(const char *menu, const QStringList &want)
    {
        return WaitFor([&] { return Shown(Menu(menu)) == want; }, 10000);
    }
    QString SelectedSubtitle()
    {
        for (const TMPVPlayerTrackInfo &t : forms.MainWindow->Player()->TrackList())
            if (t.TrackType == 2 && t.Selected)
                return t.Title.isEmpty() ? t.Lang : t.Title;
        return {};
    }
};

} // namespace

TEST_F(TracksReal, TheAutoSelectedTrackIsCheckedAndAddedOrNoneFollow)
{
    forms.MainWindow->PlayItem(Fixture(QStringLiteral("clip.mkv")));
    // libmpv picks the default-flagged first subtitle and audio track by itself.
    EXPECT_TRUE(WaitShown("menuSubtitles", {"None", "English*", "ger"})) << Text(Shown(Menu("menuSubtitles")));
    EXPECT_TRUE(WaitShown("menuAudio", {"eng*", "Commentary"})) << Text(Shown(Menu("menuAudio")));

    prompts.OpenAnswers << Fixture(QStringLiteral("extra.srt"));
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionSubtitlesLoadFile"))->trigger();
    // The added file is listed and, as libmpv selected it, checked.
    ASSERT_TRUE(WaitFor([&] {
        const QStringList shown = Shown(Menu("menuSubtitles"));
        return shown.size() == 4 && shown.last().endsWith('*');
    }, 10000)) << Text(Shown(Menu("menuSubtitles")));
    const QStringList added = Shown(Menu("menuSubtitles"));
    EXPECT_EQ(added.mid(0, 3), QStringList({"None", "English", "ger"}));
    EXPECT_TRUE(added.last().startsWith("extra")) << Text(added);

    // "None" hides subtitles in libmpv itself.
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionSubtitlesNone"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return SelectedSubtitle().isEmpty(); }, 10000));
    EXPECT_EQ(forms.MainWindow->Player()->GetPropertyString("sid"), "no");
    EXPECT_EQ(Shown(Menu("menuSubtitles")).first(), "None*");

    // Choosing a track by its item: libmpv plays it, the mark moves.
    TrackItems(Menu("menuSubtitles")).at(1)->trigger();
    EXPECT_TRUE(WaitFor([&] { return SelectedSubtitle() == "ger"; }, 10000));
    EXPECT_TRUE(WaitShown("menuSubtitles", {"None", "English", "ger*", added.last().chopped(1)})) << Text(Shown(Menu("menuSubtitles")));
}

TEST_F(TracksReal, SubtitleFilesBesideTheItemAreListedByLanguageAndReadInTheirEncoding)
{
    QTemporaryDir tmp;
    const QString film = tmp.filePath(QStringLiteral("Film.mkv"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("clip.mkv")), film));
    const auto write = [&tmp](const char *name, const QByteArray &text) {
        QFile f(tmp.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:10:00,000\n" + text + "\n");
    };
    write("Film.de.forced.srt", "Nur Schilder");
    write("Film.fr.srt", "\xC7" "a va tr\xE8" "s bien"); // Latin-1, as many older files are
    forms.MainWindow->PlayItem(film);

    // libmpv finds "Film.fr.srt" itself; the program adds the forced one it passes over.
    const auto listed = [this] {
        QStringList shown = Shown(Menu("menuSubtitles"));
        shown.replaceInStrings(QRegularExpression(QStringLiteral("\\*$")), QString()); // checked or not
        return shown.contains("French (Film.fr.srt)") && shown.contains("German, forced (Film.de.forced.srt)");
    };
    ASSERT_TRUE(WaitFor(listed, 10000)) << Text(Shown(Menu("menuSubtitles")));

    // The Latin-1 file reads right.
    for (QAction *item : TrackItems(Menu("menuSubtitles")))
        if (item->text().startsWith("French"))
            item->trigger();
    TMPVPlayer *player = forms.MainWindow->Player();
    EXPECT_TRUE(WaitFor([&] { return player->GetPropertyString("sub-text") == QString::fromUtf8("\xC3\x87" "a va tr\xC3\xA8" "s bien"); }, 10000))
        << player->GetPropertyString("sub-text").toStdString();

    // A damaged subtitle file is refused with a message; the item plays on.
    const QString broken = tmp.filePath(QStringLiteral("broken.srt"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\x01\x02\xff\xfe garbage", 14));
    }
    prompts.OpenAnswers << broken;
    forms.MainWindow->findChild<QAction *>(QStringLiteral("actionSubtitlesLoadFile"))->trigger();
    auto *status = forms.MainWindow->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    EXPECT_TRUE(status->currentMessage().startsWith("Cannot load the subtitles in broken.srt")) << status->currentMessage().toStdString();
    EXPECT_EQ(forms.MainWindow->State().FCurrentFile, film);
    EXPECT_TRUE(forms.MainWindow->State().FPlaying);
}
