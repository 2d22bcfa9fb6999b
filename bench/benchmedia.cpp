/*
 * Prepares the test movie and the player for a benchmark and compares the pictures they yield.
 * BenchMovie picks the folder and MakeMovie encodes there through RunFfmpeg, unless a finished
 * movie already exists. OpenPaused then loads it, with WaitUntil pumping Qt events so the player's
 * callbacks can arrive. BenchMovie's default folder and that event loop both need the application
 * object to exist first.
 */
#include "bench/benchmedia.h"

#include "player/mpvplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <cstdio>

bool RunFfmpeg(const QStringList &args)
{
    QProcess ff;
    ff.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ff.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // The wait has no time limit, as an encode may take long. An exit code means something only
    // after a normal exit, so a crash is tested first.
    if (!ff.waitForFinished(-1) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(args.join(' ')));
        return false;
    }
    return true;
}

QString MakeMovie(const QString &folder)
{
    QDir().mkpath(folder);
    const QString movie = folder + QStringLiteral("/movie-1080p30.mkv");
    if (QFileInfo::exists(movie))
        return movie;
    // Encoding goes to a partial name, so an interrupted run never leaves a file that the check
    // above would take for finished. The next run overwrites it because of -y.
    const QString partial = folder + QStringLiteral("/movie-1080p30.part.mkv");
    std::printf("making the 1080p30 movie (once)...\n");
    std::fflush(stdout);
    if (!RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=120", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=120", "-c:v", "libx264", "-preset", "veryfast", "-g", "240",
                    "-keyint_min", "240", "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k",
                    partial}))
        return {};
    QFile::rename(partial, movie);
    return movie;
}

bool WaitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of 0.
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

double MeanDifference(const QImage &a, const QImage &b)
{
    // Two null images have equal sizes, so the null test is what prevents dividing zero by zero
    // below.
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Three channels per pixel: images that differ by 30 in red alone give 10.
    return sum / (3.0 * x.width() * x.height());
}


QString BenchMovie(int argc, char **argv, int folderArg)
{
    const QString folder = argc > folderArg ? QString::fromLocal8Bit(argv[folderArg])
                                            : QCoreApplication::applicationDirPath() + "/bench-media";
    return MakeMovie(folder);
}

bool OpenPaused(TMPVPlayer &mpv, const QString &movie, const QString &vo)
{
    mpv.AddOption(QStringLiteral("vo=") + vo);
    mpv.AddOption(QStringLiteral("ao=null"));
    mpv.AutoStartPlayback = false;
    bool loaded = false;
    mpv.OnFileLoaded = [&](QObject *) { loaded = true; };
    mpv.OpenMedia(movie);
    const bool ok = WaitUntil([&] { return loaded && mpv.GetVideoWidth() > 0; }, 30000);
    // The handler refers to the local flag, so it must go before this function returns.
    mpv.OnFileLoaded = nullptr;
    if (!ok)
        std::fprintf(stderr, "libmpv did not load %s\n", qPrintable(movie));
    return ok;
}
