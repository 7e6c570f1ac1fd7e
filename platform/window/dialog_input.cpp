// What a user does to a dialog, as the toolkit reports it or a test's script
// drives it: a button clicked, Escape and Enter (and the window's first look
// at Enter), a drop-down's item chosen, text typed, a list row chosen or
// double-clicked, an up-down stepped, a slider moved, the focus moved to a
// control. Each goes through the same handlers as the real control's event.
#include "platform/window/dialog.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/window/control_bridge.h"
#include "platform/window/controls.h"
#include "platform/window/dialog_keys.h"
#include "platform/window/dialog_state.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"

void CDialog::ClickButton(int id) {
    if (!dlgImpl_ || !dlgImpl_->res) return;
    const ControlResource* ctl = nullptr;
    for (const ControlResource& c : dlgImpl_->res->controls)
        if (c.id == id) ctl = &c;
    if (!ctl) return;
    switch (ctl->kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            if (id == IDOK) Dispatch(WM_COMMAND, WPARAM(id), 0, [this] { OnOK(); });
            else if (id == IDCANCEL) Dispatch(WM_COMMAND, WPARAM(id), 0, [this] { OnCancel(); });
            else OnCmdMsg(UINT(id), nullptr);
            break;
        case ControlKind::Radio:
            if (auto* r = dynamic_cast<wxRadioButton*>(ToolkitOf(GetDlgItem(id)))) r->SetValue(true);
            OnCmdMsg(UINT(id), nullptr);
            break;
        case ControlKind::CheckBox:
            CheckDlgButton(id, IsDlgButtonChecked(id) ? 0 : 1);
            OnCmdMsg(UINT(id), nullptr);
            break;
        default: break;
    }
}

void CDialog::PressEscape() {
    Dispatch(WM_COMMAND, WPARAM(IDCANCEL), 0, [this] { OnCancel(); });
}

void CDialog::PressEnter() {
    if (!dlgImpl_ || !dlgImpl_->res) return;
    for (const ControlResource& c : dlgImpl_->res->controls)
        if (c.kind == ControlKind::DefPushButton) {
            // A greyed default button takes no Enter.
            if (CWnd* b = GetDlgItem(c.id); b && b->IsWindowEnabled()) ClickButton(c.id);
            return;
        }
    Dispatch(WM_COMMAND, WPARAM(IDOK), 0, [this] { OnOK(); });
}

bool CDialog::TakeEnterKey() {
    if (!dlgImpl_ || !IsWindow()) return false;
    wxWindow* focus = wxWindow::FindFocus();
    // In a multi-line edit Enter starts a new line; in a field where an input
    // method composes it ends the composition.
    if (auto* t = dynamic_cast<wxTextCtrl*>(focus); t && t->IsMultiLine()) return false;
    if (InputMethodComposes(focus)) return false;
    // A push button with the focus is the default one while it has it.
    if (dynamic_cast<wxButton*>(focus))
        for (const auto& [id, w] : dlgImpl_->controls)
            if (w == focus) {
                ClickButton(id);
                return true;
            }
    PressEnter();
    return true;
}

void CDialog::ChooseComboItem(int id, int index) {
    auto* c = dynamic_cast<wxChoice*>(ToolkitOf(GetDlgItem(id)));
    if (!c || index < 0 || index >= int(c->GetCount()) || !c->IsEnabled()) return;
    c->SetSelection(index);
    SendControlCommand(id, CBN_SELENDOK);
}

void CDialog::TypeText(int id, const std::string& text) {
    if (!dynamic_cast<wxTextCtrl*>(ToolkitOf(GetDlgItem(id)))) return;
    SetDlgItemText(id, text);
    SendControlCommand(id, EN_CHANGE);
}

void CDialog::ChooseListRow(int id, int index) {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(GetDlgItem(id)));
    if (!l || index < 0 || index >= int(l->GetCount())) return;
    l->SetSelection(index);
    const ControlResource* ctl = nullptr;
    if (dlgImpl_ && dlgImpl_->res)
        for (const ControlResource& c : dlgImpl_->res->controls)
            if (c.id == id) ctl = &c;
    if (ctl && (ctl->style & CS_NOTIFY)) OnCmdMsg(UINT(id), nullptr);
}

void CDialog::StepSpin(int id, int delta) {
    auto* s = dynamic_cast<wxSpinButton*>(ToolkitOf(GetDlgItem(id)));
    if (!s || !dlgImpl_) return;
    int pos = dlgImpl_->spins[id].pos;
    auto b = dlgImpl_->buddyOf.find(id);
    const bool buddy = b != dlgImpl_->buddyOf.end();
    const int buddyId = buddy ? b->second : 0;
    if (buddy) {
        int v = 0;
        if (ParseInt(GetDlgItemText(buddyId), v)) pos = v;
    }
    NMUPDOWN nm;
    nm.hdr.idFrom = id;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = pos;
    nm.iDelta = delta;
    if (SendNotify(&nm.hdr) != 0 || !IsWindow() || !dlgImpl_) return;
    auto& st = dlgImpl_->spins[id];
    st.pos = st.Clamp(int64_t{nm.iPos} + nm.iDelta);
    ShowSpin(s, st);
    if (buddy) {
        SetDlgItemText(buddyId, std::to_string(st.pos));
        SendControlCommand(buddyId, EN_CHANGE);
    }
}

void CDialog::MoveSlider(int id, int pos) {
    auto* s = dynamic_cast<wxSlider*>(ToolkitOf(GetDlgItem(id)));
    if (!s) return;
    s->SetValue(std::clamp(pos, s->GetMin(), s->GetMax()));
    SliderMoved(this, s, id);
}

void CDialog::FocusControl(int id) {
    CWnd* c = GetDlgItem(id);
    if (!c) return;
    GotoDlgCtrl(c);
    wxWindow* w = ToolkitOf(c);
    if (dynamic_cast<wxTextCtrl*>(w)) SendControlCommand(id, EN_SETFOCUS);
    else if (dynamic_cast<wxListBox*>(w)) SendControlCommand(id, LBN_SETFOCUS);
}

void CDialog::DoubleClickRow(int id, int row) {
    auto* l = dynamic_cast<wxListBox*>(ToolkitOf(GetDlgItem(id)));
    if (!l || row < 0 || row >= int(l->GetCount())) return;
    l->SetSelection(row);
    SendControlCommand(id, LBN_DBLCLK);
}
