// The windows of the test's display whose name matches a pattern, found as
// `xdotool search --name` finds them, but through one connection to the
// display that this process keeps: a test that waits for a window looks for
// it every 50 ms, and a shell and an xdotool started for each look cost
// about 30 ms of processor time each, which the programs under test then lack.
//
// Same list, same order: every window from the root down (the root at depth
// 0, its children at 1, ...; all of one window's children are looked at
// before any of their own), its name the WM_NAME property (none: the empty
// name), matched by the POSIX extended regular expression with case ignored.
// Window ids are the decimal strings xdotool prints.
#pragma once

#include <string>
#include <vector>

namespace window_search {

struct Query {
    std::string nameRegex;
    bool onlyVisible = false;  // --onlyvisible: mapped and viewable
    int maxDepth = -1;         // --maxdepth: -1 for every depth
};

// The ids of the matching windows; empty when the display (DISPLAY) cannot be
// opened or the pattern does not compile.
std::vector<std::string> Search(const Query& query);

// True when the window is among those the query finds.
bool Finds(const Query& query, const std::string& window);

}  // namespace window_search
