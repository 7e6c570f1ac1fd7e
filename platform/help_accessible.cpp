// The help viewer read by an assistive client: accessible objects for the
// two controls the framework draws itself there, and names for its picture
// buttons (see help_accessible.h for what a client finds).
//
// The page and the contents are each one drawing area of the framework's to
// the toolkit, whose accessible object would be an empty panel. Such an area
// is given an object of our own in its place: the toolkit asks the area's
// class for a widget's accessible object, and for an area marked here the
// class answers with ours (made once, kept with the widget), which is a
// toolkit widget's object itself, so that its states, focus and place are
// the toolkit's; only its children and what they say are ours.
//
// The page's objects are built from the laid-out page (the framework's cells:
// each word with its place, the font it is drawn in, the link it belongs to)
// and hold copies of what they say, never a cell: the cells go with the page.
// Each read first looks whether the page or its layout has changed since it
// was built, and so does the window's idle time, which tells the clients.
// A page (or contents) found anew inside a read drops the objects of before,
// the one read among them: each object holds itself through every call it
// answers.
// The contents' objects stand for the entries shown, found again at each
// read; an entry's object keeps the entry's handle and uses it only while
// that handle is among the entries just found.
#include "platform/help_accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- places

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The box moved inside `area`: clipped to it, or, when it lies outside,
// squeezed to the nearest edge with no size.
Box Inside(Box b, const Box& area) {
    const int left = std::clamp(b.x, area.x, area.x + area.width);
    const int top = std::clamp(b.y, area.y, area.y + area.height);
    const int right = std::clamp(b.x + b.width, area.x, area.x + area.width);
    const int bottom = std::clamp(b.y + b.height, area.y, area.y + area.height);
    return {left, top, right - left, bottom - top};
}

// The screen origin of a framework window's client area; false while the
// window is not on the screen.
bool ClientOrigin(wxWindow* window, GtkWidget* area, int& x, int& y) {
    if (!window || !area || !gtk_widget_get_mapped(area) || !gtk_widget_get_window(area)) return false;
    x = y = 0;
    window->ClientToScreen(&x, &y);
    return true;
}

// Where an object of an area not on the screen (a page of a notebook not
// shown) is: nowhere, at its window's corner.
Box Nowhere(GtkWidget* area) {
    GtkWidget* top = area ? gtk_widget_get_toplevel(area) : nullptr;
    GdkWindow* window = top && gtk_widget_get_mapped(top) ? gtk_widget_get_window(top) : nullptr;
    Box box;
    if (window) gdk_window_get_origin(window, &box.x, &box.y);
    return box;
}

// Where the origin of the coordinates a client asked for is on the screen.
void Origin(AtkCoordType coords, AtkObject* parent, GtkWidget* area, int& dx, int& dy) {
    dx = dy = 0;
    if (coords == ATK_XY_WINDOW && area) {
        GtkWidget* top = gtk_widget_get_toplevel(area);
        if (GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr) gdk_window_get_origin(window, &dx, &dy);
    } else if (coords == ATK_XY_PARENT && parent && ATK_IS_COMPONENT(parent)) {
        gint pw = 0, ph = 0;
        atk_component_get_extents(ATK_COMPONENT(parent), &dx, &dy, &pw, &ph, ATK_XY_SCREEN);
    }
}

// A box on the screen in the coordinates a client asked for.
void Report(const Box& screen, AtkCoordType coords, AtkObject* parent, GtkWidget* area, gint* x, gint* y, gint* w,
            gint* h) {
    int dx = 0, dy = 0;
    Origin(coords, parent, area, dx, dy);
    if (x) *x = screen.x - dx;
    if (y) *y = screen.y - dy;
    if (w) *w = screen.width;
    if (h) *h = screen.height;
}

// ----------------------------------------------------- the widget's object

using GetAccessible = AtkObject* (*)(GtkWidget*);
using MakeAccessible = AtkObject* (*)(GtkWidget*);

GetAccessible g_toolkitGetAccessible = nullptr;
GType g_areaClass = 0;
constexpr char kMaker[] = "mc-help-accessible-maker";
constexpr char kMade[] = "mc-help-accessible";

AtkObject* AccessibleOf(GtkWidget* widget) {
    auto make = reinterpret_cast<MakeAccessible>(g_object_get_data(G_OBJECT(widget), kMaker));
    if (!make) return g_toolkitGetAccessible(widget);
    auto* made = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kMade));
    if (!made) {
        made = make(widget);
        g_object_set_data_full(G_OBJECT(widget), kMade, made, g_object_unref);
    }
    return made;
}

void AreaDestroyed(GtkWidget* widget, gpointer) {
    if (auto* made = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kMade)))
        gtk_accessible_set_widget(GTK_ACCESSIBLE(made), nullptr);  // says it is gone
}

// From now on the widget's accessible object is the one `make` makes.
void GiveAccessible(GtkWidget* area, MakeAccessible make) {
    auto* klass = GTK_WIDGET_GET_CLASS(area);
    if (g_areaClass == 0) {
        g_areaClass = G_OBJECT_TYPE(area);
        g_toolkitGetAccessible = klass->get_accessible;
        klass->get_accessible = AccessibleOf;
    }
    if (G_OBJECT_TYPE(area) != g_areaClass) return;  // another kind of area: left to the toolkit
    g_object_set_data(G_OBJECT(area), kMaker, reinterpret_cast<gpointer>(make));
    g_signal_connect(area, "destroy", G_CALLBACK(AreaDestroyed), nullptr);
}

// Keeps a C++ value with a widget, deleted with it.
template <typename T>
void Keep(GtkWidget* widget, const char* key, T* value) {
    g_object_set_data_full(G_OBJECT(widget), key, value, [](gpointer p) { delete static_cast<T*>(p); });
}

// The toolkit's place of a widget's object, for an area on the screen; one
// not on the screen is nowhere (the toolkit would answer with the least
// integers).
AtkComponentIface* g_widgetsComponent = nullptr;

void AreaExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    GtkWidget* area = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));
    if (area && gtk_widget_get_mapped(area) && g_widgetsComponent && g_widgetsComponent->get_extents) {
        g_widgetsComponent->get_extents(component, x, y, w, h, coords);
        return;
    }
    Report(Nowhere(area), coords, atk_object_get_parent(ATK_OBJECT(component)), area, x, y, w, h);
}

void AreaComponent(AtkComponentIface* iface) {
    g_widgetsComponent = static_cast<AtkComponentIface*>(g_type_interface_peek_parent(iface));
    iface->get_extents = AreaExtents;
}

// ------------------------------------------------------------ the page

struct Run {
    int start = 0, end = 0;  // the word's characters in its block's text
    Box box;                 // on the page
};

struct LinkSpan {
    int start = 0, end = 0;
    wxString href, target;
};

struct BlockModel {
    std::wstring text;
    AtkRole role = ATK_ROLE_PARAGRAPH;
    int level = 0;
    std::vector<Run> runs;
    std::vector<LinkSpan> links;

    bool SaysTheSame(const BlockModel& o) const {
        if (text != o.text || role != o.role || level != o.level || links.size() != o.links.size()) return false;
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i].start != o.links[i].start || links[i].end != o.links[i].end ||
                links[i].href != o.links[i].href)
                return false;
        return true;
    }
};

struct PageCore {
    wxHtmlWindow* html = nullptr;  // null once it has gone
    GtkWidget* area = nullptr;
    AtkObject* page = nullptr;     // the page's object while it lives
    std::vector<AtkObject*> blocks;  // held
    // What the blocks were built from.
    const wxHtmlCell* root = nullptr;
    wxString opened;
    int rootWidth = -1, rootHeight = -1;
};
using PageCoreRef = std::shared_ptr<PageCore>;

// The font cell's font, which the framework keeps to itself.
class FontOf : public wxHtmlFontCell {
public:
    static const wxFont& Of(const wxHtmlFontCell* cell) { return cell->*(&FontOf::m_Font); }
};

bool OnOneLine(const Box& a, const Box& b) { return a.y < b.y + b.height && b.y < a.y + a.height; }

// The page's blocks as it is laid out: the words of one container in a block
// (the framework breaks lines there too), a block on the same line as the
// one before (a list's number, then the item) joined to it. A block whose
// first words are drawn in a bold font larger than the page's is a heading,
// its level that of HTML's size it is drawn at.
class PageReader {
public:
    explicit PageReader(const wxHtmlWindow* html) : html_(html) {}

