// Where a dialog template's controls go at a given font, as pure arithmetic:
// no toolkit calls, so every case can be checked without a display.
//
// The template gives each control a rectangle in dialog units; the font
// gives the base units (an average letter width, a line height). The toolkit
// adds what each control needs at the least: the width of its text, the
// height of its frame. The layout keeps the template's relative order (left
// edges that line up still line up, what stood right of or below a control
// still does, a group box still holds what it held) and gives each control
// what it needs:
// - across, the unit grows for all controls alike as far as labels need it
//   (at most half again), then each edge moves right as far as a control
//   left of it needs, pushing every edge beyond it as far;
// - down, the unit grows for all rows alike until no control reaches into
//   the row below it, nor above its group box's title.
// The client area holds every control with a margin of 4 units.
#pragma once

#include <vector>

struct LayoutItem {
    int x = 0, y = 0, cx = 0, cy = 0;  // the template's rectangle, dialog units
    int needCx = 0, needCy = 0;        // the least size the control needs, pixels
    bool group = false;                // a group box: holds the controls inside its rectangle
    int titleCy = 0;                   // a group box: the height of its title, pixels
    bool ownWidth = false;             // a push button: its own width, from its left edge
    bool label = false;                // its text may widen the unit for all
    // A closed drop-down list: the template's height is the open list's; the
    // box centres on the band of 14 units below the template's top.
    bool closedBand = false;
};

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct TemplateLayout {
    std::vector<LayoutRect> rects;  // one per item, in order
    int clientCx = 0, clientCy = 0;
    int unitX64 = 0, unitY64 = 0;   // the units used, 64ths of a pixel per dialog unit
};

TemplateLayout LayOutTemplate(const std::vector<LayoutItem>& items, int templateCx, int templateCy, int baseCx,
                              int baseCy);
