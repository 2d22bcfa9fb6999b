// Stands in for the desktop's screensaver service on a private session bus: answers
// Inhibit with a cookie and prints every call, one line each, for the test to read.
//   --answer-after MS  answers each Inhibit MS milliseconds late ("Waiting Inhibit" on arrival)
//   --refuse           answers each Inhibit with an error ("Refused Inhibit")
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

#include <cstdio>

class TScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    TScreenSaver(int answerAfterMs, bool refuse) : FAnswerAfterMs(answerAfterMs), FRefuse(refuse) {}

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        if (FRefuse) {
            Print(QStringLiteral("Refused Inhibit"));
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("inhibiting is refused here"));
            return 0;
        }
        const uint cookie = ++FNext;
        const QString line = QStringLiteral("Inhibit %1 %2|%3").arg(cookie).arg(application, reason);
        if (FAnswerAfterMs <= 0) {
            Print(line);
            return cookie;
        }
        Print(QStringLiteral("Waiting Inhibit"));
        setDelayedReply(true);
        QTimer::singleShot(FAnswerAfterMs, this, [reply = message().createReply(cookie), line] {
            Print(line);
            QDBusConnection::sessionBus().send(reply);
        });
        return 0;
    }
    void UnInhibit(uint cookie) { Print(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
    static void Print(const QString &line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    int FAnswerAfterMs;
    bool FRefuse;
    uint FNext = 100;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype after = args.indexOf(QStringLiteral("--answer-after"));
    TScreenSaver saver(after > 0 && after + 1 < args.size() ? args[after + 1].toInt() : 0,
                       args.contains(QStringLiteral("--refuse")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot register on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_screensaver.moc"