    std::vector<BlockModel> Read() {
        const wxHtmlContainerCell* root = html_->GetInternalRepresentation();
        if (root) Walk(root, root);
        for (BlockModel& b : blocks_) {
            // No trailing blanks.
            while (!b.text.empty() && iswspace(b.text.back())) b.text.pop_back();
            const int n = int(b.text.size());
            for (Run& r : b.runs) r.end = std::min(r.end, n), r.start = std::min(r.start, r.end);
            for (LinkSpan& l : b.links) {
                l.end = std::min(l.end, n);
                while (l.end > l.start && iswspace(b.text[size_t(l.end - 1)])) --l.end;
            }
        }
        std::erase_if(blocks_, [](const BlockModel& b) { return b.text.empty(); });
        return std::move(blocks_);
    }

private:
    void Walk(const wxHtmlCell* container, const wxHtmlCell* root) {
        for (const wxHtmlCell* c = container->GetFirstChild(); c; c = c->GetNext()) {
            if (!c->IsTerminalCell()) {
                Walk(c, root);
                continue;
            }
            if (auto* font = dynamic_cast<const wxHtmlFontCell*>(c)) {
                font_ = FontOf::Of(font);
                if (!body_.IsOk()) body_ = font_;
                continue;
            }
            if (!dynamic_cast<const wxHtmlWordCell*>(c)) continue;
            const std::wstring word = c->ConvertToText(nullptr).ToStdWstring();
            if (word.empty()) continue;
            const wxPoint at = c->GetAbsPos(root);
            const Box box{at.x, at.y, c->GetWidth(), c->GetHeight()};
            if (blocks_.empty() || c->GetParent() != parent_) {
                const bool joins = !blocks_.empty() && OnOneLine(box, last_) && box.x >= last_.x + last_.width;
                if (!joins) StartBlock();
                else if (!iswspace(blocks_.back().text.back()))
                    blocks_.back().text += L' ';
                parent_ = c->GetParent();
            }
            BlockModel& b = blocks_.back();
            const int start = int(b.text.size());
            b.text += word;
            b.runs.push_back({start, int(b.text.size()), box});
            last_ = box;
            if (const wxHtmlLinkInfo* link = c->GetLink()) {
                const bool continues = !b.links.empty() && b.links.back().href == link->GetHref() &&
                                       b.links.back().end == start;
                if (continues) b.links.back().end = int(b.text.size());
                else b.links.push_back({start, int(b.text.size()), link->GetHref(), link->GetTarget()});
            }
        }
    }

    void StartBlock() {
        BlockModel b;
        if (font_.IsOk() && body_.IsOk() && font_.GetWeight() >= wxFONTWEIGHT_BOLD &&
            font_.GetFractionalPointSize() > body_.GetFractionalPointSize()) {
            b.role = ATK_ROLE_HEADING;
            // HTML's sizes 7, 6 and 5 (levels 1, 2 and 3) are drawn at about
            // 2, 1.73 and 1.44 times the size of the text (size 3).
            const double ratio = font_.GetFractionalPointSize() / body_.GetFractionalPointSize();
            const double sizes[] = {2.0, 1.73, 1.44, 1.2};
            b.level = 1;
            for (int i = 0; i < 4; ++i)
                if (std::fabs(ratio - sizes[i]) < std::fabs(ratio - sizes[b.level - 1])) b.level = i + 1;
        }
        blocks_.push_back(std::move(b));
    }

    const wxHtmlWindow* html_;
    std::vector<BlockModel> blocks_;
    wxFont font_, body_;
    const wxHtmlCell* parent_ = nullptr;
    Box last_;
};

// The page's visible area and a box of the page on the screen; false while
// the page is not on the screen.
bool PageOnScreen(const PageCore& core, Box& visible, int& dx, int& dy) {
    int ox = 0, oy = 0;
    if (!ClientOrigin(core.html, core.area, ox, oy)) return false;
    int sx = 0, sy = 0;
    core.html->CalcScrolledPosition(0, 0, &sx, &sy);
    const wxSize size = core.html->GetClientSize();
    visible = {ox, oy, size.x, size.y};
    dx = ox + sx;
    dy = oy + sy;
    return true;
}

// Where boxes of the page are on the screen, and whether any shows.
struct Placed {
    Box box;
    bool showing = false;
};

Placed PlaceOnScreen(const PageCore* core, const std::vector<Run>& runs, int start, int end) {
    Box visible;
    int dx = 0, dy = 0;
    if (!core || !core->html || !PageOnScreen(*core, visible, dx, dy)) return {core ? Nowhere(core->area) : Box{}};
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const Run& r : runs) {
        if (r.end <= start || r.start >= end) continue;
        left = std::min(left, r.box.x);
        top = std::min(top, r.box.y);
        right = std::max(right, r.box.x + r.box.width);
        bottom = std::max(bottom, r.box.y + r.box.height);
    }
    if (left > right) return {{visible.x, visible.y, 0, 0}, false};
    const Box screen{left + dx, top + dy, right - left, bottom - top};
    return {Inside(screen, visible), Overlap(screen, visible)};
}

void RefreshPage(const PageCoreRef& core);
void TellShowing(const PageCoreRef& core, bool quietly);

// ---- text shared by the blocks: offsets in characters.

std::wstring Slice(const std::wstring& text, gint start, gint end) {
    const gint n = gint(text.size());
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    return start < end ? text.substr(size_t(start), size_t(end - start)) : std::wstring();
}

gchar* Utf8(const std::wstring& text) { return g_strdup(wxString(text).utf8_str().data()); }

bool WordChar(wchar_t c) { return !iswspace(c) && !iswpunct(c); }

// The unit of text around offset: its start and end.
void Unit(const std::wstring& text, const std::vector<Run>& runs, gint offset, AtkTextGranularity unit, gint& start,
          gint& end) {
    const gint n = gint(text.size());
    offset = std::clamp(offset, 0, n);
    start = offset;
    end = offset;
    switch (unit) {
    case ATK_TEXT_GRANULARITY_CHAR:
        end = std::min(offset + 1, n);
        break;
    case ATK_TEXT_GRANULARITY_WORD:
        // A word and the blanks after it, as the toolkit's labels give it.
        while (start > 0 && WordChar(text[size_t(start - 1)])) --start;
        while (end < n && WordChar(text[size_t(end)])) ++end;
        while (end < n && !WordChar(text[size_t(end)])) ++end;
        break;
    case ATK_TEXT_GRANULARITY_SENTENCE: {
        auto ends = [&](gint i) {
            return i > 0 && std::wcschr(L".!?", text[size_t(i - 1)]) && (i == n || iswspace(text[size_t(i)]));
        };
        while (start > 0 && !ends(start)) --start;
        while (start < n && iswspace(text[size_t(start)]) && start < offset) ++start;
        while (end < n && !ends(end)) ++end;
        while (end < n && iswspace(text[size_t(end)])) ++end;
        break;
    }
    case ATK_TEXT_GRANULARITY_LINE: {
        // The words drawn on the line of the word at offset.
        const Run* at = nullptr;
        for (const Run& r : runs)
            if (r.start <= offset && offset < std::max(r.end, r.start + 1)) at = &r;
        if (!at && !runs.empty()) at = &runs.back();
        if (!at) {
            start = 0, end = n;
            break;
        }
        start = n, end = 0;
        for (const Run& r : runs)
            if (OnOneLine(r.box, at->box)) start = std::min(start, r.start), end = std::max(end, r.end);
        // The blanks up to the next line belong to this one.
        while (end < n && iswspace(text[size_t(end)])) ++end;
        break;
    }
    default:  // a paragraph: the block
        start = 0;
        end = n;
        break;
    }
}

AtkTextGranularity Granularity(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        return ATK_TEXT_GRANULARITY_WORD;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        return ATK_TEXT_GRANULARITY_SENTENCE;
    default:
        return ATK_TEXT_GRANULARITY_LINE;
    }
}

// A character's box on the page: its share of its word's width.
bool CharBox(const std::vector<Run>& runs, gint offset, Box& box) {
    for (const Run& r : runs) {
        if (offset < r.start || offset >= r.end) continue;
        const int count = r.end - r.start;
        const int left = r.box.width * (offset - r.start) / count;
        const int right = r.box.width * (offset - r.start + 1) / count;
        box = {r.box.x + left, r.box.y, right - left, r.box.height};
        return true;
    }
    return false;
}

