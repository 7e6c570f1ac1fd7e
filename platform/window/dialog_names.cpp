// The dialogs' controls named as a screen reader names them (see
// dialog_names.h), through the accessibility bridge.
#include "platform/window/dialog_names.h"

#include <algorithm>

#include <wx/window.h>

#include "platform/access/access_labels.h"

namespace {

// Kinds of control that a label names.
bool NamedByALabel(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::Spin:
        case ControlKind::Slider:
        case ControlKind::ListView:
        case ControlKind::ListBox:
        case ControlKind::ComboBox: return true;
        default: return false;
    }
}

GtkWidget* Widget(wxWindow* w) { return static_cast<GtkWidget*>(w->GetHandle()); }

// In dialog units: how far from a control a label placed before it may end,
// and the height of a row of controls (a field's, a closed drop-down list's;
// a list's template height is its open height).
constexpr int kReach = 12;
constexpr int kRow = 14;

// The label of some text placed just before control `c` on the screen:
// above it and overlapping it across, or on its first row and left of it;
// the nearest, null when none is within reach.
wxWindow* LabelPlacedBefore(const std::vector<BuiltControl>& controls, const ControlResource& c) {
    wxWindow* nearest = nullptr;
    int nearestGap = kReach + 1;
    for (const BuiltControl& b : controls) {
        const ControlResource& l = *b.resource;
        if (l.kind != ControlKind::Static || !b.window || l.text.empty()) continue;
        const bool across = l.x < c.x + c.cx && l.x + l.cx > c.x;
        const bool onRow = l.y < c.y + std::min(c.cy, kRow) && l.y + l.cy > c.y;
        int gap = kReach + 1;
        if (across && l.y + l.cy <= c.y + 1) gap = std::max(c.y - (l.y + l.cy), 0);
        else if (onRow && l.x + l.cx <= c.x + 1) gap = std::max(c.x - (l.x + l.cx), 0);
        if (gap < nearestGap) {
            nearest = b.window;
            nearestGap = gap;
        }
    }
    return nearest;
}

// True when the label's text marks a mnemonic ("&" before a character other
// than "&").
bool HasMnemonic(const wxString& text) { return wxControl::FindAccelIndex(text) != wxNOT_FOUND; }

}  // namespace

bool TemplateLabel::GTKWidgetNeedsMnemonic() const {
    return HasMnemonic(GetLabel()) && wxStaticText::GTKWidgetNeedsMnemonic();
}

bool TemplateGroupBox::GTKWidgetNeedsMnemonic() const {
    return HasMnemonic(GetLabel()) && wxStaticBox::GTKWidgetNeedsMnemonic();
}

void NameControls(const std::vector<BuiltControl>& controls) {
    wxWindow* label = nullptr;  // the label or group box naming the controls after it
    for (const BuiltControl& b : controls) {
        const ControlKind kind = b.resource->kind;
        if (kind == ControlKind::Static || kind == ControlKind::GroupBox) {
            label = b.window;
        } else if (NamedByALabel(kind)) {
            wxWindow* by = label ? label : LabelPlacedBefore(controls, *b.resource);
            if (b.window && by) NameByLabel(Widget(b.window), Widget(by));
        } else {
            label = nullptr;
        }
    }
}
