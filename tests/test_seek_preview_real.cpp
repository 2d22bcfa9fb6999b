// The seek-bar preview with the real libmpv on the colours fixture (one colour per
// whole second after 16 s, each change coded as a keyframe): pictures show the frame
// of the position, a burst of requests makes only the first and the newest, failures come
// back as a reason, and hovering over the window's seek bar shows the picture (on the
// X server's screen when there is one) while the playing item's position and pause
// state stay as they were.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "app/appforms.h"
#include "app/mainwindow.h"
#include "widgets/seekpreviewpopup.h"
#include "common/timetext.h"
#include "platform/prompts.h"
#include "player/mpvplayer.h"
#include "player/seekpreview.h"
#include "colourclip.h"
#include "testsupport.h"

namespace {

// The window test looks at the X server's screen when there is one.
[[maybe_unused]] const bool kPlatformChosen = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

struct Picture {
    qint32 Ms = -1;
    QImage Image;
    QString Problem;
};

struct SeekPreviewReal : ::testing::Test {
    std::unique_ptr<TMPVPlayer> engine; // loads the client table the previewer uses
    std::unique_ptr<TSeekPreviewer> previewer;
    QVector<Picture> pictures;

    void SetUp() override
    {
        if (Fixture(QStringLiteral("colours.mkv")).isEmpty() || Fixture(QStringLiteral("corrupt.mkv")).isEmpty() ||
            Fixture(QStringLiteral("audio.flac")).isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        engine = std::make_unique<TMPVPlayer>(nullptr, QString());
        ASSERT_TRUE(IsClientLibraryLoaded());
        previewer = std::make_unique<TSeekPreviewer>();
        previewer->OnPicture = [this](qint32 ms, const QImage &image, const QString &problem) {
            pictures.push_back({ms, image, problem});
        };
    }

    void TearDown() override
    {
        previewer.reset();
        engine.reset();
    }

    Picture Wait(const QString &file, qint32 ms)
    {
        pictures.clear();
        previewer->Request(file, ms);
        EXPECT_TRUE(WaitFor([&] { return !pictures.isEmpty(); }, 20000)) << ms;
        return pictures.isEmpty() ? Picture{} : pictures.back();
    }
};

} // namespace

TEST_F(SeekPreviewReal, PicturesShowTheFrameOfThePosition)
{
    const QString file = Fixture(QStringLiteral("colours.mkv"));
    // Forward, back, within one keyframe's span, the black start and the very end.
    for (const qint32 ms : {20500, 26000, 23900, 17000, 31200, 35900, 0}) {
        const Picture p = Wait(file, ms);
        ASSERT_FALSE(p.Image.isNull()) << ms << ": " << p.Problem.toStdString();
        EXPECT_EQ(p.Ms, ms);
        // 160 x 90 scaled into the box with its aspect.
        EXPECT_EQ(p.Image.size(), QSize(192, 108)) << ms;
        EXPECT_TRUE(ColourNear(p.Image.pixelColor(96, 54), SecondColour(ms / 1000))) << ms;
    }
    EXPECT_TRUE(previewer->HasInstance());
}

TEST_F(SeekPreviewReal, ABurstMakesTheFirstAndTheNewestOnly)
{
    const QString file = Fixture(QStringLiteral("colours.mkv"));
    ASSERT_FALSE(Wait(file, 1000).Image.isNull()); // the instance is up and the file loaded
    pictures.clear();
    for (const qint32 ms : {21000, 24000, 27000, 29000, 33000})
        previewer->Request(file, ms);
    ASSERT_TRUE(WaitFor([&] { return !pictures.isEmpty() && pictures.back().Ms == 33000; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return !previewer->Busy(); }, 20000));
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].Ms, 21000);
    EXPECT_TRUE(ColourNear(pictures[1].Image.pixelColor(96, 54), SecondColour(33)));

    // Leaving the bar while one runs: it is not shown.
    pictures.clear();
    previewer->Request(file, 18000);
    previewer->Leave();
    ASSERT_TRUE(WaitFor([&] { return !previewer->Busy(); }, 20000));
    EXPECT_TRUE(pictures.isEmpty());
}

TEST_F(SeekPreviewReal, FailuresComeBackAsAReasonAndTheNextItemWorks)
{
    QTemporaryDir dir;
    const QString vanished = dir.filePath(QStringLiteral("gone.mkv"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("colours.mkv")), vanished));
    ASSERT_FALSE(Wait(vanished, 21000).Image.isNull());
    previewer->ItemChanged();
    ASSERT_TRUE(QFile::remove(vanished));

    for (const QString &file : {vanished, Fixture(QStringLiteral("corrupt.mkv")), Fixture(QStringLiteral("audio.flac"))}) {
        const Picture p = Wait(file, 1000);
        EXPECT_TRUE(p.Image.isNull()) << file.toStdString();
        EXPECT_FALSE(p.Problem.isEmpty()) << file.toStdString();
    }
    const Picture good = Wait(Fixture(QStringLiteral("colours.mkv")), 22000);
    ASSERT_FALSE(good.Image.isNull()) << good.Problem.toStdString();
    EXPECT_TRUE(ColourNear(good.Image.pixelColor(96, 54), SecondColour(22)));

    // A new item releases the instance; the next hover makes a new one.
    previewer->ItemChanged();
    EXPECT_FALSE(previewer->HasInstance());
    EXPECT_FALSE(Wait(Fixture(QStringLiteral("colours.mkv")), 26000).Image.isNull());
    EXPECT_TRUE(previewer->HasInstance());
}

