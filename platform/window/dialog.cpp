// The dialog core: the window built from its template (its controls, keys
// and layout), its place, the modal run (the toolkit's loop, or a test's
// script) and the modeless one, data exchange on OK, the end, controls by
// id, and the dispatch of control commands and notifications to the
// dialog's handlers. The data exchange, the control wrappers and the input
// a user or a test's script gives are in files of their own.
#include "platform/window/dialog.h"

#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/access/access_rows.h"
#include "platform/access/access_toolkit.h"
#include "platform/window/control_bridge.h"
#include "platform/window/controls.h"
#include "platform/window/dialog_keys.h"
#include "platform/window/dialog_layout.h"
#include "platform/window/dialog_names.h"
#include "platform/window/dialog_state.h"
#include "platform/window/drop_down_list.h"
#include "platform/window/list_rows.h"
#include "platform/window/list_tabs.h"
#include "platform/window/framework.h"
#include "platform/window/modal_owner.h"
#include "platform/window/resources.h"
#include "platform/access/access_up_down.h"
#include "platform/window/wx_bridge.h"

namespace {

ModalDialogHandler& ModalHandler() {
    static ModalDialogHandler handler;
    return handler;
}

// The dialogs running modally, the innermost last.
std::vector<CDialog*>& ModalRuns() {
    static std::vector<CDialog*> runs;
    return runs;
}

// A dialog's place among those running modally, from the start of its modal
// run to its end.
class ModalRun {
public:
    explicit ModalRun(CDialog* dialog) : dialog_(dialog) { ModalRuns().push_back(dialog); }
    ~ModalRun() { ModalRuns().erase(std::find(ModalRuns().begin(), ModalRuns().end(), dialog_)); }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    CDialog* dialog_;
};

}  // namespace

wxWindow* ModalOwner() {
    const std::vector<CDialog*>& runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (wxWindow* w = ToolkitOf(*it); w && w->IsShown()) return w;
    wxWindow* main = ToolkitOf(AfxGetMainWnd());
    return main && main->IsShown() ? main : nullptr;
}

void SetModalDialogHandler(ModalDialogHandler handler) { ModalHandler() = std::move(handler); }
bool HasModalDialogHandler() { return bool(ModalHandler()); }

BridgeDialog::BridgeDialog(CWnd* o, wxWindow* parent, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style) {
    owner = o;
    ExposeAsDialog(GetHandle());
}
BridgeDialog::~BridgeDialog() {
    if (owner) owner->ToolkitWindowGone();
}

namespace {

// The default tab stops of a list box that expands tabs: every 32 dialog
// units (8 average characters of the dialog font).
constexpr int kListTabStopDlu = 32;

// A list box, with its rows' tabs drawn at the default tab stops when it
// expands tabs; an assistive client reads its rows without the blanks that
// set them off on the screen. Space only selects the row under the cursor,
// as a one-choice list does: the toolkit's list would take it as a double
// click (row activation). It shows whole rows only, as the dialog manager's
// list boxes do: given a height, it takes the most whole rows that fit (one
// at least), as soon as the toolkit has laid its rows out; the layout's
// height stays wanted, for when the rows' height is known.
class BridgeListBox : public wxListBox {
public:
    BridgeListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, bool tabs)
        : wxListBox(parent, id, pos, size, 0, nullptr, style), expandsTabs(tabs), wantedHeight_(size.y) {
        Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
            const int key = e.GetKeyCode();
            e.Skip(!((key == WXK_SPACE || key == WXK_NUMPAD_SPACE) && e.GetModifiers() == wxMOD_NONE));
        });
        if (expandsTabs) DrawTabsAtStops(this, DialogUnitsToPixelsX(kListTabStopDlu));
        ReadRowsWithoutLeadingBlanks(this);
    }
    ~BridgeListBox() override {
        if (expandsTabs) StopDrawingTabs(this);
    }
    // The wanted height again, now that the rows may have been laid out.
    void KeepWholeRows() {
        const wxRect r = GetRect();
        if (wantedHeight_ > 0) SetSize(r.x, r.y, r.width, wantedHeight_);
    }
    bool expandsTabs;

