// Template rectangles laid out at a font: the pure arithmetic, on small
// templates whose rectangles are worked out by hand. Fonts: 8 x 16 base
// units, where a template unit is 2 pixels either way, and 6 x 13, where it
// is 1.5 across and 1.625 down; a unit of u/64 pixels puts template
// coordinate d at d * u / 64 pixels, rounded to the nearest (halves up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/template_layout.h"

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

// Which part of a rectangle a case checks: across, down or both.
struct Expected {
    int x = -1, width = -1, y = -1, height = -1;
};

void ExpectRect(const TemplateLayout& l, size_t i, Expected e, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_LT(i, l.rects.size());
    const LayoutRect& r = l.rects[i];
    if (e.x >= 0) {
        EXPECT_EQ(r.x, e.x) << "left edge";
    }
    if (e.width >= 0) {
        EXPECT_EQ(r.width, e.width) << "width";
    }
    if (e.y >= 0) {
        EXPECT_EQ(r.y, e.y) << "top edge";
    }
    if (e.height >= 0) {
        EXPECT_EQ(r.height, e.height) << "height";
    }
}

}  // namespace

TEST(TemplateLayoutTest, WhatNeedsNoMoreLiesWhereTheBaseUnitsPutIt) {
    const std::vector<LayoutItem> items = {Item(7, 7, 50, 14, 10, 10), Item(61, 9, 30, 8)};
    // 8 x 16: every coordinate doubled; the client area is the template's.
    const TemplateLayout big = LayOutTemplate(items, 100, 40, 8, 16);
    ExpectRect(big, 0, {14, 100, 14, 28}, "field at 8 x 16");
    ExpectRect(big, 1, {122, 60, 18, 16}, "label at 8 x 16");
    EXPECT_EQ(big.clientCx, 200);
    EXPECT_EQ(big.clientCy, 80);
    EXPECT_EQ(big.marginCx, 8);
    EXPECT_EQ(big.marginCy, 8);
    // 6 x 13: 61 units are 91.5 px (92), 91 are 136.5 (137); 9 units down
    // are 14.625 (15), 17 are 27.625 (28); the template's 100 x 40 are 150
    // x 65.
    const TemplateLayout small = LayOutTemplate(items, 100, 40, 6, 13);
    ExpectRect(small, 1, {92, 45, 15, 13}, "label at 6 x 13");
    // 7 and 57 across are 10.5 and 85.5 (11 and 86); 7 and 21 down 11.375
    // and 34.125 (11 and 34).
    ExpectRect(small, 0, {11, 75, 11, 23}, "field at 6 x 13");
    EXPECT_EQ(small.clientCx, 150);
    EXPECT_EQ(small.clientCy, 65);
}

TEST(TemplateLayoutTest, ALabelThatNeedsMoreWidensTheUnitThenPushesWhatLiesRightOfIt) {
    // Two rows: a label at 7 and a field at 60 each. The first label needs
    // 130 px where its 50 units give 100 at 8 x 16.
    std::vector<LayoutItem> items = {Label(7, 7, 50, 8, 130), Item(60, 5, 40, 12),  //
                                     Label(7, 27, 20, 8, 10), Item(60, 25, 40, 12)};
    TemplateLayout l = LayOutTemplate(items, 110, 45, 8, 16);
    // 130 px over 50 units is 2.6 px a unit: 166.4/64, taken up to 167/64
    // (2.609), under the cap of 3. At 167/64: 7 units are 18.3 px (18), 57
    // are 148.7 (149), 60 are 156.6 (157), 100 are 260.9 (261), 27 are 70.4
    // (70).
    EXPECT_EQ(l.unitX64, 167);
    ExpectRect(l, 0, {18, 131}, "long label");
    ExpectRect(l, 1, {157, 104}, "field beside it");
    ExpectRect(l, 2, {18, 52}, "short label");
    ExpectRect(l, 3, {157, 104}, "field beside the short label");

    // Beyond half again the unit stops growing (3 px a unit); the label's
    // right edge moves instead, to 21 + 300, and every edge right of it as
    // far: the fields' left edges keep their 3 units (9 px) beyond it, the
    // fields their 40 units (120 px), the client area its 10 units beyond.
    items[0].needCx = 300;
    l = LayOutTemplate(items, 110, 45, 8, 16);
    EXPECT_EQ(l.unitX64, 192);
    ExpectRect(l, 0, {21, 300}, "long label at the cap");
    ExpectRect(l, 1, {330, 120}, "field pushed right");
    ExpectRect(l, 3, {330, 120}, "field of the short label's row, in line");
    ExpectRect(l, 2, {21, 60}, "short label at the cap");
    EXPECT_EQ(l.clientCx, 480);
}

