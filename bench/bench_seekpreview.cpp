// Seek-bar preview on a 2-minute 1080p30 H.264 movie (a keyframe every 8 s) while the
// same movie plays in 1080p, all in one invocation:
//   1. playback alone for the length of the run: the reference for dropped frames;
//   2. playback again from the same place while the preview makes pictures of 50
//      random positions, one after the other with a pause between them as a pointer
//      that stops would make: time from request to picture, and dropped frames;
//   3. the reference: "ffmpeg -ss K -i FILE -frames:v 1" scaled to the same size, where
//      K is the keyframe at or before each of the first ten positions (the frame the
//      preview shows): its time, and how much its picture differs from ours.
//
//   bench_seekpreview [count] [folder]   (50 positions; the movie is made once in the
//                                         folder, default bench-media beside the program)
//   BENCH_KEEP_FRAMES=folder   keep our first ten pictures and the reference's
//   BENCH_VO=name   libmpv's video output for playback (default null: decoding and frame
//                   timing without drawing, so that the figures are about the preview)
//
// Prints figures only; it never fails on speed. Goals: median <= 150 ms, and no more
// frames dropped with previews than without.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/benchmedia.h"
#include "bench/benchsupport.h"
#include "platform/platform.h"
#include "player/mpvplayer.h"
#include "player/seekpreview.h"

