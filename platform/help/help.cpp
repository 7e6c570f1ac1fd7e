// The help viewer and the web-page opener.
//
// The help is an HTML book (a zip archive of pages with a contents file whose
// entries carry the context numbers). WinHelp's commands reach the viewer:
// HELP_CONTEXT shows the page of a context number, HELP_CONTENTS the book's
// first page, HELP_QUIT closes the viewer; a page shown either way, the
// contents show the book opened, every chapter with its pages. A book that
// cannot be read gives one message that names it, and no viewer. The viewer
// keeps no settings.
//
// The viewer is a window of its own, as a separate help program's would be: a
// dialog that opens it stays usable beside it, and the viewer beside a dialog
// running modally; neither takes the other's input. Asked for from a dialog,
// it stands beside the dialog, clear of its buttons. It closes whenever the
// user asks: with the window manager's close, Escape or Ctrl+W.
//
// Web pages go to the desktop's browser through xdg-open, the address handed
// over as one argument of the program started, never through a shell; a
// failure is silent.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/help/viewer_place.h"
#include "platform/window/framework.h"
#include "platform/access/access_help.h"
#include "platform/window/services.h"
#include "platform/window/wx_bridge.h"

namespace {

// The book's archive reader. The type of a page is what the system's MIME
// table gives its name, and the viewer lays out only text/html (some tables
// give ".htm" application/xhtml+xml, and the page would show as source): the
// pages of a book are HTML, so their files are handed on as text/html.
class HelpBookFSHandler : public wxArchiveFSHandler {
public:
    wxFSFile* OpenFile(wxFileSystem& fs, const wxString& location) override {
        wxFSFile* file = wxArchiveFSHandler::OpenFile(fs, location);
        if (!file || file->GetMimeType() == wxS("text/html")) return file;
        const wxString ext = wxFileName(GetRightLocation(location)).GetExt().Lower();
        if (ext != wxS("htm") && ext != wxS("html")) return file;
        auto* page = new wxFSFile(file->DetachStream(), file->GetLocation(), wxS("text/html"), file->GetAnchor(),
                                  file->GetModificationTime());
        delete file;
        return page;
    }

private:
    // The file system makes its own copy of a handler from its class.
    wxDECLARE_DYNAMIC_CLASS(HelpBookFSHandler);
};
wxIMPLEMENT_DYNAMIC_CLASS(HelpBookFSHandler, wxArchiveFSHandler);

void AddArchiveHandler() {
    static bool added = false;
    if (added) return;
    wxFileSystem::AddHandler(new HelpBookFSHandler);
    added = true;
}

// The viewer's frame, apart from the program's other windows. A dialog runs
// modally by taking the toolkit's grab of its window group; the frame sits in
// a window group of its own, which that grab does not reach. Nor does it take
// a grab itself: the toolkit's viewer, shown while a dialog runs modally,
// grabs the input and runs a loop of its own until it closes, so that the
// dialog takes no input meanwhile and its end waits for the viewer's (and a
// quit from the main window then ends the wrong loop). The frame's own
// windows (the search's progress, its options) join its group, being its
// transients.
//
// The search shows its progress in a window that disables every other
// top-level window while it runs, and a window disabled loses the widget
// that had its keyboard focus: enabled again, it has none, and keys typed
// into the main window would reach its menu bar's mnemonics instead of the
// view, a dialog's Escape nothing. So the frame runs the search itself, and
// gives every window the focus widget it had.
//
// The toolkit drops a frame's close request (the window manager's close)
// while any dialog runs modally, and so would keep a viewer opened from a
// dialog until that dialog ends: the frame answers the request itself, in
// place of the toolkit's handler.
//
// What the framework draws itself in the viewer (the page, the contents) is
// given accessible objects, and its picture buttons names (access_help.h).
class ViewerFrame : public wxHtmlHelpFrame {
public:
    using wxHtmlHelpFrame::wxHtmlHelpFrame;

    // After Create.
    void StandApart() {
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, GTK_WINDOW(GetHandle()));
        g_object_unref(group);  // the window keeps it
        auto search = [this](wxCommandEvent&) { SearchKeepingFocus(); };
        GetHelpWindow()->Bind(wxEVT_BUTTON, search, wxID_HTML_SEARCHBUTTON);
        GetHelpWindow()->Bind(wxEVT_TEXT_ENTER, search, wxID_HTML_SEARCHTEXT);