protected:
    void DoSetSize(int x, int y, int width, int height, int flags) override {
        if (height > 0) {
            wantedHeight_ = height;
            const int row = ListRowHeight(this), frame = ListFrameHeight(this);
            if (row > 0 && frame >= 0) height = frame + std::max(1, (height - frame) / row) * row;
        }
        wxListBox::DoSetSize(x, y, width, height, flags);
    }

private:
    int wantedHeight_;
};

}  // namespace

// ---------------------------------------------------------------- CDialog

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId) { parent_ = parent; }

CDialog::~CDialog() {
    if (IsWindow()) DestroyWindow();
}

bool CDialog::HasControl(int id) const { return dlgImpl_ && dlgImpl_->controls.count(id); }

bool CDialog::CreateWindowFromTemplate(CWnd* parent, bool modal) {
    const DialogResource* res = FindDialogResource(templateId_);
    if (!res || !GuiIsUp()) return false;
    // Without a parent the main window owns a dialog that runs modeless: it
    // stays above the main window and goes with it. One that runs modally
    // belongs to the window it is opened from: the innermost dialog running
    // modally, else the main window.
    if (!parent && modal) parent = WndFromToolkit(ModalOwner());
    if (!parent) parent = AfxGetMainWnd();
    wxWindow* parentWx = ToolkitOf(parent);
    long style = 0;
    if (res->style & DS_CAPTION) style |= wxCAPTION;
    if (res->style & DS_SYSMENU) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (res->style & DS_TOOLWINDOW) style |= wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;
    if (!(res->style & DS_CAPTION)) style |= (res->style & (DS_BORDER | DS_MODALFRAME)) ? wxBORDER_SIMPLE : wxBORDER_NONE;
    auto* dlg = new BridgeDialog(this, parentWx, wxString::FromUTF8(res->caption), style);
    dlgImpl_ = std::make_unique<DialogImpl>();
    dlgImpl_->res = res;
    auto impl = std::make_unique<Impl>();
    impl->window = dlg;
    impl->ownerDraws = m_ownerDraws;
    BindCommonEvents(dlg, this, m_ownerDraws);
    // A picture window has no control to take the keys: it takes them itself.
    if (m_ownerDraws) TakeKeysInThePicture(dlg);
    // The controls inherit the font the dialog units are measured from, and
    // stay where the template puts them (the toolkit would stretch a lone
    // control over the whole client area).
    dlg->SetFont(DialogFont());
    dlg->SetAutoLayout(true);
    dlg->SetClientSize(wxSize(DialogUnitsToPixelsX(res->cx), DialogUnitsToPixelsY(res->cy)));
    dlgImpl_->layout = std::make_shared<DialogLayout>(dlg, res);
    dlg->textChanged = [layout = std::weak_ptr<DialogLayout>(dlgImpl_->layout)](wxWindow* w) {
        if (auto l = layout.lock()) l->TextChanged(w);
    };

    wxWindow* previous = nullptr;
    int previousId = 0;
    std::vector<BuiltControl> built;
    for (const ControlResource& c : res->controls) {
        wxPoint pos(DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y));
        wxSize size(DialogUnitsToPixelsX(c.cx), DialogUnitsToPixelsY(c.cy));
        wxString text = wxString::FromUTF8(c.text);
        // Framework ids above the toolkit's range (the Help button's) get one of
        // its own; the layer keeps the template's id.
        int wid = c.id > 0 && c.id < 32767 ? c.id : wxID_ANY;
        wxWindow* w = nullptr;
        bool placed = false;  // already where it goes
        switch (c.kind) {
            case ControlKind::Static:
                // The layout sizes labels, also when their text changes; one
                // the screen leaves too little room for ends in an ellipsis.
                w = new TemplateLabel(dlg, wid, text, pos, size,
                                      wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END |
                                          ((c.style & CS_CENTER) ? wxALIGN_CENTRE_HORIZONTAL : 0));
                break;
            case ControlKind::GroupBox: w = new TemplateGroupBox(dlg, wid, text, pos, size); break;
            case ControlKind::Edit: {
                auto* t = NewDialogEdit(dlg, wid, text, pos, size,
                                        (c.style & CS_MULTILINE) ? (wxTE_MULTILINE | wxTE_PROCESS_ENTER) : 0);
                // Typing reports EN_CHANGE; text set by the program does not.
                const int tid = c.id;
                t->Bind(wxEVT_TEXT, [this, tid](wxCommandEvent&) { SendControlCommand(tid, EN_CHANGE); });
                if (c.style & CS_UPPERCASE) MakeUpperCaseEdit(t);
                if (c.style & CS_NUMBER)
                    t->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
                        int k = e.GetKeyCode();
                        if (k < 32 || k == WXK_DELETE || k >= WXK_START || (k >= '0' && k <= '9')) e.Skip();
                        else wxBell();
                    });
                BindEditNotifications(this, t, c.id);
                w = t;
                break;
            }
            case ControlKind::Spin: {
                auto* s = new wxSpinButton(dlg, wid, pos, size,
                                           wxSP_VERTICAL | ((c.style & CS_ARROWKEYS) ? wxSP_ARROW_KEYS : 0));
                if ((c.style & CS_AUTOBUDDY) && previous) {
                    dlgImpl_->buddyOf[c.id] = previousId;
                    if (c.style & CS_ALIGNRIGHT) {
                        dlgImpl_->layout->AddSpinOnBuddy(s, previous);
                        placed = true;
                    }
                }
                KeepTypingOutOfUpDown(s, dlgImpl_->buddyOf.count(c.id) ? previous : nullptr);
                const int id = c.id;
                // An assistive client reads the dialog's range and the number
                // shown, and a value it sets is a step by the difference.
                ReportUpDown(static_cast<GtkWidget*>(s->GetHandle()), [this, id](int delta) {
                    if (dlgImpl_ && IsWindow()) StepSpin(id, delta);
                });
                ShowSpin(s, dlgImpl_->spins[id]);
                // A step the toolkit took (a click, a key, the wheel) is the
                // dialog's step in that direction, which the dialog may change
                // or refuse; once the toolkit is done with it (wxEVT_SPIN comes
                // last) its value is put back to the dialog's position. Vetoing
                // the step instead makes the toolkit set its value back, which
                // it reports as a step the other way, and so on for ever.
                s->Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent&) { StepSpin(id, +1); });
                s->Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent&) { StepSpin(id, -1); });
                s->Bind(wxEVT_SPIN, [this, id, s](wxSpinEvent&) {
                    if (dlgImpl_ && IsWindow()) ShowSpin(s, dlgImpl_->spins[id], BuddyNumber(id));
                });
                // With arrow keys the buddy's Up and Down step the up-down.
                if ((c.style & CS_ARROWKEYS) && dlgImpl_->buddyOf.count(id)) {
                    previous->Bind(wxEVT_KEY_DOWN, [this, id, s](wxKeyEvent& e) {
                        const int k = e.GetKeyCode();
                        const int step = k == WXK_UP || k == WXK_NUMPAD_UP ? 1 : k == WXK_DOWN || k == WXK_NUMPAD_DOWN ? -1 : 0;
                        if (step != 0 && s->IsEnabled() && !e.HasAnyModifiers()) StepSpin(id, step);
                        else e.Skip();
                    });
                }
                w = s;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefPushButton: {
                auto* b = new wxButton(dlg, wid, text, pos, size);
                if (c.kind == ControlKind::DefPushButton) b->SetDefault();
                const int id = c.id;
                b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { ClickButton(id); });
                w = b;
                break;
            }
            case ControlKind::Radio: {
                auto* r = new wxRadioButton(dlg, wid, text, pos, size, (c.style & CS_GROUP) ? wxRB_GROUP : 0);
                const int id = c.id;
                r->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { OnCmdMsg(UINT(id), nullptr); });
                w = r;
                break;
            }
            case ControlKind::Progress: w = new wxGauge(dlg, wid, 100, pos, size, wxGA_HORIZONTAL); break;
            case ControlKind::ComboBox: {
                // The template's height is the open list's: closed, the box
                // takes the toolkit's own.
                auto* cb = new DropDownBox(dlg, wid, pos, size.x, size.y);
                for (const std::string& item : c.items) cb->Append(wxString::FromUTF8(item));
                const int id = c.id;
                cb->Bind(wxEVT_CHOICE, [this, id](wxCommandEvent&) { SendControlCommand(id, CBN_SELENDOK); });
                w = cb;
                break;
            }
            case ControlKind::ListBox: {
                const bool tabs = (c.style & CS_TABSTOPS) != 0;
                auto* l = new BridgeListBox(dlg, wid, pos, size, wxLB_SINGLE | ((c.style & CS_VSCROLL) ? wxLB_NEEDED_SB : 0),
                                            tabs);
                if (c.style & CS_NOTIFY) {
                    const int id = c.id;
                    l->Bind(wxEVT_LISTBOX, [this, id](wxCommandEvent&) { OnCmdMsg(UINT(id), nullptr); });
                    BindListBoxNotifications(this, l, id);
                }
                w = l;
                break;
            }
            case ControlKind::ListView:
            case ControlKind::Slider: w = CreateListOrSlider(this, dlg, c, pos, size); break;
            case ControlKind::CheckBox: {
                auto* b = new wxCheckBox(dlg, wid, text, pos, size);
                const int id = c.id;
                b->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnCmdMsg(UINT(id), nullptr); });
                w = b;
                break;
            }
        }
        if (w && !placed) dlgImpl_->layout->Add(w, c);
        if (w && (c.style & CS_HIDDEN)) w->Hide();
        if (w && (c.style & CS_DISABLED)) w->Disable();
        if (w && c.id > 0) dlgImpl_->controls[c.id] = w;
        built.push_back({&c, w});
        previous = w;
        previousId = c.id;
    }
    NameControls(built);

    dlgImpl_->layout->Apply();

    BindDialogKeys(dlg, this);
    // Shown, the list boxes know their rows' height.
    dlg->Bind(wxEVT_SHOW, [dlg](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown())
            for (wxWindow* w : dlg->GetChildren())
                if (auto* list = dynamic_cast<BridgeListBox*>(w)) list->KeepWholeRows();
    });
    dlg->Bind(wxEVT_CLOSE_WINDOW, [this, dlg](wxCloseEvent& e) {
        if (dlg->owner) Dispatch(WM_CLOSE, 0, 0, [this] { OnClose(); });
        if (e.CanVeto()) e.Veto();
    });
    AttachImpl(std::move(impl), parent);
    PlaceDialog();
    return true;
}

