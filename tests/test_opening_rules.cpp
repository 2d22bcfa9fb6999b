// How an item text is read: web address, video-site page, caption; and what a
// pasted text does; and the keyboard table.
#include <gtest/gtest.h>

#include "app/itemrules.h"
#include "player/itemend.h"

TEST(ItemRules, WebAddressAndCaption)
{
    struct Case {
        const char *item;
        bool web, site;
        const char *caption;
    };
    const Case cases[] = {
        {"/media/Movies/clip.mkv", false, false, "clip.mkv - Corvena Video Player"},
        {"https://example.org/live/index.m3u8", true, false, "Web Playback - Corvena Video Player"},
        {"https://www.youtube.com/watch?v=abc", true, true, "Web Playback - Corvena Video Player"},
        {"https://youtu.be/abc", true, true, "Web Playback - Corvena Video Player"},
        // "http" not at the start: a local item named by its last path segment.
        {"/tmp/http/x/https.mkv", false, false, "https.mkv - Corvena Video Player"},
        {"www.youtube.com/watch?v=abc", false, false, "watch?v=abc - Corvena Video Player"},
        // The scheme in any case; the host as the site writes it.
        {"HTTP://www.youtube.com/x", true, true, "Web Playback - Corvena Video Player"},
        {"https://www.YouTube.com/x", true, false, "Web Playback - Corvena Video Player"},
        // A local file whose name begins with "http" is a file.
        {"/m/httpd.mkv", false, false, "httpd.mkv - Corvena Video Player"},
        {"httpd.mkv", false, false, "httpd.mkv - Corvena Video Player"},
        // Every protocol libmpv opens is an address; only http(s) pages go to yt-dlp.
        {"rtsp://cam.local/stream1", true, false, "Web Playback - Corvena Video Player"},
        {"rtsp://www.youtube.com/x", true, false, "Web Playback - Corvena Video Player"},
        {"clip.mkv", false, false, "clip.mkv - Corvena Video Player"},
        // On Linux a backslash is an ordinary file-name character.
        {"/m/a\\b.mkv", false, false, "a\\b.mkv - Corvena Video Player"},
    };
    for (const Case &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        EXPECT_EQ(IsAddress(item), c.web) << c.item;
        EXPECT_EQ(IsVideoSitePage(item), c.site) << c.item;
        EXPECT_EQ(ItemCaption(item, IsAddress(item)).toStdString(), c.caption) << c.item;
    }
    // A song's tags: one clean line, or nothing to go by.
    const std::pair<const char *, const char *> tagged[] = {
        {"Night Song", "Night Song - Corvena Video Player"},
        {"  Two\nLines\t ", "Two Lines - Corvena Video Player"},
        {"\x1b[31mRed", "[31mRed - Corvena Video Player"},
        {" \n ", ""},
        {"", ""},
    };
    for (const auto &[title, caption] : tagged)
        EXPECT_EQ(TaggedCaption(QString::fromUtf8(title)), QString::fromUtf8(caption)) << title;
}