        // The toolkit's handler of the close request is the one connected
        // with the frame as its data.
        g_signal_handlers_disconnect_matched(GetHandle(), GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                             g_signal_lookup("delete-event", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
                                             static_cast<wxTopLevelWindowGTK*>(this));
        g_signal_connect(GetHandle(), "delete-event", G_CALLBACK(CloseAsked), this);
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            const bool escape = e.GetKeyCode() == WXK_ESCAPE && e.GetModifiers() == wxMOD_NONE;
            const bool ctrlW = e.GetKeyCode() == 'W' && e.GetModifiers() == wxMOD_CONTROL;
            if (escape || ctrlW) Close();
            else e.Skip();
        });
        ExposeHelpToAssistiveClients(GetHelpWindow());
    }
    void AddGrab() override {}

    // The size the viewer is made at, by its font and the screen, and the
    // least it may be cut to beside a dialog: its left pane whole beside 30
    // characters of the page, 20 lines tall.
    wxSize natural, least;

private:
    static gboolean CloseAsked(GtkWidget*, GdkEvent*, gpointer frame) {
        auto* viewer = static_cast<ViewerFrame*>(frame);
        if (viewer->IsEnabled()) viewer->Close();
        return TRUE;  // the frame's close handler decides
    }

    void SearchKeepingFocus() {
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(wxID_HTML_SEARCHTEXT));
        const wxString words = field ? field->GetLineText(0) : wxString();
        if (words.empty()) return;
        struct Kept {
            GtkWindow* window;
            GtkWidget* focus;
        };
        std::vector<Kept> kept;
        for (wxWindow* w : wxTopLevelWindows) {
            if (!w->IsShown() || !w->GetHandle()) continue;
            GtkWindow* window = GTK_WINDOW(w->GetHandle());
            if (GtkWidget* focus = gtk_window_get_focus(window))
                kept.push_back({GTK_WINDOW(g_object_ref(window)), GTK_WIDGET(g_object_ref(focus))});
        }
        GetHelpWindow()->KeywordSearch(words);
        for (const Kept& k : kept) {
            // Still in its window (a widget destroyed meanwhile is in none).
            if (!gtk_window_get_focus(k.window) && gtk_widget_get_toplevel(k.focus) == GTK_WIDGET(k.window))
                gtk_window_set_focus(k.window, k.focus);
            g_object_unref(k.focus);
            g_object_unref(k.window);
        }
    }
};

// The dialog that asks for the help: the innermost one running modally that
// shows; null when none does (the main window asks).
wxWindow* AskingDialog() {
    wxWindow* owner = ModalOwner();
    return dynamic_cast<wxDialog*>(owner) ? owner : nullptr;
}

void AddButtons(wxWindow* w, std::vector<PlaceRect>& buttons) {
    for (wxWindow* child : w->GetChildren()) {
        if (!child->IsShown()) continue;
        if (dynamic_cast<wxButton*>(child)) {
            const wxRect r = child->GetScreenRect();
            buttons.push_back({r.x, r.y, r.width, r.height});
        }
        AddButtons(child, buttons);
    }
}

// The viewer's frame beside the dialog that asks for it, clear of the
// dialog's buttons, on the work area of the dialog's screen
// (viewer_place.h): a viewer over the dialog would hide its buttons, Close
// among them, and without a window manager nothing would bring the dialog
// back in front.
void StandBeside(ViewerFrame* viewer, wxWindow* dialog) {
    const int display = wxDisplay::GetFromWindow(dialog);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxRect d = dialog->GetRect();
    std::vector<PlaceRect> buttons;
    AddButtons(dialog, buttons);
    // (A viewer not sized by its font keeps the size it has.)
    const wxSize wanted = viewer->natural.x > 0 ? viewer->natural : viewer->GetSize();
    const wxSize least = viewer->least.x > 0 ? viewer->least : wanted;
    const PlaceRect at = PlaceBesideDialog({wanted.x, wanted.y}, {least.x, least.y},
                                           {area.x, area.y, area.width, area.height}, {d.x, d.y, d.width, d.height},
                                           buttons);
    viewer->SetSize(at.x, at.y, at.width, at.height);
}

