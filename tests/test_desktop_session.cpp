// The desktop session on a private session bus, with a stand-in screensaver service
// that answers late, refuses, or is not there yet; and the window as the desktop drives it.
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <signal.h>
#include <sys/prctl.h>

#include "formtest.h"
#include "platform/desktopsession.h"
#include "testsupport.h"

namespace {

using platform::TDesktopSession;
using platform::TMediaState;

// A bus or a stand-in left behind by a test program that crashed would keep ctest
// waiting on its output: the child ends with the test.
void EndsWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// A child process (a stand-in screensaver, a bus monitor) and the lines it printed so far.
class TChild {
public:
    TChild(const QString &program, const QStringList &args)
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndsWithTest(FProcess);
        FProcess.start(program, args);
    }
    ~TChild() { Stop(); }
    TChild(const TChild &) = delete;
    TChild &operator=(const TChild &) = delete;

    QStringList Lines()
    {
        FOut += FProcess.readAllStandardOutput();
        return QString::fromUtf8(FOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::string Text() { return Lines().join(QStringLiteral(" | ")).toStdString(); }
    qsizetype Count(const QString &prefix)
    {
        const QStringList lines = Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
    }
    bool WaitForLines(const QString &prefix, qsizetype n) { return WaitFor([&] { return Count(prefix) == n; }, 10000); }
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        FProcess.waitForFinished(10000);
    }

private:
    QProcess FProcess;
    QByteArray FOut;
};

// The stand-in screensaver, with its options; prints "ready" once on the bus.
std::unique_ptr<TChild> Saver(const QStringList &args = {})
{
    return std::make_unique<TChild>(QStringLiteral(FAKE_SCREENSAVER), args);
}

TMediaState PlayingVideo(const QString &url, qint64 positionMs)
{
    TMediaState s;
    s.PlaybackStatus = TMediaState::Status::Playing;
    s.ShowsVideo = true;
    s.Url = url;
    s.Title = url;
    s.LengthMs = 600000;
    s.PositionMs = positionMs;
    return s;
}

void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

// One bus for the whole program, for every suite: Qt binds its session bus once, at first use.
class TPrivateBus : public ::testing::Environment {
public:
    void SetUp() override
    {
        FDaemon = std::make_unique<QProcess>();
        FDaemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndsWithTest(*FDaemon);
        FDaemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        QByteArray address;
        while (!address.contains('\n') && FDaemon->waitForReadyRead(10000))
            address += FDaemon->readAllStandardOutput();
        address = address.trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        FAddress = QString::fromUtf8(address);
    }
    void TearDown() override
    {
        FDaemon->terminate();
        FDaemon->waitForFinished(10000);
        FDaemon.reset();
    }
    static const QString &Address() { return FAddress; }

private:
    static inline std::unique_ptr<QProcess> FDaemon;
    static inline QString FAddress;
};
[[maybe_unused]] ::testing::Environment *const kPrivateBus = ::testing::AddGlobalTestEnvironment(new TPrivateBus);

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(FAddress.isEmpty()) << "dbus-daemon gave no address";
        // The program's session bus must be this private one, not one met before.
        const auto id = [](QDBusConnection bus) {
            return QDBusReply<QString>(bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")))).value();
        };
        const QDBusConnection own = QDBusConnection::connectToBus(FAddress, QStringLiteral("test-private"));
        ASSERT_FALSE(id(own).isEmpty());
        ASSERT_EQ(id(QDBusConnection::sessionBus()), id(own));
    }

    // Every Inhibit call on the bus, one "method call" line each, whoever answers it.
    std::unique_ptr<TChild> InhibitCalls()
    {
        auto monitor = std::make_unique<TChild>(
            QStringLiteral("dbus-monitor"), QStringList{QStringLiteral("--address"), FAddress,
                                                        QStringLiteral("type=method_call,interface=org.freedesktop.ScreenSaver,member=Inhibit")});
        // It greets itself with two signals; the second comes once it is a monitor.
        EXPECT_TRUE(monitor->WaitForLines(QStringLiteral("signal"), 2)) << monitor->Text();
        return monitor;
    }

    // Plays on for n samples of the same item, as the window's timer does.
    void Sample(TDesktopSession &session, const QString &url, int n)
    {
        for (int i = 0; i < n; ++i) {
            FPositionMs += 500;
            session.Update(PlayingVideo(url, FPositionMs));
            Pump(150);
        }
    }

    const QString &FAddress = TPrivateBus::Address();
    qint64 FPositionMs = 0;
};

TEST_F(DesktopSession, AnInhibitStillUnansweredAtTheEndIsWaitedForAndGivenBack)
{
    const auto saver = Saver({QStringLiteral("--answer-after"), QStringLiteral("2000")});
    ASSERT_TRUE(saver->WaitForLines(QStringLiteral("ready"), 1));
    auto session = std::make_unique<TDesktopSession>(QStringLiteral("corvena_test"), platform::TMediaCommands{});
    ASSERT_TRUE(session->IsConnected());
    session->Update(PlayingVideo(QStringLiteral("a.mkv"), 0));
    ASSERT_TRUE(saver->WaitForLines(QStringLiteral("Waiting Inhibit"), 1)) << saver->Text();

    session.reset(); // as at quit, with the answer still to come
    ASSERT_TRUE(saver->WaitForLines(QStringLiteral("UnInhibit 101"), 1)) << saver->Text();
    EXPECT_EQ(saver->Count(QStringLiteral("Inhibit 101")), 1);
}