void CDialog::PlaceDialog() {
    auto* dlg = ToolkitOf(this);
    const DialogResource* res = dlgImpl_->res;
    wxWindow* parentWx = dlg->GetParent();
    if ((res->style & DS_OWNERORIGIN) && parentWx)
        dlg->Move(parentWx->ClientToScreen(wxPoint(DialogUnitsToPixelsX(res->x), DialogUnitsToPixelsY(res->y))));
    else if (parentWx) dlg->CentreOnParent();
    else dlg->Centre(wxBOTH);
    KeepOnScreen(dlg);
    dlgImpl_->placedAt = dlg->GetPosition();
}

void CDialog::RefitLayout() {
    if (!dlgImpl_ || !dlgImpl_->layout || !IsWindow()) return;
    wxWindow* dlg = ToolkitOf(this);
    const wxSize before = dlg->GetSize();
    // What the dialog put in its controls while it initialised (entries,
    // texts, ranges) may need more room than the template gave.
    dlgImpl_->layout->Apply();
    // A dialog that grew and that the program left where it was put is put
    // again, centred as before.
    if (dlg->GetSize() != before && dlg->GetPosition() == dlgImpl_->placedAt) PlaceDialog();
}

void CDialog::KeepRoomForText(int id, const std::string& text) {
    if (!dlgImpl_ || !dlgImpl_->layout) return;
    if (auto it = dlgImpl_->controls.find(id); it != dlgImpl_->controls.end())
        dlgImpl_->layout->KeepRoomFor(it->second, wxString::FromUTF8(text));
}