TEST(TemplateLayoutTest, RowsGrowUntilTallControlsNoLongerReachIntoTheRowBelow) {
    // Drop-down lists 16 units apart, each 34 px high closed, at 6 x 13: the
    // rows need 34 px each, 2.125 px a unit (136/64). Each box centres on
    // its band's middle, 7 units below its top: 17, 33, 49 and 65 units,
    // which at 136/64 are 36.1, 70.1, 104.1 and 138.1 px, rounded 36, 70,
    // 104, 138; the boxes start 17 px above. At 135/64 the middles round to
    // 36, 70 and 103: the second box would reach 1 px into the third.
    std::vector<LayoutItem> items;
    for (int row = 0; row < 4; ++row) {
        LayoutItem combo = Item(10, 10 + 16 * row, 80, 100, 80, 34);
        combo.closedBand = true;
        items.push_back(combo);
    }
    const TemplateLayout l = LayOutTemplate(items, 100, 80, 6, 13);
    EXPECT_EQ(l.unitY64, 136);
    const int tops[] = {19, 53, 87, 121};
    for (size_t i = 0; i < items.size(); ++i) ExpectRect(l, i, {-1, -1, tops[i], 34}, "box " + std::to_string(i));
    // The template's 80 units are 170 px.
    EXPECT_EQ(l.clientCy, 170);
}

TEST(TemplateLayoutTest, AGroupBoxHoldsWhatItHeldBelowItsTitle) {
    // A title 20 px high over the 7 units between the box's top (5) and its
    // first row (12), at 8 x 16: the rows grow until 12 units round to at
    // least 20 px below 5 units. At 179/64 (2.797 px) 5 units are 13.98 (14)
    // and 12 are 33.56 (34); at 178/64, 12 units are 33.375 (33).
    LayoutItem group = Label(5, 5, 90, 40, 40);
    group.group = true;
    group.titleCy = 20;
    const std::vector<LayoutItem> items = {group, Item(10, 12, 40, 10, 0, 16), Item(10, 26, 40, 10, 0, 16)};
    const TemplateLayout l = LayOutTemplate(items, 100, 50, 8, 16);
    EXPECT_EQ(l.unitY64, 179);
    // 22, 26, 36, 45 units: 61.5 (62), 72.7 (73), 100.7 (101), 125.9 (126).
    ExpectRect(l, 0, {10, 180, 14, 112}, "group box");
    ExpectRect(l, 1, {20, 80, 34, 28}, "first row");
    ExpectRect(l, 2, {20, 80, 73, 28}, "second row");
}

TEST(TemplateLayoutTest, APushButtonKeepsItsOwnWidthWhenEdgesBesideItMove) {
    // A label above the buttons needs 300 px: at the cap of 3 px a unit its
    // right edge (73 units) moves from 219 to 21 + 300 = 321, and the edge
    // at 75 with it, to 327. The buttons keep their own 30 units (90 px):
    // OK stays at 40 units (120 px), Cancel moves to 327; neither stretches.
    LayoutItem ok = Item(40, 30, 30, 14, 20, 0), cancel = Item(75, 30, 30, 14, 20, 0);
    ok.ownWidth = cancel.ownWidth = true;
    const std::vector<LayoutItem> items = {Label(7, 7, 66, 8, 300), ok, cancel};
    const TemplateLayout l = LayOutTemplate(items, 110, 50, 8, 16);
    ExpectRect(l, 0, {21, 300}, "label");
    ExpectRect(l, 1, {120, 90}, "OK");
    ExpectRect(l, 2, {327, 90}, "Cancel");
    // The template's right edge, 5 units beyond Cancel's: 417 + 15.
    EXPECT_EQ(l.clientCx, 432);
}