// --------------------------------------------------------- block objects

struct BlockState {
    PageCoreRef core;
    BlockModel model;
    AtkObject* page = nullptr;        // weak
    std::vector<AtkObject*> links;    // held
    std::vector<AtkHyperlink*> hyperlinks;  // held
    int index = 0;
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

struct McHelpBlock {
    AtkObject parent;
    BlockState* s;
};
struct McHelpBlockClass {
    AtkObjectClass parent_class;
};

struct LinkState {
    PageCoreRef core;
    AtkObject* block = nullptr;  // weak
    int index = 0;
    LinkSpan span;
    std::vector<Run> runs;       // the block's, for its place
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

struct McHelpLink {
    AtkObject parent;
    LinkState* s;
};
struct McHelpLinkClass {
    AtkObjectClass parent_class;
};

struct McHelpHyperlink {
    AtkHyperlink parent;
    AtkObject* link;  // weak
};
struct McHelpHyperlinkClass {
    AtkHyperlinkClass parent_class;
};

struct McHelpPage {
    GtkWidgetAccessible parent;
    PageCoreRef* core;
};
struct McHelpPageClass {
    GtkWidgetAccessibleClass parent_class;
};

void BlockText(AtkTextIface*);
void BlockComponent(AtkComponentIface*);
void BlockHypertext(AtkHypertextIface*);
void LinkAction(AtkActionIface*);
void LinkComponent(AtkComponentIface*);
void LinkImpl(AtkHyperlinkImplIface*);
void HyperlinkAction(AtkActionIface*);
void PageDocument(AtkDocumentIface*) {}

G_DEFINE_TYPE_WITH_CODE(McHelpBlock, mc_help_block, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, BlockText)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, BlockComponent)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_HYPERTEXT, BlockHypertext))
G_DEFINE_TYPE_WITH_CODE(McHelpLink, mc_help_link, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, LinkAction)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, LinkComponent)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_HYPERLINK_IMPL, LinkImpl))
G_DEFINE_TYPE_WITH_CODE(McHelpHyperlink, mc_help_hyperlink, ATK_TYPE_HYPERLINK,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, HyperlinkAction))
G_DEFINE_TYPE_WITH_CODE(McHelpPage, mc_help_page, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_DOCUMENT, PageDocument)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, AreaComponent))

BlockState* StateOf(gpointer block) { return reinterpret_cast<McHelpBlock*>(block)->s; }

// One of our objects held through a client's call that it answers: the page
// or the contents found anew inside the call drop their references to the
// blocks, links and entries of before, possibly the one answering, which the
// bridge calls with no reference of its own. A null object is not held.
class Held {
public:
    explicit Held(gpointer object) : object_(object ? g_object_ref(object) : nullptr) {}
    ~Held() {
        if (object_) g_object_unref(object_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    gpointer object_;
};

LinkState* LinkOf(gpointer link) { return reinterpret_cast<McHelpLink*>(link)->s; }

// Reads start with the page as it is now.
BlockState* Current(gpointer block) {
    BlockState* s = StateOf(block);
    if (!s->gone && s->core) RefreshPage(s->core);
    return s;
}
LinkState* CurrentLink(gpointer link) {
    LinkState* s = LinkOf(link);
    if (!s->gone && s->core) RefreshPage(s->core);
    return s;
}

// ---- block: object

void mc_help_block_init(McHelpBlock* self) { self->s = new BlockState; }

void BlockDispose(GObject* object) {
    BlockState* s = StateOf(object);
    for (AtkObject* l : s->links) {
        LinkOf(l)->block = nullptr;
        g_object_unref(l);
    }
    s->links.clear();
    for (AtkHyperlink* h : s->hyperlinks) g_object_unref(h);
    s->hyperlinks.clear();
    G_OBJECT_CLASS(mc_help_block_parent_class)->dispose(object);
}

void BlockFinalize(GObject* object) {
    BlockState* s = StateOf(object);
    if (s->page) g_object_remove_weak_pointer(G_OBJECT(s->page), reinterpret_cast<gpointer*>(&s->page));
    delete s;
    G_OBJECT_CLASS(mc_help_block_parent_class)->finalize(object);
}

const gchar* BlockName(AtkObject*) { return nullptr; }  // the text says it

AtkObject* BlockParent(AtkObject* block) { return StateOf(block)->page; }

gint BlockIndex(AtkObject* block) { return StateOf(block)->gone ? -1 : StateOf(block)->index; }

gint BlockChildren(AtkObject* block) {
    const Held held(block);
    return gint(Current(block)->links.size());
}

AtkObject* BlockChild(AtkObject* block, gint i) {
    const Held held(block);
    BlockState* s = Current(block);
    if (i < 0 || size_t(i) >= s->links.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(s->links[size_t(i)]));
}

AtkStateSet* BlockStates(AtkObject* block) {
    const Held held(block);
    BlockState* s = Current(block);
    AtkStateSet* states = atk_state_set_new();
    if (s->gone || !s->core || !s->core->html) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType t : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_READ_ONLY})
        atk_state_set_add_state(states, t);
    const Placed p = PlaceOnScreen(s->core.get(), s->model.runs, 0, int(s->model.text.size()));
    if (p.showing) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    bool lines = false;
    for (const Run& r : s->model.runs) lines = lines || !OnOneLine(r.box, s->model.runs.front().box);
    atk_state_set_add_state(states, lines ? ATK_STATE_MULTI_LINE : ATK_STATE_SINGLE_LINE);
    return states;
}

AtkAttributeSet* BlockAttributes(AtkObject* block) {
    const Held held(block);
    BlockState* s = Current(block);
    if (s->model.role != ATK_ROLE_HEADING) return nullptr;
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup("level");
    a->value = g_strdup_printf("%d", s->model.level);
    return g_slist_append(nullptr, a);
}

void mc_help_block_class_init(McHelpBlockClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = BlockDispose;
    G_OBJECT_CLASS(klass)->finalize = BlockFinalize;
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = BlockName;
    atk->get_parent = BlockParent;
    atk->get_index_in_parent = BlockIndex;
    atk->get_n_children = BlockChildren;
    atk->ref_child = BlockChild;
    atk->ref_state_set = BlockStates;
    atk->get_attributes = BlockAttributes;
}

// ---- block: text

gchar* BlockGetText(AtkText* text, gint start, gint end) {
    const Held held(text);
    return Utf8(Slice(Current(text)->model.text, start, end));
}

gint BlockCount(AtkText* text) {
    const Held held(text);
    return gint(Current(text)->model.text.size());
}

gunichar BlockCharAt(AtkText* text, gint offset) {
    const Held held(text);
    const std::wstring& t = Current(text)->model.text;
    return offset >= 0 && size_t(offset) < t.size() ? gunichar(t[size_t(offset)]) : 0;
}

gint BlockCaret(AtkText*) { return 0; }

gchar* BlockStringAt(AtkText* text, gint offset, AtkTextGranularity unit, gint* start, gint* end) {
    const Held held(text);
    BlockState* s = Current(text);
    gint a = 0, b = 0;
    Unit(s->model.text, s->model.runs, offset, unit, a, b);
    if (start) *start = a;
    if (end) *end = b;
    return Utf8(Slice(s->model.text, a, b));
}

gchar* BlockTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const Held held(text);
    return BlockStringAt(text, offset, Granularity(boundary), start, end);
}

gchar* BlockTextBefore(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const Held held(text);
    gint a = 0, b = 0;
    g_free(BlockStringAt(text, offset, Granularity(boundary), &a, &b));
    if (a <= 0) {
        if (start) *start = 0;
        if (end) *end = 0;
        return g_strdup("");
    }
    return BlockStringAt(text, a - 1, Granularity(boundary), start, end);
}

gchar* BlockTextAfter(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const Held held(text);
    gint a = 0, b = 0;
    g_free(BlockStringAt(text, offset, Granularity(boundary), &a, &b));
    const gint n = BlockCount(text);
    if (b >= n) {
        if (start) *start = n;
        if (end) *end = n;
        return g_strdup("");
    }
    return BlockStringAt(text, b, Granularity(boundary), start, end);
}

