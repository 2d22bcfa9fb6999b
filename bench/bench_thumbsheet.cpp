// Thumbnail sheet of a 2-minute 1080p30 H.264 movie (a keyframe every 8 s), made by
// the player (one libmpv decoder kept open, an exact seek and an in-memory grab per
// thumbnail) against the reference pipeline in the same invocation: nine runs of
// "ffmpeg -ss T -i FILE -frames:v 1 out.png" at the same nine positions.
//
//   bench_thumbsheet [rounds] [folder]   (3 rounds; the movie is made once in the
//                                         folder, default bench-media beside the program)
//   BENCH_KEEP_SHEET=file, BENCH_KEEP_FRAMES=folder   keep the sheet / our nine frames
//
// Prints figures only; it never fails on speed. Goal: the sheet at most half the
// reference's time.
#include <QApplication>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/platform.h"
#include "player/mpvplayer.h"
#include "tools/thumbsheet.h"

namespace {

bool RunFfmpeg(const QStringList &args)
{
    QProcess ff;
    ff.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ff.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!ff.waitForFinished(-1) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(args.join(' ')));
        return false;
    }
    return true;
}

// 120 s of 1920x1080 at 30 fps, H.264 with a keyframe every 240 frames, and sound.
QString MakeMovie(const QString &folder)
{
    QDir().mkpath(folder);
    const QString movie = folder + QStringLiteral("/movie-1080p30.mkv");
    if (QFileInfo::exists(movie))
        return movie;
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

// Mean absolute difference per channel (0..255); 255 when the sizes differ.
double MeanDifference(const QImage &a, const QImage &b)
{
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
    return sum / (3.0 * x.width() * x.height());
}

bool WaitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::AfterApplicationCreated();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath() + "/bench-media";
    const QString movie = MakeMovie(folder);
    if (movie.isEmpty())
        return 1;
    QTemporaryDir out;

    TMPVPlayer mpv(nullptr, QString());
    mpv.AddOption(QStringLiteral("vo=null"));
    mpv.AddOption(QStringLiteral("ao=null"));
    mpv.AutoStartPlayback = false;
    bool loaded = false;
    mpv.OnFileLoaded = [&](QObject *) { loaded = true; };
    mpv.OpenMedia(movie);
    if (!WaitUntil([&] { return loaded && mpv.GetVideoWidth() > 0; }, 30000)) {
        std::fprintf(stderr, "libmpv did not load %s\n", qPrintable(movie));
        return 1;
    }
    const qint64 duration = mpv.GetDurationMs();
    const qint64 width = mpv.GetVideoWidth(), height = mpv.GetVideoHeight();
    const QVector<qint32> positions = ThumbnailPositions(duration);
    std::printf("movie: %s, %lld ms, %lldx%lld\n", qPrintable(movie), static_cast<long long>(duration),
                static_cast<long long>(width), static_cast<long long>(height));

    std::vector<double> ours, reference;
    for (int round = 0; round < rounds; ++round) {
        // The reference: one ffmpeg per position, each writing a PNG.
        bool ok = true;
        reference.push_back(TimeMs([&] {
            for (int i = 0; i < positions.size() && ok; ++i)
                ok = RunFfmpeg({"-ss", QString::number(positions[i] / 1000.0, 'f', 3), "-i", movie, "-frames:v", "1",
                                out.filePath(QStringLiteral("ref%1.png").arg(i))});
        }));
        if (!ok)
            return 1;

        // Ours: the whole sheet, from the first seek to the written file.
        QString problem;
        QVector<QImage> frames; // shared copies, for the check below
        ours.push_back(TimeMs([&] {
            TPlayerFrameGrabber grabber(mpv);
            const TSheetResult result =
                ComposeSheet({QStringLiteral("File: movie-1080p30.mkv")}, duration, width, height, SheetFont(),
                             [&](qint32 ms, QString *why) {
                                 frames << grabber.Grab(ms, why);
                                 return frames.last();
                             });
            problem = result.Problem.isEmpty() ? WriteSheet(result.Sheet, out.filePath(QStringLiteral("sheet.png")))
                                               : result.Problem;
        }));
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "sheet failed: %s\n", qPrintable(problem));
            return 1;
        }
        // Both must show the same frames: mean difference per channel against ffmpeg's.
        double difference = 0;
        for (int i = 0; i < frames.size(); ++i)
            difference += MeanDifference(frames[i], QImage(out.filePath(QStringLiteral("ref%1.png").arg(i))));
        std::printf("round %d: sheet %.0f ms, reference %.0f ms, frames differ by %.2f/255 on average\n", round + 1,
                    ours.back(), reference.back(), difference / std::max<qsizetype>(1, frames.size()));
        std::fflush(stdout);
        mpv.SeekMs(0, true);
    }
    if (qEnvironmentVariableIsSet("BENCH_KEEP_FRAMES"))
        for (int i = 0; i < positions.size(); ++i) {
            QString why;
            TPlayerFrameGrabber grabber(mpv);
            grabber.Grab(positions[i], &why).save(qEnvironmentVariable("BENCH_KEEP_FRAMES") + QStringLiteral("/ours%1.png").arg(i));
        }
    if (qEnvironmentVariableIsSet("BENCH_KEEP_SHEET"))
        QFile::copy(out.filePath(QStringLiteral("sheet.png")), qEnvironmentVariable("BENCH_KEEP_SHEET"));
    const double o = Median(ours), r = Median(reference);
    std::printf("median of %d: sheet %.0f ms, reference (9 x ffmpeg) %.0f ms, ratio %.2f (goal <= 0.50)\n", rounds, o,
                r, o / r);
    return 0;
}
