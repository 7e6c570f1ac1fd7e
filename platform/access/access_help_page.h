// The help page's accessible objects, inside the bridge: what the page's
// file (access_help_page.cpp: the page and its blocks) and the links' file
// (access_help_links.cpp: each link and its hyperlink) share.
//
// The objects are built from the laid-out page (help_page_reader.h) and hold
// copies of what they say, never a cell of the layout: the cells go with the
// page. Each read first looks whether the page or its layout has changed
// since the blocks were built (RefreshPage), and so does the window's idle
// time, which tells the clients. A page found anew inside a read drops the
// objects of before, the one read among them: each object holds itself
// through every call it answers (Held, access_help_parts.h).
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/access/help_page_reader.h"
#include "platform/access/access_places.h"

class wxHtmlWindow;
class wxHtmlCell;

namespace a11y {

struct PageCore {
    wxHtmlWindow* html = nullptr;  // null once it has gone
    GtkWidget* area = nullptr;
    AtkObject* page = nullptr;       // the page's object while it lives
    std::vector<AtkObject*> blocks;  // held
    // What the blocks were built from.
    const wxHtmlCell* root = nullptr;
    wxString opened;
    int rootWidth = -1, rootHeight = -1;
};
using PageCoreRef = std::shared_ptr<PageCore>;

struct BlockState {
    PageCoreRef core;
    PageBlock model;
    AtkObject* page = nullptr;              // weak
    std::vector<AtkObject*> links;          // held
    std::vector<AtkHyperlink*> hyperlinks;  // held
    int index = 0;
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

struct LinkState {
    PageCoreRef core;
    AtkObject* block = nullptr;  // weak
    int index = 0;
    LinkSpan span;
    std::vector<Run> runs;  // the block's, for its place
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

BlockState* StateOf(gpointer block);
LinkState* LinkOf(gpointer link);
// The same, once the blocks are as the page is now.
LinkState* CurrentLink(gpointer link);

// Builds the blocks anew when the page or its layout has changed since they
// were built (see access_help_page.cpp).
void RefreshPage(const PageCoreRef& core);

// Where the words of `runs` from start to end are on the screen, inside the
// page's visible area, and whether any shows.
Placed PlaceOnScreen(const PageCore* core, const std::vector<Run>& runs, int start, int end);

// A text as the clients take it, for them to free.
gchar* Utf8(const std::wstring& text);

// The block's link number `index`, over `span` of its text, and the link's
// hyperlink (each referenced for the caller).
AtkObject* MakeLink(const PageCoreRef& core, AtkObject* block, int index, const LinkSpan& span,
                    const std::vector<Run>& runs);
AtkHyperlink* MakeHyperlink(AtkObject* link);

}  // namespace a11y
