// What an assistive client reads of a dialog's slider: the number the user
// reads for its position (on a label beside it), where the dialog gives one,
// in place of the position the toolkit's scale reports.
#pragma once

typedef struct _GtkWidget GtkWidget;

// From now on, slider (the toolkit's scale of a dialog's slider) reads, as
// its value and its range, the number the user reads for its position:
// offset plus the position, or offset less it where reversed (a vertical
// slider whose label shows the most at its top). A client's value moves it
// to the position that shows that number.
void ReadSliderAs(GtkWidget* slider, int offset, bool reversed);
