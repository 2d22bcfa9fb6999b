// The media tools' path rules: folder parts, screenshot names and folders, free
// names, extensions and the save dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/prompts.h"
#include "testsupport.h"
#include "tools/filecopy.h"
#include "tools/pathrules.h"
#include "tools/savedialog.h"
#include "tools/screenshot.h"

namespace {

// Checks that FolderPartOf keeps everything up to and including the last "/", so a path that ends
// in "/" comes back whole and a bare name gives empty text. A file name can be appended to the
// answer without adding a separator.
TEST(PathRules, FolderPartOfAnItem)
{
    const struct {
        const char *item, *folder;
    } cases[] = {
        {"/media/film.mkv", "/media/"},
        {"/film.mkv", "/"},
        {"film.mkv", ""},
        {"", ""},
        {"/media/dir/", "/media/dir/"},
        {"clips/a b.mkv", "clips/"},
        // Only "/" separates folders here: a backslash or colon is part of the name.
        {"D:\\Movies\\film.mkv", ""},
        {"/x/a:b\\c.mkv", "/x/"},
    };
    // EXPECT_EQ lets the loop go on after a wrong row, and the streamed item tells which row it
    // was.
    for (const auto &c : cases)
        EXPECT_EQ(FolderPartOf(QString::fromUtf8(c.item)), QString::fromUtf8(c.folder)) << c.item;
}

// Unlike FolderPartOf, the folder comes back without its closing "/", except for "/shot.png",
// where dropping it would leave nothing. A relative path that has a folder keeps it relative:
// "rel/shot.png" gives "rel", not "/work/here/rel".
TEST(PathRules, ContainingFolderKeepsTheRootAndPlacesBareNames)
{
    const struct {
        const char *path, *folder;
    } cases[] = {
        {"/home/u/Shots/a.png", "/home/u/Shots"},
        {"/shot.png", "/"},
        {"/Shots/a.png", "/Shots"},
        {"shot.png", "/work/here"}, // bare name: the current folder
        {"rel/shot.png", "rel"},
    };
    // The current folder is an argument, so the result does not depend on where the tests are
    // started.
    for (const auto &c : cases)
        EXPECT_EQ(ContainingFolder(QString::fromUtf8(c.path), QStringLiteral("/work/here")), QString::fromUtf8(c.folder))
            << c.path;
}

// The extension runs from the last dot of the file name and includes it, so "x.tar.gz" gives
// ".GZ". A dot that starts the name does not count, while one that ends it gives a lone ".", which
// differs from the empty text for no extension at all.
TEST(PathRules, UpperExtension)
{
    const struct {
        const char *path, *ext;
    } cases[] = {
        {"/media/film.mkv", ".MKV"},
        {"/media/Film.Mp4", ".MP4"},
        {"/media/holiday", ""},
        {"/media/.hidden", ""},
        {"/media/a.b/holiday", ""},  // the dot of a folder is no extension
        {"/media/x.tar.gz", ".GZ"},
        {"/media/name.", "."},
        {"/media/clip.mkvé", ".MKVé"}, // only a-z change
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpperExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
}

// An extension already present blocks the default even when the two differ, as with "shot.jpg" and
// ".png", and its case is left as typed.
TEST(PathRules, DefaultExtensionOnlyWhenTheNameHasNone)
{
    EXPECT_EQ(WithDefaultExtension("/p/shot", ".png"), "/p/shot.png");
    EXPECT_EQ(WithDefaultExtension("/p/shot.PNG", ".png"), "/p/shot.PNG");
    EXPECT_EQ(WithDefaultExtension("/p/shot.jpg", ".png"), "/p/shot.jpg");
    // The dot in "p.d" belongs to the folder, so the name still counts as having no extension.
    EXPECT_EQ(WithDefaultExtension("/p.d/shot", ".png"), "/p.d/shot.png");
    // An empty default adds nothing, not even a dot.
    EXPECT_EQ(WithDefaultExtension("/p/holiday", ""), "/p/holiday");
}

// The path itself is tried first, then numbers from 2 upwards, placed before the extension, until
// one is free. For "/s/CVP_1.png" the plain name, (2) and (3) are taken, so the answer is (4). In
// "/s.d/x" the number must go to the end of the name, not before the dot of the folder.
TEST(PathRules, UniqueNameSteps)
{
    const QSet<QString> taken = {"/s/CVP_1.png", "/s/CVP_1 (2).png", "/s/CVP_1 (3).png", "/s/noext", "/s.d/x"};
    // The lookup is passed in, so the rule is tested against this set and no file has to exist.
    const auto exists = [&](const QString &p) { return taken.contains(p); };
    const struct {
        const char *path, *unique;
    } cases[] = {
        {"/s/free.png", "/s/free.png"},
        {"/s/CVP_1.png", "/s/CVP_1 (4).png"},
        {"/s/noext", "/s/noext (2)"},
        {"/s.d/x", "/s.d/x (2)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UniqueFileName(QString::fromUtf8(c.path), exists), QString::fromUtf8(c.unique)) << c.path;
}

// Each part of the date is padded with zeros, so names sort by time as plain text. The hour runs
// from 00 to 23, and dashes stand between the time parts. Two shots within one second get the same
// name; ScreenshotPath is what tells them apart.
TEST(Screenshot, FileNameForADate)
{
    EXPECT_EQ(ScreenshotFileName(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "CVP_2024-03-05 14-07-09.png");
    EXPECT_EQ(ScreenshotFileName(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))), "CVP_1999-12-31 00-00-00.png");
    EXPECT_EQ(ScreenshotFileName(QDateTime(QDate(2030, 11, 22), QTime(23, 59, 58))), "CVP_2030-11-22 23-59-58.png");
}

// An empty answer means that the mode settles no folder: nothing is opened, the folder text is
// blank, the user is to be asked, or the mode is unknown (-1). Any other answer ends in "/",
// whether or not the text typed did. A web item has no folder of its own, so the "same as video"
// mode turns to the pictures folder.
TEST(Screenshot, FolderByLocationMode)
{
    // Counts the lookups, to show that the pictures folder is asked for only when a row needs it.
    int picturesAsked = 0;
    const auto pictures = [&] {
        ++picturesAsked;
        return QStringLiteral("/home/u/Pictures");
    };
    const struct {
        int location;
        const char *current;
        bool web;
        const char *folderText;
        const char *folder;
    } cases[] = {
        {slSameAsVideo, "/media/film.mkv", false, "/ignored", "/media/"},
        {slSameAsVideo, "", false, "", ""},
        {slSameAsVideo, "https://host/v.mp4", true, "", "/home/u/Pictures/"},
        {slSpecifiedFolder, "/media/film.mkv", false, "/shots", "/shots/"},
        {slSpecifiedFolder, "/media/film.mkv", false, "/shots/", "/shots/"},
        {slSpecifiedFolder, "/media/film.mkv", false, "", ""},
        {slSpecifiedFolder, "https://host/v.mp4", true, "/shots", "/shots/"},
        {slAlwaysAsk, "/media/film.mkv", false, "/shots", ""},
        {-1, "/media/film.mkv", false, "/shots", ""},
    };
    for (const auto &c : cases) {
        // The same callback goes into every place, so the counter adds up over all nine rows.
        TScreenshotPlace place{c.location, QString::fromUtf8(c.current), c.web, QString::fromUtf8(c.folderText), pictures};
        EXPECT_EQ(ScreenshotFolder(place), QString::fromUtf8(c.folder)) << c.location << " " << c.current;
    }
    EXPECT_EQ(picturesAsked, 1); // only for the web item in mode 0
}

// The folder from the mode, the dated name and the free-number rule come together here. A folder
// that is empty or relative is put under the current one, so "clips/" becomes "/cwd/clips/".
TEST(Screenshot, PathIsAbsoluteAndFree)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString name = QStringLiteral("CVP_2024-03-05 14-07-09");
    const auto none = [](const QString &) { return false; };
    // Only the plain name counts as taken, and only as the full path, so the " (2)" row also shows
    // that the lookup is asked about the finished path.
    const auto first = [&](const QString &p) { return p == "/media/" + name + ".png"; };
    const struct {
        int location;
        const char *current;
        const char *folderText;
        // Each lambda has its own type, so the rows need std::function to hold either of them.
        std::function<bool(const QString &)> exists;
        QString path;
    } cases[] = {
        {slSameAsVideo, "/media/film.mkv", "", none, "/media/" + name + ".png"},
        {slSameAsVideo, "/media/film.mkv", "", first, "/media/" + name + " (2).png"},
        {slSameAsVideo, "", "", none, "/cwd/" + name + ".png"},          // nothing opened yet
        {slSameAsVideo, "clips/film.mkv", "", none, "/cwd/clips/" + name + ".png"},
        {slSpecifiedFolder, "/media/film.mkv", "", none, "/cwd/" + name + ".png"},
        {slSpecifiedFolder, "/media/film.mkv", "/shots", none, "/shots/" + name + ".png"},
    };
    for (const auto &c : cases) {
        // The pictures callback is left empty: no row is a web item, so nothing should ask for
        // that folder.
        TScreenshotPlace place{c.location, QString::fromUtf8(c.current), false, QString::fromUtf8(c.folderText), {}};
        EXPECT_EQ(ScreenshotPath(place, when, QStringLiteral("/cwd"), c.exists), c.path) << c.current;
    }
}

// One dialog object runs three times, because FileName is the state that links the runs: it is
// offered as the initial name, and an accepted answer replaces it.
TEST(SaveDialog, OffersTheLastNameAndAddsTheDefaultExtension)
{
    TScriptedPrompts prompts;
    TSaveDialog dlg = PngSaveDialog();
    // The answers are used in order, and the empty one stands for Cancel.
    prompts.SaveAnswers = {QStringLiteral("/p/sheet"), QString(), QStringLiteral("/p/b.png")};
    ASSERT_TRUE(dlg.Execute(prompts, nullptr));
    EXPECT_EQ(dlg.FileName, "/p/sheet.png");
    EXPECT_FALSE(dlg.Execute(prompts, nullptr)); // cancelled: the name stays
    EXPECT_EQ(dlg.FileName, "/p/sheet.png");
    ASSERT_TRUE(dlg.Execute(prompts, nullptr));
    // The checks below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(prompts.AskedRequests.size(), 3);
    EXPECT_EQ(prompts.AskedRequests[0].Filter, "PNG Image|*.png");
    EXPECT_EQ(prompts.AskedRequests[0].DefaultExt, ".png");
    EXPECT_EQ(prompts.AskedRequests[0].InitialName, "");
    // The name offered again is the finished one with its extension, not "/p/sheet" as it was
    // typed.
    EXPECT_EQ(prompts.AskedRequests[1].InitialName, "/p/sheet.png");
    EXPECT_EQ(prompts.AskedRequests[2].InitialName, "/p/sheet.png");
}

// AskToReplace needs two things at once: the extension was added after the dialog closed, and the
// resulting file exists. "/p/copy" with ".MKV" meets both. A name used as typed never asks here,
// since the dialog has already dealt with that very file.
TEST(SaveDialog, AsksWhenTheExtensionLeadsToAnExistingFile)
{
    // "/p/copy" exists as well, so the row without a default extension shows that an existing file
    // alone is no reason to ask.
    const QSet<QString> files = {"/p/copy.MKV", "/p/copy", "/p/shot.png", "/p/.hidden.png"};
    const auto exists = [&](const QString &p) { return files.contains(p); };
    const struct {
        const char *typed, *ext, *file;
        bool ask;
    } cases[] = {
        {"/p/copy", ".MKV", "/p/copy.MKV", true},    // the dialog asked about "copy" only
        {"/p/shot", ".png", "/p/shot.png", true},
        {"/p/.hidden", ".png", "/p/.hidden.png", true},
        {"/p/new", ".MKV", "/p/new.MKV", false},     // nothing there
        {"/p/copy.MKV", ".MKV", "/p/copy.MKV", false}, // typed whole: the dialog asked
        {"/p/copy.mkv", ".MKV", "/p/copy.mkv", false}, // its own extension is kept
        {"/p/copy", "", "/p/copy", false},            // no default extension
    };
    for (const auto &c : cases) {
        const TSaveTarget target = SaveTargetFor(QString::fromUtf8(c.typed), QString::fromUtf8(c.ext), exists);
        EXPECT_EQ(target.FileName, QString::fromUtf8(c.file)) << c.typed << " " << c.ext;
        EXPECT_EQ(target.AskToReplace, c.ask) << c.typed << " " << c.ext;
    }
}

// A bare name takes the extension of the filter chosen; a filter that names no single
// extension leaves it to the default.
TEST(SaveDialog, TheChosenFilterGivesABareNameItsExtension)
{
    // Labels and patterns alternate between the "|" signs, and entries are counted in pairs from
    // 0. Entry 1 has two patterns, of which the first gives the extension, ".m3u8".
    const QString lists = QStringLiteral("Corvena Playlist .CVL|*.cvl|M3U playlist|*.m3u8;*.m3u");
    // ".def" occurs in none of the filters, so seeing it proves that the default was used.
    // Wildcards and the double "*.tar.gz" fall back to it, as does an entry out of range; a usable
    // extension keeps the case it has in the filter.
    const struct {
        QString filter;
        int entry;
        const char *ext;
    } cases[] = {
        {lists, 0, ".cvl"},
        {lists, 1, ".m3u8"},
        {lists, 2, ".def"},  // no such entry
        {lists, -1, ".def"},
        {QStringLiteral("Everything|*.*"), 0, ".def"},
        {QStringLiteral("Everything|*"), 0, ".def"},
        {QStringLiteral("Archive|*.tar.gz"), 0, ".def"},
        {QStringLiteral(".MKV Video|*.MKV"), 0, ".MKV"},
        {QString(), 0, ".def"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterExtension(c.filter, c.entry, QStringLiteral(".def")), c.ext) << c.filter.toStdString() << " " << c.entry;

    TScriptedPrompts prompts;
    // The default equals the extension of entry 0, so the run with entry 1 is the one that tells
    // the filter's choice from the default.
    TSaveDialog dlg{lists, QStringLiteral(".cvl"), QString()};
    prompts.SaveAnswers = {QStringLiteral("/p/list"), QStringLiteral("/p/list"), QStringLiteral("/p/list.cvl")};
    // These pair up with the names above by position: "/p/list" with entry 1 becomes ".m3u8", with
    // entry 0 ".cvl", and "/p/list.cvl" keeps its own extension in spite of entry 1.
    prompts.SaveFilterAnswers = {1, 0, 1};
    for (const char *expected : {"/p/list.m3u8", "/p/list.cvl", "/p/list.cvl"}) { // a typed extension stays
        ASSERT_TRUE(dlg.Execute(prompts, nullptr));
        EXPECT_EQ(dlg.FileName, expected);
    }
}

// The real dialog (Qt's own here, as the offscreen platform has no other) answers the
// name as typed: were the default extension added inside it, a desktop's dialog would
// have asked about the typed name only, and nobody about the file really replaced.
TEST(SaveDialog, RealDialogAnswersTheNameAsTyped)
{
    QTemporaryDir dir;
    // This is the file that a ".MKV" added inside the dialog would hit. The dialog would then ask
    // about replacing it, and the question would land in boxes.
    QFile existing(dir.filePath("copy.MKV"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QStringList boxes; // any question the dialog asked itself
    bool typed = false;
    QTimer user;
    // AskSaveFile does not return until the dialog closes, so the user is played by a timer that
    // fires in the dialog's own event loop.
    QObject::connect(&user, &QTimer::timeout, [&] {
        // This is null until the dialog is up; both casts then give null too, and the tick does
        // nothing.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            // Declining closes the question and leads back to the file dialog, which a later tick
            // then gives up.
            box->reject();
        } else if (auto *dlg = qobject_cast<QFileDialog *>(modal)) {
            if (typed) { // back in the dialog after its own question: give up
                dlg->reject();
                return;
            }
            // Set before the name box is looked up: the ASSERT below leaves only this lambda, and
            // the next tick then rejects the dialog, so the test ends instead of waiting forever.
            typed = true;
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("copy"));
            // As the Save button does; queued, so that this timer is free to answer
            // any question the dialog asks meanwhile.
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        }
    });
    // Has to start before the call below, which blocks.
    user.start(20);
    TQtPrompts prompts;
    const QString answer =
        prompts.AskSaveFile(nullptr, TFileDialogRequest{QStringLiteral(".MKV Video|*.MKV"), QStringLiteral(".MKV"),
                                                        QString(), dir.path()});
    user.stop();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // The bare name must come back although ".MKV" was passed as the default extension. cleanPath
    // evens out the way the path is written.
    EXPECT_EQ(QDir::cleanPath(answer), QDir(dir.path()).filePath("copy"));
}

// The real dialog tells which of its filters the user had chosen.
TEST(SaveDialog, RealDialogTellsTheFilterChosen)
{
    QTemporaryDir dir;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // One visit is enough here; further ticks would type into the dialog again.
            user.stop();
            // Qt writes a filter as the label with its patterns in brackets, separated by spaces,
            // so this text has to match what TQtPrompts makes of the "label|patterns" pair below.
            dlg->selectNameFilter(QStringLiteral("M3U playlist (*.m3u8 *.m3u)"));
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("list"));
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);
    TQtPrompts prompts;
    // Starts at a value that is no entry, so a choice that is never reported fails the test.
    int chosen = -1;
    const QString answer = prompts.AskSaveFile(
        nullptr,
        TFileDialogRequest{QStringLiteral("Corvena Playlist .CVL|*.cvl|M3U playlist|*.m3u8;*.m3u"), QStringLiteral(".cvl"),
                           QString(), dir.path()},
        &chosen);
    user.stop();
    // The chosen filter does not change the name either: the name and the entry come back
    // separately, and adding the extension is left to the caller.
    EXPECT_EQ(QDir::cleanPath(answer), QDir(dir.path()).filePath("list"));
    EXPECT_EQ(chosen, 1);
}

// A picture file of the given format made by Qt's encoder.
QByteArray Encoded(const char *format)
{
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Only the header and end chunks of a 16-bit 8K PNG: too big for Qt to decode, and
// nothing to decode here; the checker looks at neither CRCs nor pixel data.
QByteArray BigSixteenBitPngShell()
{
    // The pieces give their lengths because they contain zero bytes, at which a plain C string
    // would end.
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    // A chunk starts with its data length and its name; the 13 bytes announced here are the 8 of
    // the size and the 5 of the format that follow.
    b += QByteArray("\0\0\0\x0dIHDR", 8);
    b += QByteArray("\0\0\x1e\0" "\0\0\x10\xe0", 8); // 7680 x 4320
    b += QByteArray("\x10\x02\0\0\0", 5);             // 16 bits, RGB
    b += QByteArray(4, '\0');                               // CRC
    b += QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return b;
}

// A RIFF WebP container whose header gives its length; only the first `kept` bytes.
QByteArray WebP(int kept = -1)
{
    const QByteArray payload(40, '\x5a');
    QByteArray chunk = QByteArray("VP8L", 4);
    // RIFF stores its numbers with the lowest byte first, so 40 becomes 28 00 00 00 in hex.
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    chunk += le32(payload.size()) + payload;
    // The length in the header leaves out the first 8 bytes. The chunk is 4 + 4 + 40 = 48 bytes,
    // the header says 4 + 48 = 52, and the whole file has 60, so WebP(30) stops halfway through
    // what it announces.
    QByteArray riff = QByteArray("RIFF", 4) + le32(4 + chunk.size()) + QByteArray("WEBP", 4) + chunk;
    return kept < 0 ? riff : riff.left(kept);
}

// Each row's bytes are written through WriteScreenshotSafely to a free path, judged directly by
// PictureFileState, then written again over an existing file. Only CutOff counts as a failure;
// Unchecked is kept like Whole.
TEST(Screenshot, CompletenessIsJudgedWithoutDecoding)
{
    const QByteArray png = Encoded("PNG");
    const QByteArray jpeg = Encoded("JPEG");
    // A known extension sets what the content must be, so text named ".png" is CutOff. Under an
    // unknown name the content itself is recognised, as with the PNG in "a.pic". Content that is
    // not recognised is Unchecked, unless the file is empty, which is CutOff under any name.
    const struct {
        const char *what, *name;
        QByteArray bytes;
        TPictureState state;
    } cases[] = {
        {"complete PNG", "a.png", png, TPictureState::Whole},
        {"cut-off PNG", "a.png", png.left(png.size() / 2), TPictureState::CutOff},
        {"PNG without its last byte", "a.png", png.chopped(1), TPictureState::CutOff},
        {"16-bit 8K PNG", "a.png", BigSixteenBitPngShell(), TPictureState::Whole},
        {"PNG signature only", "a.png", png.left(8), TPictureState::CutOff},
        {"not PNG under a .png name", "a.png", QByteArray("hello, world, this is text"), TPictureState::CutOff},
        {"complete JPEG", "a.jpg", jpeg, TPictureState::Whole},
        {"cut-off JPEG", "a.jpeg", jpeg.left(jpeg.size() - 10), TPictureState::CutOff},
        {"WebP", "a.webp", WebP(), TPictureState::Whole},
        {"cut-off WebP", "a.webp", WebP(30), TPictureState::CutOff},
        {"PNG under an unknown name", "a.pic", png, TPictureState::Whole},
        {"unknown format", "a.jxl", QByteArray("\xff\x0a\x01\x02\x03", 5), TPictureState::Unchecked},
        {"empty PNG", "a.png", QByteArray(), TPictureState::CutOff},
        {"empty, unknown format", "a.jxl", QByteArray(), TPictureState::CutOff},
    };
    for (const auto &c : cases) {
        // A new folder for each row, so that the listing at the end shows only what this row left
        // behind.
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // Plays the part of the player and reports success even for cut-off bytes, so a failure
        // can only come from the check made on the file afterwards. The file closes when the
        // lambda returns, before that check.
        const auto writer = [&](const QString &target) {
            QFile f(target);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            return 0;
        };
        const TScreenshotWrite write = WriteScreenshotSafely(path, writer);
        const bool cut = c.state == TPictureState::CutOff;
        EXPECT_EQ(QFile::exists(path), !cut) << c.what;
        EXPECT_EQ(write.Result < 0, cut) << c.what;
        EXPECT_EQ(write.Problem.isEmpty(), !cut) << c.what << ": " << write.Problem.toStdString();
        // Puts the bytes straight at the path, past the check, so that even a cut-off picture is
        // there to be judged. It is also the old file for the next step.
        writer(path);
        EXPECT_EQ(PictureFileState(path), c.state) << c.what;

        // Over an old file: a cut-off picture leaves the old one, a whole one replaces it.
        const TScreenshotWrite over = WriteScreenshotSafely(path, [&](const QString &target) {
            // The picture must first go to some other name; written straight to the path, it would
            // destroy the old file before the new one was judged.
            EXPECT_NE(target, path) << c.what;
            return writer(target);
        });
        EXPECT_EQ(over.Result < 0, cut) << c.what;
        // Hidden files are listed too, so a temporary file left behind would show up.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.name)})
            << c.what;
    }
}

} // namespace

#include <QLocale>

#include "tools/videoinfo.h"

namespace {

TEST(VideoInfo, TextsOfTheSevenBoxes)
{
    TVideoInfoInput in;
    in.Width = 1920;
    in.Height = 1080;
    // 25 h and 61.5 s lose one full day, which leaves 1 h 1 min 1.5 s; the half second is dropped,
    // giving "01:01:01".
    in.DurationMs = 25 * 3600000LL + 61500; // past a day: its remainder
    in.Fps = 23.976;
    in.FrameCount = 2159;
    in.FileFormat = QStringLiteral("mkv");
    const auto track = [](qint32 type, const char *codec) {
        TMPVPlayerTrackInfo t;
        t.TrackType = type;
        t.Codec = QString::fromLatin1(codec);
        return t;
    };
    // The order matters: the first track of type 0 gives the video codec and the first of type 1
    // the audio codec, so "png" and "ac3" must lose, and the leading type 2 track must be passed
    // over.
    in.Tracks = {track(2, "subrip"), track(1, "aac"), track(0, "h264"), track(1, "ac3"), track(0, "png")};
    TVideoInfoTexts t = VideoInfoTexts(in);
    EXPECT_EQ(t.Resolution, "1920x1080");
    EXPECT_EQ(t.Duration, "01:01:01");
    EXPECT_EQ(t.Fps, "23.976");
    EXPECT_EQ(t.Frames, "2159");
    EXPECT_EQ(t.VideoCodec, "h264");
    EXPECT_EQ(t.AudioCodec, "aac");
    EXPECT_EQ(t.Container, "mkv");

    // Width and Height are still set from above, so it is this flag alone that blanks the
    // resolution.
    in.StillImage = true;
    in.Tracks = {};
    // Above a thousand, so that grouping would show: in German it would be "1.234,500".
    in.Fps = 1234.5;
    // A default-made QLocale copies the current default. That default is shared by the whole
    // process, so it is put back right after the call, before any check.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    t = VideoInfoTexts(in);
    QLocale::setDefault(saved);
    EXPECT_EQ(t.Resolution, "");
    EXPECT_EQ(t.Fps, "1234,500"); // the user's decimal separator, no grouping
    EXPECT_EQ(t.VideoCodec, "");
    EXPECT_EQ(t.AudioCodec, "");
}

// The reasons are tried in a fixed order: nothing playing, no picture, missing folder, and only
// then the error text passed in. In the first row "/cwd/" does not exist either, yet "nothing is
// playing" wins.
TEST(Screenshot, FailureNamesFileAndReason)
{
    // Matches only with the closing "/", so the folder has to be asked about in the form that
    // FolderPartOf gives.
    const auto exists = [](const QString &f) { return f == "/shots/"; };
    const struct {
        TScreenshotFailure failure;
        const char *path, *reason;
    } cases[] = {
        {{false, false, "x"}, "/cwd/CVP_1.png", "nothing is playing"},
        {{true, false, "x"}, "/shots/CVP_1.png", "the item has no picture"},
        {{true, true, "x"}, "/gone/CVP_1.png", "the folder does not exist"},
        {{true, true, "error running command"}, "/shots/CVP_1.png", "error running command"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenshotFailureMessage(QString::fromUtf8(c.path), c.failure, exists),
                  QStringLiteral("Screenshot not saved to %1: %2").arg(c.path, c.reason));
}

// The extension appears in capitals in both the label and the pattern, so ".webM" gives ".WEBM".
// Without one the label is just " Video" and the pattern "*", from which FilterExtension takes no
// extension.
TEST(SaveAsRules, FilterText)
{
    EXPECT_EQ(SaveAsFilter("/media/film.mkv"), ".MKV Video|*.MKV");
    EXPECT_EQ(SaveAsFilter("/media/Clip.webM"), ".WEBM Video|*.WEBM");
    EXPECT_EQ(SaveAsFilter("/clips/holiday"), " Video|*");
}

} // namespace
