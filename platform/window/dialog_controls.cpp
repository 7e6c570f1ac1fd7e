// The control wrappers of dialogs over their toolkit controls: binding by id,
// the up-downs' range and position (kept by the dialog, the toolkit's value
// following them), edits, check and radio buttons, drop-down lists, list
// boxes and progress bars.
#include "platform/window/dialog.h"

#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/spinbutt.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window/dialog_state.h"
#include "platform/access/access_labels.h"
#include "platform/access/access_up_down.h"
#include "platform/window/wx_bridge.h"

// Shows the dialog's stored up-down state on the toolkit control. The toolkit range is one wider
// than the stored one on each side. Example: lower 10, upper 0 becomes lo 0, hi 10, so the toolkit
// gets -1..11. The value shown is `shown`, clamped, when given, else the stored position.
void ShowSpin(wxSpinButton* s, const CDialog::DialogImpl::Spin& st, std::optional<int> shown) {
    // Ordering the bounds lets a reversed range (lower above upper) work. Holding them as 64-bit
    // keeps lo - 1 and hi + 1 from overflowing at INT_MIN or INT_MAX before they are clamped back
    // into int.
    const int64_t lo = std::min(st.lower, st.upper), hi = std::max(st.lower, st.upper);
    s->SetRange(int(std::max<int64_t>(lo - 1, INT_MIN)), int(std::min<int64_t>(hi + 1, INT_MAX)));
    s->SetValue(shown ? st.Clamp(*shown) : st.pos);
    // Gets the bounds as stored, unordered, together with the read offset.
    SetUpDownRange(static_cast<GtkWidget*>(s->GetHandle()), st.lower, st.upper, st.readOffset);
}

namespace {

// The up-down's value, asked of the text of its hidden entry: the value it
// has, whatever was typed there.
gint KeepValue(GtkSpinButton* spin, gdouble* value, gpointer) {
    *value = gtk_spin_button_get_value(spin);
    // TRUE tells the toolkit this handler supplied the value, so the typed text is not parsed into
    // a new one.
    return TRUE;
}

// Wherever the toolkit would give the up-down the keyboard (a click on an
// arrow, a wheel turn over them), its field takes it instead, with its text
// and caret as they are, and the up-down's hidden entry never does.
void GiveFieldTheKeyboard(GtkWidget* spin, gpointer field) {
    GtkWidget* entry = GTK_WIDGET(field);
    if (gtk_widget_is_sensitive(entry) && !gtk_widget_has_focus(entry))
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(entry));
    // Stopping the emission keeps the up-down itself from taking the focus.
    g_signal_stop_emission_by_name(spin, "grab-focus");
}

}  // namespace

// The input handler is connected in every case. The focus is redirected only when `field` is a
// plain entry and not itself a spin button.
void KeepTypingOutOfUpDown(wxSpinButton* s, wxWindow* field) {
    auto* spin = static_cast<GtkWidget*>(s->GetHandle());
    // After every other handler: the signal answers what the last one did.
    g_signal_connect_after(spin, "input", G_CALLBACK(KeepValue), nullptr);
    auto* entry = static_cast<GtkWidget*>(field ? field->GetHandle() : nullptr);
    if (!entry || !GTK_IS_ENTRY(entry) || GTK_IS_SPIN_BUTTON(entry)) return;
    // Leaves the up-down out of keyboard focus traversal.
    gtk_widget_set_can_focus(spin, FALSE);
    // Held by the field: the connection goes with it.
    g_signal_connect_object(spin, "grab-focus", G_CALLBACK(GiveFieldTheKeyboard), entry, GConnectFlags(0));
}

// The dialog owns the toolkit control; the wrapper only lets go of it.
CControl::~CControl() {
    if (impl_) impl_->window = nullptr;
}

// The dialog and id are recorded even when no control has that id. In that case the wrapper stays
// unbound and is not added to the dialog's bound list.
void CControl::BindControl(CDialog* dlg, int id) {
    dialog_ = dlg;
    id_ = id;
    auto* di = dlg->GetDialogImpl();
    if (!di) return;
    auto it = di->controls.find(id);
    if (it == di->controls.end()) return;
    impl_->window = it->second;  // not owned: the dialog's window owns it
    di->bound.push_back(this);
}