// The viewer. Its navigation pages (contents, index, search) are created at a
// few pixels' size and laid out only after the toolkit has placed their
// controls: the index list, already holding the book's entries, would be
// placed once at its bare creation size, too small for its two scroll bars
// (the toolkit's critical messages about GtkScrollbar). So the frame is laid
// out at its size, and every page at the page area, before it first shows.
//
// The frame is sized by its font and the screen: the left pane wide enough for
// every tab of its page strip whole (at the toolkit's default size, 700 x 480
// with a 240-pixel pane, a larger font puts the last tab behind a scroll
// arrow), the page beside it and the frame's height growing with the font as
// well, the whole no larger than the screen's work area; and it opens centred
// on that area (without a window manager it would sit at its corner), or,
// asked for from a dialog, beside the dialog.
class HelpController : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        auto* frame = new ViewerFrame(data);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(m_parentWindow, wxID_ANY, wxEmptyString, m_FrameStyle, m_Config, m_ConfigRoot);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        frame->StandApart();
        m_helpFrame = frame;
        auto* pages = dynamic_cast<wxBookCtrlBase*>(wxWindow::FindWindowById(wxID_HTML_NOTEBOOK, frame));
        SizeByFontAndScreen(frame, pages);
        if (wxWindow* dialog = AskingDialog()) StandBeside(frame, dialog);
        frame->SendSizeEvent();
        if (pages)
            for (size_t i = 0; i < pages->GetPageCount(); ++i) {
                pages->GetPage(i)->SetSize(pages->GetClientSize());
                pages->GetPage(i)->Layout();
            }
        return frame;
    }

private:
    // The width the page strip needs for all its tabs whole: the toolkit's
    // own measure of the strip while it may not scroll.
    static int TabStripWidth(wxBookCtrlBase* pages) {
        if (!pages || !GTK_IS_NOTEBOOK(pages->GetHandle())) return 0;
        GtkNotebook* strip = GTK_NOTEBOOK(pages->GetHandle());
        const gboolean scrolls = gtk_notebook_get_scrollable(strip);
        gtk_notebook_set_scrollable(strip, FALSE);
        int least = 0;
        gtk_widget_get_preferred_width(GTK_WIDGET(strip), &least, nullptr);
        gtk_notebook_set_scrollable(strip, scrolls);
        return least;
    }

    static void SizeByFontAndScreen(ViewerFrame* frame, wxBookCtrlBase* pages) {
        wxHtmlHelpWindow* help = frame->GetHelpWindow();
        wxSplitterWindow* split = help ? help->GetSplitterWindow() : nullptr;
        if (!split) return;
        const wxHtmlHelpFrameCfg& made = help->GetCfgData();  // the toolkit's default size
        const int charCx = frame->GetCharWidth(), charCy = frame->GetCharHeight();
        // The left pane: its tabs whole, and a little room beside them.
        const int pane = std::max<int>(made.sashpos, TabStripWidth(pages) + 2 * charCx);
        // The page: as wide as the default's at the toolkit's default font,
        // some 60 characters, and some 28 lines tall.
        const int page = std::max<int>(made.w - made.sashpos, 60 * charCx);
        const int height = std::max<int>(made.h, 28 * charCy);
        const int display = wxDisplay::GetFromWindow(frame);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
        const wxSize size(std::min(pane + page, area.width), std::min(height, area.height));
        frame->natural = size;
        frame->least = wxSize(std::min(pane + 30 * charCx, size.x), std::min(20 * charCy, size.y));
        frame->SetSize(size);
        split->SetSashPosition(std::min(pane, size.x - charCx * 10));
        frame->SetPosition(wxPoint(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2));
    }
};

struct HelpViewer {
    std::unique_ptr<wxHtmlHelpController> controller;
    std::string book;
};

HelpViewer& Viewer() {
    static HelpViewer viewer;
    return viewer;
}

// The viewer's window is not deleted at once but queued, as every top-level
// window is, and its help pane tells the controller it named that it has gone
// as it is deleted: the controller is queued after it, so that it outlives the
// window (deleted at once, that last word would be written into freed memory,
// at the latest on the way out of the program).
void QuitViewer() {
    HelpViewer& v = Viewer();
    if (!v.controller) return;
    v.controller->Quit();
    wxHtmlHelpController* controller = v.controller.release();
    if (wxTheApp) wxTheApp->ScheduleForDestruction(controller);
    else delete controller;
    v.book.clear();
}

