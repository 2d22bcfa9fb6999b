// The thumbnail sheet's rules without a player: geometry, texts, the dark-frame
// test, the search for a usable frame, composition, writing, and the picture of a
// "screenshot-raw" result.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include <cstring>
#include <iostream>

#include "common/timetext.h"
#include "tools/thumbsheet.h"

namespace {

QColor Pixel(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

// The match is exact and ignores alpha: a channel at 254 already makes the pixel count as ink.
bool IsWhite(const QColor &c)
{
    return c.red() == 255 && c.green() == 255 && c.blue() == 255;
}

// The tolerance is inclusive and applies to each channel separately. It leaves room for small
// rounding when a frame is scaled into its cell.
bool Near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts pixels of a region that are neither white nor of the given background.
int InkIn(const QImage &image, const QRect &area)
{
    // Grey edge pixels of antialiased text count as well. QRect's bottom() and right() are the
    // last pixels inside the area, hence the inclusive loops.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += !IsWhite(image.pixelColor(x, y));
    return ink;
}

} // namespace

TEST(ThumbSheetGeometry, HeightsSheetSizesAndCells)
{
    struct Case {
        qint64 w, h;
        int th;
    };
    // Heights follow from the fixed thumbnail width of 261 and are rounded: 261 * 1080 / 1920 =
    // 146.8 gives 147, and 160x90 is scaled up to the same. A missing width or height gives 0,
    // which is kept apart from the minimum of 1 for a very flat picture.
    const Case cases[] = {
        {1920, 1080, 147}, {640, 480, 196}, {720, 576, 209}, {160, 90, 147},
        {0, 480, 0},       {640, 0, 0},     {100000, 1, 1}, // rounds to nothing: one row still
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbnailHeight(c.w, c.h), c.th) << c.w << "x" << c.h;
    // The height is 64 px of header, three rows, two gaps of 4 px and a bottom margin of 4 px: 3 *
    // 147 + 76 = 517.
    EXPECT_EQ(SheetSize(147), QSize(800, 517));
    EXPECT_EQ(SheetSize(196), QSize(800, 664));

    // Cells run left to right, then down. Columns are 261 + 4 = 265 px apart and rows 147 + 4 =
    // 151 px apart.
    const QPoint cells[] = {{4, 64}, {269, 64}, {534, 64}, {4, 215}, {269, 215}, {534, 215}, {4, 366}, {269, 366}, {534, 366}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ThumbnailOrigin(i, 147), cells[i]) << i;
    // The last row ends 4 px above the bottom, the last column 5 px left of the edge.
    EXPECT_EQ(ThumbnailOrigin(8, 147).y() + 147 + 4, SheetSize(147).height());
    EXPECT_EQ(ThumbnailOrigin(8, 147).x() + ThumbnailWidth + 5, SheetWidth);
}

TEST(ThumbSheetGeometry, NinePositionsAndLabelsOfATwoMinuteMovie)
{
    // The step is a twelfth of the duration, here 10000 ms, and the first position is two steps
    // in. The ninth then lies two steps before the end, which keeps both ends of the movie out of
    // the sheet.
    const QVector<qint32> positions = ThumbnailPositions(120000);
    EXPECT_EQ(positions, (QVector<qint32>{20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}));
    QStringList labels;
    for (qint32 p : positions)
        labels << TimeText(p);
    EXPECT_EQ(labels.join(' '), "00:00:20 00:00:30 00:00:40 00:00:50 00:01:00 00:01:10 00:01:20 00:01:30 00:01:40");
    // The step is truncated: 1/12 of 100 001 ms is 8333 ms.
    EXPECT_EQ(ThumbnailPositions(100001).front(), 16666);
    // An unknown duration still yields nine positions, so callers can index them without checking
    // the count.
    EXPECT_EQ(ThumbnailPositions(0), QVector<qint32>(9, 0));
}

TEST(ThumbSheetTexts, ByteSizesAtTheUnitBorders)
{
    // Units are powers of 1024, and the unit is chosen before rounding: 1048575 is below 1 MB, so
    // it stays in kB although 1023.999 prints as 1024.00. Negative sizes print as plain bytes.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 kB"},
        {1048575, "1024.00 kB"},
        {1048576, "1.00 MB"},
        {734003200, "700.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120, "5.00 GB"},
        {-1, "-1 B"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(FormatByteSize(size), text) << size;
}

TEST(ThumbSheetTexts, HeaderLines)
{
    TMPVPlayerTrackInfo video;
    video.TrackType = 0;
    video.Codec = QStringLiteral("h264");
    video.Lang = QStringLiteral("eng");
    TMPVPlayerTrackInfo audio;
    audio.TrackType = 1;
    audio.Codec = QStringLiteral("aac");
    audio.DemuxChannels = QStringLiteral("stereo");
    TMPVPlayerTrackInfo secondAudio = audio;
    secondAudio.Codec = QStringLiteral("opus");
    secondAudio.Lang = QStringLiteral("ger");

    TSheetFacts facts;
    facts.FileName = QStringLiteral("film.mkv");
    facts.Size = 734003200;
    facts.DurationMs = 90 * 60 * 1000;
    facts.Fps = 23.976;
    facts.VideoWidth = 1920;
    facts.VideoHeight = 1080;
    // The first track of each type is described, whatever the order of the types: the opus track
    // comes after the aac one and does not appear.
    facts.Tracks = {audio, video, secondAudio};
    // The bit rate counts 1024 bits to the kb and is rounded: 734003200 * 8 / 1024 / 5400 s =
    // 1061.9, shown as 1062. A track without a language shows as unk.
    EXPECT_EQ(SheetHeaderLines(facts), (QStringList{
                                           "File: film.mkv",
                                           "Size: 734003200 bytes (700.00 MB), duration: 01:30:00, avg.bitrate: 1062 kb/s",
                                           "Audio: aac, stereo, (unk)",
                                           "Video: h264, 1920x1080, 23.976 fps (eng)",
                                       }));
    // The frame rate, and only it, takes the user's decimal separator.
    EXPECT_EQ(SheetHeaderLines(facts, QStringLiteral(","))[3], "Video: h264, 1920x1080, 23,976 fps (eng)");

    // Unknown size, no duration, no tracks.
    TSheetFacts bare;
    bare.FileName = QStringLiteral("stream");
    // There are four lines even when nothing is known, so the line indexes stay fixed. The size
    // defaults to -1, and missing track details leave their places empty.
    const QStringList lines = SheetHeaderLines(bare);
    EXPECT_EQ(lines[1], "Size: -1 bytes (-1 B), duration: 00:00:00, avg.bitrate: 0 kb/s");
    EXPECT_EQ(lines[2], "Audio: , , (unk)");
    EXPECT_EQ(lines[3], "Video: , 0x0, 0.000 fps (unk)");
    // With a known size the bit rate still depends on the duration, and a duration of 0 must give
    // 0 instead of a division by zero.
    bare.Size = 1000;
    EXPECT_EQ(SheetHeaderLines(bare)[1], "Size: 1000 bytes (1000 B), duration: 00:00:00, avg.bitrate: 0 kb/s");
}

TEST(ThumbSheetFrames, DarkCountAtTheBorder)
{
    struct Case {
        int darkPixels;
        QRgb dark;
        bool usable;
    };
    // A pixel is dark when all three channels are at most 24. Up to 750 dark pixels of 900 are
    // accepted, and one more rejects the frame.
    const Case cases[] = {
        {750, qRgb(0, 0, 0), true},
        {751, qRgb(0, 0, 0), false},
        {900, qRgb(24, 24, 24), false},
        {900, qRgb(25, 0, 0), true}, // one channel at 25 is not dark
        {900, qRgb(0, 0, 25), true},
        {0, qRgb(0, 0, 0), true},
    };
    for (const Case &c : cases) {
        // The frame already has the size at which frames are judged, so scaling cannot blur the
        // exact pixel counts.
        QImage frame(30, 30, QImage::Format_RGB32);
        frame.fill(Qt::white);
        // Dark pixels fill the frame row by row, so 750 of them are the top 25 rows.
        for (int i = 0; i < c.darkPixels; ++i)
            frame.setPixel(i % 30, i / 30, c.dark);
        EXPECT_EQ(IsFrameUsable(frame), c.usable) << c.darkPixels << " of " << qRed(c.dark);
    }
    // Any size is judged on its 30 x 30 copy: a big black frame with a bright band.
    QImage big(1920, 1080, QImage::Format_RGB32);
    big.fill(Qt::black);
    EXPECT_FALSE(IsFrameUsable(big));
    // The upper half becomes bright, which leaves about 450 of the 900 pixels of the small copy
    // dark, well under the limit.
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 1920; ++x)
            big.setPixel(x, y, qRgb(200, 200, 200));
    EXPECT_TRUE(IsFrameUsable(big));
    // A null image counts as unusable.
    EXPECT_FALSE(IsFrameUsable(QImage()));
}

namespace {

// A movie of frames coloured by their whole second, black where dark() says so.
struct FakeMovie {
    std::function<bool(qint32)> dark;
    // Each requested time in order, including repeated tries and a request that fails.
    QVector<qint32> asked;
    // The time at which Grab reports a failure. Positions are not negative, so -1 means that no
    // grab fails.
    qint32 failAt = -1;

    // Each channel lies between 40 and 239, so a coloured frame is neither dark for IsFrameUsable
    // nor white for IsWhite. Times within the same second share a colour. Second 20 gives 40 +
    // 1060 % 200 = 100, then 180 and 60.
    static QColor ColourOf(qint32 ms)
    {
        const int s = ms / 1000;
        return QColor(40 + s * 53 % 200, 40 + s * 97 % 200, 40 + s * 151 % 200);
    }

    QImage Grab(qint32 ms, QString *problem)
    {
        // Logged before the failure check, so a test can see which request was the last one.
        asked << ms;
        if (ms == failAt) {
            *problem = QStringLiteral("the frame at %1 could not be taken: test").arg(TimeText(ms));
            // A null image together with a filled problem text is how a grab tells ComposeSheet
            // that it failed.
            return {};
        }
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(dark(ms) ? QColor(Qt::black) : ColourOf(ms));
        return frame;
    }
};

} // namespace

TEST(ThumbSheetCompose, DarkFramesAreReplacedByLaterOnesUpToTheEnd)
{
    struct Case {
        const char *name;
        std::function<bool(qint32)> dark;
        QVector<qint32> positions;
    };
    // A dark frame is replaced by the one 9 s later, repeatedly if needed. With the first 35 s
    // dark, 20000 moves over 29000 to 38000, and 30000 moves to 39000. In the last case 90000
    // reaches 117000, since the next step, 126000, would lie past the end at 120000.
    const Case cases[] = {
        {"nothing dark", [](qint32) { return false; },
         {20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}},
        {"first 25 s dark", [](qint32 ms) { return ms < 25000; },
         {29000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}},
        {"first 35 s dark", [](qint32 ms) { return ms < 35000; },
         {38000, 39000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}},
        // Dark to the end: the search stops before it and keeps the last frame taken.
        {"dark from 85 s", [](qint32 ms) { return ms >= 85000; },
         {20000, 30000, 40000, 50000, 60000, 70000, 80000, 117000, 118000}},
    };
    const QFont font = SheetFont();
    for (const Case &c : cases) {
        // A fresh movie for each case, because the log of requested times grows with each grab.
        FakeMovie movie{c.dark, {}, -1};
        QVector<qint32> progressed; // told before each grab
        int lastIndex = 0;
        const TSheetResult result = ComposeSheet(
            {QStringLiteral("File: x")}, 120000, 320, 180, font,
            [&movie](qint32 ms, QString *why) { return movie.Grab(ms, why); },
            [&](int index, qint32 ms) {
                // Retries repeat the cell's index. Otherwise it advances by one, so no cell is
                // skipped and none is visited again later.
                EXPECT_TRUE(index == lastIndex || index == lastIndex + 1) << c.name;
                lastIndex = index;
                progressed << ms;
            });
        EXPECT_TRUE(result.Problem.isEmpty()) << c.name;
        EXPECT_EQ(result.Positions, c.positions) << c.name;
        // Progress is reported once per grab, retries included, with the same times in the same
        // order.
        EXPECT_EQ(progressed, movie.asked) << c.name;
        EXPECT_EQ(lastIndex, 8);
        // Stops the test here on a wrong size, since the pixel checks below depend on it. A
        // 320x180 video has the same 147 px thumbnails as 1920x1080.
        ASSERT_EQ(result.Sheet.size(), QSize(800, 3 * 147 + 76)) << c.name;
        // Each cell shows the frame of the time on its label (above the label).
        for (int i = 0; i < 9; ++i) {
            // Half the cell's width across and 50 px down, clear of the label in the bottom rows.
            const QPoint centre = ThumbnailOrigin(i, 147) + QPoint(130, 50);
            const QColor want = c.dark(c.positions[i]) ? QColor(Qt::black) : FakeMovie::ColourOf(c.positions[i]);
            EXPECT_TRUE(Near(Pixel(result.Sheet, centre), want)) << c.name << " cell " << i;
        }
    }
    // The dark-to-the-end search asked for every 9 s step before the end, no more.
    FakeMovie tail{[](qint32 ms) { return ms >= 85000; }, {}, -1};
    // No progress callback is passed here; it is optional.
    ComposeSheet({}, 120000, 320, 180, font, [&tail](qint32 ms, QString *why) { return tail.Grab(ms, why); });
    // The first seven cells are bright and take one grab each, so the log from index 7 on belongs
    // to the last two cells.
    EXPECT_EQ(tail.asked.mid(7), (QVector<qint32>{90000, 99000, 108000, 117000, 100000, 109000, 118000}));
}

// A movie dark for hours would otherwise be searched 9 s at a time to its end, for
// each thumbnail: the search stops after a few tries and keeps the last frame taken.
TEST(ThumbSheetCompose, TheDarkFrameSearchIsBounded)
{
    const qint64 twoHours = 2 * 3600 * 1000;
    FakeMovie dark{[](qint32) { return true; }, {}, -1};
    const TSheetResult result =
        ComposeSheet({}, twoHours, 320, 180, SheetFont(), [&dark](qint32 ms, QString *why) { return dark.Grab(ms, why); });
    ASSERT_TRUE(result.Problem.isEmpty());
    // Every cell takes its planned frame and then uses up all its extra tries.
    EXPECT_EQ(dark.asked.size(), ThumbnailCount * (1 + DarkFrameTries));
    // The last planned position is 6000000 ms, which leaves 1200000 ms of movie. The limit on
    // tries therefore ends each search, not the end of the movie.
    const QVector<qint32> planned = ThumbnailPositions(twoHours);
    for (int i = 0; i < ThumbnailCount; ++i)
        EXPECT_EQ(result.Positions[i], planned[i] + DarkFrameTries * DarkFrameStepMs) << i;
}

TEST(ThumbSheetCompose, LayoutOfTheSheet)
{
    FakeMovie movie{[](qint32) { return false; }, {}, -1};
    const QFont font = SheetFont();
    std::cout << "sheet font: " << QFontInfo(font).family().toStdString() << ", " << QFontInfo(font).pixelSize()
              << " px\n";
    // QFontInfo describes the font actually in use, not the one requested. The text bands checked
    // below rely on this size.
    EXPECT_EQ(QFontInfo(font).pixelSize(), 11);
    const TSheetResult result =
        ComposeSheet({QStringLiteral("File: a.mkv"), QStringLiteral("Size: 1 bytes"), QStringLiteral("Audio: x"),
                      QStringLiteral("Video: y")},
                     120000, 1920, 1080, font, [&movie](qint32 ms, QString *why) { return movie.Grab(ms, why); });
    const QImage &sheet = result.Sheet;
    ASSERT_EQ(sheet.size(), QSize(800, 517));
    // White margins and gaps, opaque.
    for (const QPoint p : {QPoint(0, 0), QPoint(799, 516), QPoint(2, 300), QPoint(797, 300), QPoint(266, 100),
                           QPoint(531, 100), QPoint(100, 212), QPoint(100, 514), QPoint(700, 10)})
        EXPECT_TRUE(IsWhite(Pixel(sheet, p))) << p.x() << "," << p.y();
    EXPECT_FALSE(sheet.hasAlphaChannel());
    // Four header lines, 15 px apart, start at x = 4: ink in each band, none left of it.
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(InkIn(sheet, QRect(4, 4 + 15 * line, 200, 13)), 10) << line;
    EXPECT_EQ(InkIn(sheet, QRect(0, 0, 4, 64)), 0);
    // Thumbnails fill their cells exactly.
    EXPECT_FALSE(IsWhite(Pixel(sheet, QPoint(4, 64))));
    // The last pixel of the first cell, as 261 x 147 pixels end at offsets 260 and 146. The next
    // two checks step one pixel out to the right and one down.
    EXPECT_FALSE(IsWhite(Pixel(sheet, QPoint(4 + 260, 64 + 146))));
    EXPECT_TRUE(IsWhite(Pixel(sheet, QPoint(4 + 261, 64 + 146))));
    EXPECT_TRUE(IsWhite(Pixel(sheet, QPoint(4 + 260, 64 + 147))));
    // The label is drawn black and again white one pixel further: both inks in its band.
    int black = 0, white = 0;
    // The bottom 17 rows of the first cell. Its frame is that of second 20, coloured about (100,
    // 180, 60), which passes neither of the two tests below, so the pixels counted come from the
    // label.
    for (int y = 64 + 147 - 17; y < 64 + 147; ++y)
        for (int x = 7; x < 60; ++x) {
            const QColor c = sheet.pixelColor(x, y);
            black += c.red() < 30 && c.green() < 30 && c.blue() < 30;
            white += c.red() > 220 && c.green() > 220 && c.blue() > 220;
        }
    EXPECT_GT(black, 5);
    EXPECT_GT(white, 5);
}

TEST(ThumbSheetCompose, AFailedGrabEndsWithItsReasonAndNoSheet)
{
    // 50000 is the fourth planned position, so three grabs succeed before the failure.
    FakeMovie movie{[](qint32) { return false; }, {}, 50000};
    const TSheetResult result = ComposeSheet({}, 120000, 320, 180, SheetFont(),
                                             [&movie](qint32 ms, QString *why) { return movie.Grab(ms, why); });
    // The reason given by the grab comes through unchanged, no partly filled sheet is returned,
    // and no further frame is requested after the failure.
    EXPECT_EQ(result.Problem, "the frame at 00:00:50 could not be taken: test");
    EXPECT_TRUE(result.Sheet.isNull());
    EXPECT_EQ(movie.asked.last(), 50000);

    // A video size of 0x0 is refused with a message of its own. The grab used here sets no text,
    // so the reason cannot come from it.
    const TSheetResult none = ComposeSheet({}, 120000, 0, 0, SheetFont(), [](qint32, QString *) { return QImage(); });
    EXPECT_EQ(none.Problem, "the item has no video");
}

TEST(ThumbSheetWrite, WritesAtomicallyAndNamesFailures)
{
    QTemporaryDir dir;
    QImage sheet = NewSheet(147);
    ASSERT_EQ(sheet.size(), QSize(800, 517));

    const QString png = dir.filePath(QStringLiteral("sheet.png"));
    // WriteSheet returns an empty string on success and the reason otherwise.
    EXPECT_EQ(WriteSheet(sheet, png), "");
    EXPECT_EQ(QImage(png).size(), QSize(800, 517));
    // Naming the format makes the PNG reader decode the file, so this checks the content and not
    // just the extension.
    EXPECT_EQ(QImage(png, "PNG").size(), QSize(800, 517));
    // The extension names the format.
    const QString jpg = dir.filePath(QStringLiteral("sheet.jpg"));
    EXPECT_EQ(WriteSheet(sheet, jpg), "");
    EXPECT_EQ(QImage(jpg, "JPG").size(), QSize(800, 517));

    // A failed write leaves the old file of that name as it was.
    const QString old = dir.filePath(QStringLiteral("old.xyz"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    EXPECT_EQ(WriteSheet(sheet, old), "\"xyz\" is not an image format that can be written");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");

    // A missing folder is an error and is not created, not even its first level.
    EXPECT_FALSE(WriteSheet(sheet, dir.filePath(QStringLiteral("no/such/folder/s.png"))).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
}

namespace {

// A "screenshot-raw" result as libmpv builds it.
struct RawNode {
    QByteArray pixels;
    QByteArray format;
    mpv_byte_array bytes{};
    mpv_node values[5]{};
    char *keys[5]{};
    mpv_node_list list{};
    mpv_node node{};
    // Writable arrays, because the key pointers of mpv_node_list are not const. The longest names
    // take 7 bytes with their terminator.
    char names[5][8] = {"w", "h", "stride", "format", "data"};

    RawNode(qint64 w, qint64 h, qint64 stride, const char *fmt, QByteArray data)
        : pixels(std::move(data))
        , format(fmt)
    {
        // Keys and values are matched by index, so the values below must be filled in the order of
        // the names.
        for (int i = 0; i < 5; ++i)
            keys[i] = names[i];
        const qint64 ints[3] = {w, h, stride};
        for (int i = 0; i < 3; ++i) {
            values[i].format = MPV_FORMAT_INT64;
            values[i].u.int64 = ints[i];
        }
        values[3].format = MPV_FORMAT_STRING;
        values[3].u.string = format.data();
        // The non-const data() first detaches the byte array from the caller's copy, so the
        // pointer leads to this object's own buffer.
        bytes.data = pixels.data();
        bytes.size = static_cast<size_t>(pixels.size());
        values[4].format = MPV_FORMAT_BYTE_ARRAY;
        values[4].u.ba = &bytes;
        list.num = 5;
        list.values = values;
        list.keys = keys;
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = &list;
    }
};

} // namespace

TEST(ThumbSheetGrab, PictureOfAScreenshotRawResult)
{
    // 2 x 2 "bgr0" with 4 bytes of padding per row: blue, green / red, white.
    const QByteArray data = QByteArray::fromHex("ff000000" "00ff0000" "eeeeeeee"
                                                "eeeeeeee"
                                                "0000ff00" "ffffff00" "eeeeeeee"
                                                "eeeeeeee");
    // A row takes 16 bytes: two pixels of 4 bytes, then ee bytes that must not show up in the
    // picture. The second row is found only if the stride is honoured.
    RawNode raw(2, 2, 16, "bgr0", data);
    QString problem;
    const QImage image = ImageFromScreenshotNode(raw.node, &problem);
    ASSERT_FALSE(image.isNull()) << problem.toStdString();
    EXPECT_EQ(image.size(), QSize(2, 2));
    // Bytes are stored blue, green, red, so ff 00 00 is blue. The fourth byte is 0 and must not
    // end up as alpha, because qRgb() has an alpha of 255.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));

    struct Bad {
        qint64 w, h, stride;
        const char *format;
        int bytes;
    };
    // 24 bytes would do for the first case: one full row of 16 and the 8 pixel bytes of the last,
    // so 23 is one short even without the final padding. In the second, two pixels need 8 bytes
    // but the stride is 4. The last two have a width of zero and a negative height.
    const Bad bad[] = {
        {2, 2, 16, "bgr0", 23},   // shorter than its rows
        {2, 2, 4, "bgr0", 32},    // rows narrower than the width
        {2, 2, 16, "yuv420p", 32}, // a format we cannot read
        {0, 2, 16, "bgr0", 32},
        {2, -1, 16, "bgr0", 32},
    };
    for (const Bad &b : bad) {
        RawNode node(b.w, b.h, b.stride, b.format, data.left(b.bytes));
        QString why;
        EXPECT_TRUE(ImageFromScreenshotNode(node.node, &why).isNull()) << b.format << " " << b.bytes;
        EXPECT_FALSE(why.isEmpty());
    }
    // A zeroed node has the format MPV_FORMAT_NONE, so there is no map to look into.
    mpv_node nothing{};
    QString why;
    EXPECT_TRUE(ImageFromScreenshotNode(nothing, &why).isNull());
    EXPECT_EQ(why, "libmpv returned no picture");
}
