// Private to platform/: what a dialog keeps of its controls, shared by the
// dialog core (platform/window/dialog.cpp), its control wrappers
// (platform/window/dialog_controls.cpp), its data exchange (platform/window/data_exchange.cpp)
// and its input (platform/window/dialog_input.cpp): the toolkit control of each id,
// the up-downs' buddies, ranges and positions, the wrappers handed out, and
// the layout; how an up-down's toolkit value follows the dialog's position;
// and how a field's text is read as an integer.
#pragma once

#include <wx/spinbutt.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/dialog_layout.h"
#include "platform/window/resources.h"

struct CDialog::DialogImpl {
    // An up-down's range and position, as the dialog keeps them.
    struct Spin {
        int lower = 0, upper = 100, pos = 0;
        int readOffset = 0;  // the number a user reads for a position, less the position
        int Clamp(int64_t v) const {
            return int(std::clamp<int64_t>(v, std::min(lower, upper), std::max(lower, upper)));
        }
    };
    const DialogResource* res = nullptr;
    std::map<int, wxWindow*> controls;
    std::map<int, int> buddyOf;  // spin id -> buddy id
    std::map<int, Spin> spins;
    std::map<int, std::unique_ptr<CControl>> wrappers;
    std::vector<CControl*> bound;
    std::shared_ptr<DialogLayout> layout;
    wxPoint placedAt;  // where the dialog was put before it initialised
};

// The toolkit's up-down (GTK's spin button) has a value of its own: it steps
// it before it reports the step, and never takes it past its range, where it
// greys the arrow. The dialog keeps the position; the toolkit's value only
// follows it, inside a range one wider at each end than the dialog's, so that
// either arrow can always be clicked and each click reaches the dialog as one
// step in its direction (a step starts from the number in the buddy, which
// the user may have typed past either end). The toolkit's value is the
// number the buddy shows, brought into the dialog's range (the position when
// the buddy holds none, or there is no buddy): what an assistive client reads
// as the up-down's value, with the dialog's range (platform/access/access_up_down.h).
void ShowSpin(wxSpinButton* s, const CDialog::DialogImpl::Spin& st, std::optional<int> shown = std::nullopt);

// The toolkit's up-down is an entry too, hidden in the dialog, and takes the
// keyboard when its arrows are clicked: what the user then types goes into
// that hidden entry, and when the up-down loses the keyboard (Tab, a click
// elsewhere) it reads that text as its new value, which reaches the dialog as
// one more step. Here the up-down never reads a value from that text; and an
// up-down beside its field (a text field) never takes the keyboard: its field
// takes it wherever the toolkit would give it to the up-down, and Tab passes
// the up-down by, so that a number typed after a click on an arrow goes into
// the field. An up-down without a field (null) still takes the keyboard, for
// its arrow keys.
void KeepTypingOutOfUpDown(wxSpinButton* s, wxWindow* field);

// The integer a field's text holds, as the dialog manager reads it: white
// space around it, an optional sign, decimal digits, and no more than an int
// holds; false for any other text.
bool ParseInt(const std::string& text, int& out);
