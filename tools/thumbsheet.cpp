/*
 * Builds a sheet of nine labelled frames under four lines of text and writes it as a picture.
 * TSheetComposer holds the state: it names the time it wants, and Take places the frame or asks
 * for a later one until Done. ComposeSheet drives it with a source that answers at once.
 * TSheetMaker does so from events, with TPlayerFrameGrabber seeking, waiting for the restart event
 * and delivering. The owner must pass PlaybackRestarted on, or a grab ends at its deadline. One
 * failed frame ends the whole sheet.
 */
#include "tools/thumbsheet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "common/timetext.h"
#include "platform/savefile.h"

namespace {

constexpr int kHeaderTop = 4;
constexpr int kHeaderStep = 15;
// The fourth header line starts at 4 + 3 * 15 = 49, which leaves it 15 px above the cells.
constexpr int kCellsTop = 64;
constexpr int kGap = 4;

// Text with its top-left corner at pos.
void DrawTextAt(QImage &image, QPoint pos, const QString &text, const QColor &color, const QFont &font)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    // At least 1 x 1, so a pos beyond the edge still gives a valid rectangle.
    const QRect room(pos, QSize(std::max(1, image.width() - pos.x()), std::max(1, image.height() - pos.y())));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// The result points into tracks and is good only while that list lives unchanged.
const TMPVPlayerTrackInfo *FirstTrack(const TMPVPlayerTrackList &tracks, qint32 type)
{
    for (const TMPVPlayerTrackInfo &t : tracks)
        if (t.TrackType == type)
            return &t;
    return nullptr;
}

QString LanguageOf(const TMPVPlayerTrackInfo *track)
{
    return track && !track->Lang.isEmpty() ? track->Lang : QStringLiteral("unk");
}

} // namespace

int ThumbnailHeight(qint64 videoWidth, qint64 videoHeight)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return 0;
    // 1920 x 1080 gives a scale of about 7.356 and a height of 146.8, rounded to 147. The upper
    // limit below keeps both the cast and the sum in SheetSize within an int.
    const double scale = static_cast<double>(videoWidth) / ThumbnailWidth;
    const double height = std::nearbyint(static_cast<double>(videoHeight) / scale);
    // A very wide video would round to nothing; one row of pixels still shows it.
    return static_cast<int>(std::clamp(height, 1.0, 1.0e6));
}

QSize SheetSize(int thumbnailHeight)
{
    // 76 is the 64 px above the cells and a gap of 4 below each of the three rows. Across, 4 + 3 *
    // 265 takes 799 of the 800 px.
    return {SheetWidth, 3 * thumbnailHeight + 76};
}

QPoint ThumbnailOrigin(int index, int thumbnailHeight)
{
    // Index 5 at height 147 is column 2, row 1: x = 4 + 2 * 265 = 534, y = 64 + 151 = 215.
    return {kGap + (index % 3) * (ThumbnailWidth + kGap), kCellsTop + (index / 3) * (thumbnailHeight + kGap)};
}

QVector<qint32> ThumbnailPositions(qint64 durationMs)
{
    // The division drops the rest first: 100000 ms gives a step of 8333 and positions from 16666
    // to 83330. A negative duration counts as 0, and below 12 ms all positions are 0.
    const qint64 step = std::max<qint64>(durationMs, 0) / 12;
    QVector<qint32> positions;
    for (int i = 2; i <= 10; ++i)
        positions << static_cast<qint32>(step * i);
    return positions;
}

QString FormatByteSize(qint64 size)
{
    constexpr qint64 kB = 1024;
    constexpr qint64 MB = kB * 1024;
    constexpr qint64 GB = MB * 1024;
    // asprintf always writes a point, whatever the locale.
    if (size < kB)
        return QString::number(size) + QStringLiteral(" B");
    // The unit is chosen before rounding, so 1048575 bytes read "1024.00 kB", not "1.00 MB".
    if (size < MB)
        return QString::asprintf("%0.2f kB", static_cast<double>(size) / kB);
    if (size < GB)
        return QString::asprintf("%0.2f MB", static_cast<double>(size) / MB);
    return QString::asprintf("%0.2f GB", static_cast<double>(size) / GB);
}

qint64 AverageBitRate(qint64 size, qint64 durationMs)
{
    if (size <= 0 || durationMs <= 0)
        return 0;
    // A kb is 1024 bits here: 734003200 bytes over 5400000 ms are 5734400 kb in 5400 s, which
    // gives 1062.
    return static_cast<qint64>(
        std::nearbyint(static_cast<double>(size) * 8.0 / 1024.0 / (static_cast<double>(durationMs) / 1000.0)));
}

