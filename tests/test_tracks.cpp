// Subtitle style texts and the track items of a menu, without a window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <memory>

#include "app/accessibility.h"
#include "playlist/tracks.h"
#include "testsupport.h"

TEST(SubtitleStyle, ColourTextIsAlphaThenRedGreenBlue)
{
    // The settings value reads BBGGRR.
    const std::pair<quint32, const char *> cases[] = {
        {0xFFFFFF, "FFFFFFFF"}, {0x0000FF, "FFFF0000"}, {0xFF0000, "FF0000FF"}, {0x00FF00, "FF00FF00"},
        {0x000000, "FF000000"}, {0x123456, "FF563412"}, {0x00000A, "FF0A0000"},
    };
    for (const auto &[bgr, text] : cases)
        EXPECT_EQ(SubtitleColorText(bgr), text) << std::hex << bgr;
}

TEST(SubtitleStyle, SevenOptionsInOrder)
{
    EXPECT_EQ(SubtitleStyleOptions("Arial", 20, 0xFFFFFF),
              QStringList({"sub-ass-override=force", "sub-color=#FFFFFFFF", "sub-shadow-color=#000000",
                           "sub-font=Arial", "sub-bold=yes", "sub-font-size=40", "sub-pos=95"}));
    const QStringList red = SubtitleStyleOptions("Times New Roman", 12, 0x0000FF);
    EXPECT_EQ(red[1], "sub-color=#FFFF0000");
    EXPECT_EQ(red[3], "sub-font=Times New Roman");
    EXPECT_EQ(red[5], "sub-font-size=24");
    EXPECT_EQ(SubtitleStyleOptions("Times New Roman", 12, 0xFF0000)[1], "sub-color=#FF0000FF");
}

TEST(SubtitleStyle, FontFamilyLosesQtsFoundrySuffix)
{
    // Qt names a family that several foundries offer "Family [foundry]"; fontconfig (and
    // so libmpv) knows only "Family". Brackets anywhere else belong to the name.
    const std::pair<const char *, const char *> cases[] = {
        {"Nimbus Mono PS [urw]", "Nimbus Mono PS"},
        {"Nimbus Mono PS [UKWN]", "Nimbus Mono PS"},
        {"C059 [URW ]", "C059"},
        {"Family[foundry]", "Family"},
        {"  Nimbus Sans [urw]  ", "Nimbus Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"Times New Roman", "Times New Roman"},
        {"Font [Beta] Sans", "Font [Beta] Sans"},
        {"[urw] Sans", "[urw] Sans"},
        {"Odd [a] [b]", "Odd [a]"},
        {"Odd []", "Odd []"},
        {"[urw]", "[urw]"},
        {"Unclosed [urw", "Unclosed [urw"},
        {"", ""},
    };
    for (const auto &[qt, family] : cases)
        EXPECT_EQ(FontconfigFamily(QString::fromLatin1(qt)), QString::fromLatin1(family)) << qt;
    // What is sent to libmpv is the plain family.
    EXPECT_EQ(SubtitleStyleOptions("Nimbus Mono PS [urw]", 20, 0xFFFFFF)[3], "sub-font=Nimbus Mono PS");
}

TEST(SubtitleStyle, ColourConversionBothWays)
{
    EXPECT_EQ(ColorFromBgr(0xFF0000), QColor(Qt::blue));
    EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(BgrFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    for (quint32 v : {0u, 0xFFFFFFu, 0x123456u, 0xA0B0C0u})
        EXPECT_EQ(BgrFromColor(ColorFromBgr(v)), v);
}

TEST(TrackItems, NamelessItemsAreTrackItemsDesignedOnesAreNot)
{
    QWidget owner;
    QMenu menu(&owner);
    auto *load = new QAction("Load from file", &owner);
    load->setObjectName("actionSubtitlesLoadFile");
    auto *sep = new QAction(&owner);
    sep->setSeparator(true);
    sep->setObjectName("separatorSubtitlesTracks");
    menu.addAction(load);
    menu.addAction(sep);

    QAction *a = AppendTrackItem(&menu, 3, "English");
    QAction *b = AppendTrackItem(&menu, 5, "ger");
    EXPECT_EQ(a->parent(), &menu);
    {
        // A title's "&" is shown, not taken as a mnemonic marker.
        QMenu other;
        EXPECT_EQ(DisplayedCaption(AppendTrackItem(&other, 1, "Q&A")->text()), QStringLiteral("Q&A"));
    }
    EXPECT_TRUE(a->objectName().isEmpty());
    EXPECT_TRUE(a->isCheckable());
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(TrackItemIndex(a), 3);
    EXPECT_EQ(TrackItemIndex(b), 5);
    EXPECT_EQ(TrackItemIndex(load), -1);
    EXPECT_EQ(TrackItems(&menu), QList<QAction *>({a, b}));

    // The check mark moves; choosing the checked item again keeps it.
    CheckTrackItem(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    CheckTrackItem(a);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    a->setChecked(false); // what a click on a checked item does before its handler runs
    CheckTrackItem(a);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(load->isChecked());

    RemoveTrackItems(&menu);
    EXPECT_EQ(menu.actions(), QList<QAction *>({load, sep}));
    EXPECT_TRUE(TrackItems(&menu).isEmpty());
}