void BlockCharExtents(AtkText* text, gint offset, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(text);
    BlockState* s = Current(text);
    Box box;
    Box visible;
    int dx = 0, dy = 0;
    if (!s->core || !s->core->html || !CharBox(s->model.runs, offset, box) ||
        !PageOnScreen(*s->core, visible, dx, dy)) {
        Box at = s->core ? Nowhere(s->core->area) : Box{};
        if (s->core && s->core->html && PageOnScreen(*s->core, visible, dx, dy)) at = {visible.x, visible.y, 0, 0};
        Report(at, coords, s->page, s->core ? s->core->area : nullptr, x, y, w, h);
        return;
    }
    const Box screen = Inside({box.x + dx, box.y + dy, box.width, box.height}, visible);
    Report(screen, coords, s->page, s->core->area, x, y, w, h);
}

gint BlockOffsetAt(AtkText* text, gint x, gint y, AtkCoordType coords) {
    const Held held(text);
    BlockState* s = Current(text);
    Box visible;
    int dx = 0, dy = 0;
    if (!s->core || !s->core->html || !PageOnScreen(*s->core, visible, dx, dy)) return -1;
    // The client's point on the page.
    int ox = 0, oy = 0;
    Origin(coords, atk_object_get_parent(ATK_OBJECT(text)), s->core->area, ox, oy);
    x += ox - dx;
    y += oy - dy;
    for (const Run& r : s->model.runs) {
        if (x < r.box.x || x >= r.box.x + r.box.width || y < r.box.y || y >= r.box.y + r.box.height) continue;
        return r.start + (x - r.box.x) * (r.end - r.start) / std::max(1, r.box.width);
    }
    return -1;
}

gint BlockSelections(AtkText*) { return 0; }

gchar* BlockSelection(AtkText*, gint, gint* start, gint* end) {
    *start = *end = 0;
    return nullptr;
}

void BlockText(AtkTextIface* iface) {
    iface->get_text = BlockGetText;
    iface->get_character_count = BlockCount;
    iface->get_character_at_offset = BlockCharAt;
    iface->get_caret_offset = BlockCaret;
    iface->get_string_at_offset = BlockStringAt;
    iface->get_text_at_offset = BlockTextAt;
    iface->get_text_before_offset = BlockTextBefore;
    iface->get_text_after_offset = BlockTextAfter;
    iface->get_character_extents = BlockCharExtents;
    iface->get_offset_at_point = BlockOffsetAt;
    iface->get_n_selections = BlockSelections;
    iface->get_selection = BlockSelection;
}

// ---- block: place

void BlockExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(component);
    BlockState* s = Current(component);
    const Placed p = PlaceOnScreen(s->core.get(), s->model.runs, 0, int(s->model.text.size()));
    Report(p.box, coords, s->page, s->core ? s->core->area : nullptr, x, y, w, h);
}

AtkLayer BlockLayer(AtkComponent*) { return ATK_LAYER_WIDGET; }

void BlockComponent(AtkComponentIface* iface) {
    iface->get_extents = BlockExtents;
    iface->get_layer = BlockLayer;
}

// ---- block: links

AtkHyperlink* BlockLink(AtkHypertext* text, gint i) {
    const Held held(text);
    BlockState* s = Current(text);
    return i >= 0 && size_t(i) < s->hyperlinks.size() ? s->hyperlinks[size_t(i)] : nullptr;
}

gint BlockLinks(AtkHypertext* text) {
    const Held held(text);
    return gint(Current(text)->hyperlinks.size());
}

gint BlockLinkAt(AtkHypertext* text, gint offset) {
    const Held held(text);
    BlockState* s = Current(text);
    for (size_t i = 0; i < s->model.links.size(); ++i)
        if (s->model.links[i].start <= offset && offset < s->model.links[i].end) return gint(i);
    return -1;
}

void BlockHypertext(AtkHypertextIface* iface) {
    iface->get_link = BlockLink;
    iface->get_n_links = BlockLinks;
    iface->get_link_index = BlockLinkAt;
}

// ---- link: object

void mc_help_link_init(McHelpLink* self) { self->s = new LinkState; }

void LinkFinalize(GObject* object) {
    delete LinkOf(object);
    G_OBJECT_CLASS(mc_help_link_parent_class)->finalize(object);
}

std::wstring LinkText(const LinkState* s) {
    if (!s->block) return {};
    return Slice(StateOf(s->block)->model.text, s->span.start, s->span.end);
}

const gchar* LinkName(AtkObject* link) {
    const Held held(link);
    LinkState* s = CurrentLink(link);
    // Kept with the object, for the client's copy to stay valid.
    const gchar* name = Utf8(LinkText(s));
    g_object_set_data_full(G_OBJECT(link), "mc-name", const_cast<gchar*>(name), g_free);
    return name;
}

AtkObject* LinkParent(AtkObject* link) { return LinkOf(link)->block; }

gint LinkIndex(AtkObject* link) { return LinkOf(link)->gone ? -1 : LinkOf(link)->index; }

AtkStateSet* LinkStates(AtkObject* link) {
    const Held held(link);
    LinkState* s = CurrentLink(link);
    AtkStateSet* states = atk_state_set_new();
    if (s->gone || !s->block || !s->core || !s->core->html) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType t : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE})
        atk_state_set_add_state(states, t);
    if (PlaceOnScreen(s->core.get(), s->runs, s->span.start, s->span.end).showing)
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}

void mc_help_link_class_init(McHelpLinkClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = LinkFinalize;
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = LinkName;
    atk->get_parent = LinkParent;
    atk->get_index_in_parent = LinkIndex;
    atk->ref_state_set = LinkStates;
}

// Opens the link's page as a click on it does, once the client's request has
// been answered.
gboolean FollowLink(LinkState* s) {
    if (s->gone || !s->core || !s->core->html) return FALSE;
    wxHtmlWindow* html = s->core->html;
    const wxHtmlLinkInfo link(s->span.href, s->span.target);
    html->CallAfter([html, link] { html->OnLinkClicked(link); });
    return TRUE;
}

gboolean LinkDo(AtkAction* action, gint i) {
    const Held held(action);
    return i == 0 && FollowLink(CurrentLink(action));
}
gint LinkActions(AtkAction*) { return 1; }
const gchar* LinkActionName(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }
const gchar* LinkActionDescription(AtkAction*, gint i) { return i == 0 ? "Opens the linked page" : nullptr; }

void LinkAction(AtkActionIface* iface) {
    iface->do_action = LinkDo;
    iface->get_n_actions = LinkActions;
    iface->get_name = LinkActionName;
    iface->get_description = LinkActionDescription;
}

void LinkExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(component);
    LinkState* s = CurrentLink(component);
    const Placed p = PlaceOnScreen(s->core.get(), s->runs, s->span.start, s->span.end);
    Report(p.box, coords, s->block, s->core ? s->core->area : nullptr, x, y, w, h);
}

void LinkComponent(AtkComponentIface* iface) {
    iface->get_extents = LinkExtents;
    iface->get_layer = BlockLayer;
}

AtkHyperlink* LinkHyperlink(AtkHyperlinkImpl* impl) {
    LinkState* s = LinkOf(impl);
    if (!s->block) return nullptr;
    BlockState* b = StateOf(s->block);
    return size_t(s->index) < b->hyperlinks.size() ? ATK_HYPERLINK(g_object_ref(b->hyperlinks[size_t(s->index)]))
                                                   : nullptr;
}

void LinkImpl(AtkHyperlinkImplIface* iface) { iface->get_hyperlink = LinkHyperlink; }

// ---- the hyperlink of a link

void mc_help_hyperlink_init(McHelpHyperlink* self) { self->link = nullptr; }

void HyperlinkFinalize(GObject* object) {
    auto* self = reinterpret_cast<McHelpHyperlink*>(object);
    if (self->link) g_object_remove_weak_pointer(G_OBJECT(self->link), reinterpret_cast<gpointer*>(&self->link));
    G_OBJECT_CLASS(mc_help_hyperlink_parent_class)->finalize(object);
}

// A hyperlink's link as the page is now (null once the link has gone), the
// hyperlink and its link held through the call: its block, dropped inside
// it, would take both along.
struct HyperlinkState {
    explicit HyperlinkState(AtkHyperlink* h)
        : hyperlink(h), object(reinterpret_cast<McHelpHyperlink*>(h)->link), link(object),
          s(object ? CurrentLink(object) : nullptr) {}
    LinkState* operator->() const { return s; }
    explicit operator bool() const { return s != nullptr; }

    const Held hyperlink;
    AtkObject* const object;
    const Held link;
    LinkState* const s;
};

