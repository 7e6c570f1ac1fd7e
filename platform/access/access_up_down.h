// What an assistive client reads of a dialog's up-down (the toolkit's spin
// button beside a text field). The toolkit's up-down keeps a range one wider at
// each end than the field takes (see ShowSpin in platform/window/dialog_state.h), so
// its own accessible object reports that wider range; an up-down given to
// ReportUpDown reports instead the range the dialog keeps and the toolkit's
// value (which the dialog keeps at the number the field shows), each moved by
// a shift where the user reads the position counted from another base (a
// label "Split #1" for position 0), as its value and as its text. A client
// that sets the value steps the up-down to it as the user's steps would (the
// dialog's step handler decides).
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

// From now on, spin is reported as the up-down whose step routine is stepBy
// (called with the change a client asks for, in positions).
void ReportUpDown(GtkWidget* spin, std::function<void(int delta)> stepBy);
// The range the dialog keeps for spin (lower..upper, either way round) and
// the shift between a position and the number the user reads.
void SetUpDownRange(GtkWidget* spin, int lower, int upper, int shift);
