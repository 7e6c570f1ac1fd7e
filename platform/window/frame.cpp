// Frame window and view on the toolkit.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/window/framework.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"

// ---------------------------------------------------------------- toolkit windows

BridgeFrame::BridgeFrame(CWnd* o, const wxString& title, long style)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style) {
    // The owner is the framework window this toolkit frame stands for.
    owner = o;
    KeepDrawingAttributes(this);
}
BridgeFrame::~BridgeFrame() {
    // The owner is told when the toolkit window is destroyed. The close handler below relies on
    // this: an owner still set after WM_CLOSE means the close was refused.
    if (owner) owner->ToolkitWindowGone();
}

BridgeCanvas::BridgeCanvas(CWnd* o, wxWindow* parent, const wxSize& size)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, wxWANTS_CHARS | wxBORDER_NONE) {
    owner = o;
}
BridgeCanvas::~BridgeCanvas() {
    if (owner) owner->ToolkitWindowGone();
}

namespace {

// The range is inclusive at both ends.
bool IsMruId(UINT id) { return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST; }

// Menu commands are numbered from 32768 up; the toolkit's item ids stay below
// it, so items carry the command less 32768.
constexpr UINT kCommandBase = 0x8000;
// For example, the command 0x8005 is carried as toolkit id 5, and CommandOf(5) gives 0x8005 back.
int ToolkitId(UINT command) { return int(command - kCommandBase); }
UINT CommandOf(int toolkitId) { return UINT(toolkitId) + kCommandBase; }

// A recent-file row as the menu shows it, shortened against the folder the
// program runs in.
std::string MruText(int index, const std::string& path) {
    std::error_code ec;
    // If the current folder cannot be read, an empty folder is passed, so no entry is shortened to
    // its bare name.
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return CRecentFileList::MenuText(index, path, ec ? std::string() : here.string());
}

// Replaces the recent-file items of a menu with the current list (or the
// greyed place holder when it is empty).
void RebuildMruItems(wxMenu* menu) {
    CWinApp* app = AfxGetApp();
    CRecentFileList* mru = app ? app->GetRecentFileList() : nullptr;
    int pos = -1;
    // A destroyed item shifts the next one into position i, so i advances only past items that are
    // kept. pos records where the first recent-file item stood.
    for (size_t i = 0; i < menu->GetMenuItemCount();) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (IsMruId(CommandOf(item->GetId()))) {
            if (pos < 0) pos = int(i);
            menu->Destroy(item);
        } else {
            ++i;
        }
    }
    // A menu with no recent-file item is left untouched.
    if (pos < 0) return;
    if (!mru || mru->Entries().empty()) {
        // The placeholder uses the first recent-file id, so the next rebuild finds its position
        // again.
        menu->Insert(size_t(pos), ToolkitId(ID_FILE_MRU_FILE1), "Recent File");
        menu->Enable(ToolkitId(ID_FILE_MRU_FILE1), false);
        return;
    }
    // The entries take consecutive ids from ID_FILE_MRU_FILE1 and are inserted where the first one
    // stood.
    for (size_t i = 0; i < mru->Entries().size(); ++i)
        menu->Insert(size_t(pos) + i, ToolkitId(UINT(ID_FILE_MRU_FILE1 + i)),
                     wxString::FromUTF8(MruText(int(i), mru->Entries()[i])));
}

// Only availability and check marks change as a menu opens: its rows stay as
// they are, since the toolkit has measured the menu by then.
void UpdateMenuStates(CFrameWnd* frame, wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator() || item->IsSubMenu()) continue;
        CCmdUI ui;
        ui.m_nID = CommandOf(item->GetId());
        // An unhandled command is greyed. The check mark changes only when a handler set one and
        // the item is checkable.
        bool handled = frame->OnCmdMsg(ui.m_nID, &ui);
        item->Enable(handled && ui.m_bEnabled);
        if (item->IsCheckable() && ui.m_bCheckSet) item->Check(ui.m_nCheck != 0);
    }
}

void RebuildMruItems(wxMenuBar* bar) {
    // A null menu bar is skipped.
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) RebuildMruItems(bar->GetMenu(i));
}

// A chosen menu row's command runs once the toolkit has finished activating
// the row, not inside that activation. An assistive client (a screen reader,
// a voice or test tool) activates rows through the accessibility bridge: a
// command that opens a modal dialog would run the whole dialog inside the
// bridge's handling of that one request, during which the bridge answers the
// client nothing (reading the dialog times out) and a key pressed in the
// dialog can hang the program for good, waiting on the bridge. The command
// still runs before any input that came after the choice.
struct ChosenCommand {
    CFrameWnd* frame;
    // The command runs only while *alive holds, so a frame that is gone before the idle call runs
    // is not used.
    std::shared_ptr<bool> alive;
    UINT id;
};

