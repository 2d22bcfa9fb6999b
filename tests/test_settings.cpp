// The INI codec and the settings mapping: what a config.ini reads as, what the program
// writes back, and that everything else in the file survives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/inifile.h"
#include "store/settings.h"
#include "platform/platform.h"
#include "testsupport.h"

namespace {

// Parses bytes a test expects to be text. EXPECT_TRUE records a refusal without ending the test,
// so the function still has to return something: an empty document, which keeps the caller from
// reading an empty optional. The input is shown in hex because it may hold bytes that do not
// print.
TIniFile Ini(const QByteArray &bytes)
{
    std::optional<TIniFile> ini = TIniFile::FromBytes(bytes);
    EXPECT_TRUE(ini.has_value()) << bytes.toHex().constData();
    return ini.value_or(TIniFile());
}

// Decodes as UTF-8, so it suits documents held in ASCII or UTF-8. Tests on other encodings compare
// ToBytes() directly.
QString Text(const TIniFile &ini) { return QString::fromUtf8(ini.ToBytes()); }

// What WriteSettings must produce from default settings in an empty document, character for
// character. A changed default, a new key or a different order of sections or keys in the settings
// table has to be repeated here.
const char *const kFreshFile =
    "[Subtitles]\n"
    "Size=20\n"
    "Name=Arial\n"
    "Color=FFFFFF\n"
    "[Screenshot]\n"
    "Location=0\n"
    "Path=\n"
    "[Window]\n"
    "Left=100\n"
    "Top=100\n"
    "Width=500\n"
    "Height=400\n"
    "SaveSize=0\n"
    "Fullscreen=0\n"
    "FitSize=0\n"
    "[Audio]\n"
    "Volume=70\n"
    "[Playback]\n"
    "Loop=0\n"
    "Shuffle=0\n"
    "[Player]\n"
    "Resume=1\n"
    "AlwaysOnTop=0\n"
    "HardwareDecoding=1\n"
    "AudioDevice=\n"
    "OneWindow=1\n";

} // namespace

// ---- codec ---------------------------------------------------------------------------

TEST(IniFile, ReadsValuesIgnoringCaseAndBlanksFirstDuplicateWins)
{
    // Each line tests one rule: a UTF-8 mark before the first line, blanks around key and value, a
    // key repeated in other case, a comment that contains an equals sign, a value that contains
    // one, and a second section whose name differs in case only.
    const TIniFile ini = Ini("\xEF\xBB\xBF; comment\r\n"
                             "[Window]\r\n"
                             "  left = 12 \r\n"
                             "Left=99\r\n"
                             "# another comment=1\r\n"
                             "Path=C:\\Videos\\a=b\r\n"
                             "[window]\r\n"
                             "Top=7\r\n");
    // Lookup ignores case in both names, so "left = 12" and "Left=99" are the same key, and the
    // earlier line gives 12 with its blanks removed.
    EXPECT_EQ(ini.Value("WINDOW", "Left"), QString("12"));
    // The line is split at its first equals sign, so "a=b" stays whole in the value.
    EXPECT_EQ(ini.Value("Window", "Path"), QString("C:\\Videos\\a=b")); // backslashes are plain text
    EXPECT_EQ(ini.Value("Window", "# another comment"), std::nullopt);
    EXPECT_EQ(ini.Value("Window", "Top"), std::nullopt); // only the first [Window] counts
    EXPECT_EQ(ini.Value("Audio", "Volume"), std::nullopt);
    // The fallback text is returned because the section is missing; Value reports the same
    // situation as nullopt.
    EXPECT_EQ(ini.ReadString("Audio", "Volume", "70"), "70");
    // The lists show the file as it is spelled, duplicates included, although lookup would treat
    // those names as equal. Keys stops at the end of the first matching section, so Top is not in
    // it.
    EXPECT_EQ(ini.Sections(), QStringList({"Window", "window"}));
    EXPECT_EQ(ini.Keys("Window"), QStringList({"left", "Left", "Path"}));
}

