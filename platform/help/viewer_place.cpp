// The help viewer's place beside a dialog: see viewer_place.h. The room clear
// of the buttons is searched as the rectangles whose edges are the work
// area's and the buttons' edges and that hold no part of a button; in each,
// the viewer takes the size the room allows, and the places tried line it up
// with the room's or the dialog's edges or centre it on the dialog, across
// and down. The best of them by the order the header gives.
#include "platform/help/viewer_place.h"

#include <algorithm>
#include <tuple>

namespace {

long long Covered(const PlaceRect& a, const PlaceRect& b) {
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Onto [from, from + room) for a length that fits it.
int Onto(int at, int length, int from, int room) { return std::max(from, std::min(at, from + room - length)); }

// The gap between two spans, 0 where they meet or overlap.
int Gap(int a, int aLength, int b, int bLength) { return std::max({0, b - (a + aLength), a - (b + bLength)}); }

// How a place ranks, smaller first, field by field: the buttons it covers,
// the larger size, the dialog it covers, its gap to the dialog, not beside
// the dialog across, its middle's distance from the dialog's; then right of
// the dialog's middle before left, below before above.
using Score = std::tuple<long long, long long, long long, int, bool, long long, bool, bool>;

Score Rank(const PlaceRect& v, const PlaceRect& dialog, const std::vector<PlaceRect>& buttons) {
    long long onButtons = 0;
    for (const PlaceRect& b : buttons) onButtons += Covered(v, b);
    const bool across = v.x >= dialog.x + dialog.width || v.x + v.width <= dialog.x;
    const long long dx = 2LL * v.x + v.width - (2LL * dialog.x + dialog.width);
    const long long dy = 2LL * v.y + v.height - (2LL * dialog.y + dialog.height);
    return {onButtons,
            -1LL * v.width * v.height,
            Covered(v, dialog),
            Gap(v.x, v.width, dialog.x, dialog.width) + Gap(v.y, v.height, dialog.y, dialog.height),
            !across,
            dx * dx + dy * dy,
            dx < 0,
            dy < 0};
}

struct Best {
    PlaceRect place;
    Score score;
    bool found = false;
    void Try(const PlaceRect& v, const PlaceRect& dialog, const std::vector<PlaceRect>& buttons) {
        const Score s = Rank(v, dialog, buttons);
        if (!found || s < score) {
            place = v;
            score = s;
            found = true;
        }
    }
};

// The places of a w x h viewer in the room, lined up with the room's edges
// (and the buttons', at its full size) or the dialog's, or centred on it.
void TryIn(const PlaceRect& room, int w, int h, const PlaceRect& dialog, const std::vector<PlaceRect>& buttons,
           bool alongButtons, Best& best) {
    std::vector<int> xs = {dialog.x + dialog.width, dialog.x - w, dialog.x + (dialog.width - w) / 2, room.x,
                           room.x + room.width - w};
    std::vector<int> ys = {dialog.y + dialog.height, dialog.y - h, dialog.y + (dialog.height - h) / 2, room.y,
                           room.y + room.height - h};
    if (alongButtons)
        for (const PlaceRect& b : buttons) {
            xs.push_back(b.x + b.width);
            xs.push_back(b.x - w);
            ys.push_back(b.y + b.height);
            ys.push_back(b.y - h);
        }
    for (const int x : xs)
        for (const int y : ys)
            best.Try({Onto(x, w, room.x, room.width), Onto(y, h, room.y, room.height), w, h}, dialog, buttons);
}

}  // namespace

PlaceRect PlaceBesideDialog(PlaceSize wanted, PlaceSize least, const PlaceRect& area,
                            const PlaceRect& dialog, const std::vector<PlaceRect>& buttons) {
    const int w = std::min(wanted.width, area.width), h = std::min(wanted.height, area.height);
    const int leastW = std::min(least.width, w), leastH = std::min(least.height, h);
    std::vector<int> xs = {area.x, area.x + area.width}, ys = {area.y, area.y + area.height};
    for (const PlaceRect& b : buttons) {
        for (const int x : {b.x, b.x + b.width}) xs.push_back(std::clamp(x, area.x, area.x + area.width));
        for (const int y : {b.y, b.y + b.height}) ys.push_back(std::clamp(y, area.y, area.y + area.height));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Best best;
    for (size_t l = 0; l < xs.size(); ++l)
        for (size_t r = l + 1; r < xs.size(); ++r)
            for (size_t t = 0; t < ys.size(); ++t)
                for (size_t b = t + 1; b < ys.size(); ++b) {
                    const PlaceRect room{xs[l], ys[t], xs[r] - xs[l], ys[b] - ys[t]};
                    if (room.width < leastW || room.height < leastH) continue;
                    bool clear = true;
                    for (const PlaceRect& button : buttons) clear = clear && Covered(room, button) == 0;
                    if (clear)
                        TryIn(room, std::min(w, room.width), std::min(h, room.height), dialog, buttons, false, best);
                }
    // No room clear of the buttons holds the least size: the viewer's own
    // size, over the least of them.
    if (!best.found) TryIn(area, w, h, dialog, buttons, true, best);
    return best.place;
}
