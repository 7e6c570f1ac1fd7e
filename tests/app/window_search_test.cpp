// The program tests' window search against xdotool's own, on windows this
// test makes on its display: nested three deep, named in mixed case, one
// without a name, one unmapped and one whose _NET_WM_NAME differs from its
// WM_NAME. Every query lists the same windows in the same order.
#include "tests/app/program_fixture.h"
#include "tests/app/window_search.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // last: its macros (None, Status, ...) clash with other headers

namespace {

TEST(WindowSearchTest, ListsWhatXdotoolListsInItsOrder) {
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display to make windows on";
    const ::Window root = DefaultRootWindow(display);
    auto make = [&](::Window parent, const char* name, bool mapped) {
        const ::Window w = XCreateSimpleWindow(display, parent, 0, 0, 40, 40, 0, 0, 0);
        if (name != nullptr) XStoreName(display, w, name);
        if (mapped) XMapWindow(display, w);
        return w;
    };
    const ::Window a = make(root, "Alpha 1", true);
    make(root, "beta 1", true);
    const ::Window c = make(a, "Gamma 1", true);
    make(c, "delta 1", true);
    const ::Window hidden = make(root, "Hidden 1", false);
    make(hidden, "under hidden 1", true);  // mapped, but not viewable
    make(root, nullptr, true);
    const ::Window both = make(root, "wm name", true);
    XChangeProperty(display, both, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("net name"), 8);
    XSync(display, False);

    const struct {
        window_search::Query query;
        bool some;  // xdotool lists at least one window
    } cases[] = {
        {{"1"}, true},
        {{"1", true}, true},
        {{"1", false, 0}, false},
        {{"1", false, 1}, true},
        {{"1", true, 2}, true},
        {{"^alpha 1$"}, true},
        {{"^(Alpha|Beta) 1$|^Gamma"}, true},
        {{""}, true},
        {{"^$", true}, true},
        {{"^wm name$"}, true},
        {{"^net name$"}, false},
        {{"."}, true},
    };
    for (const auto& k : cases) {
        std::string command = "xdotool search";
        if (k.query.onlyVisible) command += " --onlyvisible";
        if (k.query.maxDepth >= 0) command += " --maxdepth " + std::to_string(k.query.maxDepth);
        command += " --name '" + k.query.nameRegex + "' 2>/dev/null";
        const std::string xdotool = Shell(command);
        std::string found;  // a line each, as xdotool prints them
        for (const std::string& id : window_search::Search(k.query)) found += (found.empty() ? "" : "\n") + id;
        EXPECT_EQ(found, xdotool) << command;
        EXPECT_EQ(!xdotool.empty(), k.some) << command;
    }
    XCloseDisplay(display);
}

}  // namespace