gchar* HyperlinkUri(AtkHyperlink* h, gint i) {
    const HyperlinkState s(h);
    return s && i == 0 ? g_strdup(s->span.href.utf8_str().data()) : nullptr;
}
AtkObject* HyperlinkObject(AtkHyperlink* h, gint i) {
    return i == 0 ? reinterpret_cast<McHelpHyperlink*>(h)->link : nullptr;
}
gint HyperlinkStart(AtkHyperlink* h) {
    const HyperlinkState s(h);
    return s ? s->span.start : -1;
}
gint HyperlinkEnd(AtkHyperlink* h) {
    const HyperlinkState s(h);
    return s ? s->span.end : -1;
}
gboolean HyperlinkValid(AtkHyperlink* h) {
    const HyperlinkState s(h);
    return s && !s->gone;
}
gint HyperlinkAnchors(AtkHyperlink*) { return 1; }

void mc_help_hyperlink_class_init(McHelpHyperlinkClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = HyperlinkFinalize;
    auto* h = ATK_HYPERLINK_CLASS(klass);
    h->get_uri = HyperlinkUri;
    h->get_object = HyperlinkObject;
    h->get_start_index = HyperlinkStart;
    h->get_end_index = HyperlinkEnd;
    h->is_valid = HyperlinkValid;
    h->get_n_anchors = HyperlinkAnchors;
}

gboolean HyperlinkDo(AtkAction* action, gint i) {
    const HyperlinkState s(ATK_HYPERLINK(action));
    return i == 0 && s && FollowLink(s.s);
}

void HyperlinkAction(AtkActionIface* iface) {
    iface->do_action = HyperlinkDo;
    iface->get_n_actions = LinkActions;
    iface->get_name = LinkActionName;
    iface->get_description = LinkActionDescription;
}

// ---- the page

PageCoreRef& CoreOf(gpointer page) { return *reinterpret_cast<McHelpPage*>(page)->core; }

void mc_help_page_init(McHelpPage* self) { self->core = new PageCoreRef; }

void PageFinalize(GObject* object) {
    PageCoreRef& core = CoreOf(object);
    if (core && core->page == ATK_OBJECT(object)) core->page = nullptr;
    delete &core;
    G_OBJECT_CLASS(mc_help_page_parent_class)->finalize(object);
}

void PageInitialize(AtkObject* page, gpointer widget) {
    ATK_OBJECT_CLASS(mc_help_page_parent_class)->initialize(page, widget);
    page->role = ATK_ROLE_DOCUMENT_FRAME;
}

gint PageChildren(AtkObject* page) {
    const PageCoreRef& core = CoreOf(page);
    if (!core) return 0;
    RefreshPage(core);
    return gint(core->blocks.size());
}

AtkObject* PageChild(AtkObject* page, gint i) {
    const PageCoreRef& core = CoreOf(page);
    if (!core) return nullptr;
    RefreshPage(core);
    return i >= 0 && size_t(i) < core->blocks.size() ? ATK_OBJECT(g_object_ref(core->blocks[size_t(i)])) : nullptr;
}

const gchar* PageName(AtkObject* page) {
    if (page->name) return page->name;
    const PageCoreRef& core = CoreOf(page);
    if (!core || !core->html) return nullptr;
    const gchar* name = g_strdup(core->html->GetOpenedPageTitle().utf8_str().data());
    g_object_set_data_full(G_OBJECT(page), "mc-name", const_cast<gchar*>(name), g_free);
    return name;
}

void mc_help_page_class_init(McHelpPageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = PageFinalize;
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = PageInitialize;
    atk->get_n_children = PageChildren;
    atk->ref_child = PageChild;
    atk->get_name = PageName;
}

AtkObject* MakeBlock(const PageCoreRef& core, BlockModel model, int index) {
    auto* block = ATK_OBJECT(g_object_new(mc_help_block_get_type(), nullptr));
    BlockState* s = StateOf(block);
    s->core = core;
    s->index = index;
    s->page = core->page;
    if (s->page) g_object_add_weak_pointer(G_OBJECT(s->page), reinterpret_cast<gpointer*>(&s->page));
    block->role = model.role;
    for (size_t i = 0; i < model.links.size(); ++i) {
        auto* link = ATK_OBJECT(g_object_new(mc_help_link_get_type(), nullptr));
        LinkState* l = LinkOf(link);
        l->core = core;
        l->block = block;
        l->index = int(i);
        l->span = model.links[i];
        l->runs = model.runs;
        link->role = ATK_ROLE_LINK;
        s->links.push_back(link);
        auto* h = reinterpret_cast<McHelpHyperlink*>(g_object_new(mc_help_hyperlink_get_type(), nullptr));
        h->link = link;
        g_object_add_weak_pointer(G_OBJECT(link), reinterpret_cast<gpointer*>(&h->link));
        s->hyperlinks.push_back(ATK_HYPERLINK(h));
    }
    s->model = std::move(model);
    return block;
}

void Gone(AtkObject* block) {
    BlockState* s = StateOf(block);
    s->gone = true;
    for (AtkObject* l : s->links) {
        LinkOf(l)->gone = true;
        atk_object_notify_state_change(l, ATK_STATE_DEFUNCT, TRUE);
    }
    atk_object_notify_state_change(block, ATK_STATE_DEFUNCT, TRUE);
}

// Builds the blocks anew when the page or its layout has changed since they
// were built. Blocks that say the same take the new places; otherwise the
// old blocks go and new ones come, and the clients are told.
void RefreshPage(const PageCoreRef& core) {
    wxHtmlWindow* html = core->html;
    if (!html) {
        if (core->blocks.empty()) return;
        std::vector<AtkObject*> old;
        old.swap(core->blocks);
        for (AtkObject* b : old) {
            Gone(b);
            g_object_unref(b);
        }
        return;
    }
    const wxHtmlContainerCell* root = html->GetInternalRepresentation();
    const wxString opened = html->GetOpenedPage() + wxS("#") + html->GetOpenedAnchor();
    const int width = root ? root->GetWidth() : -1, height = root ? root->GetHeight() : -1;
    if (root == core->root && opened == core->opened && width == core->rootWidth && height == core->rootHeight)
        return;
    core->root = root;
    core->opened = opened;
    core->rootWidth = width;
    core->rootHeight = height;

    std::vector<BlockModel> models = PageReader(html).Read();
    bool same = models.size() == core->blocks.size();
    for (size_t i = 0; same && i < models.size(); ++i) same = StateOf(core->blocks[i])->model.SaysTheSame(models[i]);
    if (same) {
        for (size_t i = 0; i < models.size(); ++i) {
            BlockState* s = StateOf(core->blocks[i]);
            for (AtkObject* l : s->links) LinkOf(l)->runs = models[i].runs;
            s->model = std::move(models[i]);
        }
        if (core->page) g_signal_emit_by_name(core->page, "visible-data-changed");
        return;
    }
    std::vector<AtkObject*> old;
    old.swap(core->blocks);
    for (size_t i = old.size(); i-- > 0;) {
        Gone(old[i]);
        if (core->page) g_signal_emit_by_name(core->page, "children-changed::remove", guint(i), old[i]);
        g_object_unref(old[i]);
    }
    for (size_t i = 0; i < models.size(); ++i) {
        core->blocks.push_back(MakeBlock(core, std::move(models[i]), int(i)));
        if (core->page) g_signal_emit_by_name(core->page, "children-changed::add", guint(i), core->blocks.back());
    }
    TellShowing(core, true);
    if (core->page) {
        g_object_notify(G_OBJECT(core->page), "accessible-name");
        g_signal_emit_by_name(core->page, "load-complete");
    }
}

// Tells the clients of the blocks and links that came into view or left it
// (the page scrolled, the window shown or hidden) since they were last told.
// Asks nothing of the display: it may run at every idle time. Quietly, it
// only notes what shows (of blocks just made).
void TellShowing(const PageCoreRef& core, bool quietly) {
    const bool mapped = core->html && core->area && gtk_widget_get_mapped(core->area);
    int sx = 0, sy = 0;
    wxSize size;
    if (mapped) {
        core->html->CalcScrolledPosition(0, 0, &sx, &sy);
        size = core->html->GetClientSize();
    }
    const Box visible{-sx, -sy, size.x, size.y};  // on the page
    auto shows = [&](const std::vector<Run>& runs, int start, int end) {
        for (const Run& r : runs)
            if (r.end > start && r.start < end && Overlap(r.box, visible)) return mapped;
        return false;
    };
    auto tell = [quietly](AtkObject* object, bool& told, bool showing) {
        if (told == showing) return;
        told = showing;
        if (!quietly) atk_object_notify_state_change(object, ATK_STATE_SHOWING, showing);
    };
    for (AtkObject* block : core->blocks) {
        BlockState* s = StateOf(block);
        tell(block, s->showing, shows(s->model.runs, 0, int(s->model.text.size())));
        for (AtkObject* link : s->links) {
            LinkState* l = LinkOf(link);
            tell(link, l->showing, shows(l->runs, l->span.start, l->span.end));
        }
    }
}

