// Template 241, the MIDI controllers dialog: three columns of twelve rows
// (label, controller number, up-down) in the custom set's group box, the
// usage radios below, "Close" and "Help".
#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "res/templates.h"

// Builds the template anew on each call and returns it by value; the controls are appended in the
// order listed.
DialogResource MidiControllersTemplate() {
    using K = ControlKind;
    DialogResource d{IDD_MIDI_CONTROLLERS, "MorvelCanopy I MIDI controllers", 0, 0, 376, 268,
                     DS_CAPTION | DS_SYSMENU | DS_MODALFRAME, {}};
    auto& c = d.controls;
    c.push_back({K::GroupBox, IDC_MIDI_CTL_GROUP, "Custom MIDI controller set", 7, 7, 362, 198});
    // Columns start 120 apart (x = 14, 134, 254), and each gets two headings: column 2, for
    // example, uses IDC_MIDI_CTL_HEADING + 4 and + 5.
    for (int col = 0; col < 3; ++col) {
        const int x = 14 + col * 120;
        c.push_back({K::Static, IDC_MIDI_CTL_HEADING + 2 * col, "Knob of Morvel Canopy", x, 20, 72, 8});
        c.push_back({K::Static, IDC_MIDI_CTL_HEADING + 2 * col + 1, "controller", x + 76, 20, 36, 8});
        for (int r = 0; r < 12; ++r) {
            // row runs 0..35 across the columns, so each label, edit and spin id is its base plus
            // row. The last row is at y = 32 + 11 * 14 = 186, inside the group box that ends at 7
            // + 198 = 205.
            const int row = col * 12 + r, y = 32 + r * 14;
            c.push_back({K::Static, IDC_MIDI_CTL_LABEL + row, "", x, y + 3, 72, 8});
            c.push_back({K::Edit, IDC_MIDI_CTL_EDIT + row, "", x + 76, y, 36, 12, CS_NUMBER});
            // The spin sits at x + 112, directly right of the 36-wide edit that starts at x + 76.
            c.push_back({K::Spin, IDC_MIDI_CTL_SPIN + row, "", x + 112, y, 10, 12,
                         CS_AUTOBUDDY | CS_ALIGNRIGHT | CS_ARROWKEYS | CS_SETBUDDYINT | CS_NOTHOUSANDS});
        }
    }
    c.push_back({K::GroupBox, IDC_STATIC, "Contollers usage", 7, 210, 250, 46});
    // The two radios lie between this CS_GROUP and the next one, on Close.
    c.push_back({K::Radio, IDC_MIDI_CTL_FACTORY, "Use factory defaults for all knobs (recommended)", 14, 222, 236, 10, CS_GROUP});
    c.push_back({K::Radio, IDC_MIDI_CTL_CUSTOM, "Use custom controller set", 14, 238, 236, 10});
    c.push_back({K::DefPushButton, IDOK, "Close", 296, 216, 66, 14, CS_GROUP});
    c.push_back({K::PushButton, IDC_MIDI_CTL_HELP, "Help", 296, 238, 66, 14});
    return d;
}