namespace {

struct SeekPreviewWindow : ::testing::Test {
    TScriptedPrompts prompts;
    TAppForms forms;

    void SetUp() override
    {
        if (Fixture(QStringLiteral("colours.mkv")).isEmpty())
            SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
        forms = CreateAppForms(
            TMainWindowContext{prompts, QString(), {}, {QStringLiteral("vo=null"), QStringLiteral("ao=null")}, 96});
        forms.MainWindow->show();
    }

    TMPVPlayer &Mpv() { return *forms.MainWindow->Player(); }
    QWidget *Bar() { return forms.MainWindow->findChild<QWidget *>(QStringLiteral("seekBar")); }
    TSeekPreviewPopup *Popup()
    {
        return static_cast<TSeekPreviewPopup *>(forms.MainWindow->findChild<QWidget *>(QStringLiteral("seekPreview")));
    }
    const TSeekPreviewer &Previewer() { return forms.MainWindow->SeekPreviewer(); }

    void Open(const QString &file)
    {
        forms.MainWindow->PlayItem(file);
        ASSERT_TRUE(WaitFor([this] { return !forms.MainWindow->State().FOpening; }, 10000));
        ASSERT_GT(forms.MainWindow->State().FDuration, 30000);
    }

    // The pointer moves over the seek bar to the place of position ms; returns that
    // place's position as the bar maps it.
    qint32 Hover(qint32 ms)
    {
        const qint64 duration = forms.MainWindow->State().FDuration;
        const int x = static_cast<int>(qint64(ms) * Bar()->width() / duration);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), Bar()->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Bar(), &move);
        return static_cast<qint32>(std::nearbyint(double(x) * duration / Bar()->width()));
    }

    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(Bar(), &leave);
    }
};

} // namespace

TEST_F(SeekPreviewWindow, HoveringShowsThePictureAndLeavesPlaybackAlone)
{
    Open(Fixture(QStringLiteral("colours.mkv")));
    Mpv().TogglePause();
    Mpv().SeekMs(5000, true);
    ASSERT_TRUE(WaitFor([&] { return Mpv().IsPaused() && std::abs(Mpv().GetPositionMs() - 5000) <= 50; }, 10000));
    const qint32 before = Mpv().GetPositionMs();

    for (const qint32 want : {26500, 31000}) {
        const qint32 ms = Hover(want);
        ASSERT_TRUE(Popup()->isVisible());
        EXPECT_EQ(Popup()->Time(), TimeText(ms));
        ASSERT_TRUE(WaitFor([&] { return !Popup()->Picture().isNull() && !Previewer().Busy(); }, 20000)) << want;
        EXPECT_TRUE(ColourNear(Popup()->Picture().pixelColor(96, 54), SecondColour(ms / 1000))) << ms;
        // On the X server: the picture is on the screen, above the pointer.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QRect popup = Popup()->geometry();
            EXPECT_LT(popup.bottom(), Bar()->mapToGlobal(QPoint(0, 0)).y());
            EXPECT_TRUE(WaitFor(
                [&] {
                    const QImage shown = Popup()->screen()->grabWindow(0, popup.x(), popup.y(), popup.width(),
                                                                       popup.height()).toImage();
                    return ColourNear(shown.pixelColor(popup.width() / 2, popup.height() / 3),
                                      SecondColour(ms / 1000));
                },
                10000))
                << ms;
        }
    }
    EXPECT_TRUE(Mpv().IsPaused());
    EXPECT_FALSE(forms.MainWindow->State().FPlaying);
    EXPECT_EQ(Mpv().GetPositionMs(), before);

    Leave();
    EXPECT_FALSE(Popup()->isVisible());

    // While it plays: the position goes on from where it was, never to the hover.
    Mpv().Resume(true);
    ASSERT_TRUE(WaitFor([&] { return !Mpv().IsPaused() && Mpv().GetPositionMs() > before + 200; }, 10000));
    Hover(33000);
    ASSERT_TRUE(WaitFor([&] { return !Popup()->Picture().isNull() && !Previewer().Busy(); }, 20000));
    const qint32 now = Mpv().GetPositionMs();
    EXPECT_GT(now, before);
    EXPECT_LT(now, 16000);
    EXPECT_FALSE(Mpv().IsPaused());
    Leave();

    // Another item releases the hidden instance.
    EXPECT_TRUE(Previewer().HasInstance());
    Open(Fixture(QStringLiteral("colours.mkv")));
    EXPECT_FALSE(Previewer().HasInstance());
}

TEST_F(SeekPreviewWindow, AVanishedFileShowsTheTimeOnly)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mkv"));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("colours.mkv")), copy));
    Open(copy);
    ASSERT_TRUE(QFile::remove(copy));
    const qint32 ms = Hover(25000);
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->Time(), TimeText(ms));
    // The file is looked at once, when it loads: the pointer's moves look at nothing, and
    // the hidden instance finds it gone on its own thread.
    EXPECT_TRUE(WaitFor([this] { return !Previewer().Busy(); }, 20000));
    EXPECT_TRUE(Popup()->Picture().isNull());
}