// The service refuses at first, or is not there yet: the player asks once, not on every
// sample, and asks again when the item changes or a service appears.
TEST_F(DesktopSession, AnInhibitBringingNoHoldIsAskedAgainOnlyAfterAChange)
{
    for (const bool refusing : {true, false}) {
        SCOPED_TRACE(refusing ? "a refusing service" : "no service");
        std::unique_ptr<TChild> first;
        if (refusing) {
            first = Saver({QStringLiteral("--refuse")});
            ASSERT_TRUE(first->WaitForLines(QStringLiteral("ready"), 1));
        }
        const auto calls = InhibitCalls();
        auto session = std::make_unique<TDesktopSession>(QStringLiteral("corvena_test"), platform::TMediaCommands{});
        ASSERT_TRUE(session->IsConnected());
        Sample(*session, QStringLiteral("a.mkv"), 1);
        ASSERT_TRUE(calls->WaitForLines(QStringLiteral("method call"), 1)) << calls->Text();
        Sample(*session, QStringLiteral("a.mkv"), 5);
        EXPECT_EQ(calls->Count(QStringLiteral("method call")), 1) << calls->Text();
        // A new item is worth one more try.
        Sample(*session, QStringLiteral("b.mkv"), 1);
        ASSERT_TRUE(calls->WaitForLines(QStringLiteral("method call"), 2)) << calls->Text();
        Sample(*session, QStringLiteral("b.mkv"), 3);
        EXPECT_EQ(calls->Count(QStringLiteral("method call")), 2) << calls->Text();
        if (first)
            first->Stop();

        const auto saver = Saver();
        ASSERT_TRUE(saver->WaitForLines(QStringLiteral("ready"), 1));
        for (int i = 0; i < 40 && saver->Count(QStringLiteral("Inhibit ")) == 0; ++i)
            Sample(*session, QStringLiteral("b.mkv"), 1);
        Sample(*session, QStringLiteral("b.mkv"), 4);
        EXPECT_EQ(saver->Lines(), QStringList({QStringLiteral("ready"),
                                               QStringLiteral("Inhibit 101 Corvena Video Player|Playing a video")}));
        session.reset();
        EXPECT_TRUE(saver->WaitForLines(QStringLiteral("UnInhibit 101"), 1)) << saver->Text();
    }
}

// MPRIS OpenUri reaches the window apart from the items another start hands over: any
// program on the bus may send an address, and the window weighs it as a list's entry.
TEST_F(DesktopSession, OpenUriComesApartFromHandedOverItems)
{
    QStringList uris, items;
    platform::TMediaCommands commands;
    commands.OpenUri = [&uris](const QString &uri) { uris << uri; };
    commands.OpenItems = [&items](const QStringList &handed) { items << handed; };
    const TDesktopSession session(QStringLiteral("corvena_test"), commands);
    ASSERT_TRUE(session.IsConnected());
    QDBusConnection caller = QDBusConnection::connectToBus(FAddress, QStringLiteral("test-caller"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.corvena_test"),
                                                       QStringLiteral("/org/mpris/MediaPlayer2"),
                                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"));
    call << QStringLiteral("av://lavfi:sine");
    caller.asyncCall(call);
    EXPECT_TRUE(WaitFor([&uris] { return !uris.isEmpty(); }, 10000));
    EXPECT_EQ(uris, QStringList{"av://lavfi:sine"});
    EXPECT_TRUE(items.isEmpty());
}

// The window as the desktop drives it: the program's own session on the private bus,
// asked by another connection, as a panel widget asks.
struct DesktopWindow : FormTest {
    void SetUp() override
    {
        ASSERT_FALSE(TPrivateBus::Address().isEmpty()) << "dbus-daemon gave no address";
        FormTest::SetUp();
        Form().EnableDesktopIntegration();
    }

    // Sets a property of the player's MPRIS interface; true once the player has answered.
    bool SetPlayerProperty(const char *name, const QVariant &value)
    {
        const QDBusConnection widget = QDBusConnection::connectToBus(TPrivateBus::Address(), QStringLiteral("panel-widget"));
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(platform::kMediaBusName),
            QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name)
            << QVariant::fromValue(QDBusVariant(value));
        const QDBusPendingCall pending = widget.asyncCall(set);
        return WaitFor([&] { return pending.isFinished(); }, 10000) && !pending.isError();
    }

    void Key(int key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != &Form())
            target = &Form();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

// A rate set from the desktop is the window's speed: the menu checks it and the speed
// keys step on from it.
TEST_F(DesktopWindow, ARateSetFromTheDesktopIsTheWindowsSpeed)
{
    Form().PlayItem(QStringLiteral("/media/a.mkv"));
    Loaded("600");
    fake.SetProperty("pause", "no");
    fake.ClearCalls();
    ASSERT_TRUE(SetPlayerProperty("Rate", 2.0));
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_property(speed,")), QStringList{"mpv_set_property(speed,double=2)"});
    EXPECT_TRUE(Find<QAction>("actionSpeed200")->isChecked());
    EXPECT_EQ(Find<QToolButton>("speedButton")->toolTip(), "Speed 2x");

    Key(Qt::Key_BracketRight);
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_property(speed,")).last(), "mpv_set_property(speed,double=3)");
    EXPECT_TRUE(Find<QAction>("actionSpeed300")->isChecked());
    // And it goes with the next item, as a speed chosen in the menu does.
    Form().PlayItem(QStringLiteral("/media/b.mkv"));
    EXPECT_EQ(fake.CallsStartingWith(QStringLiteral("mpv_set_property(speed,")).last(), "mpv_set_property(speed,double=3)");
}

} // namespace