gboolean RunChosenCommand(gpointer data) {
    const auto* chosen = static_cast<const ChosenCommand*>(data);
    if (*chosen->alive) chosen->frame->ExecuteCommand(chosen->id);
    // Removing the source makes each chosen command run once.
    return G_SOURCE_REMOVE;
}

// GLib calls this once the source is gone, which frees the record.
void ForgetChosenCommand(gpointer data) { delete static_cast<ChosenCommand*>(data); }

void RunWhenActivationEnds(CFrameWnd* frame, UINT id) {
    // High priority makes the idle call run before input of default priority that arrived after
    // the choice.
    g_idle_add_full(G_PRIORITY_HIGH, RunChosenCommand, new ChosenCommand{frame, frame->LifeToken(), id},
                    ForgetChosenCommand);
}

}  // namespace

void RefreshRecentFileMenus() {
    // Nothing is done before the GUI is up. Only top-level frames owned by a CFrameWnd carry the
    // recent-file menu items.
    if (!GuiIsUp()) return;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<BridgeFrame*>(w); frame && dynamic_cast<CFrameWnd*>(frame->owner))
            RebuildMruItems(frame->GetMenuBar());
}

// ---------------------------------------------------------------- CFrameWnd

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

// Subclasses may change cs here; returning false makes LoadFrame fail before any window exists.
bool CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return true; }

CDocument* CFrameWnd::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

bool CFrameWnd::LoadFrame(UINT resourceId, CCreateContext* context) {
    resourceId_ = resourceId;
    CREATESTRUCT cs;
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    cs.x = cs.y = cs.cx = cs.cy = kUseDefault;
    if (!PreCreateWindow(cs)) return false;
    // The style is kept so that OnUpdateFrameTitle can check FWS_ADDTOTITLE.
    style_ = cs.style;

    // Every frame has a caption and a system menu; the close, minimise and maximise boxes and the
    // resizable border follow the requested Windows styles.
    long style = wxCAPTION | wxSYSTEM_MENU;
    if (cs.style & WS_SYSMENU) style |= wxCLOSE_BOX;
    if (cs.style & WS_MINIMIZEBOX) style |= wxMINIMIZE_BOX;
    if (cs.style & WS_MAXIMIZEBOX) style |= wxMAXIMIZE_BOX;
    if (cs.style & WS_THICKFRAME) style |= wxRESIZE_BORDER;
    auto* frame = new BridgeFrame(this, "", style);
    auto impl = std::make_unique<Impl>();
    impl->window = frame;
    AttachImpl(std::move(impl), nullptr);

    frame->Bind(wxEVT_MENU, [frame](wxCommandEvent& e) {
        if (auto* f = dynamic_cast<CFrameWnd*>(frame->owner)) RunWhenActivationEnds(f, CommandOf(e.GetId()));
    });
    frame->Bind(wxEVT_MENU_OPEN, [frame](wxMenuEvent& e) {
        auto* f = dynamic_cast<CFrameWnd*>(frame->owner);
        if (f && e.GetMenu()) UpdateMenuStates(f, e.GetMenu());
    });
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& e) {
        auto* f = dynamic_cast<CFrameWnd*>(frame->owner);
        UINT vk = VirtualKeyFromEvent(e);
        // Accelerators are tried before the focused control sees the key; either Control reading
        // counts as Ctrl. A key with no match is passed on.
        if (f && vk && f->TranslateAccelerator(vk, e.RawControlDown() || e.ControlDown(), e.AltDown(), e.ShiftDown()))
            return;
        e.Skip();
    });
    frame->Bind(wxEVT_CLOSE_WINDOW, [frame](wxCloseEvent& e) {
        CWnd* o = frame->owner;
        if (!o) {
            e.Skip();
            return;
        }
        o->Dispatch(WM_CLOSE, 0, 0, [o] { o->OnClose(); });
        // Vetoing only when the event allows a veto lets a forced close go through.
        if (frame->owner && e.CanVeto()) e.Veto();  // still there: the close was refused
    });
    frame->Bind(wxEVT_ACTIVATE, [frame](wxActivateEvent& e) {
        CWnd* o = frame->owner;
        if (o) {
            UINT state = e.GetActive() ? WA_ACTIVE : WA_INACTIVE;
            bool minimized = frame->IsIconized();
            o->Dispatch(WM_ACTIVATE, state, 0, [o, state, minimized] { o->OnActivate(state, nullptr, minimized); });
        }
        e.Skip();
    });
    frame->Bind(wxEVT_DROP_FILES, [frame](wxDropFilesEvent& e) {
        CWnd* o = frame->owner;
        if (!o) return;
        std::vector<std::string> files;
        // File names are converted to UTF-8 and captured by value, so the handler does not read
        // from the event.
        for (int i = 0; i < e.GetNumberOfFiles(); ++i) files.push_back(e.GetFiles()[i].utf8_string());
        o->Dispatch(WM_DROPFILES, 0, 0, [o, files] { o->OnDropFiles(files); });
    });

    // The view, then the menu (whose check items the view's handlers decide).
    if (context && context->newView) {
        // The view takes the client size PreCreateWindow asked for, else the window size, else 400
        // by 300. With cx = 640 and no client size, the view is 640 wide.
        int vw = cs.clientCx > 0 ? cs.clientCx : (cs.cx > 0 && cs.cx != kUseDefault ? cs.cx : 400);
        int vh = cs.clientCy > 0 ? cs.clientCy : (cs.cy > 0 && cs.cy != kUseDefault ? cs.cy : 300);
        CView* view = context->newView();
        view->Create(this, vw, vh);
        if (context->document) context->document->AddView(view);
        SetActiveView(view);
    }
    if (const MenuResource* menu = FindMenuResource(resourceId)) {
        auto* bar = new wxMenuBar;
        for (const MenuPopupResource& popup : menu->popups) {
            auto* m = new wxMenu;
            for (const MenuItemResource& item : popup.items) {
                // An item with id 0 is a separator.
                if (item.id == 0) {
                    m->AppendSeparator();
                    continue;
                }
                CCmdUI ui;
                ui.m_nID = item.id;
                // Asking the handlers at build time decides whether an item is checkable: only an
                // item whose handler sets a check becomes wxITEM_CHECK. The view is therefore
                // created first.
                OnCmdMsg(item.id, &ui);
                wxString text = wxString::FromUTF8(item.text);
                m->Append(ToolkitId(item.id), text, wxEmptyString, ui.m_bCheckSet ? wxITEM_CHECK : wxITEM_NORMAL);
            }
            bar->Append(m, wxString::FromUTF8(popup.text));
        }
        // The recent-file placeholder from the menu resource is replaced by the current list.
        RebuildMruItems(bar);
        frame->SetMenuBar(bar);
    }

    // A requested client size wins over a window size. With neither, the frame keeps the toolkit's
    // default size and viewClient_ is left unchanged.
    if (cs.clientCx > 0 && cs.clientCy > 0) {
        viewClient_ = CSize(cs.clientCx, cs.clientCy);
        frame->SetClientSize(cs.clientCx, cs.clientCy);
    } else if (cs.cx > 0 && cs.cx != kUseDefault) {
        frame->SetSize(cs.cx, cs.cy);
        wxSize c = frame->GetClientSize();
        viewClient_ = CSize(c.x, c.y);
    }
    // A frame without a thick border is fixed at its current size, with its minimum equal to its
    // maximum.
    if (!(cs.style & WS_THICKFRAME)) {
        wxSize s = frame->GetSize();
        frame->SetSizeHints(s, s);
    }
    if (cs.x != kUseDefault && cs.y != kUseDefault) frame->Move(cs.x, cs.y);
    else frame->Centre();
    OnUpdateFrameTitle();
    return true;
}

