#include "tools/thumbsheet.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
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
constexpr int kCellsTop = 64;
constexpr int kGap = 4;

// Text with its top-left corner at pos.
void DrawTextAt(QImage &image, QPoint pos, const QString &text, const QColor &color, const QFont &font)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const QRect room(pos, QSize(std::max(1, image.width() - pos.x()), std::max(1, image.height() - pos.y())));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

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
    const double scale = static_cast<double>(videoWidth) / ThumbnailWidth;
    const double height = std::nearbyint(static_cast<double>(videoHeight) / scale);
    // A very wide video would round to nothing; one row of pixels still shows it.
    return static_cast<int>(std::clamp(height, 1.0, 1.0e6));
}

QSize SheetSize(int thumbnailHeight)
{
    return {SheetWidth, 3 * thumbnailHeight + 76};
}

QPoint ThumbnailOrigin(int index, int thumbnailHeight)
{
    return {kGap + (index % 3) * (ThumbnailWidth + kGap), kCellsTop + (index / 3) * (thumbnailHeight + kGap)};
}

QVector<qint32> ThumbnailPositions(qint64 durationMs)
{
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
    return static_cast<qint64>(
        std::nearbyint(static_cast<double>(size) * 8.0 / 1024.0 / (static_cast<double>(durationMs) / 1000.0)));
}

bool IsFrameUsable(const QImage &frame)
{
    if (frame.isNull())
        return false;
    const QImage small =
        frame.scaled(30, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            dark += qRed(line[x]) < 25 && qGreen(line[x]) < 25 && qBlue(line[x]) < 25;
    }
    return dark <= 750;
}

QStringList SheetHeaderLines(const TSheetFacts &facts, const QString &decimalPoint)
{
    const TMPVPlayerTrackInfo *audio = FirstTrack(facts.Tracks, 1);
    const TMPVPlayerTrackInfo *video = FirstTrack(facts.Tracks, 0);
    QString fps = QString::asprintf("%0.3f", facts.Fps);
    fps.replace(QLatin1Char('.'), decimalPoint);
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
    const QImage thumb = frame.scaled(ThumbnailWidth, thumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&sheet);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, thumb);
    }
    const QString label = TimeText(positionMs);
    DrawTextAt(sheet, at + QPoint(3, thumbnailHeight - 17), label, Qt::black, font);
    DrawTextAt(sheet, at + QPoint(4, thumbnailHeight - 16), label, Qt::white, font);
}

TSheetResult ComposeSheet(const QStringList &headerLines, qint64 durationMs, qint64 videoWidth, qint64 videoHeight,
                          const QFont &font, const TFrameGrab &grab, const TSheetProgress &progress)
{
    TSheetResult result;
    const int th = ThumbnailHeight(videoWidth, videoHeight);
    if (th <= 0) {
        result.Problem = QStringLiteral("the item has no video");
        return result;
    }
    QImage sheet = NewSheet(th);
    if (sheet.isNull()) {
        result.Problem = QStringLiteral("a sheet of %1 x %2 pixels does not fit in memory")
                             .arg(SheetSize(th).width())
                             .arg(SheetSize(th).height());
        return result;
    }
    DrawHeaderLines(sheet, headerLines, font);

    const QVector<qint32> planned = ThumbnailPositions(durationMs);
    for (int index = 0; index < planned.size(); ++index) {
        qint32 pos = planned[index];
        QImage frame;
        for (qint64 k = 1;; ++k) {
            if (progress)
                progress(index, pos);
            QString problem;
            frame = grab(pos, &problem);
            if (frame.isNull()) {
                result.Problem = problem.isEmpty() ? QStringLiteral("the frame at %1 could not be taken").arg(TimeText(pos))
                                                   : problem;
                return result;
            }
            const qint64 next = planned[index] + k * DarkFrameStepMs;
            // A movie may stay dark to its end: then the last frame taken is used.
            if (IsFrameUsable(frame) || next >= durationMs)
                break;
            pos = static_cast<qint32>(next);
        }
        PlaceThumbnail(sheet, index, th, frame, pos, font);
        result.Positions << pos;
    }
    result.Sheet = std::move(sheet);
    return result;
}

QString WriteSheet(const QImage &sheet, const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
    const QByteArray format = suffix.isEmpty() ? QByteArrayLiteral("png") : suffix;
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
    if (!file.Open() || !file.Write(bytes) || !file.Commit())
        return file.Error();
    return {};
}

// ---- The player as a frame source -------------------------------------------------

TPlayerFrameGrabber::TPlayerFrameGrabber(TMPVPlayer &player, int waitMs)
    : FPlayer(player)
    , FWaitMs(waitMs)
    , FOtherRestartHandler(player.OnPlaybackRestart)
{
    FPlayer.OnPlaybackRestart = [this](QObject *sender) {
        FRestarted = true;
        if (FWake)
            FWake();
        if (FOtherRestartHandler)
            FOtherRestartHandler(sender);
    };
}

TPlayerFrameGrabber::~TPlayerFrameGrabber()
{
    FPlayer.OnPlaybackRestart = FOtherRestartHandler;
}

bool TPlayerFrameGrabber::WaitForFrame(qint32 ms, QString *problem)
{
    // A restart left over from an earlier seek (the one that stopped the player) may
    // still come in: the one that counts shows a frame at the target (an exact seek
    // shows the first frame at or after it; at the very end, the last frame).
    const double fps = FPlayer.GetFps();
    const qint32 slack = std::max(100, fps > 0 ? static_cast<int>(2000.0 / fps) : 0);
    const QDeadlineTimer deadline(FWaitMs);
    for (;;) {
        if (FRestarted) {
            FRestarted = false;
            if (!FPlayer.GetFlagProperty("seeking") && FPlayer.GetPositionMs() >= ms - slack)
                return true;
        }
        if (!FPlayer.IsInitialized()) {
            *problem = QStringLiteral("the player stopped");
            return false;
        }
        if (deadline.hasExpired()) {
            *problem = QStringLiteral("libmpv did not show the frame at %1 within %2 s")
                           .arg(TimeText(ms))
                           .arg(FWaitMs / 1000);
            return false;
        }
        QEventLoop loop;
        FWake = [&loop] { loop.quit(); };
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        FWake = nullptr;
    }
}

QImage TPlayerFrameGrabber::Grab(qint32 ms, QString *problem)
{
    QString reason;
    FRestarted = false;
    FPlayer.SeekMs(ms, true);
    if (FPlayer.LastError() < 0) {
        reason = QStringLiteral("libmpv could not seek");
    } else if (WaitForFrame(ms, &reason)) {
        QImage frame = FPlayer.ScreenshotToImage(1, &reason);
        if (!frame.isNull())
            return frame;
    }
    if (problem)
        *problem = QStringLiteral("the frame at %1 could not be taken: %2").arg(TimeText(ms), reason);
    return {};
}