AtkObject* MakePage(GtkWidget* area) {
    auto* page = ATK_OBJECT(g_object_new(mc_help_page_get_type(), "widget", area, nullptr));
    auto* kept = static_cast<PageCoreRef*>(g_object_get_data(G_OBJECT(area), "mc-help-page"));
    if (kept) {
        CoreOf(page) = *kept;
        (*kept)->page = page;
    }
    atk_object_initialize(page, area);
    return page;
}

void ExposePage(wxHtmlWindow* html) {
    GtkWidget* area = html ? html->m_wxwindow : nullptr;
    if (!area) return;
    auto core = std::make_shared<PageCore>();
    core->html = html;
    core->area = area;
    Keep(area, "mc-help-page", new PageCoreRef(core));
    GiveAccessible(area, MakePage);
    // The clients hear of a new page, or a new layout, in the window's idle
    // time after it.
    html->Bind(wxEVT_IDLE, [core](wxIdleEvent& e) {
        if (core->page) {
            RefreshPage(core);
            TellShowing(core, false);
        }
        e.Skip();
    });
    html->Bind(wxEVT_DESTROY, [core, html](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == html) {
            core->html = nullptr;
            RefreshPage(core);
        }
        e.Skip();
    });
}

// ---------------------------------------------------------- the contents

struct TreeCore {
    wxTreeCtrl* tree = nullptr;  // null once it has gone
    GtkWidget* area = nullptr;
    AtkObject* object = nullptr;  // the tree's object while it lives
    struct Entry {
        wxTreeItemId id;
        AtkObject* item;  // held
    };
    std::vector<Entry> entries;  // those shown, in order
    wxTreeItemId selected;
};
using TreeCoreRef = std::shared_ptr<TreeCore>;

struct ItemState {
    TreeCoreRef core;
    wxTreeItemId id;
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

struct McHelpTreeItem {
    AtkObject parent;
    ItemState* s;
};
struct McHelpTreeItemClass {
    AtkObjectClass parent_class;
};

struct McHelpTree {
    GtkWidgetAccessible parent;
    TreeCoreRef* core;
};
struct McHelpTreeClass {
    GtkWidgetAccessibleClass parent_class;
};

void ItemAction(AtkActionIface*);
void ItemComponent(AtkComponentIface*);
void TreeSelection(AtkSelectionIface*);

G_DEFINE_TYPE_WITH_CODE(McHelpTreeItem, mc_help_tree_item, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ItemAction)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ItemComponent))
G_DEFINE_TYPE_WITH_CODE(McHelpTree, mc_help_tree, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, TreeSelection)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, AreaComponent))

ItemState* ItemOf(gpointer item) { return reinterpret_cast<McHelpTreeItem*>(item)->s; }
TreeCoreRef& TreeOf(gpointer tree) { return *reinterpret_cast<McHelpTree*>(tree)->core; }

// The entries shown, in order: a collapsed entry's children are not.
void ShownEntries(const wxTreeCtrl* tree, const wxTreeItemId& item, std::vector<wxTreeItemId>& out) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
        out.push_back(c);
        if (tree->ItemHasChildren(c) && tree->IsExpanded(c)) ShownEntries(tree, c, out);
    }
}

AtkObject* MakeItem(const TreeCoreRef& core, const wxTreeItemId& id) {
    auto* item = ATK_OBJECT(g_object_new(mc_help_tree_item_get_type(), nullptr));
    ItemOf(item)->core = core;
    ItemOf(item)->id = id;
    item->role = ATK_ROLE_TREE_ITEM;
    return item;
}

// Whether the entry is in the tree's view, asking nothing of the display.
bool InView(const TreeCore& core, const wxTreeItemId& id) {
    if (!core.tree || !core.area || !gtk_widget_get_mapped(core.area)) return false;
    const wxSize size = core.tree->GetClientSize();
    wxRect r;
    return core.tree->GetBoundingRect(id, r, true) && Overlap({r.x, r.y, r.width, r.height}, {0, 0, size.x, size.y});
}

// Finds the entries shown anew: an entry still shown keeps its object, one
// no longer shown goes, a new one comes, and the clients are told.
void RefreshTree(const TreeCoreRef& core) {
    std::vector<wxTreeItemId> shown;
    if (wxTreeCtrl* tree = core->tree) {
        const wxTreeItemId root = tree->GetRootItem();
        if (root.IsOk()) {
            if (!tree->HasFlag(wxTR_HIDE_ROOT)) {
                shown.push_back(root);
                if (tree->IsExpanded(root)) ShownEntries(tree, root, shown);
            } else {
                ShownEntries(tree, root, shown);
            }
        }
    }
    bool same = shown.size() == core->entries.size();
    for (size_t i = 0; same && i < shown.size(); ++i) same = shown[i] == core->entries[i].id;
    if (same) return;
    std::vector<TreeCore::Entry> old;
    old.swap(core->entries);
    for (size_t i = old.size(); i-- > 0;) {
        if (std::find(shown.begin(), shown.end(), old[i].id) != shown.end()) continue;
        ItemOf(old[i].item)->gone = true;
        atk_object_notify_state_change(old[i].item, ATK_STATE_DEFUNCT, TRUE);
        if (core->object) g_signal_emit_by_name(core->object, "children-changed::remove", guint(i), old[i].item);
        g_object_unref(old[i].item);
        old.erase(old.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        auto kept = std::find_if(old.begin(), old.end(), [&](const TreeCore::Entry& e) { return e.id == shown[i]; });
        if (kept != old.end()) {
            core->entries.push_back(*kept);
            continue;
        }
        core->entries.push_back({shown[i], MakeItem(core, shown[i])});
        ItemOf(core->entries.back().item)->showing = InView(*core, shown[i]);
        if (core->object)
            g_signal_emit_by_name(core->object, "children-changed::add", guint(i), core->entries.back().item);
    }
}

// The entry's handle while it is shown; an invalid one otherwise.
wxTreeItemId Shown(ItemState* s) {
    if (s->gone || !s->core || !s->core->tree) return {};
    RefreshTree(s->core);
    if (s->gone) return {};
    for (const TreeCore::Entry& e : s->core->entries)
        if (e.id == s->id) return e.id;
    return {};
}

AtkObject* ObjectOf(const TreeCore& core, const wxTreeItemId& id) {
    for (const TreeCore::Entry& e : core.entries)
        if (e.id == id) return e.item;
    return nullptr;
}

// ---- entry

void mc_help_tree_item_init(McHelpTreeItem* self) { self->s = new ItemState; }

void ItemFinalize(GObject* object) {
    delete ItemOf(object);
    G_OBJECT_CLASS(mc_help_tree_item_parent_class)->finalize(object);
}

const gchar* ItemName(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) return nullptr;
    const gchar* name = g_strdup(s->core->tree->GetItemText(id).utf8_str().data());
    g_object_set_data_full(G_OBJECT(item), "mc-name", const_cast<gchar*>(name), g_free);
    return name;
}

AtkObject* ItemParent(AtkObject* item) { return ItemOf(item)->core ? ItemOf(item)->core->object : nullptr; }

gint ItemIndex(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    if (!Shown(s).IsOk()) return -1;
    for (size_t i = 0; i < s->core->entries.size(); ++i)
        if (s->core->entries[i].item == item) return gint(i);
    return -1;
}

int Level(const wxTreeCtrl* tree, wxTreeItemId id) {
    int level = tree->HasFlag(wxTR_HIDE_ROOT) ? 0 : 1;
    for (; id.IsOk() && id != tree->GetRootItem(); id = tree->GetItemParent(id)) ++level;
    return level;
}

