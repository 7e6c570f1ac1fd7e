// Document, single-document template, command line and recent-file list.
// Nothing here talks to the toolkit directly.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/window/framework.h"
#include "platform/window/resources.h"
#include "platform/window/services.h"

namespace {

// Returns the text after the last '/', or the whole path when there is none: "/home/u/song.txt"
// gives "song.txt", and a path ending in '/' gives an empty name.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A view's parent is its frame only when the parent is a CFrameWnd; a null view or any other
// parent gives null, so callers skip the frame.
CFrameWnd* FrameOf(CView* view) { return view ? dynamic_cast<CFrameWnd*>(view->GetParent()) : nullptr; }

}  // namespace

// An empty path stays empty. Any other path is made absolute against the current folder and
// normalised by text alone, without reading the disk: "x/../y.txt" run from "/home" gives
// "/home/y.txt". If that fails, the path comes back unchanged, so comparisons against stored paths
// still work.
std::string AfxFullPath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// ---------------------------------------------------------------- CDocument

CDocument::CDocument() {
    // Save and Save As are the document's own commands, reached when a view passes a command it
    // does not handle on to its document.
    OnCommandEntry(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommandEntry(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

// Each view's pointer back to the document is cleared, so a view destroyed later does not call
// RemoveView on a deleted document. The single-document template is told to forget this document
// for the same reason.
CDocument::~CDocument() {
    for (CView* v : views_) v->SetDocument(nullptr);
    if (template_) {
        if (auto* t = dynamic_cast<CSingleDocTemplate*>(template_)) t->DocumentGone(this);
    }
}

// The frame's title includes the document's title, so every frame showing a view of this document
// rebuilds its title.
void CDocument::SetTitle(const std::string& title) {
    title_ = title;
    for (CView* v : views_)
        if (CFrameWnd* f = FrameOf(v)) f->OnUpdateFrameTitle();
}

// The stored path is always the full one, and the title becomes its file name. Opening "a/b.txt"
// gives the path "<current folder>/a/b.txt" and the title "b.txt".
void CDocument::SetPathName(const std::string& path, bool addToMru) {
    pathName_ = AfxFullPath(path);
    SetTitle(FileNameOf(pathName_));
    if (addToMru)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(pathName_);
}

// A view already attached is not added a second time, but it is still pointed at this document.
void CDocument::AddView(CView* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
    view->SetDocument(this);
}

// A view this document does not hold is ignored. Removing the last view of an auto-deleting
// document closes and deletes the document, so a caller must not touch the document after that
// call.
void CDocument::RemoveView(CView* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->SetDocument(nullptr);
    // The last view gone (its frame destroyed): the document closes with it.
    if (views_.empty() && m_bAutoDelete) OnCloseDocument();
}

// The loop works on a copy, so an OnUpdate that adds or removes views does not invalidate it. The
// sender is skipped because it already shows the change.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
    std::vector<CView*> views = views_;
    for (CView* v : views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// The path is cleared, so a later Save prompts for a name.
bool CDocument::OnNewDocument() {
    DeleteContents();
    pathName_.clear();
    SetModifiedFlag(false);
    return true;
}

// These default readers and writers fail every time, so opening or saving reports a generic
// failure until they are replaced.
DocIoResult CDocument::ReadDocumentFile(const std::string&) { return DocIoResult::Failed; }
DocIoResult CDocument::WriteDocumentFile(const std::string&) { return DocIoResult::Failed; }

// Only NotFound, AccessDenied and DiskFull add a second line. Failed and any other result give
// just the first sentence naming the path.
void CDocument::ReportIoFailure(DocIoResult result, const std::string& path, bool saving) {
    std::string text = saving ? "Failed to save document \"" : "Failed to open document \"";
    text.append(path).append("\".");
    switch (result) {
        case DocIoResult::NotFound: text += "\nThe file was not found or cannot be opened."; break;
        case DocIoResult::AccessDenied: text += "\nAccess denied."; break;
        case DocIoResult::DiskFull: text += "\nThe disk is full."; break;
        default: break;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// FailedReported means the reader has already told the user, so no second message is shown. The
// modified flag is cleared only after a successful read.
bool CDocument::OnOpenDocument(const std::string& path) {
    DocIoResult r = ReadDocumentFile(path);
    if (r != DocIoResult::Ok) {
        if (r != DocIoResult::FailedReported) ReportIoFailure(r, path, false);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// The document's path and title are not changed here; DoSave sets them once the write succeeds.
bool CDocument::OnSaveDocument(const std::string& path) {
    DocIoResult r = WriteDocumentFile(path);
    if (r != DocIoResult::Ok) {
        if (r != DocIoResult::FailedReported) ReportIoFailure(r, path, true);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// Destroying each frame removes its view through RemoveView, which would close and delete this
// document again. The auto-delete flag is therefore held off for the loop and restored before the
// single delete at the end. A view with no live frame is removed directly, so every pass shortens
// the list.
void CDocument::OnCloseDocument() {
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;  // destroying the views must not delete the document
    while (!views_.empty()) {
        CView* v = views_.front();
        CFrameWnd* f = FrameOf(v);
        if (f && f->IsWindow()) {
            f->DestroyWindow();
        } else {
            RemoveView(v);
        }
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

// Only Cancel returns false and stops the caller. No returns true and leaves the changes unsaved;
// Yes returns whether the save succeeded. The question names the path, or the title when there is
// no path.
bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    std::string name = pathName_.empty() ? title_ : pathName_;
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL)) {
        case IDCANCEL: return false;
        case IDYES: return DoFileSave();
        default: return true;
    }
}

// An empty path makes DoSave prompt for a name.
bool CDocument::DoFileSave() { return DoSave(pathName_); }

// With no path given, the proposed name is the document's path, or its title plus the template's
// filter extension when the title has no dot ("Untitled" with ".xyz" gives "Untitled.xyz"). The
// user is always prompted in this case, and cancelling returns false. With replace set, a
// successful write also becomes the document's path and title.
bool CDocument::DoSave(const std::string& path, bool replace) {
    std::string newName = path;
    if (newName.empty()) {
        newName = pathName_;
        if (newName.empty()) {
            newName = title_;
            std::string ext = template_ ? template_->GetDocString(CDocTemplate::filterExt) : "";
            if (!ext.empty() && newName.find('.') == std::string::npos) newName += ext;
        }
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(newName, "Save As", false)) return false;
    }
    if (!OnSaveDocument(newName)) return false;
    if (replace) SetPathName(newName);
    return true;
}

// Save keeps the current path, so an unsaved document is prompted for a name and a saved one is
// written in place.
void CDocument::OnFileSave() { DoFileSave(); }
// Save As passes an empty path, so it always prompts.
void CDocument::OnFileSaveAs() { DoSave(""); }

// ---------------------------------------------------------------- templates

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
    // The resource string holds fields separated by '\n', and the index picks one of them. For
    // "A\nB\nC", index 1 gives "B". An index past the last field gives an empty string.
    std::string s = LoadResString(resourceId_);
    int field = 0;
    size_t start = 0;
    while (field < int(index)) {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos) return {};
        start = nl + 1;
        ++field;
    }
    size_t end = s.find('\n', start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, std::function<CDocument*()> newDocument,
                                       std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView)
    : CDocTemplate(resourceId),
      newDocument_(std::move(newDocument)),
      newFrame_(std::move(newFrame)),
      newView_(std::move(newView)) {}

// The document's template pointer is cleared, so the document's destructor does not report to a
// template that no longer exists.
CSingleDocTemplate::~CSingleDocTemplate() {
    if (document_) document_->SetDocTemplate(nullptr);
}

// Only the tracked document is forgotten; any other document leaves the pointer alone.
void CSingleDocTemplate::DocumentGone(CDocument* doc) {
    if (document_ == doc) document_ = nullptr;
}

// The title comes from the template's docName field, then the untitled resource string, then
// "Untitled", so it is never empty.
void CSingleDocTemplate::SetDefaultTitle(CDocument* doc) {
    std::string title = GetDocString(docName);
    if (title.empty()) title = LoadResString(AFX_IDS_UNTITLED);
    if (title.empty()) title = "Untitled";
    doc->SetTitle(title);
}

// The one document is reused. Opening the path it already holds returns it without reloading or
// asking. Otherwise a changed document is offered for saving first, and Cancel returns null. When
// there is no document yet, the document, frame and view are created together. If the frame fails
// to load, auto-delete is switched off before the frame is destroyed so that losing its view does
// not delete the document; the document is then deleted once, and its destructor clears document_.
CDocument* CSingleDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) {
    CDocument* doc = document_;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        if (!path.empty() && AfxFullPath(path) == doc->GetPathName()) return doc;
        if (!doc->SaveModified()) return nullptr;
        if (!doc->GetViews().empty()) frame = FrameOf(doc->GetViews().front());
    } else {
        doc = newDocument_();
        if (!doc) return nullptr;
        doc->SetDocTemplate(this);
        document_ = doc;
        created = true;
        frame = newFrame_();
        CCreateContext ctx{doc, newView_};
        if (!frame || !frame->LoadFrame(resourceId_, &ctx)) {
            doc->m_bAutoDelete = false;
            if (frame && frame->IsWindow()) frame->DestroyWindow();
            else delete frame;
            delete doc;
            return nullptr;
        }
    }
    // Only a document and frame created by this call are torn down. A reused document stays open
    // after a refused file.
    auto failCreated = [&] {
        if (created) {
            doc->m_bAutoDelete = false;
            if (frame) frame->DestroyWindow();
            delete doc;
        }
    };
    if (path.empty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            failCreated();
            return nullptr;
        }
    } else {
        // A refused file leaves the document's title and path as they were.
        if (!doc->OnOpenDocument(path)) {
            failCreated();
            return nullptr;
        }
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // The first frame created becomes the main window; closing the main window ends the message
    // loop (PostNcDestroy).
    if (created && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    // The frame gets its initial update and title, and is shown when makeVisible is set.
    if (frame) frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

// ---------------------------------------------------------------- command line

void CCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool) {
    // Flags are ignored. The first plain argument is the file to open, and any later ones are
    // dropped.
    if (isFlag) return;
    if (m_strFileName.empty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

// ---------------------------------------------------------------- recent files

namespace {

// Characters of a UTF-8 text: the bytes that do not continue a character.
size_t CharCount(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é" (two bytes) and
    // "…" (three bytes) each count as one character.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// A folder path without its trailing slashes ("/" stays).
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Both "/" and "//" come back as "/".
    return folder;
}

// The entry as the menu names it, before its '&' are doubled.
std::string DisplayName(const std::string& path, const std::string& currentDir, size_t maxChars) {
    // A file in the current folder shows its name alone: "/home/u/a.txt" with the folder
    // "/home/u/" gives "a.txt", and "/a.txt" with the folder "/" gives "a.txt".
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos && !currentDir.empty() &&
        (slash == 0 ? std::string("/") : path.substr(0, slash)) == WithoutTrailingSlash(currentDir))
        return name;
    // A path that fits, or that has no folder at all, is shown whole.
    if (CharCount(path) <= maxChars || slash == std::string::npos) return path;

    // The first folder stays, then "…" for as few of the following folders as
    // makes the text fit.
    std::vector<std::string> folders;
    // Empty pieces, such as those from a leading or doubled '/', are skipped.
    for (size_t at = 0; at < slash;) {
        const size_t end = std::min(path.find('/', at), slash);
        if (end > at) folders.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    const std::string root = path[0] == '/' ? "/" : "";
    // The candidate text keeps the first folder and drops folders[1] up to folders[kept-1]. For
    // "/aa/bb/cc/f.txt" (15 characters) with a limit of 14, kept = 2 gives "/aa/…/cc/f.txt", which
    // is 14 characters and is returned. With a single folder the loop does not run.
    for (size_t kept = 2; kept <= folders.size(); ++kept) {
        std::string text = root + folders[0] + "/…";
        for (size_t i = kept; i < folders.size(); ++i) text += "/" + folders[i];
        text += "/" + name;
        if (CharCount(text) <= maxChars) return text;
    }
    const std::string shortest = "…/" + name;
    // When nothing fits, "…/name" is used, or the bare name as a last resort, even if the name
    // alone is over the limit.
    return CharCount(shortest) <= maxChars ? shortest : name;
}

}  // namespace

std::string CRecentFileList::MenuText(int index, const std::string& path, const std::string& currentDir,
                                      size_t maxChars) {
    // The mnemonic digit is index+1 modulo 10, so the tenth entry gets "&0". Each '&' in the name
    // is doubled so the menu shows it literally instead of underlining: "a&b" becomes "a&&b".
    std::string text = "&" + std::to_string((index + 1) % 10) + " ";
    for (char c : DisplayName(path, currentDir, maxChars)) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

void CRecentFileList::Add(const std::string& path) {
    // Paths are compared in full form, so "x.txt" and "./x.txt" are one entry. An earlier copy is
    // removed, the path goes to the front, and the list is cut to size_ entries.
    const std::string full = AfxFullPath(path);
    entries_.erase(std::remove(entries_.begin(), entries_.end(), full), entries_.end());
    entries_.insert(entries_.begin(), full);
    if (int(entries_.size()) > size_) entries_.resize(size_t(size_));
    RefreshRecentFileMenus();
}

void CRecentFileList::Remove(int index) {
    // An out-of-range index is ignored.
    if (index < 0 || size_t(index) >= entries_.size()) return;
    entries_.erase(entries_.begin() + index);
    RefreshRecentFileMenus();
}

void CRecentFileList::ReadList() {
    entries_.clear();
    if (CWinApp* app = AfxGetApp()) {
        for (int i = 1; i <= size_; ++i) {
            // The keys File1 to File<size_> are read in order. A missing key gives an empty path,
            // which is skipped, and a path that normalises to one already read is skipped too.
            const std::string p = AfxFullPath(app->GetProfileString("Recent File List", "File" + std::to_string(i)));
            if (!p.empty() && std::find(entries_.begin(), entries_.end(), p) == entries_.end()) entries_.push_back(p);
        }
    }
    RefreshRecentFileMenus();
}

void CRecentFileList::WriteList() const {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // The entries are written as File1 upward in list order, which is the order ReadList reads
    // them back.
    app->WriteProfileString("Recent File List", "", "");  // clears the section
    for (size_t i = 0; i < entries_.size(); ++i)
        app->WriteProfileString("Recent File List", "File" + std::to_string(i + 1), entries_[i]);
}
