#include "platform/window/services.h"

#include <sys/resource.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/window/dialog_layout.h"
#include "platform/window/framework.h"
#include "platform/window/modal_owner.h"
#include "platform/window/wx_bridge.h"

// ---------------------------------------------------------------- file dialogs

namespace {

FileDialogHandler& FileHandler() {
    static FileDialogHandler handler;
    return handler;
}

HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}

// "A|*.a|B|*.*||" -> "A|*.a|B|*.*"
wxString Wildcard(const std::string& filter) {
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    return f.empty() ? wxString("*") : wxString::FromUTF8(f);
}

// The toolkit's file chooser acts on a change of its name field a moment
// later (150 ms), in a callback of the main loop that only freeing the
// chooser cancels: a chooser destroyed within that moment while something
// still held it (its own file operations in progress do) had the callback
// work on its destroyed lists (the toolkit's critical messages about
// GtkTreeView, after a quick Escape or Enter). So a chooser that has ended is
// hidden at once and destroyed by a one-shot timer of its own a second later:
// the toolkit's callback, queued before that timer and due sooner, has run by
// then, however soon the next chooser opens. One still hidden at exit goes
// with its owner, the main window, and its timer with it.
class FileChooser : public wxFileDialog {
public:
    FileChooser(wxWindow* parent, const wxString& title, const wxString& dir, const wxString& name,
                const wxString& wildcard, long style)
        : wxFileDialog(parent, title, dir, name, wildcard, style), retire_(this) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Destroy(); }, retire_.GetId());
        // The chooser sizes itself (from the size it saved last, or its
        // font): kept to the work area as the program's dialogs are.
        KeepToolkitWindowOnScreen(this);
    }
    // Hidden now, destroyed once the toolkit's callbacks on it are past.
    void HideAndDestroyLater() {
        Hide();
        retire_.StartOnce(kRetireMs);
    }

