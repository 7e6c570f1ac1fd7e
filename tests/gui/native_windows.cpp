// The toolkit's windows as the X server has them: kept out of
// native_windows.h, so that Xlib's macros reach no test.
#include "tests/gui/native_windows.h"

#include <gdk/gdkx.h>

namespace native {

unsigned long XWindowOf(GtkWindow* window) {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window));
    return w != nullptr ? gdk_x11_window_get_xid(w) : 0;
}

std::vector<unsigned long> StackingTopFirst() {
    std::vector<unsigned long> order;
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return order;
    for (unsigned i = count; i-- > 0;) order.push_back(children[i]);  // the server lists them bottom first
    if (children) XFree(children);
    return order;
}

}  // namespace native
