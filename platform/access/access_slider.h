// What an assistive client reads of a dialog's slider: the number the user
// reads for its position (on a label beside it), where the dialog gives one,
// in place of the position the toolkit's scale reports.
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

// From now on, slider (the toolkit's scale of a dialog's slider, or the box
// holding it) reads, as its value and its range, the number the user reads
// for its position: shown(position), rising or falling with the position (a
// time in milliseconds for a buffer's length in frames, say). A client's
// value moves it to the position that shows the number nearest to it.
void ReadSliderAs(GtkWidget* slider, std::function<int(int position)> shown);

// The same, the number shown offset plus the position, or offset less it
// where reversed (a vertical slider whose label shows the most at its top).
void ReadSliderAs(GtkWidget* slider, int offset, bool reversed);