void CFrameWnd::OnUpdateFrameTitle() {
    wxWindow* w = ToolkitOf(this);
    if (!w) return;
    CWinApp* app = AfxGetApp();
    std::string title;
    // The title comes from the template's windowTitle field, else the application name, with " - "
    // and the document title added when FWS_ADDTOTITLE is set, for example "App - Untitled".
    if (app && app->GetDocTemplate()) title = app->GetDocTemplate()->GetDocString(CDocTemplate::windowTitle);
    if (title.empty() && app) title = app->m_pszAppName;
    CDocument* doc = GetActiveDocument();
    if ((style_ & FWS_ADDTOTITLE) && doc) title += " - " + doc->GetTitle();
    static_cast<wxTopLevelWindow*>(w)->SetTitle(wxString::FromUTF8(title));
}

void CFrameWnd::InitialUpdateFrame(CDocument*, bool makeVisible) {
    if (activeView_) activeView_->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (makeVisible) {
        ShowWindow(SW_SHOW);
        if (activeView_) activeView_->SetFocus();
    }
}

bool CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    // Commands are routed to the active view (and through it to its document), then to the frame's
    // own handlers, then to the application; the first that handles the command wins.
    if (activeView_ && activeView_->OnCmdMsg(id, ui)) return true;
    if (CCmdTarget::OnCmdMsg(id, ui)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, ui);
}

bool CFrameWnd::ExecuteCommand(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    // The first call, with a CCmdUI, asks whether the command is handled and enabled. Only then
    // does the second call, with null, run it.
    if (!OnCmdMsg(id, &ui) || !ui.m_bEnabled) return false;
    return OnCmdMsg(id, nullptr);
}