// The range is kept in the dialog's per-id state, which is created on first use. The stored
// position is re-clamped into the new range before it is shown.
void CSpinButtonCtrl::SetRange(int lower, int upper) {
    auto* s = dynamic_cast<wxSpinButton*>(ToolkitOf(this));
    if (!s || !dialog_ || !dialog_->GetDialogImpl()) return;
    auto& st = dialog_->GetDialogImpl()->spins[id_];
    st.lower = lower;
    st.upper = upper;
    st.pos = st.Clamp(st.pos);
    ShowSpin(s, st);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    // An unbound wrapper reports the range 0..0.
    lower = upper = 0;
    if (!ToolkitOf(this) || !dialog_ || !dialog_->GetDialogImpl()) return;
    const auto& st = dialog_->GetDialogImpl()->spins[id_];
    lower = st.lower;
    upper = st.upper;
}

// Returns the previous stored position. A buddy edit, if any, is rewritten with the clamped
// position in decimal.
int CSpinButtonCtrl::SetPos(int pos) {
    auto* s = dynamic_cast<wxSpinButton*>(ToolkitOf(this));
    if (!s || !dialog_ || !dialog_->GetDialogImpl()) return 0;
    auto* di = dialog_->GetDialogImpl();
    auto& st = di->spins[id_];
    const int old = st.pos;
    st.pos = st.Clamp(pos);
    ShowSpin(s, st);
    if (auto b = di->buddyOf.find(id_); b != di->buddyOf.end()) dialog_->SetDlgItemText(b->second, std::to_string(st.pos));
    return old;
}

int CSpinButtonCtrl::GetPos() const {
    if (!ToolkitOf(this) || !dialog_ || !dialog_->GetDialogImpl()) return 0;
    return dialog_->GetDialogImpl()->spins[id_].pos;
}

void CSpinButtonCtrl::SetReadOffset(int offset) {
    auto* s = dynamic_cast<wxSpinButton*>(ToolkitOf(this));
    if (!s || !dialog_ || !dialog_->GetDialogImpl()) return;
    auto& st = dialog_->GetDialogImpl()->spins[id_];
    st.readOffset = offset;
    // Only the toolkit value follows the buddy's number here, when BuddyNumber gives one; the
    // stored position is left as it was.
    ShowSpin(s, st, dialog_->BuddyNumber(id_));
}

void CEdit::SetSel(int start, int end) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(ToolkitOf(this))) t->SetSelection(start, end);
}

void CEdit::LimitText(int chars) {
    // In wxWidgets a maximum length of 0 lifts the limit.
    if (auto* t = dynamic_cast<wxTextCtrl*>(ToolkitOf(this))) t->SetMaxLength(unsigned(chars));
}

int CButton::GetCheck() const {
    wxWindow* w = ToolkitOf(this);
    // A radio button is tried before a check box. Either one gives 1 or 0; any other control reads
    // as 0.
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) return r->GetValue() ? 1 : 0;
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue() ? 1 : 0;
    return 0;
}

void CButton::SetCheck(int check) {
    wxWindow* w = ToolkitOf(this);
    // Any nonzero value checks the button.
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(check != 0);
    else if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(check != 0);
}

int CComboBox::AddString(const std::string& text) {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    // Gives the new item's index, or -1 when the control is not a drop-down.
    return c ? c->Append(wxString::FromUTF8(text)) : -1;
}

int CComboBox::GetCount() const {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    return c ? int(c->GetCount()) : 0;
}

int CComboBox::SetCurSel(int index) {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    if (!c) return -1;
    // An index out of range, such as -1, clears the selection and returns -1.
    if (index < 0 || index >= int(c->GetCount())) {
        c->SetSelection(wxNOT_FOUND);
        return -1;
    }
    c->SetSelection(index);
    return index;
}

int CComboBox::GetCurSel() const {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    return c ? c->GetSelection() : -1;
}

std::string CComboBox::GetLBText(int index) const {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    // An index out of range gives an empty string.
    if (!c || index < 0 || index >= int(c->GetCount())) return {};
    return c->GetString(unsigned(index)).utf8_string();
}