int CDialog::DoModal() {
    // The window it is opened from, disabled while the dialog runs. One that
    // a modal window of its own disables opens none: the dialog would run
    // inside that window's loop.
    wxWindow* owner = ModalOwner();
    if (!HasModalDialogHandler() && DisabledByAModalWindow(owner)) return -1;
    if (!CreateWindowFromTemplate(parent_, true)) return -1;
    // The dialog takes the mouse: a capture its owner holds (a panel press
    // that opened it) ends, as disabling the owner ends it.
    ReleaseCapture();
    const ModalRun run(this);
    modalRunning_ = true;
    ended_ = false;
    result_ = IDCANCEL;
    OnInitDialog();
    RefitLayout();
    if (ModalDialogHandler handler = ModalHandler()) {
        handler(*this);
        if (!ended_) result_ = -1;
    } else if (!ended_) {
        const ModalOwnerDisabled ownerDisabled(owner);
        static_cast<wxDialog*>(ToolkitOf(this))->ShowModal();
    }
    modalRunning_ = false;
    int result = result_;
    DestroyWindow();
    return result;
}

bool CDialog::Create(UINT templateId, CWnd* parent) {
    templateId_ = templateId;
    if (!CreateWindowFromTemplate(parent, false)) return false;
    ended_ = false;
    OnInitDialog();
    RefitLayout();
    if (dlgImpl_ && dlgImpl_->res && (dlgImpl_->res->style & DS_VISIBLE) && IsWindow()) {
        ToolkitOf(this)->Show();
        ToolkitOf(this)->Update();
    }
    return true;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    wxWindow* w = ToolkitOf(this);
    auto* d = dynamic_cast<wxDialog*>(w);
    if (!d) return;
    if (d->IsModal()) d->EndModal(result);
    else if (!modalRunning_) d->Hide();
}