LayoutItem Button(int x, int y, int cx, int cy, int needCx) {
    LayoutItem it = Item(x, y, cx, cy, needCx);
    it.ownWidth = true;
    return it;
}

LayoutItem Group(int x, int y, int cx, int cy) {
    LayoutItem it = Item(x, y, cx, cy);
    it.group = true;
    return it;
}

TEST(TemplateLayoutTest, AColumnOfPushButtonsTakesTheWidestOnesWidth) {
    // OK and Cancel in one column (40..70 units), Cancel needing 80 px where
    // the 30 units give 60 at 8 x 16; a field right of them at 75. The
    // buttons' right edge moves to 80 + 80 = 160, the field's left edge 5
    // units (10 px) beyond; OK takes Cancel's width, not its own 60.
    const std::vector<LayoutItem> items = {Button(40, 5, 30, 14, 20), Button(40, 25, 30, 14, 80),
                                           Item(75, 5, 25, 14)};
    const TemplateLayout l = LayOutTemplate(items, 110, 45, 8, 16);
    ExpectRect(l, 0, {80, 80}, "OK");
    ExpectRect(l, 1, {80, 80}, "Cancel");
    ExpectRect(l, 2, {170, 50}, "field");
    EXPECT_EQ(l.clientCx, 240);
}

// A group box (5..105 units) holding a field (10..100) that needs fieldNeed
// pixels; below it Close (75..105) and, under Close, Help, their right edges
// on the box's; Controllers beside Help at 45..70, 5 units left of it. Help
// needs 80 px, more than its 30 units (60 px at 8 x 16); the others 40.
std::vector<LayoutItem> BoxWithButtons(int fieldNeed) {
    return {Group(5, 5, 100, 40), Item(10, 10, 90, 14, fieldNeed), Button(75, 50, 30, 14, 40),
            Button(75, 68, 30, 14, 80), Button(45, 68, 25, 14, 40)};
}
enum { kBox, kField, kClose, kHelp, kControllers };

