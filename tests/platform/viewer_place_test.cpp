// The help viewer's place beside a dialog: the pure arithmetic, on a 1280 x
// 800 work area (one that leaves a 30-pixel panel at the top, once), with
// dialogs and buttons whose places are worked out by hand. The viewer's
// least size is 400 x 300 throughout.
#include <gtest/gtest.h>

#include <vector>

#include "platform/help/viewer_place.h"

namespace {

TEST(ViewerPlaceTest, TheViewerStandsBesideTheDialogOrClearOfItsButtons) {
    const PlaceRect screen{0, 0, 1280, 800};
    // Each case names its situation and gives the work area, the viewer's wanted size, and the
    // dialog and its buttons as x, y, width, height. The last field is the expected rectangle. For
    // example, in the first case the dialog spans 200..500 across and down. The viewer goes at x
    // 500, its right edge, and at y 200 + 300/2 - 400/2 = 150, centred on it.
    const struct {
        const char* name;
        PlaceRect area;
        PlaceSize viewer;
        PlaceRect dialog;
        std::vector<PlaceRect> buttons;
        PlaceRect placed;
    } cases[] = {
        {"room on the right only: right of it, centred on it down", screen, {600, 400}, {200, 200, 300, 300},
         {{400, 460, 80, 24}}, {500, 150, 600, 400}},
        {"room on the left only: left of it", screen, {600, 400}, {700, 200, 300, 300}, {{900, 460, 80, 24}},
         {100, 150, 600, 400}},
        {"room on both sides: right of it", screen, {350, 400}, {400, 200, 300, 300}, {{600, 460, 80, 24}},
         {700, 150, 350, 400}},
        {"beside a dialog at the top: moved down onto the screen", screen, {600, 400}, {200, 0, 300, 300},
         {{400, 260, 80, 24}}, {500, 0, 600, 400}},
        {"room only above: above it, centred across", screen, {600, 380}, {100, 400, 1080, 300},
         {{1080, 660, 80, 24}}, {340, 20, 600, 380}},
        {"room only below a dialog under a panel: below it", {0, 30, 1280, 770}, {600, 400}, {300, 30, 500, 300},
         {{700, 300, 80, 24}}, {250, 330, 600, 400}},
        {"no room, buttons at the bottom right: the corner that covers the least of the dialog", screen, {700, 500},
         {300, 150, 700, 560}, {{770, 670, 100, 28}, {880, 670, 100, 28}}, {0, 0, 700, 500}},
        {"no room, a column of buttons on the right: left of the buttons, over the least of the dialog", screen,
         {800, 550}, {200, 120, 900, 600},
         {{1000, 130, 90, 28}, {1000, 170, 90, 28}, {1000, 210, 90, 28}, {1000, 250, 90, 28}, {1000, 690, 90, 28}},
         {0, 0, 800, 550}},
        {"no place of its size clear of a row of buttons: 6 px shorter, above them", screen, {714, 480},
         {356, 253, 559, 269}, {{692, 474, 98, 34}, {800, 474, 98, 34}}, {566, 0, 714, 474}},
        {"buttons all over the dialog: the largest room clear of them, below the middle ones and left of the last",
         screen, {714, 480}, {236, 187, 800, 401},
         {{400, 195, 150, 30}, {566, 297, 85, 34}, {566, 331, 85, 34}, {930, 500, 98, 34}, {930, 540, 98, 34}},
         {0, 365, 714, 435}},
        {"no room clear of the buttons holds the least size: its own size, over the least of them", screen,
         {700, 500}, {0, 0, 1280, 700}, {{0, 250, 1280, 300}}, {290, 300, 700, 500}},
    };
    // In "room only above", the dialog's top is 400, so y is 400 - 380 = 20. x is 100 + 1080/2 -
    // 600/2 = 340. In the "6 px shorter" case, the buttons' top at 474 caps the height at 474
    // instead of 480, and x is 1280 - 714 = 566.
    for (const auto& c : cases) {
        // Tags a failure with the case's name, since every case runs under this one test.
        SCOPED_TRACE(c.name);
        // {400, 300} is the least size the viewer may be cut to when no place of its own size is
        // clear of the buttons.
        const PlaceRect v = PlaceBesideDialog(c.viewer, {400, 300}, c.area, c.dialog, c.buttons);
        EXPECT_EQ(v.x, c.placed.x);
        EXPECT_EQ(v.y, c.placed.y);
        EXPECT_EQ(v.width, c.placed.width);
        EXPECT_EQ(v.height, c.placed.height);
    }
}

// A viewer larger than the work area is cut to it and lies on it.
TEST(ViewerPlaceTest, AViewerLargerThanTheWorkAreaLiesOnIt) {
    // The 1400 x 900 viewer is cut to the area's 1280 x 770 and put at the area's corner (0, 30),
    // so it starts below the 30-pixel panel and not at the screen's top.
    const PlaceRect v = PlaceBesideDialog({1400, 900}, {400, 300}, {0, 30, 1280, 770}, {100, 100, 400, 300}, {});
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 30);
    EXPECT_EQ(v.width, 1280);
    EXPECT_EQ(v.height, 770);
}

}  // namespace