// Where the entry's text is on the screen, inside the tree's visible area;
// whether it shows.
Placed ItemOnScreen(ItemState* s) {
    const wxTreeItemId id = Shown(s);
    int ox = 0, oy = 0;
    if (!id.IsOk() || !ClientOrigin(s->core->tree, s->core->area, ox, oy))
        return {s->core ? Nowhere(s->core->area) : Box{}};
    wxRect r;
    const wxSize size = s->core->tree->GetClientSize();
    const Box visible{ox, oy, size.x, size.y};
    if (!s->core->tree->GetBoundingRect(id, r, true)) return {{ox, oy, 0, 0}, false};
    const Box screen{r.x + ox, r.y + oy, r.width, r.height};
    return {Inside(screen, visible), Overlap(screen, visible)};
}

bool TreeHasFocus(const TreeCore& core) { return core.area && gtk_widget_has_focus(core.area); }

AtkStateSet* ItemStates(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    AtkStateSet* states = atk_state_set_new();
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const wxTreeCtrl* tree = s->core->tree;
    for (AtkStateType t : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SELECTABLE,
                           ATK_STATE_FOCUSABLE, ATK_STATE_TRANSIENT})
        atk_state_set_add_state(states, t);
    if (ItemOnScreen(s).showing) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (tree->IsSelected(id)) {
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
        if (TreeHasFocus(*s->core)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    if (tree->ItemHasChildren(id)) {
        atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
        if (tree->IsExpanded(id)) atk_state_set_add_state(states, ATK_STATE_EXPANDED);
    }
    return states;
}

AtkAttributeSet* ItemAttributes(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) return nullptr;
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup("level");
    a->value = g_strdup_printf("%d", Level(s->core->tree, id));
    return g_slist_append(nullptr, a);
}

AtkRelationSet* ItemRelations(AtkObject* item) {
    const Held held(item);
    AtkRelationSet* set = ATK_OBJECT_CLASS(mc_help_tree_item_parent_class)->ref_relation_set(item);
    ItemState* s = ItemOf(item);
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) return set;
    // The entry it belongs under; the tree for one at the top.
    AtkObject* under = ObjectOf(*s->core, s->core->tree->GetItemParent(id));
    if (!under) under = s->core->object;
    if (under && !atk_relation_set_contains(set, ATK_RELATION_NODE_CHILD_OF)) {
        AtkObject* targets[] = {under};
        AtkRelation* r = atk_relation_new(targets, 1, ATK_RELATION_NODE_CHILD_OF);
        atk_relation_set_add(set, r);
        g_object_unref(r);
    }
    return set;
}

void mc_help_tree_item_class_init(McHelpTreeItemClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = ItemFinalize;
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = ItemName;
    atk->get_parent = ItemParent;
    atk->get_index_in_parent = ItemIndex;
    atk->ref_state_set = ItemStates;
    atk->get_attributes = ItemAttributes;
    atk->ref_relation_set = ItemRelations;
}

// Shows the entry's page as a click on it does, once the client's request
// has been answered.
gboolean ShowEntry(ItemState* s) {
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) return FALSE;
    wxTreeCtrl* tree = s->core->tree;
    TreeCoreRef core = s->core;
    tree->CallAfter([core, id] {
        RefreshTree(core);
        if (!core->tree || !ObjectOf(*core, id)) return;
        core->tree->EnsureVisible(id);
        core->tree->SelectItem(id);
    });
    return TRUE;
}

gboolean ItemDo(AtkAction* action, gint i) {
    const Held held(action);
    ItemState* s = ItemOf(action);
    if (i == 0) return ShowEntry(s);
    const wxTreeItemId id = Shown(s);
    if (i != 1 || !id.IsOk() || !s->core->tree->ItemHasChildren(id)) return FALSE;
    TreeCoreRef core = s->core;
    core->tree->CallAfter([core, id] {
        RefreshTree(core);
        if (core->tree && ObjectOf(*core, id)) core->tree->Toggle(id);
    });
    return TRUE;
}

gint ItemActions(AtkAction* action) {
    const Held held(action);
    ItemState* s = ItemOf(action);
    const wxTreeItemId id = Shown(s);
    return id.IsOk() && s->core->tree->ItemHasChildren(id) ? 2 : 1;
}

const gchar* ItemActionName(AtkAction*, gint i) {
    return i == 0 ? "activate" : i == 1 ? "expand or contract" : nullptr;
}

const gchar* ItemActionDescription(AtkAction*, gint i) {
    return i == 0 ? "Shows the entry's page" : i == 1 ? "Expands or collapses the entry" : nullptr;
}

void ItemAction(AtkActionIface* iface) {
    iface->do_action = ItemDo;
    iface->get_n_actions = ItemActions;
    iface->get_name = ItemActionName;
    iface->get_description = ItemActionDescription;
}

void ItemExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(component);
    ItemState* s = ItemOf(component);
    const Placed p = ItemOnScreen(s);
    Report(p.box, coords, s->core ? s->core->object : nullptr, s->core ? s->core->area : nullptr, x, y, w, h);
}

void ItemComponent(AtkComponentIface* iface) {
    iface->get_extents = ItemExtents;
    iface->get_layer = BlockLayer;
}

// ---- the tree

void mc_help_tree_init(McHelpTree* self) { self->core = new TreeCoreRef; }

void TreeFinalize(GObject* object) {
    TreeCoreRef& core = TreeOf(object);
    if (core && core->object == ATK_OBJECT(object)) core->object = nullptr;
    delete &core;
    G_OBJECT_CLASS(mc_help_tree_parent_class)->finalize(object);
}

void TreeInitialize(AtkObject* tree, gpointer widget) {
    ATK_OBJECT_CLASS(mc_help_tree_parent_class)->initialize(tree, widget);
    tree->role = ATK_ROLE_TREE;
}

gint TreeChildren(AtkObject* tree) {
    const TreeCoreRef& core = TreeOf(tree);
    if (!core) return 0;
    RefreshTree(core);
    return gint(core->entries.size());
}

AtkObject* TreeChild(AtkObject* tree, gint i) {
    const TreeCoreRef& core = TreeOf(tree);
    if (!core) return nullptr;
    RefreshTree(core);
    return i >= 0 && size_t(i) < core->entries.size() ? ATK_OBJECT(g_object_ref(core->entries[size_t(i)].item))
                                                      : nullptr;
}