bool CFrameWnd::TranslateAccelerator(UINT vk, bool ctrl, bool alt, bool shift) {
    const AccelTableResource* table = FindAccelResource(resourceId_);
    if (!table) return false;
    for (const AccelResource& a : table->entries) {
        if (a.key != vk) continue;
        // The modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (bool(a.flags & FCONTROL) != ctrl || bool(a.flags & FALT) != alt || bool(a.flags & FSHIFT) != shift)
            continue;
        ExecuteCommand(a.command);
        // The key counts as used even when the command turns out to be disabled.
        return true;
    }
    return false;
}

// The menu resource is mirrored without the toolkit. An out-of-range popup index gives an empty
// list, and separators come back as id 0.
std::vector<CFrameWnd::MenuItemState> CFrameWnd::GetMenuState(int popup) {
    std::vector<MenuItemState> out;
    const MenuResource* menu = FindMenuResource(resourceId_);
    if (!menu || popup < 0 || size_t(popup) >= menu->popups.size()) return out;
    CWinApp* app = AfxGetApp();
    CRecentFileList* mru = app ? app->GetRecentFileList() : nullptr;
    for (const MenuItemResource& item : menu->popups[size_t(popup)].items) {
        if (item.id == 0) {
            out.push_back({0, "", false, false});
            continue;
        }
        // The recent-file item expands into one row per entry. When the list is empty it stays as
        // a single greyed row.
        if (IsMruId(item.id) && mru && !mru->Entries().empty()) {
            for (size_t i = 0; i < mru->Entries().size(); ++i) out.push_back({UINT(ID_FILE_MRU_FILE1 + i), MruText(int(i), mru->Entries()[i]), true, false});
            continue;
        }
        CCmdUI ui;
        ui.m_nID = item.id;
        bool handled = OnCmdMsg(item.id, &ui);
        if (IsMruId(item.id)) handled = false;  // the greyed place holder
        out.push_back({item.id, item.text, handled && ui.m_bEnabled, ui.m_bCheckSet && ui.m_nCheck != 0});
    }
    return out;
}

void CFrameWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    // The main window closed without questions (CWinApp::EndWithoutQuestions)
    // leaves a changed song unsaved, its file untouched.
    CWinApp* app = AfxGetApp();
    // Questions are skipped only when the application is ending without questions and this frame
    // is the main window.
    const bool ask = !(app && app->EndingWithoutQuestions() && app->m_pMainWnd == this);
    // Cancel at the save prompt leaves the frame open.
    if (doc && ask && !doc->SaveModified()) return;
    if (doc) doc->OnCloseDocument();  // destroys this frame
    else DestroyWindow();
}

void CFrameWnd::OnDropFiles(const std::vector<std::string>& files) {
    SetForegroundWindow();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // The files are opened through the application in the order they were dropped.
    for (const std::string& f : files) app->OpenDocumentFile(f);
}

bool CFrameWnd::DestroyWindow() {
    if (!IsWindow()) return false;
    if (CView* v = activeView_) {
        // The pointer is cleared before the view is destroyed, so nothing reaches the view through
        // this frame during its destruction.
        activeView_ = nullptr;
        v->DestroyWindow();
    }
    return CWnd::DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    // Losing the main window clears the application's pointer to it and ends the message loop.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        EndMessageLoop();
    }
    // The frame deletes itself, so no caller may use it after it has been destroyed.
    delete this;
}

// ---------------------------------------------------------------- CView

CView::CView() = default;
CView::~CView() {
    // A view leaving its document can close and delete the document if it was the last view.
    if (document_) document_->RemoveView(this);
}

bool CView::Create(CFrameWnd* frame, int width, int height) {
    wxWindow* parent = ToolkitOf(frame);
    // This fails when the frame has no toolkit window yet.
    if (!parent) return false;
    auto* canvas = new BridgeCanvas(this, parent, wxSize(width, height));
    auto impl = std::make_unique<Impl>();
    impl->window = canvas;
    // The view paints itself, so the shared event binding routes painting to its OnPaint.
    impl->ownerDraws = true;
    BindCommonEvents(canvas, this, true);
    AttachImpl(std::move(impl), frame);
    // The picture has the view's full size even before the frame lays it out.
    surface_.CreateBitmap(width, height);
    return true;
}

// The first update has no sender or hint and just repaints the whole view.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CCmdTarget*) { Invalidate(true); }

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

bool CView::OnCmdMsg(UINT id, CCmdUI* ui) {
    // A command the view does not handle goes on to its document, if it has one.
    if (CCmdTarget::OnCmdMsg(id, ui)) return true;
    return document_ && document_->OnCmdMsg(id, ui);
}

// A view deletes itself once its window is gone, and its destructor then detaches it from the
// document.
void CView::PostNcDestroy() { delete this; }
