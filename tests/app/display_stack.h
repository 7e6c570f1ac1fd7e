// The virtual display's top-level windows as the X server keeps them, read
// through Xlib: their stacking order, top first (the display has no window
// manager, which would restack them), with their titles, and the screen's
// size. Window ids are the decimal strings xdotool gives. Include this header
// last: Xlib's macros (None, Status, ...) clash with other headers.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace display_stack {

struct TopLevel {
    std::string id;     // decimal, as xdotool prints it
    std::string title;  // empty when it has none
    bool shown = false;  // mapped and viewable
};

// Every top-level window, top first; empty when the display cannot be opened.
inline std::vector<TopLevel> TopLevelsTopFirst() {
    std::vector<TopLevel> windows;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return windows;
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        // XQueryTree lists the children bottom first.
        for (unsigned i = count; i-- > 0;) {
            TopLevel w;
            w.id = std::to_string(children[i]);
            XWindowAttributes a{};
            w.shown = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable;
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name != nullptr) w.title = name;
            if (name != nullptr) XFree(name);
            windows.push_back(std::move(w));
        }
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return windows;
}

// Where a window lies in the stacking order, top first; -1 when not listed.
inline int StackingPlace(const std::string& window) {
    if (window.empty()) return -1;
    const std::vector<TopLevel> windows = TopLevelsTopFirst();
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].id == window) return static_cast<int>(i);
    }
    return -1;
}

// The shown top-level windows, top first, a line each: "id \"title\"".
inline std::string DescribeShown() {
    std::string text;
    for (const TopLevel& w : TopLevelsTopFirst()) {
        if (w.shown) text += w.id + " \"" + w.title + "\"\n";
    }
    return text;
}

// The screen's size in pixels; false when the display cannot be opened.
inline bool ScreenSize(int& width, int& height) {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    return true;
}

}  // namespace display_stack
