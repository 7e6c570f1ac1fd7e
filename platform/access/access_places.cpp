// Boxes, clipping and the origins of a client's coordinates for the
// accessibility bridge (see access_places.h).
#include "platform/access/access_places.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <algorithm>

namespace a11y {

// Strict comparisons: boxes that only share an edge, or one with zero width or height, do not
// overlap; {0,0,10,10} and {10,0,5,5} give 10 < 10, false.
bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Each edge is clamped into the area on its own, so {-5,0,10,4} in {0,0,20,20} gives {0,0,5,4}; a
// box wholly right of the area gets left = right = 20, width 0.
Box Clip(const Box& box, const Box& area) {
    const int left = std::clamp(box.x, area.x, area.x + area.width);
    const int right = std::clamp(box.x + box.width, area.x, area.x + area.width);
    const int top = std::clamp(box.y, area.y, area.y + area.height);
    const int bottom = std::clamp(box.y + box.height, area.y, area.y + area.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Showing comes from Overlap on the unclipped box, so it agrees with whether the clipped box has
// any size.
Placed SeenIn(const Box& box, const Box& area) { return {Clip(box, area), Overlap(box, area)}; }

void WindowOrigin(GtkWidget* widget, int* x, int* y) {
    *x = *y = 0;
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    // Needs the top-level realized for a GdkWindow, where WindowCorner asks for it mapped.
    GdkWindow* window = top && gtk_widget_get_realized(top) ? gtk_widget_get_window(top) : nullptr;
    if (window) gdk_window_get_origin(window, x, y);
}

Box WindowCorner(GtkWidget* widget) {
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    GdkWindow* window = top && gtk_widget_get_mapped(top) ? gtk_widget_get_window(top) : nullptr;
    Box box;
    if (window) gdk_window_get_origin(window, &box.x, &box.y);
    return box;
}

void CoordOrigin(int coordType, AtkObject* parent, GtkWidget* widget, int* x, int* y) {
    *x = *y = 0;
    // Screen coordinates, and a parent that is no component, keep the origin at (0, 0).
    if (coordType == ATK_XY_WINDOW) {
        WindowOrigin(widget, x, y);
    } else if (coordType == ATK_XY_PARENT && parent && ATK_IS_COMPONENT(parent)) {
        gint width = 0, height = 0;
        // Only the parent's top-left on the screen is wanted; its size is dropped.
        atk_component_get_extents(ATK_COMPONENT(parent), x, y, &width, &height, ATK_XY_SCREEN);
    }
}

void ReportBox(const Box& screen, int coordType, AtkObject* parent, GtkWidget* widget, int* x, int* y, int* width,
               int* height) {
    int dx = 0, dy = 0;
    // The origin is subtracted: a screen x of 300 under a window origin of 100 is reported as 200.
    CoordOrigin(coordType, parent, widget, &dx, &dy);
    if (x) *x = screen.x - dx;
    if (y) *y = screen.y - dy;
    if (width) *width = screen.width;
    if (height) *height = screen.height;
}

void HiddenPlace(AtkObject* object, int* x, int* y, int coordType) {
    *x = *y = 0;
    if (coordType == ATK_XY_PARENT) return;  // where the parent on the screen begins, or its own hidden place
    AtkObject* shown = object ? atk_object_get_parent(object) : nullptr;
    // Walks up to the first showing ancestor, stopping at the application's root, which has no
    // place.
    for (; shown != nullptr; shown = atk_object_get_parent(shown)) {
        AtkStateSet* states = atk_object_ref_state_set(shown);
        const bool showing = states && atk_state_set_contains_state(states, ATK_STATE_SHOWING);
        // Each state set is released before the loop may stop.
        if (states) g_object_unref(states);
        if (showing || atk_object_get_role(shown) == ATK_ROLE_APPLICATION) break;
    }
    if (!shown || atk_object_get_role(shown) == ATK_ROLE_APPLICATION || !ATK_IS_COMPONENT(shown)) return;
    gint width = 0, height = 0;
    atk_component_get_extents(ATK_COMPONENT(shown), x, y, &width, &height, AtkCoordType(coordType));
}

Box ClientArea(wxWindow* window) {
    // The client area's top-left corner on the screen.
    const wxPoint p = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    return {p.x, p.y, size.x, size.y};
}

}  // namespace a11y