TEST(TemplateLayoutTest, PushButtonsUnderAGroupBoxEndWhereTheBoxEnds) {
    const struct {
        const char* what;
        int fieldNeed;
        Expected box, field, close, help, controllers;
        int clientCx;
    } cases[] = {
        // The field needs no more: the column of buttons (80 px, Help's
        // width) moves the right edge at 105 units to 150 + 80 = 230 px, the
        // box's with it. Close and Help start at 150 either way, Controllers
        // at its own 45 units (90 px), 10 px left of them.
        {"a field that needs no more", 0, {10, 220}, {20, 180}, {150, 80}, {150, 80}, {90, 50}, 240},
        // The field needs 300 px: its right edge (100 units) moves to 20 +
        // 300 = 320, the box's to 330. Close and Help end there, from 250;
        // Controllers keeps its 5 units (10 px) to Help: 190..240. Left
        // where their left edges go (150 and 90 px) they would end 80 px
        // short of the box.
        {"a field that needs more", 300, {10, 320}, {20, 300}, {250, 80}, {250, 80}, {190, 50}, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TemplateLayout l = LayOutTemplate(BoxWithButtons(c.fieldNeed), 110, 90, 8, 16);
        EXPECT_EQ(l.unitX64, 128);
        ExpectRect(l, kBox, c.box, "group box");
        ExpectRect(l, kField, c.field, "field");
        ExpectRect(l, kClose, c.close, "Close");
        ExpectRect(l, kHelp, c.help, "Help");
        ExpectRect(l, kControllers, c.controllers, "Controllers");
        EXPECT_EQ(l.clientCx, c.clientCx);
    }
}

TEST(TemplateLayoutTest, AButtonBesideOneThatEndsWithTheBoxFollowsItOnlyWhereNothingHoldsItBack) {
    // BoxWithButtons with a field needing 300 px: at 2 px a unit the box
    // ends at 330 px, Help (80 px) starts at 250.
    const struct {
        const char* what;
        int controllersX;
        std::vector<LayoutItem> more;
        Expected controllers;
    } cases[] = {
        // Controllers at 10..35 units, its left edge on the field's (10
        // units, 20 px): it stays there, 50 px wide.
        {"its left edge lines up with the field's", 10, {}, {20, 50}},
        // Controllers at 30..55, a label at 58..72 units on its rows: the
        // label stands between it and Help, and it stays at 30 units (60 px).
        {"a label stands between them", 30, {Item(58, 71, 14, 8)}, {60, 50}},
        // A group box around Controllers and Help (42..105 units) stands
        // between nothing: Controllers keeps its 10 px to Help, 190..240.
        {"a group box holds both", 45, {Group(42, 66, 63, 20)}, {190, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LayoutItem> items = BoxWithButtons(300);
        items[kControllers].x = c.controllersX;
        items.insert(items.end(), c.more.begin(), c.more.end());
        const TemplateLayout l = LayOutTemplate(items, 110, 90, 8, 16);
        ExpectRect(l, kHelp, {250, 80}, "Help");
        ExpectRect(l, kControllers, c.controllers, "Controllers");
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_LE(l.rects[i].x + l.rects[i].width + l.marginCx, l.clientCx) << "item " << i << " past the margin";
        }
    }
}

TEST(TemplateLayoutTest, AControlThatReachesOverAnothersLeftEdgeEndsWhereThatOneBegins) {
    // A label from 7 to 67 units on the rows of a field at 50: in the
    // template the label reaches 17 units over the field's left edge. At 8
    // x 16 the field starts at 100 px.
    const struct {
        const char* what;
        int labelNeed;
        Expected label, field;
        int clientCx;
    } cases[] = {
        // Needing 60 px, the label ends at the field's left edge (14 + 86),
        // not at its own template edge (134), over the field.
        {"a label that needs less than the room before the field", 60, {14, 86}, {100, 80}, 200},
        // Needing 100 px, more than the 86 before the field: the field starts
        // after it, at 114, and every edge beyond moves as far (14 px).
        {"a label that needs more than the room before the field", 100, {14, 100}, {114, 80}, 214},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LayoutItem> items = {Label(7, 9, 60, 8, c.labelNeed), Item(50, 7, 40, 12)};
        const TemplateLayout l = LayOutTemplate(items, 100, 30, 8, 16);
        ExpectRect(l, 0, c.label, "label");
        ExpectRect(l, 1, c.field, "field");
        EXPECT_EQ(l.clientCx, c.clientCx);
        EXPECT_LE(l.rects[0].x + l.rects[0].width, l.rects[1].x) << "the label reaches over the field";
    }
}

TEST(TemplateLayoutTest, RowsThatNoUnitPartsMoveDownAsEdgesMoveRight) {
    // Two fields 6 units apart, each on a band of 4 units but 40 px high: at
    // 8 x 16 no unit up to 3 times the font's (6 px) parts them (at 6 px the
    // first, centred on 24..48, spans 16..56; the second starts at 52). The
    // rows keep 2 px a unit and each edge moves down: the first field's
    // bottom edge (8 units) to 8 + 40 = 48 px, the second's top (10) 2 units
    // below it, at 52, its bottom to 92, the client area 6 units beyond, 104.
    const std::vector<LayoutItem> items = {Item(10, 4, 40, 4, 0, 40), Item(10, 10, 40, 4, 0, 40)};
    const TemplateLayout l = LayOutTemplate(items, 60, 20, 8, 16);
    EXPECT_EQ(l.unitY64, 128);
    ExpectRect(l, 0, {20, 80, 8, 40}, "first field");
    ExpectRect(l, 1, {20, 80, 52, 40}, "second field");
    EXPECT_EQ(l.clientCy, 104);
}

TEST(TemplateLayoutTest, ABoundShortensLabelsAndKeepsTheClientAreaWithinIt) {
    // A label at 5..35 units that needs 400 px, a field at 40..55, a 60-unit
    // template, at 8 x 16 under a bound of 160 px across.
    const struct {
        const char* what;
        bool widensUnit;
        int unitX64;
        Expected label, field;
    } cases[] = {
        // At 2 px a unit a label of n px puts the template's right edge at
        // 60 + n: n = 100 fills the 160 px.
        {"a label that leaves the unit alone", false, 128, {10, 100}, {120, 30}},
        // A label that widens the unit for all: at 80 px the unit is 80 px
        // over 30 units, 171/64 (2.67 px; 5, 35, 40, 55 and 60 units are 13,
        // 94, 107, 147 and 160 px); at 81 px it would be 173/64, and the 60
        // units 162 px.
        {"a label that widens the unit", true, 171, {13, 81}, {107, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutItem label = Item(5, 5, 30, 8, 400);
        label.label = c.widensUnit;
        label.shortens = true;
        const std::vector<LayoutItem> items = {label, Item(40, 4, 15, 12)};
        const TemplateLayout l = LayOutTemplate(items, 60, 20, 8, 16, {160, 0});
        EXPECT_EQ(l.unitX64, c.unitX64);
        ExpectRect(l, 0, c.label, "label");
        ExpectRect(l, 1, c.field, "field");
        EXPECT_EQ(l.clientCx, 160);
        // Unbounded, it takes what it needs.
        const TemplateLayout whole = LayOutTemplate(items, 60, 20, 8, 16);
        EXPECT_GE(whole.rects[0].width, 400);
    }

    // A label that may not shorten keeps its need, bound or not; nor does a
    // shortening label go below its template width (30 units, 60 px) when
    // the bound is tighter than the template itself.
    LayoutItem label = Item(5, 5, 30, 8, 400);
    const TemplateLayout kept = LayOutTemplate({label, Item(40, 4, 15, 12)}, 60, 20, 8, 16, {160, 0});
    ExpectRect(kept, 0, {10, 400}, "a label that does not shorten");
    label.shortens = true;
    const TemplateLayout tight = LayOutTemplate({label, Item(40, 4, 15, 12)}, 60, 20, 8, 16, {100, 0});
    ExpectRect(tight, 0, {10, 60}, "a label under a bound below the template");
    EXPECT_EQ(tight.clientCx, 120);
}

TEST(TemplateLayoutTest, ABoundDownMovesRowsByEdgesWhereThatKeepsTheDialogLower) {
    // A field 40 px high on a band of 4 units (4..8), two rows of 4 units
    // below it at 10 and 16, a 24-unit template, at 8 x 16. Unbounded the
    // rows grow until the centred field clears the row at 10: at 311/64 px a
    // unit (4.86) 4, 8, 10 and 14 units round to 19, 39, 49 and 68 px, and
    // the field, 20 px grown to 40, spans 9..49; at 310/64 the row at 10
    // units starts at 48. The client area is 24 units, 117 px.
    const std::vector<LayoutItem> items = {Item(10, 4, 40, 4, 0, 40), Item(10, 10, 40, 4), Item(10, 16, 40, 4)};
    const TemplateLayout grown = LayOutTemplate(items, 60, 24, 8, 16);
    EXPECT_EQ(grown.unitY64, 311);
    ExpectRect(grown, 0, {-1, -1, 9, 40}, "tall field, rows grown");
    ExpectRect(grown, 1, {-1, -1, 49, 19}, "row below it, rows grown");
    EXPECT_EQ(grown.clientCy, 117);
    // Within 100 px: the rows keep 2 px a unit and move down below the field
    // (8..48): the next rows at 52..60 and 64..72, the client area at 80.
    const TemplateLayout bounded = LayOutTemplate(items, 60, 24, 8, 16, {0, 100});
    EXPECT_EQ(bounded.unitY64, 128);
    ExpectRect(bounded, 0, {-1, -1, 8, 40}, "tall field, rows moved");
    ExpectRect(bounded, 1, {-1, -1, 52, 8}, "row below it, moved");
    ExpectRect(bounded, 2, {-1, -1, 64, 8}, "last row, moved");
    EXPECT_EQ(bounded.clientCy, 80);
}
