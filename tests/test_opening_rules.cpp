// How an item text is read: web address, video-site page, caption; and what a
// pasted text does; and the keyboard table.
#include <gtest/gtest.h>

#include "app/itemrules.h"
#include "app/keytable.h"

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
        // Case-sensitive: neither "HTTP" nor "YouTube.com" counts.
        {"HTTP://www.youtube.com/x", false, false, "x - Corvena Video Player"},
        {"https://www.YouTube.com/x", true, false, "Web Playback - Corvena Video Player"},
        {"clip.mkv", false, false, "clip.mkv - Corvena Video Player"},
        // On Linux a backslash is an ordinary file-name character.
        {"/m/a\\b.mkv", false, false, "a\\b.mkv - Corvena Video Player"},
    };
    for (const Case &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        EXPECT_EQ(IsWebItem(item), c.web) << c.item;
        EXPECT_EQ(IsVideoSitePage(item), c.site) << c.item;
        EXPECT_EQ(ItemCaption(item, IsWebItem(item)).toStdString(), c.caption) << c.item;
    }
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
        {"/media/clip.mkv", TPasteAction::PlayFile},
        {"/media/other.mkv", TPasteAction::None},
        {"", TPasteAction::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyPaste(QString::fromUtf8(c.text), exists), c.want) << c.text;
}

TEST(KeyTable, FirstMatchingRowActs)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons buttons;
        TKeyAction want;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::NoModifier, Qt::NoButton, TKeyAction::Screenshot},
        {Qt::Key_S, Qt::ControlModifier, Qt::NoButton, TKeyAction::None},
        {Qt::Key_S, Qt::ShiftModifier, Qt::NoButton, TKeyAction::None},
        {Qt::Key_S, Qt::NoModifier, Qt::LeftButton, TKeyAction::None},
        {Qt::Key_S, Qt::KeypadModifier, Qt::NoButton, TKeyAction::Screenshot},
        {Qt::Key_Escape, Qt::ShiftModifier, Qt::NoButton, TKeyAction::EscapeKey},
        {Qt::Key_F, Qt::ControlModifier, Qt::NoButton, TKeyAction::ToggleFullscreen},
        {Qt::Key_Space, Qt::NoModifier, Qt::NoButton, TKeyAction::PlayPause},
        {Qt::Key_Comma, Qt::NoModifier, Qt::NoButton, TKeyAction::FrameBack},
        {Qt::Key_Period, Qt::AltModifier, Qt::NoButton, TKeyAction::FrameForward},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton, TKeyAction::Paste},
        {Qt::Key_V, Qt::NoModifier, Qt::NoButton, TKeyAction::None},
        {Qt::Key_PageUp, Qt::NoModifier, Qt::NoButton, TKeyAction::PreviousChapter},
        {Qt::Key_PageDown, Qt::ShiftModifier, Qt::NoButton, TKeyAction::NextChapter},
        {Qt::Key_A, Qt::NoModifier, Qt::NoButton, TKeyAction::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyActionFor(c.key, c.mods, c.buttons), c.want) << c.key << " " << int(c.mods);
}