private:
    static constexpr int kRetireMs = 1000;  // the toolkit's delay is 150 ms
    wxTimer retire_;
};

}  // namespace

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExt, const std::string& fileName, DWORD flags,
                         const std::string& filter, CWnd*)
    : m_bOpenFileDialog(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_flags(flags), m_filter(filter) {}

void SetFileDialogHandler(FileDialogHandler handler) { FileHandler() = std::move(handler); }

int CFileDialog::DoModal() {
    std::vector<std::string> chosen;
    const bool multiple = m_bOpenFileDialog && (m_flags & OFN_ALLOWMULTISELECT);
    if (FileHandler()) {
        const std::string answer = FileHandler()(*this);
        size_t start = 0;
        while (start < answer.size()) {
            size_t end = multiple ? answer.find('\n', start) : std::string::npos;
            if (end == std::string::npos) end = answer.size();
            if (end > start) chosen.push_back(answer.substr(start, end - start));
            start = end + 1;
        }
    } else {
        // The window the chooser is opened from (the innermost dialog running
        // modally, else the main window) is disabled while it runs; one that
        // a modal window of its own disables opens none.
        wxWindow* owner = ModalOwner();
        if (!GuiIsUp() || DisabledByAModalWindow(owner)) return IDCANCEL;
        long style = m_bOpenFileDialog ? wxFD_OPEN : wxFD_SAVE;
        if (m_bOpenFileDialog && (m_flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
        if (!m_bOpenFileDialog && (m_flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
        if (multiple) style |= wxFD_MULTIPLE;
        wxString dir = wxString::FromUTF8(m_initialDir), name = wxString::FromUTF8(m_fileName);
        size_t slash = m_fileName.find_last_of('/');
        if (slash != std::string::npos) {
            if (dir.empty()) dir = wxString::FromUTF8(m_fileName.substr(0, slash));
            name = wxString::FromUTF8(m_fileName.substr(slash + 1));
        }
        // No folder given: the dialog starts in the current folder, as every
        // relative file name of the program is read there (the toolkit would
        // show its list of recent files instead).
        if (dir.empty()) dir = wxGetCwd();
        auto* dlg = new FileChooser(ToolkitOf(AfxGetMainWnd()),
                                    wxString::FromUTF8(m_title.empty() ? (m_bOpenFileDialog ? "Open" : "Save As") : m_title),
                                    dir, name, Wildcard(m_filter), style);
        bool ok = false;
        {
            const ModalOwnerDisabled ownerDisabled(owner);
            ok = dlg->ShowModal() == wxID_OK;
        }
        wxArrayString paths;
        if (ok && multiple) dlg->GetPaths(paths);
        else if (ok) paths.push_back(dlg->GetPath());
        dlg->HideAndDestroyLater();
        if (!ok) return IDCANCEL;
        for (const wxString& p : paths) chosen.push_back(p.utf8_string());
    }
    if (chosen.empty()) return IDCANCEL;
    // A name typed without extension gets the default one.
    if (!m_defaultExt.empty()) {
        for (std::string& path : chosen) {
            size_t slash = path.find_last_of('/');
            std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
            if (base.find('.') == std::string::npos) path += "." + m_defaultExt;
        }
    }
    paths_ = chosen;
    path_ = chosen.front();
    return IDOK;
}

std::string CFileDialog::GetFileName() const {
    size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const {
    std::string name = GetFileName();
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// ---------------------------------------------------------------- help

void SetHelpOpener(HelpOpener opener) { Opener() = std::move(opener); }

namespace {
BeepHandler& Beeper() {
    static BeepHandler handler;
    return handler;
}
}  // namespace

void SetBeepHandler(BeepHandler handler) { Beeper() = std::move(handler); }

bool MessageBeep(UINT type) {
    if (const BeepHandler& handler = Beeper()) handler(type);
    else if (GuiIsUp()) wxBell();
    return true;
}

bool WinHelp(CWnd*, const std::string& file, UINT command, uintptr_t data) {
    if (Opener()) Opener()(file, command, data);
    return true;
}

// ---------------------------------------------------------------- wait cursor

namespace {
int g_waitCursorDepth = 0;  // Begins that showed the toolkit's busy cursor
}  // namespace

void BeginWaitCursor() {
    if (!GuiIsUp()) return;
    wxBeginBusyCursor();
    ++g_waitCursorDepth;
}

void EndWaitCursor() {
    if (g_waitCursorDepth == 0) return;
    --g_waitCursorDepth;
    wxEndBusyCursor();
}

void PaintPendingWindows() {
    if (!GuiIsUp()) return;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

// ---------------------------------------------------------------- message boxes

namespace {

// The answer of a box that the program ends without showing: the one that
// changes nothing (Cancel where there is one, else No, else OK).
int UnaskedAnswer(unsigned type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        default: return IDOK;
    }
}

int WindowedMessageBox(const std::string& text, unsigned type, unsigned) {
    // Ending without questions (on a signal to end, after an error), the
    // program shows no box: nobody may be there to answer it.
    if (const CWinApp* app = AfxGetApp(); app && app->EndingWithoutQuestions()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return UnaskedAnswer(type);
    }
    if (!GuiIsUp()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    long style = 0;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
        case MB_YESNO: style = wxYES_NO; break;
        case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
        default: style = wxOK; break;
    }
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP: style |= wxICON_ERROR; break;
        case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
        case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
        default: style |= wxICON_WARNING; break;  // no icon named: the exclamation
    }
    CWinApp* app = AfxGetApp();
    wxString caption = wxString::FromUTF8(app && !app->m_pszAppName.empty() ? app->m_pszAppName : "MorvelCanopy I");
    // The box belongs to the dialog that raised it, the innermost one
    // running modally: the toolkit brings a box's owner to the front as the
    // box opens, and the main window there would cover a dialog while taking
    // no input itself. The owner is disabled while the box runs. Closed, the
    // box leaves its owner in front with the focus.
    const wxWeakRef<wxWindow> owner = ModalOwner();
    wxMessageDialog box(owner.get(), wxString::FromUTF8(text), caption, style);
    // The channel question: OK reads "Left", Cancel (also Escape and the close
    // box) "Right".
    if ((type & MB_LEFTRIGHT) && (type & MB_TYPEMASK) == MB_OKCANCEL) box.SetOKCancelLabels("Left", "Right");
    int answer = wxID_CANCEL;
    {
        const ModalOwnerDisabled ownerDisabled(owner.get());
        answer = box.ShowModal();
    }
    if (owner) owner->Raise();
    switch (answer) {
        case wxID_CANCEL: return IDCANCEL;
        case wxID_YES: return IDYES;
        case wxID_NO: return IDNO;
        default: return IDOK;
    }
}

}  // namespace

void UseWindowedMessageBoxes() { SetMessageBoxHandler(WindowedMessageBox); }

// ---------------------------------------------------------------- process

bool SetPriorityClass(PriorityClass cls) {
    errno = 0;
    if (setpriority(PRIO_PROCESS, 0, cls == PriorityClass::High ? -10 : 0) == 0) return true;
    // Raising the priority needs privileges a desktop user normally lacks:
    // that refusal is not a failure worth a warning.
    return errno == EACCES || errno == EPERM;
}

UINT timeBeginPeriod(UINT ms) { return ms == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
UINT timeEndPeriod(UINT ms) { return ms == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

WORD LangIdFromLocaleName(const std::string& locale) {
    if (locale.size() < 2) return 0;
    std::string two = locale.substr(0, 2);
    static const struct {
        const char* code;
        WORD id;
    } table[] = {{"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
                 {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
                 {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
                 {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},
                 {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
                 {"lt", 0x27}};
    for (const auto& e : table)
        if (two == e.code) return e.id;
    return 0;
}

WORD GetSystemDefaultLangID() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LangIdFromLocaleName(v);
    }
    return 0x09;
}

std::string GetModuleFileName() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}
