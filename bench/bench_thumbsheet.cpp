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
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchmedia.h"
#include "bench/benchsupport.h"
#include "platform/platform.h"
#include "player/mpvplayer.h"
#include "tools/thumbsheet.h"

namespace {

// The grabber answers from the event loop; the bench has no window to keep live, so
// it waits for each frame here.
QImage GrabFrame(TPlayerFrameGrabber &grabber, qint32 ms, QString *why)
{
    QImage frame;
    QEventLoop loop;
    grabber.OnFrame = [&](const QImage &image, const QString &problem) {
        frame = image;
        if (why)
            *why = problem;
        loop.quit();
    };
    grabber.Start(ms);
    loop.exec();
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::AfterApplicationCreated();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString movie = BenchMovie(argc, argv, 2);
    if (movie.isEmpty())
        return 1;
    QTemporaryDir out;

    TMPVPlayer mpv(nullptr, QString());
    if (!OpenPaused(mpv, movie, QStringLiteral("null")))
        return 1;
    const qint64 duration = mpv.GetDurationMs();
    const qint64 width = mpv.GetVideoWidth(), height = mpv.GetVideoHeight();
    const QVector<qint32> positions = ThumbnailPositions(duration);
    TPlayerFrameGrabber grabber(mpv);
    mpv.OnPlaybackRestart = [&grabber](QObject *) { grabber.PlaybackRestarted(); };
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
            const TSheetResult result =
                ComposeSheet({QStringLiteral("File: movie-1080p30.mkv")}, duration, width, height, SheetFont(),
                             [&](qint32 ms, QString *why) {
                                 frames << GrabFrame(grabber, ms, why);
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
            GrabFrame(grabber, positions[i], &why).save(qEnvironmentVariable("BENCH_KEEP_FRAMES") + QStringLiteral("/ours%1.png").arg(i));
        }
    if (qEnvironmentVariableIsSet("BENCH_KEEP_SHEET"))
        QFile::copy(out.filePath(QStringLiteral("sheet.png")), qEnvironmentVariable("BENCH_KEEP_SHEET"));
    const double o = Median(ours), r = Median(reference);
    std::printf("median of %d: sheet %.0f ms, reference (9 x ffmpeg) %.0f ms, ratio %.2f (goal <= 0.50)\n", rounds, o,
                r, o / r);
    return 0;
}
