// Stands in for the desktop's screensaver service on a private session bus: answers
// Inhibit with a cookie and prints every call, one line each, for the test to read.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QTextStream>

#include <cstdio>

class TScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = ++FNext;
        Print(QStringLiteral("Inhibit %1 %2|%3").arg(cookie).arg(application, reason));
        return cookie;
    }
    void UnInhibit(uint cookie) { Print(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
    static void Print(const QString &line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    uint FNext = 100;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    TScreenSaver saver;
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
