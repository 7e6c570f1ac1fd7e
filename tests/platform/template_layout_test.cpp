// Template rectangles laid out at a font: the pure arithmetic, with figures
// worked out by hand for fonts whose base units are 6 x 13 (where a template
// unit is 1.5 pixels across and 1.625 down) and 8 x 16 (2 by 2).
#include <gtest/gtest.h>

#include <vector>

#include "platform/template_layout.h"

namespace {

LayoutItem Item(int x, int y, int cx, int cy, int needCx = 0, int needCy = 0) {
    LayoutItem it;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.needCx = needCx;
    it.needCy = needCy;
    return it;
}

LayoutItem Label(int x, int y, int cx, int cy, int needCx) {
    LayoutItem it = Item(x, y, cx, cy, needCx);
    it.label = true;
    return it;
}

bool Overlap(const LayoutRect& a, const LayoutRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

TEST(TemplateLayoutTest, WhatNeedsNoMoreLiesWhereTheBaseUnitsPutIt) {
    // 8 x 16: two pixels a unit either way; 6 x 13 rounds as the dialog
    // units do, (u * 6 + 2) / 4 and (u * 13 + 4) / 8.
    const std::vector<LayoutItem> items = {Item(7, 7, 50, 14, 10, 10), Item(61, 9, 30, 8)};
    const TemplateLayout big = LayOutTemplate(items, 100, 40, 8, 16);
    EXPECT_EQ(big.rects[0].x, 14);
    EXPECT_EQ(big.rects[0].y, 14);
    EXPECT_EQ(big.rects[0].width, 100);
    EXPECT_EQ(big.rects[0].height, 28);
    EXPECT_EQ(big.rects[1].x, 122);
    EXPECT_EQ(big.clientCx, 200);
    EXPECT_EQ(big.clientCy, 80);
    const TemplateLayout small = LayOutTemplate(items, 100, 40, 6, 13);
    EXPECT_EQ(small.rects[1].x, (61 * 6 + 2) / 4);
    EXPECT_EQ(small.rects[1].width, (91 * 6 + 2) / 4 - (61 * 6 + 2) / 4);
    EXPECT_EQ(small.rects[1].y, (9 * 13 + 4) / 8);
    EXPECT_EQ(small.clientCy, (40 * 13 + 4) / 8);
}

TEST(TemplateLayoutTest, ALabelThatNeedsMoreWidensTheUnitThenPushesWhatLiesRightOfIt) {
    // Two rows: a label at 7 and a field at 60 each. The first label needs
    // 130 px where its 50 units give 100 at 8 x 16.
    std::vector<LayoutItem> items = {Label(7, 7, 50, 8, 130), Item(60, 5, 40, 12),  //
                                     Label(7, 27, 20, 8, 10), Item(60, 25, 40, 12)};
    TemplateLayout l = LayOutTemplate(items, 110, 45, 8, 16);
    // 130 px over 50 units: the unit grows to 2.6 px, within the cap of 3.
    EXPECT_EQ(l.unitX64, (130 * 64 + 49) / 50);
    EXPECT_GE(l.rects[0].width, 130);
    EXPECT_EQ(l.rects[1].x, l.rects[3].x) << "the fields' left edges still line up";
    EXPECT_EQ(l.rects[0].x, l.rects[2].x);
    EXPECT_GE(l.rects[1].x, l.rects[0].x + l.rects[0].width);

    // Beyond half again the unit stops growing; the label's right edge moves
    // instead, and every edge right of it as far.
    items[0].needCx = 300;
    l = LayOutTemplate(items, 110, 45, 8, 16);
    EXPECT_EQ(l.unitX64, 8 * 16 * 3 / 2);
    EXPECT_EQ(l.rects[0].width, 300);
    EXPECT_EQ(l.rects[1].x, l.rects[0].x + 300 + (60 - 57) * 3);
    EXPECT_EQ(l.rects[3].x, l.rects[1].x);
    EXPECT_GE(l.clientCx, l.rects[1].x + l.rects[1].width);
}

TEST(TemplateLayoutTest, RowsGrowUntilTallControlsNoLongerReachIntoTheRowBelow) {
    // Drop-down lists 16 units apart, each 34 px high closed: at 6 x 13 the
    // rows are 26 px apart, so the unit grows to the least that parts them.
    std::vector<LayoutItem> items;
    for (int row = 0; row < 4; ++row) {
        LayoutItem combo = Item(10, 10 + 16 * row, 80, 100, 80, 34);
        combo.closedBand = true;
        items.push_back(combo);
    }
    const TemplateLayout l = LayOutTemplate(items, 100, 80, 6, 13);
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_EQ(l.rects[i].height, 34);
        EXPECT_LE(l.rects[i].y + 34, l.rects[i + 1].y);
    }
    // The least such unit: one 64th less and two rows touch.
    bool touches = false;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        const int unit = l.unitY64 - 1;
        const int c0 = ((2 * items[i].y + 14) * unit + 64) >> 7, c1 = ((2 * items[i + 1].y + 14) * unit + 64) >> 7;
        touches = touches || (c0 - 17 + 34 > c1 - 17);
    }
    EXPECT_TRUE(touches);
    EXPECT_GT(l.unitY64, 13 * 8);
}

TEST(TemplateLayoutTest, AGroupBoxHoldsWhatItHeldBelowItsTitle) {
    LayoutItem group = Label(5, 5, 90, 40, 40);
    group.group = true;
    group.titleCy = 20;  // a title taller than the 8 units above its first row
    const std::vector<LayoutItem> items = {group, Item(10, 12, 40, 10, 0, 16), Item(10, 26, 40, 10, 0, 16)};
    const TemplateLayout l = LayOutTemplate(items, 100, 50, 8, 16);
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_GE(l.rects[i].y, l.rects[0].y + 20);
        EXPECT_LE(l.rects[i].y + l.rects[i].height, l.rects[0].y + l.rects[0].height);
        EXPECT_FALSE(Overlap(l.rects[1], l.rects[2]));
    }
}

TEST(TemplateLayoutTest, APushButtonKeepsItsOwnWidthWhenEdgesBesideItMove) {
    // A label above the buttons pushes the edge between them; the buttons
    // move, neither stretches.
    LayoutItem ok = Item(40, 30, 30, 14, 20, 0), cancel = Item(75, 30, 30, 14, 20, 0);
    ok.ownWidth = cancel.ownWidth = true;
    const std::vector<LayoutItem> items = {Label(7, 7, 66, 8, 300), ok, cancel};
    const TemplateLayout l = LayOutTemplate(items, 110, 50, 8, 16);
    const int width = (30 * l.unitX64 + 32) >> 6;
    EXPECT_EQ(l.rects[1].width, width);
    EXPECT_EQ(l.rects[2].width, width);
    EXPECT_GE(l.rects[2].x, l.rects[0].x + 300);
}