namespace {

constexpr int kGapMs = 300; // between a picture and the next request

// The movie's keyframes: every 8 s, the first at 23 ms (the encoder's start delay).
qint32 KeyframeAtOrBefore(qint32 ms)
{
    return std::max(0, (ms - 23) / 8000 * 8000 + 23);
}

struct TDrops {
    qint64 Vo = 0;      // frames the output dropped because they were late
    qint64 Decoder = 0; // frames the decoder skipped to catch up
    qint64 Delayed = 0; // frames shown late
};

TDrops ReadDrops(TMPVPlayer &mpv)
{
    return {mpv.GetInt64Property("frame-drop-count"), mpv.GetInt64Property("decoder-frame-drop-count"),
            mpv.GetInt64Property("vo-delayed-frame-count")};
}

TDrops operator-(const TDrops &a, const TDrops &b)
{
    return {a.Vo - b.Vo, a.Decoder - b.Decoder, a.Delayed - b.Delayed};
}

// Plays from startMs for about durationMs while during() runs (called repeatedly with
// the time played so far until it returns false); returns the frames dropped meanwhile
// and the position reached.
struct TPlayRun {
    TDrops Drops;
    qint32 StartMs = 0;
    qint32 EndMs = 0;
    double WallMs = 0;
};

TPlayRun Play(TMPVPlayer &mpv, qint32 startMs, const std::function<void()> &during)
{
    TPlayRun run;
    mpv.SetFlagProperty("pause", true);
    mpv.SeekMs(startMs, true);
    WaitUntil([&] { return std::abs(mpv.GetPositionMs() - startMs) < 200 && !mpv.GetFlagProperty("seeking"); }, 10000);
    // Let the seek settle, so its own catching up is not counted.
    WaitUntil([] { return false; }, 500);
    const TDrops before = ReadDrops(mpv);
    run.StartMs = mpv.GetPositionMs();
    QElapsedTimer wall;
    wall.start();
    mpv.SetFlagProperty("pause", false);
    during();
    mpv.SetFlagProperty("pause", true);
    run.WallMs = double(wall.elapsed());
    run.EndMs = mpv.GetPositionMs();
    run.Drops = ReadDrops(mpv) - before;
    return run;
}

void PrintRun(const char *name, const TPlayRun &run)
{
    std::printf("%s: played %.1f s in %.1f s; dropped by output %lld, by decoder %lld, shown late %lld\n", name,
                (run.EndMs - run.StartMs) / 1000.0, run.WallMs / 1000.0, static_cast<long long>(run.Drops.Vo),
                static_cast<long long>(run.Drops.Decoder), static_cast<long long>(run.Drops.Delayed));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::AfterApplicationCreated();
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    const QString movie = BenchMovie(argc, argv, 2);
    if (movie.isEmpty())
        return 1;

    const QString vo = qEnvironmentVariableIsSet("BENCH_VO") ? qEnvironmentVariable("BENCH_VO") : QStringLiteral("null");
    TMPVPlayer mpv(nullptr, QString());
    if (vo != QLatin1String("null")) {
        mpv.resize(1280, 720);
        mpv.show();
    }
    if (!OpenPaused(mpv, movie, vo))
        return 1;
    const qint64 duration = mpv.GetDurationMs();
    std::printf("movie: %s, %lld ms, %lldx%lld, playback vo=%s, %d positions\n", qPrintable(movie),
                static_cast<long long>(duration), static_cast<long long>(mpv.GetVideoWidth()),
                static_cast<long long>(mpv.GetVideoHeight()), qPrintable(vo), count);

    // The same random positions in every run.
    QRandomGenerator random(20261215);
    std::vector<qint32> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(static_cast<qint32>(random.bounded(static_cast<quint32>(duration))));

    TSeekPreviewer previewer;
    qint32 pictureMs = -1;
    QImage picture;
    QString problem;
    previewer.OnPicture = [&](qint32 ms, const QImage &image, const QString &why) {
        pictureMs = ms;
        picture = image;
        problem = why;
    };
    // One picture: the time from the request to the picture in this thread.
    const auto makePicture = [&](qint32 ms) -> double {
        pictureMs = -1;
        QElapsedTimer t;
        t.start();
        previewer.Request(movie, ms);
        if (!WaitUntil([&] { return pictureMs == ms; }, 30000) || picture.isNull()) {
            std::fprintf(stderr, "no picture at %d ms: %s\n", ms, qPrintable(problem));
            return -1;
        }
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<QImage> kept; // the first ten pictures, for the comparison

    // Long enough for all the requests with their pauses (about 150 ms a picture).
    const int playMs = count * (kGapMs + 150);
    const qint32 startMs = 10'000;

    const TPlayRun alone = Play(mpv, startMs, [&] { WaitUntil([] { return false; }, playMs); });
    PrintRun("playback alone       ", alone);

    double first = 0;
    std::vector<double> latencies;
    bool failed = false;
    const TPlayRun withPreviews = Play(mpv, startMs, [&] {
        QElapsedTimer t;
        t.start();
        // The first hover makes the instance and opens the file.
        first = makePicture(positions[0] / 2);
        failed = first < 0;
        for (qint32 ms : positions) {
            if (failed)
                break;
            WaitUntil([] { return false; }, kGapMs);
            const double took = makePicture(ms);
            failed = took < 0;
            latencies.push_back(took);
            if (kept.size() < 10)
                kept.push_back(picture);
        }
        WaitUntil([] { return false; }, std::max<int>(0, playMs - int(t.elapsed())));
    });
    PrintRun("playback with preview", withPreviews);
    if (failed)
        return 1;
    const QSize size = picture.size();
    previewer.ItemChanged();

    // The reference: one ffmpeg per position, scaled to the preview's size.
    QTemporaryDir out;
    std::vector<double> reference;
    double difference = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        bool ok = true;
        const QString file = out.filePath(QStringLiteral("ref%1.png").arg(i));
        reference.push_back(TimeMs([&] {
            // libmpv takes untagged HD video for BT.709, ffmpeg for BT.601: told here.
            ok = RunFfmpeg({"-ss", QString::number(KeyframeAtOrBefore(positions[i]) / 1000.0, 'f', 3), "-i", movie,
                            "-frames:v", "1", "-vf",
                            QStringLiteral("scale=%1:%2:in_color_matrix=bt709").arg(size.width()).arg(size.height()),
                            file});
        }));
        if (!ok)
            return 1;
        difference += MeanDifference(kept[i], QImage(file));
        if (qEnvironmentVariableIsSet("BENCH_KEEP_FRAMES")) {
            const QString keep = qEnvironmentVariable("BENCH_KEEP_FRAMES");
            kept[i].save(keep + QStringLiteral("/ours%1.png").arg(i));
            QFile::copy(file, keep + QStringLiteral("/ref%1.png").arg(i));
        }
    }

    const double median = Median(latencies);
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[sorted.size() * 9 / 10];
    const double ref = Median(reference);
    std::printf("first picture (instance made, file opened): %.0f ms\n", first);
    std::printf("picture %dx%d: median of %d %.0f ms (goal <= 150), 90th percentile %.0f ms, slowest %.0f ms\n",
                size.width(), size.height(), count, median, p90, sorted.back());
    std::printf("reference (ffmpeg, one frame, median of %zu): %.0f ms, ratio %.2f; pictures differ by %.2f/255\n",
                reference.size(), ref, median / ref, difference / std::max<size_t>(1, kept.size()));
    std::printf("frames dropped by previews: %lld (alone %lld, with previews %lld)\n",
                static_cast<long long>(withPreviews.Drops.Vo + withPreviews.Drops.Decoder -
                                       alone.Drops.Vo - alone.Drops.Decoder),
                static_cast<long long>(alone.Drops.Vo + alone.Drops.Decoder),
                static_cast<long long>(withPreviews.Drops.Vo + withPreviews.Drops.Decoder));
    return 0;
}
