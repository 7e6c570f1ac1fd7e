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
//   the row below it, nor above its group box's title; where no unit up to
//   three times the font's line pitch parts the rows, the rows keep the
//   font's own unit and each edge moves down as far as a control above it
//   needs, as edges move right across.
// A push button keeps its own width (its template width at the unit, or what
// it needs), the widest one's for a column of buttons (the same template
// columns), and does not stretch as edges move. It goes from its left edge;
// where its right edge is the right edge of a group box whose columns hold
// it, it ends where the box ends (a row of buttons under a box stays at the
// box's right); and a button on the same rows left of one so placed, with
// nothing between them and its own left edge lined up with no other
// control's, keeps its template gap to it, and so on along the row.
// The client area holds every control with a margin of 4 units.
//
// A bound (the room the screen has for the client area) caps the growth:
// across, labels that may end in an ellipsis get less than their text needs,
// all cut to one width but never below their template width at the font's
// unit, as far as the client area then fits; down, where the unit that parts
// the rows takes the client area past the bound, rows move down by edges
// instead if that keeps it lower.
#pragma once

#include <vector>

struct LayoutItem {
    int x = 0, y = 0, cx = 0, cy = 0;  // the template's rectangle, dialog units
    int needCx = 0, needCy = 0;        // the least size the control needs, pixels
    bool group = false;                // a group box: holds the controls inside its rectangle
    int titleCy = 0;                   // a group box: the height of its title, pixels
    bool ownWidth = false;             // a push button: its own width (see above)
    bool label = false;                // its text may widen the unit for all
    // A label whose text may end in an ellipsis: under a bound it may get
    // less than needCx, never less than its template width at the font's unit.
    bool shortens = false;
    // A closed drop-down list: the template's height is the open list's; the
    // box centres on the band of 14 units below the template's top.
    bool closedBand = false;
};

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The most room the client area may take, pixels; 0: no bound that way.
struct LayoutBound {
    int cx = 0, cy = 0;
};

struct TemplateLayout {
    std::vector<LayoutRect> rects;  // one per item, in order
    int clientCx = 0, clientCy = 0;
    int unitX64 = 0, unitY64 = 0;   // the units used, 64ths of a pixel per dialog unit
    int marginCx = 0, marginCy = 0;  // the margin kept beyond the rightmost and the lowest control, pixels
};

TemplateLayout LayOutTemplate(const std::vector<LayoutItem>& items, int templateCx, int templateCy, int baseCx,
                              int baseCy, LayoutBound bound = {});
