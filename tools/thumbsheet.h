#pragma once
// The thumbnail sheet: one picture that sums up a movie, four lines of file facts
// above nine labelled frames on a white sheet 800 px wide. The geometry, texts and
// composition are plain functions; TPlayerFrameGrabber takes the frames from the
// player, and ComposeSheet puts it all together for any frame source.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

#include "player/mpvplayer.h"

inline constexpr int SheetWidth = 800;
inline constexpr int ThumbnailWidth = 261;
inline constexpr int ThumbnailCount = 9;
// A dark frame is replaced by the one this much later (then twice as late, ...).
inline constexpr qint32 DarkFrameStepMs = 9000;
// At most this many later frames are tried for one thumbnail, so a dark movie cannot
// keep the sheet going for minutes.
inline constexpr int DarkFrameTries = 5;

// Height of a thumbnail 261 px wide with the video's aspect; at least 1.
// 0 when the video has no size (no video at all).
int ThumbnailHeight(qint64 videoWidth, qint64 videoHeight);
// 800 x (3 * thumbnailHeight + 76).
QSize SheetSize(int thumbnailHeight);
// Top-left corner of thumbnail 0..8, row by row.
QPoint ThumbnailOrigin(int index, int thumbnailHeight);
// The first frame sought for each thumbnail: 2/12 ... 10/12 of the duration.
QVector<qint32> ThumbnailPositions(qint64 durationMs);

// "1023 B", "1.00 kB", "700.00 MB", "-1 B": two decimals with a point in any locale.
QString FormatByteSize(qint64 size);
// kb/s over the whole file, rounded; 0 when the size or the duration is unknown.
qint64 AverageBitRate(qint64 size, qint64 durationMs);
// False when more than 750 of the 900 pixels of a 30 x 30 copy are dark
// (red, green and blue all below 25).
bool IsFrameUsable(const QImage &frame);

// What the four header lines tell.
struct TSheetFacts {
    QString FileName;    // without its folder
    qint64 Size = -1;    // bytes; -1 when the file cannot be read
    qint64 DurationMs = 0;
    double Fps = 0;
    qint64 VideoWidth = 0;
    qint64 VideoHeight = 0;
    TMPVPlayerTrackList Tracks;
};
// decimalPoint: the user's, for the frame rate only.
QStringList SheetHeaderLines(const TSheetFacts &facts, const QString &decimalPoint = QStringLiteral("."));

// "Tahoma" 11 px where the system has it, else the desktop's sans-serif font at 11 px;
// the same font for the header and the labels.
QFont SheetFont();

// An opaque white sheet for thumbnails of this height; null when it cannot be made.
QImage NewSheet(int thumbnailHeight);
void DrawHeaderLines(QImage &sheet, const QStringList &lines, const QFont &font);
// Scales frame into cell index and labels it with its time, black with a white copy
// one pixel down and right.
void PlaceThumbnail(QImage &sheet, int index, int thumbnailHeight, const QImage &frame, qint32 positionMs,
                    const QFont &font);

// Takes the frame shown at ms; a null image on failure with the reason in *problem.
using TFrameGrab = std::function<QImage(qint32 ms, QString *problem)>;
// Called before thumbnail index (0..8) is looked for at ms (and again for each later try).
using TSheetProgress = std::function<void(int index, qint32 ms)>;

struct TSheetResult {
    QImage Sheet;               // null when Problem is set
    QVector<qint32> Positions;  // the time of each thumbnail, as labelled
    QString Problem;
};

// The sheet as it fills, for any frame source: which frame is wanted next and where
// each one goes. For each thumbnail the planned frame or, while that is dark, the
// frame 9 s, 18 s, ... later, up to the end of the movie or DarkFrameTries tries
// (then the last one taken is used).
class TSheetComposer {
public:
    TSheetComposer(const QStringList &headerLines, qint64 durationMs, qint64 videoWidth, qint64 videoHeight,
                   const QFont &font);
    // No frame is wanted: the sheet is full, or it cannot be made (Problem is set).
    bool Done() const { return !FProblem.isEmpty() || FIndex >= FPlanned.size(); }
    // The thumbnail looked for (0..8) and where its frame is looked for now.
    int Index() const { return FIndex; }
    qint32 WantedMs() const { return FWantedMs; }
    // The frame at WantedMs(): placed, or a later one is wanted.
    void Take(const QImage &frame);
    // No frame could be taken: the sheet is not made.
    void Fail(const QString &problem);
    // Once Done(): the sheet, or the problem.
    TSheetResult Result() const;

private:
    void Want(int index);

    qint64 FDurationMs;
    int FThumbHeight;
    QFont FFont;
    QImage FSheet;
    QVector<qint32> FPlanned;
    QVector<qint32> FPositions;
    QString FProblem;
    int FIndex = 0;
    int FTry = 0;
    qint32 FWantedMs = 0;
};

// The whole sheet from a frame source that answers at once (tests, tools).
TSheetResult ComposeSheet(const QStringList &headerLines, qint64 durationMs, qint64 videoWidth, qint64 videoHeight,
                          const QFont &font, const TFrameGrab &grab, const TSheetProgress &progress = {});

// Writes the sheet in the format its name's extension names (PNG without one), through
// a temporary file, so a failure leaves an older file of that name as it was.
// Empty on success, else the reason.
QString WriteSheet(const QImage &sheet, const QString &path);

// The player as a frame source: an exact seek, then, once libmpv has finished it and
// shows the new frame (or the time is up), the frame in memory. Start() returns at
// once; OnFrame follows from the event loop with the frame, or a null image and why.
// The owner hands it the player's playback-restart events.
class QTimer;
class TPlayerFrameGrabber {
public:
    explicit TPlayerFrameGrabber(TMPVPlayer &player, int waitMs = 15000);
    ~TPlayerFrameGrabber();
    TPlayerFrameGrabber(const TPlayerFrameGrabber &) = delete;
    TPlayerFrameGrabber &operator=(const TPlayerFrameGrabber &) = delete;

    std::function<void(const QImage &frame, const QString &problem)> OnFrame;
    void Start(qint32 ms);
    // The grab running ends without a report.
    void Cancel();
    // libmpv has finished a seek: the frame may be the one wanted.
    void PlaybackRestarted();

private:
    void Check();
    void Deliver(const QImage &frame, const QString &reason);

    TMPVPlayer &FPlayer;
    const int FWaitMs;
    std::unique_ptr<QTimer> FDeadline;
    std::unique_ptr<QTimer> FLater; // a result known at once is still reported later
    qint32 FWantedMs = -1;           // -1: no grab running
    QString FEarlyProblem;
};

// The sheet made from the player, frame after frame, each grab started when the one
// before has come in. OnProgress before each grab; OnFinished once, at the end.
// Cancel() (or destroying the maker) stops it without a report.
class TSheetMaker {
public:
    TSheetMaker(TMPVPlayer &player, TSheetComposer composer, int waitMs = 15000);

    TSheetProgress OnProgress;
    std::function<void(const TSheetResult &result)> OnFinished;
    void Start();
    void Cancel() { FGrabber.Cancel(); }
    void PlaybackRestarted() { FGrabber.PlaybackRestarted(); }

private:
    void Next();

    TSheetComposer FComposer;
    TPlayerFrameGrabber FGrabber;
};