bool IsFrameUsable(const QImage &frame)
{
    if (frame.isNull())
        return false;
    // Smooth scaling averages neighbouring pixels, so single bright specks count for little. The
    // RGB32 format is what lets each scan line be read as QRgb values below.
    const QImage small =
        frame.scaled(30, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            dark += qRed(line[x]) < 25 && qGreen(line[x]) < 25 && qBlue(line[x]) < 25;
    }
    // A usable frame has at least 150 pixels, a sixth of the copy, with some channel at 25 or
    // more.
    return dark <= 750;
}

QStringList SheetHeaderLines(const TSheetFacts &facts, const QString &decimalPoint)
{
    // The first track of each type in list order is described, whichever one is selected. Either
    // may be null, and its codec is then left blank.
    const TMPVPlayerTrackInfo *audio = FirstTrack(facts.Tracks, 1);
    const TMPVPlayerTrackInfo *video = FirstTrack(facts.Tracks, 0);
    QString fps = QString::asprintf("%0.3f", facts.Fps);
    fps.replace(QLatin1Char('.'), decimalPoint);
    // File name and codec are joined with +, so a "%1" inside them is not taken for a placeholder.
    return {
        QStringLiteral("File: ") + facts.FileName,
        QStringLiteral("Size: %1 bytes (%2), duration: %3, avg.bitrate: %4 kb/s")
            .arg(facts.Size)
            .arg(FormatByteSize(facts.Size), TimeText(facts.DurationMs))
            .arg(AverageBitRate(facts.Size, facts.DurationMs)),
        QStringLiteral("Audio: ") + (audio ? audio->Codec : QString()) + QStringLiteral(", ") +
            (audio ? audio->DemuxChannels : QString()) + QStringLiteral(", (") + LanguageOf(audio) +
            QLatin1Char(')'),
        QStringLiteral("Video: ") + (video ? video->Codec : QString()) + QStringLiteral(", ") +
            QString::asprintf("%dx%d", static_cast<int>(facts.VideoWidth), static_cast<int>(facts.VideoHeight)) +
            QStringLiteral(", ") + fps + QStringLiteral(" fps (") + LanguageOf(video) + QLatin1Char(')'),
    };
}