void CDialog::ForgetControls() {
    if (!dlgImpl_) return;
    for (CControl* c : dlgImpl_->bound) c->GetImpl()->window = nullptr;
    dlgImpl_->bound.clear();
    for (auto& [id, w] : dlgImpl_->wrappers) w->GetImpl()->window = nullptr;
    dlgImpl_->controls.clear();
}

bool CDialog::DestroyWindow() {
    ForgetControls();
    return CWnd::DestroyWindow();
}

void CDialog::PostNcDestroy() { ForgetControls(); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        Dispatch(WM_COMMAND, WPARAM(IDCANCEL), 0, [this] { OnCancel(); });
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

CWnd* CDialog::GetDlgItem(int id) const {
    if (!dlgImpl_) return nullptr;
    auto it = dlgImpl_->controls.find(id);
    if (it == dlgImpl_->controls.end() || !IsWindow()) return nullptr;
    auto& wrapper = dlgImpl_->wrappers[id];
    if (!wrapper) {
        wrapper = std::make_unique<CControl>();
        wrapper->GetImpl()->window = it->second;
    }
    return wrapper.get();
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const {
    CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : std::string();
}

void CDialog::CheckDlgButton(int id, UINT check) {
    wxWindow* w = ToolkitOf(GetDlgItem(id));
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(check != 0);
    else if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(check != 0);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    wxWindow* w = ToolkitOf(GetDlgItem(id));
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) return r->GetValue() ? 1 : 0;
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue() ? 1 : 0;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (wxWindow* w = ToolkitOf(control)) w->SetFocus();
}

void CDialog::OnControlEntry(UINT code, int id, std::function<void()> handler) {
    controlHandlers_[{code, id}] = std::move(handler);
}

void CDialog::SendControlCommand(int id, UINT code) {
    // An up-down's toolkit value follows the number its buddy shows, as the
    // user types it.
    if (code == EN_CHANGE && dlgImpl_)
        for (const auto& [spin, buddy] : dlgImpl_->buddyOf)
            if (buddy == id)
                if (auto* s = dynamic_cast<wxSpinButton*>(ToolkitOf(GetDlgItem(spin))))
                    ShowSpin(s, dlgImpl_->spins[spin], BuddyNumber(spin));
    auto it = controlHandlers_.find({code, id});
    if (it == controlHandlers_.end() || !IsWindow()) return;
    it->second();
}

std::optional<int> CDialog::BuddyNumber(int id) const {
    if (!dlgImpl_) return std::nullopt;
    auto b = dlgImpl_->buddyOf.find(id);
    int v = 0;
    if (b == dlgImpl_->buddyOf.end() || !ParseInt(GetDlgItemText(b->second), v)) return std::nullopt;
    return v;
}

void CDialog::OnNotifyEntry(UINT code, int id, std::function<LRESULT(NMHDR*)> handler) {
    notifyHandlers_[{code, id}] = std::move(handler);
}

LRESULT CDialog::SendNotify(NMHDR* hdr) {
    auto it = notifyHandlers_.find({hdr->code, hdr->idFrom});
    if (it == notifyHandlers_.end() || !IsWindow()) return 0;
    return it->second(hdr);
}

void CDialog::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CDialog::OnVScroll(UINT, UINT, CWnd*) { Default(); }
