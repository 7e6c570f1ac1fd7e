// Private to platform/: the names an assistive client reads for the controls
// of a dialog built from its template, as a screen reader names a control
// from the label before it.
#pragma once

#include <vector>

#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/window/resources.h"

// A template's label and group box. Each takes the keyboard focus to the
// control after it only by a mnemonic of its own; without one it is no
// control's mnemonic label, which assistive clients are told as "labelled
// by" (the framework would make it that of the next control that takes the
// focus, a check box after a value too). The controls a label names, the
// dialog names itself (NameControls).
class TemplateLabel : public wxStaticText {
public:
    using wxStaticText::wxStaticText;

protected:
    bool GTKWidgetNeedsMnemonic() const override;
};

class TemplateGroupBox : public wxStaticBox {
public:
    using wxStaticBox::wxStaticBox;

protected:
    bool GTKWidgetNeedsMnemonic() const override;
};

// A control of the template and the window made for it (null: none).
struct BuiltControl {
    const ControlResource* resource;
    wxWindow* window;
};

// Names the dialog's controls (all of its template's, in its order):
// - each up-down, slider, field, list and drop-down list by the label or
//   group box before it in the template, over the drop-down lists, fields and
//   up-downs between (a row's drop-down list, field and up-down share their
//   label);
// - one with none before it in the template by the label placed before it
//   on the screen: just above it, or on its row just left of it;
// - each check box and radio button by its own text, as the toolkit names it
//   (no label labels it).
void NameControls(const std::vector<BuiltControl>& controls);
