// The seek-bar preview's coalescing rule and the popup's place, as tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "widgets/seekpreviewpopup.h"
#include "player/seekpreview.h"

namespace {

// R: the pointer rests at Ms (expect Start); F: the running picture is done (expect
// Show, and Start as the next one); L: the pointer leaves; I: the item changes.
struct Step {
    char Op;
    qint32 Ms = 0;
    std::optional<qint32> Start = std::nullopt;
    bool Show = false;
};

// The steps of one case build on each other: each expectation depends on the state left by the
// steps before it, so order matters.
struct Case {
    const char *Name;
    std::vector<Step> Steps;
};

} // namespace

TEST(PreviewQueue, TheNewestRequestWins)
{
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {"an idle queue starts at once", {{'R', 1000, 1000}, {'F', 0, none, true}}},
        {"requests while one runs: only the newest waits",
         {{'R', 1000, 1000}, {'R', 2000, none}, {'R', 3000, none}, {'F', 0, 3000, true}, {'F', 0, none, true}}},
        {"back to the running position: nothing waits",
         {{'R', 1000, 1000}, {'R', 2000, none}, {'R', 1000, none}, {'F', 0, none, true}}},
        {"the position already shown is not made again",
         {{'R', 1000, 1000}, {'F', 0, none, true}, {'R', 1000, none}, {'R', 1500, 1500}}},
        {"back to an earlier picture while another runs: made again",
         {{'R', 1000, 1000}, {'F', 0, none, true}, {'R', 2000, 2000}, {'R', 1000, none}, {'F', 0, 1000, true}}},
        {"leaving the bar: the running picture is not shown, nothing waits",
         {{'R', 1000, 1000}, {'R', 2000, none}, {'L'}, {'F', 0, none, false}, {'R', 3000, 3000}}},
        {"back at the same place after leaving: made again",
         {{'R', 1000, 1000}, {'F', 0, none, true}, {'L'}, {'R', 1000, 1000}, {'F', 0, none, true}}},
        {"back while the old hover's picture is still running: it waits, then runs",
         {{'R', 1000, 1000}, {'L'}, {'R', 1000, none}, {'F', 0, 1000, false}, {'F', 0, none, true}}},
        {"the item changes: the old item's picture is not shown",
         {{'R', 1000, 1000}, {'R', 2000, none}, {'I'}, {'R', 500, none}, {'F', 0, 500, false}, {'F', 0, none, true}}},
        {"the item changes with nothing running: the same position is made again",
         {{'R', 1000, 1000}, {'F', 0, none, true}, {'I'}, {'R', 1000, 1000}}},
        {"a finish with nothing running changes nothing", {{'F', 0, none, false}, {'R', 1000, 1000}}},
    };
    for (const Case &c : cases) {
        // A fresh queue for each case, so no running, waiting or shown position carries over from
        // the previous one.
        TPreviewQueue queue;
        int index = 0;
        for (const Step &step : c.Steps) {
            const std::string where = std::string(c.Name) + ", step " + std::to_string(index++);
            switch (step.Op) {
            case 'R':
                // With 1000 running, requests for 2000 and then 3000 both return nullopt, and the
                // later finish hands out 3000, so 2000 is never made.
                EXPECT_EQ(queue.Request(step.Ms), step.Start) << where;
                break;
            case 'F': {
                // Called once and kept, because the call itself moves the queue on: a waiting
                // position becomes the running one.
                const TPreviewQueue::TFinish finish = queue.Finished();
                EXPECT_EQ(finish.Show, step.Show) << where;
                // Next does not depend on Show. After R 1000, L, R 1000, the finish gives Show
                // false yet Next 1000: the old hover's picture is dropped and the same position is
                // made again.
                EXPECT_EQ(finish.Next, step.Start) << where;
                break;
            }
            case 'L':
                queue.Leave();
                break;
            case 'I':
                // Forgets the shown position too, so asking for 1000 again starts it instead of
                // returning nullopt.
                queue.ItemChanged();
                break;
            }
        }
    }
}

TEST(PreviewPopup, SitsCentredAboveThePointerInsideTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    // Half the width is 98, so an anchor at x 600 gives a left edge of 502; 700 - 6 - 130 gives
    // the top, 564.
    const QSize size(196, 130);
    struct {
        QPoint Anchor;
        QPoint Want;
    } cases[] = {
        {{600, 700}, {502, 564}},  // centred, 6 px above the bar
        {{20, 700}, {0, 564}},     // at the left edge
        {{1360, 700}, {1170, 564}},// at the right edge
        {{600, 100}, {502, 124}},  // no room above: below the bar (bottom 118)
    };
    // The anchor's y is the bar's top and 18 its height here. At x 1360 the centred left edge
    // would be 1262, so it is held to 1366 - 196 = 1170. At y 100 the top would be -36, so the
    // popup goes to 118 + 6 = 124.
    for (const auto &c : cases)
        EXPECT_EQ(SeekPreviewPosition(screen, c.Anchor, c.Anchor.y() + 18, size), c.Want) << c.Anchor.x();
}