QFont SheetFont()
{
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        font.setFamily(QStringLiteral("Tahoma"));
    } else {
        // fontconfig's alias for the desktop's sans-serif font.
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    // A size in pixels does not change with the screen's resolution setting, and the fixed line
    // step of 15 px depends on that.
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage NewSheet(int thumbnailHeight)
{
    if (thumbnailHeight <= 0)
        return {};
    QImage sheet(SheetSize(thumbnailHeight), QImage::Format_RGB32);
    // An image too large to allocate comes back null, which the caller has to test for.
    if (!sheet.isNull())
        sheet.fill(Qt::white);
    return sheet;
}

void DrawHeaderLines(QImage &sheet, const QStringList &lines, const QFont &font)
{
    for (int i = 0; i < lines.size(); ++i)
        DrawTextAt(sheet, QPoint(4, kHeaderTop + i * kHeaderStep), lines[i], Qt::black, font);
}

void PlaceThumbnail(QImage &sheet, int index, int thumbnailHeight, const QImage &frame, qint32 positionMs,
                    const QFont &font)
{
    const QPoint at = ThumbnailOrigin(index, thumbnailHeight);
    // The aspect is ignored because thumbnailHeight already carries the video's. A frame of
    // another shape is stretched to fill its cell.
    const QImage thumb = frame.scaled(ThumbnailWidth, thumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    {
        // The block ends this painter before DrawTextAt opens its own: a QImage takes only one
        // active painter at a time.
        QPainter painter(&sheet);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, thumb);
    }
    const QString label = TimeText(positionMs);
    // The order matters: the white copy drawn last stays readable, with the black one as its edge
    // on bright pictures.
    DrawTextAt(sheet, at + QPoint(3, thumbnailHeight - 17), label, Qt::black, font);
    DrawTextAt(sheet, at + QPoint(4, thumbnailHeight - 16), label, Qt::white, font);
}

TSheetComposer::TSheetComposer(const QStringList &headerLines, qint64 durationMs, qint64 videoWidth,
                               qint64 videoHeight, const QFont &font)
    : FDurationMs(durationMs)
    , FThumbHeight(ThumbnailHeight(videoWidth, videoHeight))
    , FFont(font)
{
    // After either failure below FPlanned stays empty and FProblem is set, so Done() holds from
    // the start and no frame is asked for.
    if (FThumbHeight <= 0) {
        FProblem = QStringLiteral("the item has no video");
        return;
    }
    FSheet = NewSheet(FThumbHeight);
    if (FSheet.isNull()) {
        FProblem = QStringLiteral("a sheet of %1 x %2 pixels does not fit in memory")
                       .arg(SheetSize(FThumbHeight).width())
                       .arg(SheetSize(FThumbHeight).height());
        return;
    }
    DrawHeaderLines(FSheet, headerLines, font);
    // Planned before Want(0), which reads the first time from this list.
    FPlanned = ThumbnailPositions(durationMs);
    Want(0);
}

void TSheetComposer::Want(int index)
{
    FIndex = index;
    FTry = 0;
    // Past the last cell FWantedMs keeps its old value; Done() is true by then.
    if (index < FPlanned.size())
        FWantedMs = FPlanned[index];
}

void TSheetComposer::Take(const QImage &frame)
{
    if (Done())
        return;
    if (frame.isNull()) {
        Fail(QStringLiteral("the frame at %1 could not be taken").arg(TimeText(FWantedMs)));
        return;
    }
    // Counted from the planned time, not from the last try: 60000 leads to 69000, 78000 and so on,
    // up to 105000 at the fifth try. With the planned frame, that makes at most six frames for one
    // thumbnail.
    const qint64 next = FPlanned[FIndex] + qint64(FTry + 1) * DarkFrameStepMs;
    // A movie may stay dark to its end (or past the tries): the last frame taken is used.
    if (!IsFrameUsable(frame) && next < FDurationMs && FTry < DarkFrameTries) {
        ++FTry;
        FWantedMs = static_cast<qint32>(next);
        return;
    }
    PlaceThumbnail(FSheet, FIndex, FThumbHeight, frame, FWantedMs, FFont);
    // After a later try this is the time of the frame really used, not the planned one.
    FPositions << FWantedMs;
    Want(FIndex + 1);
}

void TSheetComposer::Fail(const QString &problem)
{
    FProblem = problem;
}

TSheetResult TSheetComposer::Result() const
{
    TSheetResult result;
    result.Problem = FProblem;
    // A sheet filled only in part is not handed out; the caller gets the problem alone.
    if (FProblem.isEmpty() && Done()) {
        result.Sheet = FSheet;
        result.Positions = FPositions;
    }
    return result;
}

TSheetResult ComposeSheet(const QStringList &headerLines, qint64 durationMs, qint64 videoWidth, qint64 videoHeight,
                          const QFont &font, const TFrameGrab &grab, const TSheetProgress &progress)
{
    TSheetComposer composer(headerLines, durationMs, videoWidth, videoHeight, font);
    // Each round places a frame, uses up a try or sets a problem, so the loop ends after at most 9
    // * 6 = 54 grabs.
    while (!composer.Done()) {
        if (progress)
            progress(composer.Index(), composer.WantedMs());
        // Stays empty when the source gives no reason. Take then words the failure itself, since
        // Fail with an empty text would not make Done() true.
        QString problem;
        const QImage frame = grab(composer.WantedMs(), &problem);
        if (frame.isNull() && !problem.isEmpty())
            composer.Fail(problem);
        else
            composer.Take(frame);
    }
    return composer.Result();
}

QString WriteSheet(const QImage &sheet, const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
    const QByteArray format = suffix.isEmpty() ? QByteArrayLiteral("png") : suffix;
    // Tested before the file is opened, so a wrong extension leaves nothing on the disk.
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("\"%1\" is not an image format that can be written").arg(QString::fromUtf8(suffix));
    // Encoded in memory first: the writer then sees every write and the sync.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(sheet))
        return writer.errorString();
    platform::TSafeFileWriter file(path);
    // The chain stops at the first step that fails, so Commit is reached only when all bytes were
    // written.
    if (!file.Open() || !file.Write(bytes) || !file.Commit())
        return file.Error();
    return {};
}

// ---- The player as a frame source -------------------------------------------------

TPlayerFrameGrabber::TPlayerFrameGrabber(TMPVPlayer &player, int waitMs)
    : FPlayer(player)
    , FWaitMs(waitMs)
    , FDeadline(std::make_unique<QTimer>())
    , FLater(std::make_unique<QTimer>())
{
    FDeadline->setSingleShot(true);
    // The timer is also the connection's context and belongs to this object, so the lambda cannot
    // run once the grabber is gone.
    QObject::connect(FDeadline.get(), &QTimer::timeout, FDeadline.get(), [this] {
        Deliver({}, QStringLiteral("libmpv did not show the frame at %1 within %2 s")
                        .arg(TimeText(FWantedMs))
                        .arg(FWaitMs / 1000));
    });
    FLater->setSingleShot(true);
    QObject::connect(FLater.get(), &QTimer::timeout, FLater.get(), [this] { Deliver({}, FEarlyProblem); });
}

// Defined here because unique_ptr needs the complete QTimer to delete it, and the header only
// declares it.
TPlayerFrameGrabber::~TPlayerFrameGrabber() = default;

void TPlayerFrameGrabber::PlaybackRestarted()
{
    // The player also restarts for seeks of others; with no grab running that means nothing here.
    if (FWantedMs >= 0)
        Check();
}

void TPlayerFrameGrabber::Start(qint32 ms)
{
    // A grab still running is dropped without a report, so there is never more than one.
    Cancel();
    FWantedMs = ms;
    FPlayer.SeekMs(ms, true);
    if (FPlayer.LastError() < 0) {
        FEarlyProblem = QStringLiteral("libmpv could not seek");
        // Reporting from here would run OnFrame inside Start, and a callback that starts the next
        // grab would nest. The zero timer waits for the event loop.
        FLater->start(0);
        return;
    }
    FDeadline->start(FWaitMs);
}

void TPlayerFrameGrabber::Cancel()
{
    FWantedMs = -1;
    FDeadline->stop();
    FLater->stop();
}

void TPlayerFrameGrabber::Check()
{
    if (!FPlayer.IsInitialized()) {
        Deliver({}, QStringLiteral("the player stopped"));
        return;
    }
    // A restart left over from an earlier seek (the one that stopped the player) may
    // still come in: the one that counts shows a frame at the target (an exact seek
    // shows the first frame at or after it; at the very end, the last frame).
    const double fps = FPlayer.GetFps();
    // Two frame lengths, but at least 100 ms: 10 fps gives 200, 25 fps gives 80 and so 100. An
    // unknown rate gives 100 too.
    const qint32 slack = std::max(100, fps > 0 ? static_cast<int>(2000.0 / fps) : 0);
    // Returning keeps the grab alive: a later restart checks again, or the deadline ends it.
    if (FPlayer.GetFlagProperty("seeking") || FPlayer.GetPositionMs() < FWantedMs - slack)
        return;
    QString reason;
    const QImage frame = FPlayer.ScreenshotToImage(1, &reason);
    Deliver(frame, reason);
}

void TPlayerFrameGrabber::Deliver(const QImage &frame, const QString &reason)
{
    // Kept for the message, since Cancel sets FWantedMs to -1. That value also turns away a second
    // report for the same grab.
    const qint32 ms = FWantedMs;
    if (ms < 0)
        return;
    // Must come before the callback, which may start the next grab: cancelling afterwards would
    // stop that one.
    Cancel();
    const QString problem =
        frame.isNull() ? QStringLiteral("the frame at %1 could not be taken: %2").arg(TimeText(ms), reason) : QString();
    if (const auto onFrame = OnFrame) // a copy: the callback may set a new one
        onFrame(frame, problem);
}

TSheetMaker::TSheetMaker(TMPVPlayer &player, TSheetComposer composer, int waitMs)
    : FComposer(std::move(composer))
    , FGrabber(player, waitMs)
{
    // The lambda holds this. The maker stays where it is because its grabber can be neither copied
    // nor moved. After a dark frame, Next asks for the same thumbnail at a later time.
    FGrabber.OnFrame = [this](const QImage &frame, const QString &problem) {
        if (frame.isNull())
            FComposer.Fail(problem);
        else
            FComposer.Take(frame);
        Next();
    };
}

void TSheetMaker::Start()
{
    Next();
}

// Runs once from Start and again after each grab, ending in either one new grab or the final
// report. A composer that failed in its constructor is done at once, so OnFinished can be called
// from inside Start.
void TSheetMaker::Next()
{
    if (FComposer.Done()) {
        if (OnFinished)
            OnFinished(FComposer.Result());
        return;
    }
    if (OnProgress)
        OnProgress(FComposer.Index(), FComposer.WantedMs());
    FGrabber.Start(FComposer.WantedMs());
}
