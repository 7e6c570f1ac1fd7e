// Private to platform/: where a dialog template's controls go on the screen.
// Dialog units become pixels through the base units of the font the dialogs
// draw with, measured as the templates' own system measures them (4
// horizontal units are one average character width, 8 vertical units one
// character height). Each control then gets at least what the toolkit needs
// to draw it whole: its least size, its text (also texts the dialog puts in
// it later, when it says so beforehand), a closed drop-down list's chosen
// entry, an up-down beside a field that still shows its widest value, a list
// view's columns (each heading whole before the list is scrolled). The
// template's relative layout holds while they grow (platform/window/template_layout.h),
// and the client area grows to hold every control, as far as the screen has
// room for the dialog: past that, labels end in an ellipsis.
#pragma once

#include <memory>
#include <vector>

#include <wx/wx.h>

#include "platform/window/resources.h"

class wxListCtrl;
class wxSpinButton;

// The dialog font's base units in pixels: the average width of its letters
// and its character height.
struct DialogBaseUnits {
    int cx;
    int cy;
};
// The font every dialog and its controls draw with.
wxFont DialogFont();
// Measured once from DialogFont() (the toolkit must be up).
DialogBaseUnits GetDialogBaseUnits();
// The base units of a font on the screen.
DialogBaseUnits MeasureDialogBaseUnits(const wxFont& font);

// The least width of a list view's column: its whole heading.
int ColumnWidthForHeading(wxListCtrl* list, const wxString& heading);
// A column width the program gives in pixels of the templates' own font (an
// average letter 6 pixels wide), in pixels of the dialog font.
int ColumnWidthInDialogFont(int width);

// The room a dialog's client area has on the screen it is on: the screen's
// work area less the window manager's frame (at least 10 x 40 pixels).
wxSize RoomOnScreen(wxWindow* dialog);
// A dialog moved wholly onto the screen it is on, as far as it fits.
void KeepOnScreen(wxWindow* dialog);
// A window of the toolkit's own that the window layer does not size (the
// file chooser, which sizes itself from its saved size or the font) kept to
// the work area of the screen it is on, as the program's dialogs are: when it
// shows, and again whenever its size changes, it is cut to the room
// RoomOnScreen gives a dialog and moved wholly onto the work area by the size
// it got. Moved only (by a user or a window manager, partly off the screen
// too), it stays where it was moved.
void KeepToolkitWindowOnScreen(wxWindow* window);

// The layout of one dialog's controls. Controls are added in template
// order; Apply() measures them, places them and sizes the client area.
class DialogLayout : public std::enable_shared_from_this<DialogLayout> {
public:
    DialogLayout(wxWindow* dialog, const DialogResource* res) : dialog_(dialog), res_(res) {}

    void Add(wxWindow* w, const ControlResource& c);
    // An up-down on the right edge of its buddy field: the pair takes the
    // field's template place, the field keeps room for its widest value.
    void AddSpinOnBuddy(wxSpinButton* spin, wxWindow* field);
    // A text the program will show in a control later: room for it now.
    void KeepRoomFor(wxWindow* w, const wxString& text);
    // Measures, places and sizes the client area to hold every control,
    // within the room on the screen (labels past it end in an ellipsis). A
    // client size the program set is kept where the controls allow it (they
    // keep the layout's margin to the right and bottom edges); list boxes
    // and list views (their rows scroll) are then cut back, keeping their
    // margins too, and one with no control beyond it across or down grows
    // that way with a larger client area, filling it up to its margins. A
    // list box with no control below it shows whole rows down to its
    // margin: the client area takes the height of the nearest whole rows.
    void Apply();
    // A control's text changed: places again if the control no longer holds
    // it, and puts the dialog back on the screen.
    void TextChanged(wxWindow* w);

private:
    struct Control {
        wxWindow* window;
        ControlResource res;
        wxSpinButton* spin = nullptr;  // an up-down on this field's right edge
        std::vector<wxString> texts;   // texts to keep room for
        wxRect placed;                 // where the last layout put it
        bool programPlaced = false;    // the program has moved it since: it stays
    };
    struct View {
        wxWindow* window;
        wxRect rect;
        bool growsAcross = false;  // no control right of it on its rows
        bool growsDown = false;    // no control below it in its columns
    };
    Control* Find(wxWindow* w);
    void FitViews();

    wxWindow* dialog_;
    const DialogResource* res_;
    std::vector<Control> controls_;
    std::vector<View> views_;
    wxSize laidOut_{-1, -1};  // the client size the last Apply set
    wxSize programClient_{-1, -1};  // the client size the program set, if it did
    wxSize fullClient_{0, 0};  // the client size that holds every control whole
    bool sizeHandler_ = false;
};