TEST(IniFile, UnchangedDocumentWritesBackByteForByte)
{
    // An empty file, a marked file with CR LF, lines that are neither key nor section, and a byte
    // that is not valid UTF-8. Lines the parser cannot use must still be kept as they were, or
    // saving would lose them.
    const QByteArray cases[] = {
        QByteArray(""),
        QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n; note\r\n[B]\r\ny = 2\r\n"),
        QByteArray("junk line\n[Foreign]\nkey=\xC3\xA9t\xC3\xA9\n  indented=yes\n=nokey\n[broken\n"),
        QByteArray("[Latin1]\nname=caf\xE9\n"), // not UTF-8: kept as it was
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(Ini(bytes).ToBytes(), bytes) << bytes.constData();
}

TEST(IniFile, WritingKeepsEverythingElseInPlace)
{
    // One write per row. Text is compared in full, so a row also fails when a line other than the
    // intended one changes.
    struct Case {
        const char *before;
        const char *section;
        const char *key;
        const char *value;
        const char *after;
    } cases[] = {
        // replace in place, comments and foreign keys untouched
        {"[Audio]\n; loud\nVolume=10\nOther=x\n", "Audio", "volume", "50", "[Audio]\n; loud\nVolume=50\nOther=x\n"},
        // the key's spelling and the blanks around it stay; the same value leaves the line alone
        {"[A]\n  Key = 1 \n", "A", "key", "22", "[A]\n  Key = 22\n"},
        {"[A]\n  Key = 1 \n", "A", "key", "1", "[A]\n  Key = 1 \n"},
        // new key goes after the section's last key, before the next section's comment
        {"[Audio]\nOther=x\n\n; playback follows\n[Playback]\nLoop=1\n", "Audio", "Volume", "5",
         "[Audio]\nOther=x\nVolume=5\n\n; playback follows\n[Playback]\nLoop=1\n"},
        // a section without keys gets the key right below its header
        {"[Audio]\n[Playback]\n", "Audio", "Volume", "5", "[Audio]\nVolume=5\n[Playback]\n"},
        // a missing section is appended; a missing final line break is supplied
        {"[Foreign]\na=1", "Audio", "Volume", "5", "[Foreign]\na=1\n[Audio]\nVolume=5\n"},
        // a line break in a value cannot smuggle in keys or sections
        {"", "Screenshot", "Path", "/a\n[Audio]\nVolume=0", "[Screenshot]\nPath=/a [Audio] Volume=0\n"},
        // CR LF files stay CR LF
        {"[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    };
    for (const Case &c : cases) {
        TIniFile ini = Ini(c.before);
        // The key is found without regard to case, and the file's own spelling wins: writing
        // "volume" in the first row yields "Volume=50". In the second row the blank behind the old
        // value goes when the value is replaced, while in the third the equal value leaves even
        // that blank in place.
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(Text(ini), QString(c.after)) << c.before;
    }
}

// Files as other tools and older versions wrote them: each reads with its values, writes
// back byte for byte, and a changed value rewrites only its own line, in the file's encoding.
TEST(IniFile, EncodingsAndLineEndsSurviveAReadWriteRoundTrip)
{
    // Builds the UTF-16 bytes by hand, mark first, so that the expected files do not depend on the
    // codec under test. For U+6F22 the big-endian order gives 6F 22 and the little-endian order 22
    // 6F.
    const auto utf16 = [](const char16_t *text, bool bigEndian) {
        QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const char16_t *c = text; *c; ++c) {
            const char hi = char(*c >> 8), lo = char(*c & 0xFF);
            // The length of 1 is given explicitly because the high byte of an ASCII character is
            // zero, and a QByteArray made from a plain C string would end there.
            out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
        }
        return out;
    };
    // Width is the line that gets rewritten, with Path before it and Height behind it. Reading
    // Height correctly shows that the line breaks around Width were recognised, and comparing the
    // whole file shows that those breaks were kept.
    struct Case {
        const char *what;
        QByteArray before;
        QString path; // what Window/Path reads as
        QString height;
        QByteArray after; // after Window/Width := 7
    } cases[] = {
        {"UTF-16 LE", utf16(u"[Window]\r\nPath=C:\\Vid\u00e9os\r\nWidth=3\r\nHeight=4\r\n", false), u"C:\\Vid\u00e9os"_qs, "4",
         utf16(u"[Window]\r\nPath=C:\\Vid\u00e9os\r\nWidth=7\r\nHeight=4\r\n", false)},
        {"UTF-16 BE", utf16(u"[Window]\nPath=\u6f22\nWidth=3\nHeight=4", true), u"\u6f22"_qs, "4",
         utf16(u"[Window]\nPath=\u6f22\nWidth=7\nHeight=4", true)},
        {"CR only", "[Window]\rPath=/v\rWidth=3\rHeight=4\r", "/v", "4", "[Window]\rPath=/v\rWidth=7\rHeight=4\r"},
        {"lone CR inside CR LF", "[Window]\r\nPath=/v\r\nWidth=3\rHeight=4\r\n", "/v", "4",
         "[Window]\r\nPath=/v\r\nWidth=7\rHeight=4\r\n"},
        {"CR CR LF", "[Window]\r\r\nPath=/v\r\r\nWidth=3\r\r\nHeight=4\r\r\n", "/v", "4",
         "[Window]\r\r\nPath=/v\r\r\nWidth=7\r\r\nHeight=4\r\r\n"},
        // Not UTF-8: the 8-bit code page, whose bytes come back as they were.
        {"Windows-1252", "[Window]\r\nPath=C:\\Vid\xE9os \x80\x81\r\nWidth=3\r\nHeight=4\r\n", u"C:\\Vid\u00e9os \u20ac\u0081"_qs,
         "4", "[Window]\r\nPath=C:\\Vid\xE9os \x80\x81\r\nWidth=7\r\nHeight=4\r\n"},
        {"UTF-8 mark, then not UTF-8", "\xEF\xBB\xBF[Window]\nPath=\xE9\nWidth=3\nHeight=4\n", u"\u00e9"_qs, "4",
         "\xEF\xBB\xBF[Window]\nPath=\xE9\nWidth=7\nHeight=4\n"},
    };
    // The reads and the first ToBytes() come before the write, since they check the untouched
    // document. The write then changes one digit, so any other difference in the bytes is an
    // error.
    for (const Case &c : cases) {
        TIniFile ini = Ini(c.before);
        EXPECT_EQ(ini.Value("Window", "Path"), c.path) << c.what;
        EXPECT_EQ(ini.Value("Window", "Height"), c.height) << c.what;
        EXPECT_EQ(ini.ToBytes(), c.before) << c.what;
        ini.WriteString("Window", "Width", "7");
        EXPECT_EQ(ini.ToBytes(), c.after) << c.what;
    }

    // A new value the code page cannot hold moves the file to UTF-8 with every character kept.
    TIniFile latin = Ini("[Window]\nPath=caf\xE9\n");
    // U+6F22 has no place in the 8-bit code page. The whole file therefore changes encoding, not
    // just the new line: the old E9 must become C3 A9, otherwise the result would mix two
    // encodings.
    latin.WriteString("Window", "Name", u"\u6f22"_qs);
    EXPECT_EQ(latin.ToBytes(), QByteArray("[Window]\nPath=caf\xC3\xA9\nName=\xE6\xBC\xA2\n"));

    // Replacing the one value that was not UTF-8 must not turn the code page's other bytes
    // into UTF-8 characters: "\xE2\x80\x9C" is three characters here, a quotation mark in UTF-8.
    TIniFile mixed = Ini("[Window]\nPath=caf\xE9\nName=\xE2\x80\x9C\n");
    // Once "cafe" has replaced the E9, the bytes left in the file are valid UTF-8 by chance.
    // Written out unchanged, E2 80 9C would be read next time as one quotation mark instead of
    // three characters.
    mixed.WriteString("Window", "Path", "cafe");
    // The check goes through a second parse and compares characters, because what matters is that
    // the text survives, whichever encoding the save picks.
    const TIniFile reread = Ini(mixed.ToBytes());
    EXPECT_EQ(reread.Value("Window", "Name"), u"\u00e2\u20ac\u0153"_qs);
    EXPECT_EQ(reread.Value("Window", "Path"), "cafe");
}

TEST(IniFile, BytesThatAreNotTextAreRefusedNotReadAsEmpty)
{
    // The lengths are spelled out because the data contains zero bytes, at which a plain literal
    // would be cut off. The five bytes of the second case are the mark, one whole character and
    // half of the next. In the third the literal is split after 7F because the E that follows is
    // itself a hex digit and would be taken into the escape.
    const QByteArray cases[] = {
        QByteArray("[\0W\0i\0n\0d\0o\0w\0]\0", 16), // UTF-16 without its mark
        QByteArray("\xFF\xFE[\0W\0", 5),            // UTF-16 cut in the middle of a character
        QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10),
    };
    // A refusal must differ from an empty document: a caller that took these bytes for an empty
    // file could save over them.
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(TIniFile::FromBytes(bytes).has_value()) << bytes.toHex().constData();
}

TEST(IniFile, FilesOnDisk)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the load below meets a missing folder as well as a
    // missing file, and the save has to create both.
    const QString path = dir.filePath("sub/config.ini");
    QString error;
    // Missing: an empty document, no error.
    auto missing = LoadIniFile(path, &error);
    // ASSERT rather than EXPECT, because the next line reads the optional and must not run when it
    // is empty.
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->Sections().isEmpty());

    TIniFile ini;
    ini.WriteString("Audio", "Volume", "30");
    ASSERT_TRUE(SaveIniFile(ini, path, &error)) << error.toStdString(); // creates the folder
    auto back = LoadIniFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Value("Audio", "Volume"), QString("30"));

    // A folder where the file should be: cannot be read or replaced, and says why.
    const QString folder = dir.filePath("config.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Emptied before each call, so that a text found afterwards can only come from that call.
    error.clear();
    EXPECT_FALSE(LoadIniFile(folder, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(SaveIniFile(ini, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed save must not have removed the folder to make room for its file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// ---- value texts -----------------------------------------------------------------------

TEST(SettingsValues, IntegersBooleansAndColours)
{
    // The whole text has to be a decimal number, apart from blanks around it and a sign.
    // 2147483647 is the largest int; one more is refused instead of wrapping round to a negative
    // number.
    const std::pair<const char *, std::optional<int>> ints[] = {
        {"20", 20}, {" -5 ", -5}, {"+7", 7}, {"", std::nullopt}, {"abc", std::nullopt},
        {"12abc", std::nullopt}, {"0x10", std::nullopt}, {"1.5", std::nullopt},
        {"2147483647", 2147483647}, {"2147483648", std::nullopt},
    };
    for (const auto &[text, expected] : ints)
        EXPECT_EQ(ParseIniInteger(text), expected) << text;

    // Words such as "true" and "yes" read as off, not as missing. The empty text gives nullopt,
    // which lets the mapping fall back to the key's own default.
    const std::pair<const char *, std::optional<bool>> bools[] = {
        {"1", true}, {"10", true}, {"0", false}, {"true", false}, {"yes", false}, {"", std::nullopt},
    };
    for (const auto &[text, expected] : bools)
        EXPECT_EQ(ParseIniBool(text), expected) << text;

    // Hexadecimal digits without prefix, sign or inner blanks, in either case, up to FFFFFF. Fewer
    // than six digits are accepted, so "FF" is 0x0000FF, while 1000000 is one above the largest
    // colour and is refused.
    const std::pair<const char *, std::optional<quint32>> colours[] = {
        {"FFFFFF", 0xFFFFFFu}, {"ff0000", 0xFF0000u}, {"0000FF", 0x0000FFu}, {"FF", 0xFFu},
        {"", std::nullopt}, {"red", std::nullopt}, {"#FFFFFF", std::nullopt}, {"-1", std::nullopt},
        {"1000000", std::nullopt}, {"12 34", std::nullopt},
    };
    for (const auto &[text, expected] : colours)
        EXPECT_EQ(ParseIniColor(text), expected) << text;

    // Writing pads to six capital digits, so a colour read from "FF" is written as "0000FF".
    const std::pair<quint32, const char *> colourTexts[] = {
        {0xFFFFFF, "FFFFFF"}, {0xFF, "0000FF"}, {0, "000000"}, {0xABCDEF, "ABCDEF"},
    };
    for (const auto &[value, text] : colourTexts)
        EXPECT_EQ(IniColorText(value), text);
}

TEST(SettingsValues, VolumeFillAndCentring)
{
    // Each row holds the full width, the volume in percent and the expected fill. Halves round to
    // the even neighbour: 50 × 25 / 100 = 12.5 gives 12, whereas 1.5 gives 2.
    const int fills[][3] = {{80, 0, 0}, {80, 50, 40}, {80, 100, 80}, {80, 70, 56},
                            // 80 × 5 / 100 = 4, 90 × 5 / 100 = 4.5 -> 4, 30 × 5 / 100 = 1.5 -> 2
                            {80, 5, 4}, {90, 5, 4}, {30, 5, 2}, {50, 25, 12}};
    for (const auto &f : fills)
        EXPECT_EQ(VolumeFillWidth(f[0], f[1]), f[2]) << f[0] << " " << f[1];
    // Half of what the window leaves free on each axis: (1366 - 500) / 2 = 433 and (768 - 400) / 2
    // = 184. With an odd remainder the half is dropped, so 765 / 2 gives 382 in the next line.
    EXPECT_EQ(CentredPosition({1366, 768}, {500, 400}), QPoint(433, 184));
    EXPECT_EQ(CentredPosition({1366, 768}, {601, 401}), QPoint(382, 183));
    // A window larger than the screen gets a negative corner: (800 - 1001) / 2 = -100.5 becomes
    // -100, where rounding down would give -101.
    EXPECT_EQ(CentredPosition({800, 600}, {1001, 700}), QPoint(-100, -50)); // truncates toward zero
}

// ---- mapping ---------------------------------------------------------------------------

TEST(SettingsMapping, MissingFileGivesDefaultsAndFreshFileListsTheTableInOrder)
{
    // An empty document is also what LoadIniFile returns for a missing file, so this covers the
    // first start of the program.
    const TSettings s = ReadSettings(TIniFile());
    EXPECT_EQ(s, TSettings());
    EXPECT_EQ(s.SubtitleSize, 20);
    EXPECT_EQ(s.SubtitleName, "Arial");
    EXPECT_EQ(s.SubtitleColor, 0xFFFFFFu);
    EXPECT_EQ(s.Volume, 70);

    TIniFile ini;
    // Starting from an empty document, every section has to be appended, which makes the order of
    // the settings table visible in the text.
    WriteSettings(ini, s);
    EXPECT_EQ(Text(ini), QString(kFreshFile));
    EXPECT_EQ(ReadSettings(ini), s);
}

TEST(SettingsMapping, EveryKeyRoundTrips)
{
    // The values set here differ from the defaults. A key lost in writing or reading would come
    // back as its default, and the comparison at the end would notice.
    TSettings s;
    s.SubtitleSize = 12;
    s.SubtitleName = "Times New Roman";
    s.SubtitleColor = 0xFF0000; // blue
    s.ScreenshotLocation = 2;
    s.ScreenshotPath = "/home/u/Shots dir";
    // Negative positions are valid, as a window may lie partly outside the screen or on a monitor
    // to the left of the main one.
    s.Left = -20;
    s.Top = 30;
    s.Width = 640;
    s.Height = 480;
    s.SaveSize = true;
    // Needs SaveSize set as well: ReadSettings drops Fullscreen without it, and the round trip
    // would then fail.
    s.Fullscreen = true;
    s.FitSize = true;
    s.Volume = 0;
    s.Loop = 2;
    s.Resume = false;
    s.AlwaysOnTop = true;
    s.HardwareDecoding = false;
    s.OneWindow = false;
    s.AudioDevice = QStringLiteral("pulse/alsa_output.usb-headset");
    TIniFile ini;
    WriteSettings(ini, s);
    // The texts are checked too, since a mistake made the same way in writing and in reading would
    // cancel out in a round trip.
    EXPECT_EQ(ini.Value("Subtitles", "Size"), QString("12"));
    EXPECT_EQ(ini.Value("Subtitles", "Color"), QString("FF0000"));
    EXPECT_EQ(ini.Value("Window", "Fullscreen"), QString("1"));
    // Goes through the bytes and a fresh parse, so the values have to survive in the file itself
    // and not merely in the document object.
    EXPECT_EQ(ReadSettings(Ini(ini.ToBytes())), s);
}

TEST(SettingsMapping, BadAndOutOfRangeValuesFallBackPerKey)
{
    // A value outside its range gives the default and is not moved to the nearest limit: volume
    // 101 reads as 70, not 100, and loop mode 3 as 0, not 2.
    struct Case {
        const char *section;
        const char *key;
        const char *value;
        // A pointer to member lets one table check different fields; the loop applies it to the
        // settings it has just read.
        int TSettings::*field;
        int expected;
    } cases[] = {
        {"Audio", "Volume", "100", &TSettings::Volume, 100},
        {"Audio", "Volume", "101", &TSettings::Volume, 70},
        {"Audio", "Volume", "-1", &TSettings::Volume, 70},
        {"Audio", "Volume", "356", &TSettings::Volume, 70}, // not its low 8 bits (100)
        {"Audio", "Volume", "loud", &TSettings::Volume, 70},
        {"Playback", "Loop", "2", &TSettings::Loop, 2},
        {"Playback", "Loop", "3", &TSettings::Loop, 0},
        {"Playback", "Loop", "-1", &TSettings::Loop, 0},
        {"Screenshot", "Location", "1", &TSettings::ScreenshotLocation, 1},
        {"Screenshot", "Location", "7", &TSettings::ScreenshotLocation, 0},
        {"Subtitles", "Size", "20", &TSettings::SubtitleSize, 20},
        {"Subtitles", "Size", "0", &TSettings::SubtitleSize, 20},
        {"Subtitles", "Size", "big", &TSettings::SubtitleSize, 20},
        {"Window", "Width", "", &TSettings::Width, 500},
        {"Window", "Left", "-40", &TSettings::Left, -40},
        {"Window", "Height", "4e2", &TSettings::Height, 400},
    };
    for (const Case &c : cases) {
        TIniFile ini;
        ini.WriteString(c.section, c.key, c.value);
        // Added to every row along with an unknown key, to show that one bad value neither stops
        // the reading nor affects the field under test.
        ini.WriteString("Subtitles", "Color", "not hex");
        ini.WriteString("Playback", "Other", "1");
        const TSettings s = ReadSettings(ini);
        EXPECT_EQ(s.*c.field, c.expected) << c.section << "/" << c.key << "=" << c.value;
        EXPECT_EQ(s.SubtitleColor, 0xFFFFFFu); // a bad colour keeps the default
    }
}

TEST(SettingsMapping, ResumeIsOnUnlessTurnedOff)
{
    // A null pointer stands for a file without the key. Missing and empty both keep the default,
    // which is on here, while "no" turns it off because words read as false.
    const std::pair<const char *, bool> cases[] = {{nullptr, true}, {"", true}, {"1", true}, {"0", false}, {"no", false}};
    for (const auto &[value, expected] : cases) {
        TIniFile ini;
        // WriteString is skipped for the null row, so the key is really absent and not present
        // with an empty value.
        if (value)
            ini.WriteString("Player", "Resume", value);
        EXPECT_EQ(ReadSettings(ini).Resume, expected) << (value ? value : "(missing)");
    }
}

TEST(SettingsMapping, FullscreenCountsOnlyWithSaveSize)
{
    // The columns are the SaveSize text, the Fullscreen text and the two expected results. Where
    // SaveSize is empty or not a number it reads as off, and that takes Fullscreen=1 with it.
    const std::tuple<const char *, const char *, bool, bool> cases[] = {
        {"0", "1", false, false}, {"1", "1", true, true}, {"1", "0", true, false}, {"", "1", false, false},
        {"x", "1", false, false},
    };
    for (const auto &[saveSize, fullscreen, expectSave, expectFull] : cases) {
        TIniFile ini;
        ini.WriteString("Window", "SaveSize", saveSize);
        ini.WriteString("Window", "Fullscreen", fullscreen);
        const TSettings s = ReadSettings(ini);
        EXPECT_EQ(s.SaveSize, expectSave) << saveSize << " " << fullscreen;
        EXPECT_EQ(s.Fullscreen, expectFull) << saveSize << " " << fullscreen;
    }
}

TEST(SettingsMapping, ForeignSectionsKeysAndCommentsSurviveLoadAndSave)
{
    // Holds sections the program does not know before and after Audio, a path ending in a
    // backslash, which must not join the next line, and an unknown key inside a known section.
    const QByteArray before = "; written by hand\r\n"
                              "[Plugins]\r\n"
                              "Path=C:\\Plugins\\\r\n"
                              "[Audio]\r\n"
                              "Volume=30\r\n"
                              "Device=hdmi ; keep\r\n"
                              "[Zeta]\r\n"
                              "z=1\r\n";
    TIniFile ini = Ini(before);
    TSettings s = ReadSettings(ini);
    EXPECT_EQ(s.Volume, 30);
    s.Volume = 40;
    // Writes into the same document the settings were read from. That is how foreign lines
    // survive: a new document would contain the program's own keys and nothing else.
    WriteSettings(ini, s);
    const QString after = Text(ini);
    // Volume changes where it stands, and the first missing section follows the old end of the
    // file, with CR LF like the rest.
    EXPECT_TRUE(after.startsWith("; written by hand\r\n[Plugins]\r\nPath=C:\\Plugins\\\r\n[Audio]\r\nVolume=40\r\n"
                                 "Device=hdmi ; keep\r\n[Zeta]\r\nz=1\r\n[Subtitles]\r\nSize=20\r\n"))
        << after.toStdString();
    // Existing sections keep their places and the five missing ones are appended in table order.
    // Audio is not repeated, since it was already there.
    EXPECT_EQ(ini.Sections(), QStringList({"Plugins", "Audio", "Zeta", "Subtitles", "Screenshot", "Window", "Playback", "Player"}));
}

// ---- where the file lives ---------------------------------------------------------------

TEST(ConfigLocation, PortableBesideTheProgramElseTheUsersFolder)
{
    const QString b = "/opt/cvp/config.ini", o = "/home/u/.config/cvp/config.ini";
    struct Case {
        // Filled by position, so the order of the five flags matters. The choice is made from
        // these flags and the two paths, and no such files need to exist where the test runs.
        platform::ConfigFacts facts; // beside exists, beside writable, folder writable, installed, own exists
        QString read, write;
    } cases[] = {
        {{false, false, true, false, false}, b, b},  // portable: a writable program folder
        {{false, false, true, true, false}, o, o},   // an installed copy never writes beside itself
        {{false, false, false, false, false}, o, o}, // read-only folder
        {{true, true, false, true, true}, b, b},     // a writable config.ini beside the program wins
        {{true, false, false, false, false}, b, o},  // read-only one: read it, save to the user's
        {{true, false, true, true, true}, o, o},     // ... and after that first save, the user's
    };
    for (const Case &c : cases) {
        const platform::ConfigLocation l = platform::ChooseConfigLocation(c.facts, b, o);
        // The difference of the pointers is the row's index in the table, which tells the failing
        // case apart.
        EXPECT_EQ(l.ReadFile, c.read) << &c - cases;
        EXPECT_EQ(l.WriteFile, c.write) << &c - cases;
    }
}

TEST(ConfigLocation, InstalledCopyIsKnownByItsDesktopEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("usr/share/applications")));
    // The folders alone are not enough: without the desktop entry the program still counts as
    // portable.
    EXPECT_FALSE(platform::IsInstalledProgramFolder(dir.filePath("usr/bin")));
    QFile entry(dir.filePath(QStringLiteral("usr/share/applications/%1.desktop").arg(platform::kDesktopId)));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry stays empty, because its presence under the right name is what counts, not its
    // content.
    entry.close();
    EXPECT_TRUE(platform::IsInstalledProgramFolder(dir.filePath("usr/bin")));
    // The desktop entry is still there, so the answer also depends on which folder is asked about.
    EXPECT_FALSE(platform::IsInstalledProgramFolder(dir.filePath("usr/share")));
    // The folder depends on the machine and on how the tests were started, so just the file name
    // is checked.
    EXPECT_TRUE(platform::ConfigFilePath().endsWith("/config.ini"));
}
