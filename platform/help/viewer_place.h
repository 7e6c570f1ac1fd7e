// Where the help viewer stands when a dialog asks for it, as pure arithmetic:
// no toolkit calls, so every case can be checked without a display.
//
// The viewer lies wholly on the screen's work area and covers none of the
// dialog's buttons, Close among them (without a window manager nothing would
// bring the dialog back in front of it). It keeps its size where it can: it
// stands beside the dialog where the work area has room for it there, so that
// the whole dialog shows; where it has none, it goes where it covers the
// least of the dialog. Where no place of its size is clear of the buttons, it
// takes the largest size, down to its least, that some place clear of them
// holds; and where none holds even that, it keeps its size and covers the
// least of the buttons. Among places alike it takes the nearest to the
// dialog, left or right of it before above or below it, and of those the one
// whose middle is nearest the dialog's (beside the dialog, centred on it down
// as far as the work area allows); right of it before left, and below it
// before above, where both are alike.
#pragma once

#include <vector>

struct PlaceRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PlaceSize {
    int width = 0, height = 0;
};

// The viewer's frame, at most `wanted` and at least `least` in size (as far
// as the work area allows), for a dialog's frame at `dialog` with its push
// buttons at `buttons`, on the work area `area`; screen coordinates.
PlaceRect PlaceBesideDialog(PlaceSize wanted, PlaceSize least, const PlaceRect& area,
                            const PlaceRect& dialog, const std::vector<PlaceRect>& buttons);
