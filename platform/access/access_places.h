// Where the accessible objects of the bridge stand on the screen, in the
// coordinates a client asks for (an AtkCoordType: the screen's, the top-level
// window's, or the parent object's), and where one stands that is not drawn.
// Every place the bridge reports is made here from a box on the screen.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _AtkObject AtkObject;
class wxWindow;

namespace a11y {

// A rectangle, on the screen unless said otherwise.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// True when some of each box lies in the other.
bool Overlap(const Box& a, const Box& b);

// The part of `box` inside `area`; when none of it is, an empty box at the
// edge of `area` nearest to it.
Box Clip(const Box& box, const Box& area);

// A box seen through an area: the part of it there, and whether any is.
struct Placed {
    Box box;
    bool showing = false;
};
Placed SeenIn(const Box& box, const Box& area);

// The screen's origin of the top-level window holding the widget; (0, 0)
// while that window has none.
void WindowOrigin(GtkWidget* widget, int* x, int* y);

// Where an object of a widget not on the screen (a page of a notebook not
// shown) stands: an empty box at the corner of its top-level window while
// that window is mapped, at the screen's otherwise.
Box WindowCorner(GtkWidget* widget);

// Where the origin of the coordinates `coordType` lies on the screen for an
// object of `widget` whose parent object is `parent`: the top-level window's
// origin, the parent's place, or the screen's corner.
void CoordOrigin(int coordType, AtkObject* parent, GtkWidget* widget, int* x, int* y);

// A box on the screen told in the coordinates `coordType` (any output may be
// null).
void ReportBox(const Box& screen, int coordType, AtkObject* parent, GtkWidget* widget, int* x, int* y, int* width,
               int* height);

// Where an accessible object that is not on the screen is, in the
// coordinates `coordType`: where its nearest ancestor on the screen begins
// (relative to its parent: at the parent's origin). Its size is none.
void HiddenPlace(AtkObject* object, int* x, int* y, int coordType);

// A framework window's client area on the screen.
Box ClientArea(wxWindow* window);

}  // namespace a11y
