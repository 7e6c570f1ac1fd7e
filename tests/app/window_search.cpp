// window_search.h through Xlib. Compiled on its own: Xlib's macros (None,
// Status, ...) clash with other headers.
#include "tests/app/window_search.h"

#include <regex.h>

#include <algorithm>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_search {
namespace {

// The connection to the display DISPLAY names, kept from one search to the
// next and opened again when DISPLAY names another (or none).
::Display* Connection() {
    static ::Display* display = nullptr;
    static std::string opened;
    const char* name = std::getenv("DISPLAY");
    const std::string wanted = name != nullptr ? name : "";
    if (display != nullptr && wanted == opened) return display;
    if (display != nullptr) XCloseDisplay(display);
    display = wanted.empty() ? nullptr : XOpenDisplay(wanted.c_str());
    opened = wanted;
    return display;
}

// A window may be destroyed while it is looked at: the request about it then
// fails, and the window is taken as one without name, children or place on
// the screen, rather than ending the test as Xlib's default handler would.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

class Walk {
public:
    Walk(::Display* display, const regex_t& pattern, const Query& query)
        : display_(display), pattern_(pattern), query_(query) {}

    void From(::Window root) {
        Check(root);
        if (query_.maxDepth != 0) LookUnder(root, 1);
    }
    std::vector<std::string> found;

private:
    void LookUnder(::Window window, int depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
        const std::vector<::Window> list(children, children + count);
        if (children != nullptr) XFree(children);
        for (::Window child : list) Check(child);
        if (query_.maxDepth >= 0 && depth >= query_.maxDepth) return;
        for (::Window child : list) LookUnder(child, depth + 1);
    }
    void Check(::Window window) {
        if (query_.onlyVisible) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) return;
        }
        std::string name;
        XTextProperty text{};
        if (XGetWMName(display_, window, &text) && text.value != nullptr) {
            name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
            XFree(text.value);
        }
        if (regexec(&pattern_, name.c_str(), 0, nullptr, 0) == 0) found.push_back(std::to_string(window));
    }

    ::Display* display_;
    const regex_t& pattern_;
    const Query& query_;
};

}  // namespace

std::vector<std::string> Search(const Query& query) {
    ::Display* display = Connection();
    if (display == nullptr) return {};
    regex_t pattern;
    if (regcomp(&pattern, query.nameRegex.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) return {};
    const auto previous = XSetErrorHandler(IgnoreError);
    Walk walk(display, pattern, query);
    walk.From(DefaultRootWindow(display));
    XSync(display, False);  // errors of the last requests come in before the handler goes
    XSetErrorHandler(previous);
    regfree(&pattern);
    return walk.found;
}

bool Finds(const Query& query, const std::string& window) {
    const std::vector<std::string> ids = Search(query);
    return std::find(ids.begin(), ids.end(), window) != ids.end();
}

}  // namespace window_search