TEST(ItemRules, TheVideoAreaSaysSomethingWhereThereIsNoPicture)
{
    const TVideoCardText hint{"Drop files here to play them", "or open them from the File menu"};
    struct TCase {
        bool Loaded;
        TPictureKind Picture;
        const char *Title;
        const char *Artist;
        std::optional<TVideoCardText> Expected;
    };
    const TCase cases[] = {
        {false, TPictureKind::None, "", "", hint},
        {false, TPictureKind::Moving, "x", "y", hint}, // nothing loaded: whatever was last
        {true, TPictureKind::Moving, "Night Song", "The Band", std::nullopt},
        {true, TPictureKind::AlbumArt, "Night Song", "The Band", std::nullopt}, // the cover shows
        {true, TPictureKind::StillImage, "", "", std::nullopt},
        {true, TPictureKind::None, "Night Song", "The Band", TVideoCardText{"Night Song", "The Band"}},
        {true, TPictureKind::None, " Night\nSong ", "\x07", TVideoCardText{"Night Song", ""}},
        {true, TPictureKind::None, "", "", TVideoCardText{"song.flac", ""}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(VideoCardFor(c.Loaded, c.Picture, "/music/song.flac", QString::fromUtf8(c.Title), QString::fromUtf8(c.Artist)),
                  c.Expected)
            << c.Loaded << " " << int(c.Picture) << " " << c.Title;
}

TEST(ItemRules, AnItemThatEndsShortOfItsDurationEndedEarly)
{
    struct Case {
        const char *what;
        TItemEnd end;
        bool nothing, early;
    };
    const Case cases[] = {
        {"played to its end", {4040, 4023, true, true, true}, false, false},
        {"last frame of a 1 fps clip", {59000, 60000, true, true, false}, false, false},
        {"cut at a third", {19600, 60000, true, true, true}, false, true},
        {"under 2 % of a long film is rounding", {7100000, 7200000, true, true, true}, false, false},
        {"sound only, cut", {522, 3000, true, false, true}, false, true},
        // libmpv puts the position at the end when no frame came at all.
        {"cut before its first frame", {60000, 60000, true, false, false}, true, true},
        {"no duration: a live stream", {5000, 0, true, true, true}, false, false},
        {"nothing out and no duration", {0, 0, true, false, false}, true, false},
        // Both tracks switched off by the user: nothing to come out.
        {"no track chosen", {3000, 3000, false, false, false}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NothingPlayed(c.end), c.nothing) << c.what;
        EXPECT_EQ(EndedEarly(c.end), c.early) << c.what;
    }
    EXPECT_EQ(EndedEarlyMessage(QStringLiteral("/m/Café.mp4")), "Café.mp4 ended early: the file is incomplete");
    EXPECT_EQ(EndedEarlyMessage(QStringLiteral("https://example.org/a.mp4")),
              "https://example.org/a.mp4 ended early: the file is incomplete");
}

TEST(ItemRules, AddressesLoseTheirSecretsAndNothingElse)
{
    const char *const jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
    const QString aws = QStringLiteral("https://b.s3.amazonaws.com/f.mp4?X-Amz-Algorithm=AWS4-HMAC-SHA256&"
                                       "X-Amz-Credential=AKIA%2F20261216&X-Amz-Date=20261216T000000Z&"
                                       "X-Amz-Expires=3600&X-Amz-Signature=9f86d081884c7d659a2feaa0c55ad015");
    const QString awsKept = QStringLiteral("https://b.s3.amazonaws.com/f.mp4?X-Amz-Algorithm=AWS4-HMAC-SHA256&"
                                           "X-Amz-Date=20261216T000000Z&X-Amz-Expires=3600");
    struct Case {
        QString given, kept;
    };
    const Case cases[] = {
        {"https://user:pa%40ss@host.example:8443/v.mkv", "https://host.example:8443/v.mkv"},
        {"rtsp://admin@192.0.2.7/stream1", "rtsp://192.0.2.7/stream1"},
        {"https://h.example/v.m3u8?token=abc&quality=hd", "https://h.example/v.m3u8?quality=hd"},
        {"https://h.example/v?apiKey=1&access_token=2&Session-Id=3&sig=4", "https://h.example/v"},
        {QStringLiteral("https://h.example/v?t=") + QLatin1String(jwt) + QStringLiteral("&start=10"),
         "https://h.example/v?start=10"},
        {aws, awsKept},
        {"https://h.example/cb#access_token=xyz&expires_in=3600", "https://h.example/cb#expires_in=3600"},
        // Nothing secret: exactly as given.
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf",
         "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf"},
        {"https://h.example/monkey/design.mp4?keyframes=1&page=2#t=30", "https://h.example/monkey/design.mp4?keyframes=1&page=2#t=30"},
        {"https://h.example/a%20b.mp4?q=caf%C3%A9", "https://h.example/a%20b.mp4?q=caf%C3%A9"},
        {"/home/u/user:pass@x.mkv", "/home/u/user:pass@x.mkv"},
        {"/m/clip.mkv?token=1", "/m/clip.mkv?token=1"},
        {"dvd://", "dvd://"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddressWithoutSecrets(c.given).toStdString(), c.kept.toStdString()) << c.given.toStdString();
}

TEST(ItemRules, WhatIsAnAddress)
{
    struct Case {
        const char *item;
        bool address;
    };
    const Case cases[] = {
        {"http://a/b.mkv", true}, {"https://a", true}, {"rtsp://cam/1", true}, {"rtmp://x/live", true},
        {"rtp://239.0.0.1:5004", true}, {"udp://@:1234", true}, {"srt://host:9000", true}, {"ftp://h/f.mkv", true},
        {"sftp://h/f.mkv", true}, {"smb://nas/share/f.mkv", true}, {"mms://h/s", true}, {"dvd://", true},
        {"bd://1", true}, {"av://lavfi:testsrc", true}, {"SMB://NAS/x", true}, {"git+ssh://h/x", true},
        // Local files, however they look.
        {"file:///tmp/a.mkv", false}, {"FILE:///tmp/a.mkv", false}, {"/tmp/rtsp:/x.mkv", false},
        {"c://x", false}, {"C:/x.mkv", false}, {"rtsp:/cam", false}, {"rtsp:cam", false}, {"a.mkv", false},
        {"1ab://x", false}, {"://x", false}, {"", false}, {"-", false}, {"my clip://x.mkv", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAddress(QString::fromUtf8(c.item)), c.address) << c.item;
}

TEST(ItemRules, ItemsComeInAbsoluteAndDecoded)
{
    struct Case {
        const char *text;
        const char *folder;
        const char *item;
    };
    const Case cases[] = {
        {"ep1.mkv", "/a", "/a/ep1.mkv"},
        {"ep1.mkv", "/b", "/b/ep1.mkv"},
        {"./sub/../ep1.mkv", "/a", "/a/ep1.mkv"},
        {"../ep1.mkv", "/a/b", "/a/ep1.mkv"},
        {"/x//y/./z.mkv", "/a", "/x/y/z.mkv"},
        {"file:///home/u/Caf%C3%A9%20Noir.mkv", "/a", "/home/u/Caf\u00e9 Noir.mkv"},
        {"file://localhost/home/u/a%23b.mkv", "/a", "/home/u/a#b.mkv"},
        {"FILE:///tmp/x.mkv", "/a", "/tmp/x.mkv"},
        // Addresses stay exactly as written (libmpv decodes them itself).
        {"https://h/Caf%C3%A9.mkv?a=1", "/a", "https://h/Caf%C3%A9.mkv?a=1"},
        {"rtsp://cam/1", "/a", "rtsp://cam/1"},
        // A name that only looks like a URL is a file.
        {"-x.mkv", "/a", "/a/-x.mkv"},
        {"100%25.mkv", "/a", "/a/100%25.mkv"},
        {"", "/a", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemFromInput(QString::fromUtf8(c.text), QString::fromUtf8(c.folder)), QString::fromUtf8(c.item))
            << c.text;
    // The desktop bus gets one URL per item, whatever it is.
    EXPECT_EQ(ItemUrl(QStringLiteral("/m/Caf\u00e9 #1.mkv")).toString(QUrl::FullyEncoded),
              QStringLiteral("file:///m/Caf%C3%A9%20%231.mkv"));
    EXPECT_EQ(ItemUrl(QStringLiteral("rtsp://cam/1")).toString(QUrl::FullyEncoded), QStringLiteral("rtsp://cam/1"));
}

TEST(ItemRules, Paste)
{
    const auto exists = [](const QString &path) { return path == QLatin1String("/media/clip.mkv"); };
    struct Case {
        const char *text;
        TPasteAction want;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=abc", TPasteAction::VideoSiteDialog},
        {"youtube.com/watch?v=abc", TPasteAction::VideoSiteDialog},
        // The short-link host is not a video-site text here: it goes to the URL dialog.
        {"https://youtu.be/abc", TPasteAction::WebDialog},
        {"see http://x", TPasteAction::WebDialog},
        {"rtsp://cam/1", TPasteAction::WebDialog},
        {" rtsp://cam/1\n", TPasteAction::WebDialog},
        {"/media/clip.mkv", TPasteAction::PlayFile},
        {"/media/other.mkv", TPasteAction::None},
        {"", TPasteAction::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyPaste(QString::fromUtf8(c.text), exists), c.want) << c.text;
}