// The viewer with the book at file loaded; null (after the message) when the
// book cannot be read.
wxHtmlHelpController* ViewerFor(const std::string& file) {
    HelpViewer& v = Viewer();
    if (v.controller && v.book == file) return v.controller.get();
    QuitViewer();
    AddArchiveHandler();
    auto controller = std::make_unique<HelpController>(wxHF_DEFAULT_STYLE);
    // A configuration of its own that stores nowhere: the viewer writes
    // nothing into the program's settings.
    static wxFileConfig nowhere(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    controller->UseConfig(&nowhere);
    controller->SetTitleFormat("Morvel Canopy Help - %s");
    bool loaded = false;
    {
        wxLogNull quiet;
        loaded = wxFileName::FileExists(wxString::FromUTF8(file)) &&
                 controller->AddBook(wxFileName(wxString::FromUTF8(file)), false);
    }
    if (!loaded) {
        AfxMessageBox("Cannot open the help file " + file + "!", MB_OK);
        return nullptr;
    }
    v.controller = std::move(controller);
    v.book = file;
    return v.controller.get();
}

// The contents with every book and chapter opened. The toolkit opens only
// the chapters down to the page it shows, and only when it shows a page by
// its context: its contents command (and a context the book does not hold)
// would leave the book closed.
void OpenContents(wxHtmlHelpController* c) {
    wxHtmlHelpWindow* help = c->GetHelpWindow();
    auto* contents = help ? dynamic_cast<wxTreeCtrl*>(wxWindow::FindWindowById(wxID_HTML_TREECTRL, help)) : nullptr;
    if (contents && contents->GetRootItem().IsOk()) contents->ExpandAllChildren(contents->GetRootItem());
}

void HtmlHelp(const std::string& file, UINT command, uintptr_t data) {
    if (command == HELP_QUIT) {
        QuitViewer();
        return;
    }
    if (!GuiIsUp()) return;
    wxHtmlHelpController* c = ViewerFor(file);
    if (!c) return;
    wxLogNull quiet;
    // An open viewer over the dialog that asks for it moves beside it; a new
    // one opens there.
    wxWindow* dialog = AskingDialog();
    auto* open = c->GetHelpWindow() ? dynamic_cast<ViewerFrame*>(wxGetTopLevelParent(c->GetHelpWindow())) : nullptr;
    if (dialog && open && open->IsShown() && open->GetRect().Intersects(dialog->GetRect())) StandBeside(open, dialog);
    if (command == HELP_CONTEXT) {
        if (!c->Display(int(data))) c->DisplayContents();
    } else {
        c->DisplayContents();
    }
    OpenContents(c);
}

UrlOpener& UrlHandler() {
    static UrlOpener opener;
    return opener;
}

void BrowserOpen(const std::string& url) {
    if (!GuiIsUp()) return;
    wxLogNull quiet;
    const wxString program("xdg-open");
    const wxString address = wxString::FromUTF8(url);
    const wchar_t* argv[] = {program.wc_str(), address.wc_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC | wxEXEC_NODISABLE);
}

}  // namespace

void UseHtmlHelp() { SetHelpOpener(HtmlHelp); }

std::string HelpBookPage(const std::string& book, int context) {
    AddArchiveHandler();
    wxLogNull quiet;
    wxHtmlHelpData data;
    if (!wxFileName::FileExists(wxString::FromUTF8(book)) || !data.AddBook(wxString::FromUTF8(book))) return {};
    wxString page = context == 0 ? wxString() : data.FindPageById(context);
    if (context == 0 && !data.GetBookRecArray().empty()) page = data.GetBookRecArray()[0].GetFullPath(data.GetBookRecArray()[0].GetStart());
    const size_t sep = page.find_last_of(wxS("/:"));
    return (sep == wxString::npos ? page : page.substr(sep + 1)).utf8_string();
}

std::string HelpViewerPage() {
    HelpViewer& v = Viewer();
    if (!v.controller || !v.controller->GetHelpWindow()) return {};
    wxString page = v.controller->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    const size_t sep = page.find_last_of(wxS("/:"));
    return (sep == wxString::npos ? page : page.substr(sep + 1)).utf8_string();
}

std::string HelpViewerText() {
    HelpViewer& v = Viewer();
    if (!v.controller || !v.controller->GetHelpWindow()) return {};
    return v.controller->GetHelpWindow()->GetHtmlWindow()->ToText().utf8_string();
}

void SetUrlOpener(UrlOpener opener) { UrlHandler() = std::move(opener); }

void OpenUrl(const std::string& url) {
    if (UrlHandler())
        UrlHandler()(url);
    else
        BrowserOpen(url);
}