AtkStateSet* TreeStates(AtkObject* tree) {
    AtkStateSet* states = ATK_OBJECT_CLASS(mc_help_tree_parent_class)->ref_state_set(tree);
    if (!atk_state_set_contains_state(states, ATK_STATE_DEFUNCT))
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

void mc_help_tree_class_init(McHelpTreeClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = TreeFinalize;
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = TreeInitialize;
    atk->get_n_children = TreeChildren;
    atk->ref_child = TreeChild;
    atk->ref_state_set = TreeStates;
}

gint SelectedIndex(const TreeCoreRef& core) {
    if (!core || !core->tree) return -1;
    RefreshTree(core);
    for (size_t i = 0; i < core->entries.size(); ++i)
        if (core->tree->IsSelected(core->entries[i].id)) return gint(i);
    return -1;
}

gboolean TreeAddSelection(AtkSelection* selection, gint i) {
    const TreeCoreRef& core = TreeOf(selection);
    if (!core || !core->tree) return FALSE;
    RefreshTree(core);
    if (i < 0 || size_t(i) >= core->entries.size()) return FALSE;
    const Held held(core->entries[size_t(i)].item);
    return ShowEntry(ItemOf(core->entries[size_t(i)].item));
}
gboolean TreeClearSelection(AtkSelection*) { return FALSE; }  // one entry is always chosen
AtkObject* TreeRefSelection(AtkSelection* selection, gint i) {
    const TreeCoreRef& core = TreeOf(selection);
    const gint at = SelectedIndex(core);
    return i == 0 && at >= 0 ? ATK_OBJECT(g_object_ref(core->entries[size_t(at)].item)) : nullptr;
}
gint TreeSelectionCount(AtkSelection* selection) { return SelectedIndex(TreeOf(selection)) >= 0 ? 1 : 0; }
gboolean TreeIsSelected(AtkSelection* selection, gint i) { return i >= 0 && SelectedIndex(TreeOf(selection)) == i; }
gboolean TreeRemoveSelection(AtkSelection*, gint) { return FALSE; }
gboolean TreeSelectAll(AtkSelection*) { return FALSE; }

void TreeSelection(AtkSelectionIface* iface) {
    iface->add_selection = TreeAddSelection;
    iface->clear_selection = TreeClearSelection;
    iface->ref_selection = TreeRefSelection;
    iface->get_selection_count = TreeSelectionCount;
    iface->is_child_selected = TreeIsSelected;
    iface->remove_selection = TreeRemoveSelection;
    iface->select_all_selection = TreeSelectAll;
}

AtkObject* MakeTree(GtkWidget* area) {
    auto* tree = ATK_OBJECT(g_object_new(mc_help_tree_get_type(), "widget", area, nullptr));
    auto* kept = static_cast<TreeCoreRef*>(g_object_get_data(G_OBJECT(area), "mc-help-tree"));
    if (kept) {
        TreeOf(tree) = *kept;
        (*kept)->object = tree;
    }
    atk_object_initialize(tree, area);
    return tree;
}

// Tells the clients which entry is chosen now, and that it has the focus
// where the tree has it.
void SelectionChanged(const TreeCoreRef& core) {
    if (!core->object || !core->tree) return;
    RefreshTree(core);
    const wxTreeItemId now = core->tree->GetSelection();
    if (now == core->selected) return;
    if (AtkObject* before = ObjectOf(*core, core->selected)) {
        atk_object_notify_state_change(before, ATK_STATE_SELECTED, FALSE);
        atk_object_notify_state_change(before, ATK_STATE_FOCUSED, FALSE);
    }
    core->selected = now;
    g_signal_emit_by_name(core->object, "selection-changed");
    if (AtkObject* chosen = ObjectOf(*core, now)) {
        atk_object_notify_state_change(chosen, ATK_STATE_SELECTED, TRUE);
        if (TreeHasFocus(*core)) {
            atk_object_notify_state_change(chosen, ATK_STATE_FOCUSED, TRUE);
            g_signal_emit_by_name(core->object, "active-descendant-changed", chosen);
        }
    }
}

void ExposeTree(wxTreeCtrl* tree) {
    GtkWidget* area = tree ? tree->m_wxwindow : nullptr;
    if (!area) return;
    auto core = std::make_shared<TreeCore>();
    core->tree = tree;
    core->area = area;
    core->selected = tree->GetSelection();
    Keep(area, "mc-help-tree", new TreeCoreRef(core));
    GiveAccessible(area, MakeTree);
    auto changed = [core](wxTreeEvent& e) {
        e.Skip();
        if (!core->object) return;
        RefreshTree(core);
        const bool expanded = e.GetEventType() == wxEVT_TREE_ITEM_EXPANDED;
        if (AtkObject* item = ObjectOf(*core, e.GetItem()))
            atk_object_notify_state_change(item, ATK_STATE_EXPANDED, expanded);
    };
    tree->Bind(wxEVT_TREE_ITEM_EXPANDED, changed);
    tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, changed);
    tree->Bind(wxEVT_TREE_SEL_CHANGED, [core](wxTreeEvent& e) {
        e.Skip();
        SelectionChanged(core);
    });
    tree->Bind(wxEVT_SET_FOCUS, [core](wxFocusEvent& e) {
        e.Skip();
        if (!core->object || !core->tree) return;
        RefreshTree(core);
        if (AtkObject* chosen = ObjectOf(*core, core->tree->GetSelection()))
            g_signal_emit_by_name(core->object, "active-descendant-changed", chosen);
    });
    tree->Bind(wxEVT_IDLE, [core](wxIdleEvent& e) {
        e.Skip();
        if (!core->object) return;
        RefreshTree(core);
        // The entries that came into view or left it since the clients were
        // last told (asking nothing of the display, at every idle time).
        for (const TreeCore::Entry& entry : core->entries) {
            ItemState* s = ItemOf(entry.item);
            const bool showing = InView(*core, entry.id);
            if (showing == s->showing) continue;
            s->showing = showing;
            atk_object_notify_state_change(entry.item, ATK_STATE_SHOWING, showing);
        }
    });
    tree->Bind(wxEVT_DESTROY, [core, tree](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() != tree) return;
        core->tree = nullptr;
        RefreshTree(core);
    });
}

// ------------------------------------------------------------- buttons

// A button showing only a picture has no name of its own: its tooltip (or
// that of the toolbar item it makes) names it.
void NameButtons(GtkWidget* widget, gpointer) {
    if (GTK_IS_BUTTON(widget)) {
        AtkObject* button = gtk_widget_get_accessible(widget);
        const gchar* name = atk_object_get_name(button);
        if (!name || !*name) {
            gchar* tip = gtk_widget_get_tooltip_text(widget);
            GtkWidget* parent = gtk_widget_get_parent(widget);
            if (!tip && parent && GTK_IS_TOOL_ITEM(parent)) tip = gtk_widget_get_tooltip_text(parent);
            if (tip && *tip) atk_object_set_name(button, tip);
            g_free(tip);
        }
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), NameButtons, nullptr);
}

// ---------------------------------------------------------- the Index and Search pages

// The viewer's navigation, which the framework keeps to itself.
class NavigationOf : public wxHtmlHelpWindow {
public:
    static wxNotebook* Book(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_NavigNotebook); }
    static wxTextCtrl* IndexField(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexText); }
    static wxListBox* IndexList(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexList); }
    static wxTextCtrl* SearchField(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchText); }
    static int IndexPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexPage); }
    static int SearchPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchPage); }
};

// The index's entries are indented by blanks the framework puts before their
// text: a client reads each without them. (A text cell of the toolkit's
// names itself by its text; the cells of a list marked here answer the part
// after the blanks.)
constexpr char kTrimmed[] = "mc-help-trimmed-cells";
using GetName = const gchar* (*)(AtkObject*);
GetName g_toolkitCellName = nullptr;

const gchar* TrimmedCellName(AtkObject* cell) {
    const gchar* name = g_toolkitCellName ? g_toolkitCellName(cell) : nullptr;
    if (!name || !g_ascii_isspace(*name)) return name;
    GtkWidget* view = nullptr;
    for (AtkObject* up = atk_object_get_parent(cell); up && !view; up = atk_object_get_parent(up))
        if (GTK_IS_ACCESSIBLE(up)) view = gtk_accessible_get_widget(GTK_ACCESSIBLE(up));
    if (!view || !g_object_get_data(G_OBJECT(view), kTrimmed)) return name;
    while (g_ascii_isspace(*name)) ++name;  // the toolkit's own text, after its blanks
    return name;
}

void TrimCells(wxListBox* list) {
    GtkWidget* scrolled = list ? static_cast<GtkWidget*>(list->GetHandle()) : nullptr;
    GtkWidget* view = scrolled && GTK_IS_BIN(scrolled) ? gtk_bin_get_child(GTK_BIN(scrolled)) : scrolled;
    if (!view) return;
    if (!g_toolkitCellName) {
        auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_TEXT_CELL_ACCESSIBLE));  // kept
        g_toolkitCellName = klass->get_name;
        klass->get_name = TrimmedCellName;
    }
    g_object_set_data(G_OBJECT(view), kTrimmed, GINT_TO_POINTER(1));
}

// The Index and Search pages' fields, with no label beside them, named as
// their pages' tabs.
void NameFields(wxHtmlHelpWindow* help) {
    wxNotebook* book = NavigationOf::Book(help);
    if (!book) return;
    const std::pair<wxTextCtrl*, int> fields[] = {{NavigationOf::IndexField(help), NavigationOf::IndexPage(help)},
                                                  {NavigationOf::SearchField(help), NavigationOf::SearchPage(help)}};
    for (const auto& [field, page] : fields) {
        if (!field || page < 0 || size_t(page) >= book->GetPageCount() || !field->GetHandle()) continue;
        AtkObject* named = gtk_widget_get_accessible(static_cast<GtkWidget*>(field->GetHandle()));
        const gchar* own = atk_object_get_name(named);
        if (!own || !*own) atk_object_set_name(named, book->GetPageText(size_t(page)).utf8_str().data());
    }
}

}  // namespace

void ExposeHelpToAssistiveClients(wxHtmlHelpWindow* help) {
    if (!help) return;
    ExposePage(help->GetHtmlWindow());
    ExposeTree(help->GetTreeCtrl());
    TrimCells(NavigationOf::IndexList(help));
    NameFields(help);
    if (wxWindow* top = wxGetTopLevelParent(help); top && top->GetHandle())
        NameButtons(top->GetHandle(), nullptr);
}
