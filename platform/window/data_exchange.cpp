// The data exchange of dialogs: the last control an exchange touched, its
// failure (the focus back on that control, an edit's text selected), and the
// DDX/DDV routines that move values between a dialog's members and its
// controls and check them, with the dialog manager's messages.
#include "platform/window/dialog.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/window/dialog_state.h"
#include "platform/window/framework.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"

// Records which control a later failure points at; a plain control gets the focus back, with no
// text selected.
void CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = false;
}

void CDataExchange::PrepareEditCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = true;
}

// Puts the focus back on the last prepared control and, for an edit, selects its text for
// retyping; then throws to abandon the exchange, so nothing after a call to Fail runs.
void CDataExchange::Fail() {
    if (m_idLastControl && m_pDlgWnd) {
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            m_pDlgWnd->GotoDlgCtrl(c);
            if (m_bEditLastControl)
                if (auto* t = dynamic_cast<wxTextCtrl*>(ToolkitOf(c))) t->SelectAll();
        }
    }
    throw CUserException{};
}

// Accepts optional whitespace before and after, one sign and at least one digit; anything else,
// including empty or sign-only text, returns false and leaves out unchanged.
bool ParseInt(const std::string& text, int& out) {
    size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool neg = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i >= n || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    long long v = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + (text[i++] - '0');
        // The limit is one past the largest int so that -2147483648 can still be read, and
        // checking at each digit keeps long runs of digits from overflowing; "2147483648" passes
        // here and is refused below unless negative.
        if (v > 0x7FFFFFFFLL + 1) return false;
    }
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != n) return false;
    if (neg) v = -v;
    if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return false;
    out = int(v);
    return true;
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int v = 0;
        if (!ParseInt(dx->m_pDlgWnd->GetDlgItemText(id), v)) {
            AfxMessageBox("Please enter an integer.", MB_OK);
            dx->Fail();
        }
        // Reached only on success, since Fail throws; on a failed parse the member keeps its
        // value.
        value = v;
    } else {
        dx->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
    }
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) value = dx->m_pDlgWnd->GetDlgItemText(id);
    else dx->m_pDlgWnd->SetDlgItemText(id, value);
}

// Fail points at the control the preceding DDX call prepared, so this must follow it.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal) {
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    AfxMessageBox("Please enter an integer between " + std::to_string(minVal) + " and " + std::to_string(maxVal) + ".",
                  MB_OK);
    dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars) {
    // While loading, the limit goes on the control last prepared, which must be the edit of the
    // preceding DDX_Text.
    if (!dx->m_bSaveAndValidate) {
        if (auto* t = dynamic_cast<wxTextCtrl*>(ToolkitOf(dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl))))
            t->SetMaxLength(unsigned(maxChars));
        return;
    }
    // Counts the bytes of the string.
    if (int(value.size()) <= maxChars) return;
    AfxMessageBox("Please enter no more than " + std::to_string(maxChars) + " characters.", MB_OK);
    dx->Fail();
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else dx->m_pDlgWnd->CheckDlgButton(id, UINT(value));
}

// The group is the radio with this id and the radios after it in the template, up to a non-radio
// or the next CS_GROUP radio: radios A, B, C followed by an edit give {A, B, C} and a value of 0
// to 2.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    dx->PrepareCtrl(id);
    CDialog* dlg = dx->m_pDlgWnd;
    const DialogResource* res = FindDialogResource(dlg->GetTemplateId());
    // Without a template nothing is exchanged and value is left as it was.
    if (!res) return;
    std::vector<int> group;
    bool in = false;
    for (const ControlResource& c : res->controls) {
        if (!in) {
            if (c.id == id && c.kind == ControlKind::Radio) {
                in = true;
                group.push_back(c.id);
            }
            continue;
        }
        if (c.kind != ControlKind::Radio || (c.style & CS_GROUP)) break;
        group.push_back(c.id);
    }
    if (dx->m_bSaveAndValidate) {
        // Stays -1 when no radio is checked; with several checked, the last one wins.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (dlg->IsDlgButtonChecked(group[i])) value = int(i);
    } else {
        // A value outside the group's indexes unchecks every radio in it.
        for (size_t i = 0; i < group.size(); ++i) dlg->CheckDlgButton(group[i], int(i) == value ? 1 : 0);
    }
}

// Binds a control only once; later exchanges find it already a window, and windows that are not
// controls are ignored.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (auto* c = dynamic_cast<CControl*>(&control)) {
        if (!c->IsWindow()) c->BindControl(dx->m_pDlgWnd, id);
    }
}