// Finds the first item, in wrap-around order, whose text starts with `prefix`. Only ASCII letters
// are compared without regard to case. An empty prefix matches the first item checked.
int CComboBox::FindString(int startAfter, const std::string& prefix) const {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(this));
    if (!c) return -1;
    const int count = int(c->GetCount());
    const auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : char(ch); };
    // Example: with 5 items and startAfter 3, items 4, 0, 1, 2 and 3 are checked in that order. A
    // startAfter out of range, such as -1, starts at item 0.
    const int first = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
    // With no items the loop never runs, so the modulo below never divides by zero, and -1 is
    // returned.
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const std::string text = c->GetString(unsigned(i)).utf8_string();
        if (text.size() < prefix.size()) continue;
        bool same = true;
        for (size_t k = 0; k < prefix.size() && same; ++k) same = lower(text[k]) == lower(prefix[k]);
        if (same) return i;
    }
    return -1;
}

int CComboBox::SelectString(int startAfter, const std::string& prefix) {
    const int i = FindString(startAfter, prefix);
    // Without a match the current selection is left as it is.
    if (i >= 0) SetCurSel(i);
    return i;
}

void CControl::SetReadName(const std::string& name) {
    if (wxWindow* w = ToolkitOf(this)) NameAs(static_cast<GtkWidget*>(w->GetHandle()), name.c_str());
}

int CListBox::AddString(const std::string& text) {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(this));
    return l ? l->Append(wxString::FromUTF8(text)) : -1;
}

int CListBox::GetCount() const {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(this));
    return l ? int(l->GetCount()) : 0;
}

int CListBox::SetCurSel(int index) {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(this));
    if (!l || index < 0 || index >= int(l->GetCount())) {
        if (l) l->SetSelection(wxNOT_FOUND);
        return -1;
    }
    l->SetSelection(index);
    return index;
}

int CListBox::GetCurSel() const {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(this));
    return l ? l->GetSelection() : -1;
}

std::string CListBox::GetText(int index) const {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(this));
    if (!l || index < 0 || index >= int(l->GetCount())) return std::string();
    return l->GetString(unsigned(index)).ToStdString(wxConvUTF8);
}

void CProgressCtrl::Show() {
    if (auto* g = dynamic_cast<wxGauge*>(ToolkitOf(this))) {
        // The gauge runs from 0 to the width of the range, with at least 1 for an empty or
        // reversed range. Example: lower 10, upper 30, pos 25 gives range 20 and value 15.
        const int range = upper_ > lower_ ? upper_ - lower_ : 1;
        // The range is set only when it has changed.
        if (g->GetRange() != range) g->SetRange(range);
        g->SetValue(std::clamp(pos_ - lower_, 0, range));
    }
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // The upper bound of the clamp is at least lower_, which std::clamp requires when upper is
    // below lower.
    pos_ = std::clamp(pos_, lower_, std::max(lower_, upper_));
    Show();
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = lower_;
    upper = upper_;
}

int CProgressCtrl::SetPos(int pos) {
    const int old = pos_;
    pos_ = std::clamp(pos, lower_, std::max(lower_, upper_));
    Show();
    return old;
}

// Only stores the step and returns the old one. The gauge does not change until StepIt.
int CProgressCtrl::SetStep(int step) {
    const int old = step_;
    step_ = step;
    return old;
}

int CProgressCtrl::StepIt() {
    const int old = pos_;
    // Summed in 64 bits so that a large step cannot overflow int.
    const int64_t next = int64_t{pos_} + step_;
    // Stepping past the upper bound wraps to the lower bound plus the excess. Example: 0..100, pos
    // 95, step 10 gives 105, so pos becomes 5.
    pos_ = next > upper_ ? lower_ + static_cast<int>(next - upper_) : static_cast<int>(next);
    // A position still outside the range restarts at the lower bound. Example: 0..100, pos 95,
    // step 250 gives 155 after the wrap, so pos becomes 0. A negative step that goes below lower
    // also restarts at lower.
    if (pos_ > upper_ || pos_ < lower_) pos_ = lower_;
    Show();
    return old;
}
