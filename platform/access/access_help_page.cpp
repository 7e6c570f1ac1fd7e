// The help page as an assistive client reads it: a document whose children
// are the page's blocks in reading order (help_page_reader.h), each a heading
// (with its level) or a paragraph with its text, its links as children
// (access_help_links.cpp) and its place on the screen; the blocks are made
// anew, and the clients told, whenever the page or its layout changes. A
// block scrolled out of view, or of a page not shown, is not showing, and its
// place lies inside the area that would show it (a page not shown: its
// window's corner); the clients are told as blocks come into view or leave.
#include "platform/access/access_help_page.h"

#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>

#include <algorithm>
#include <climits>

#include "platform/access/access_help_parts.h"

namespace a11y {
namespace {

// The block's object: its `s` is the block's state, made in mc_help_block_init and deleted in
// BlockFinalize, so it lives exactly as long as the object.
struct McHelpBlock {
    AtkObject parent;
    BlockState* s;
};
struct McHelpBlockClass {
    AtkObjectClass parent_class;
};

// The page's object, a toolkit widget's object: `core` is a PageCoreRef of its own on the heap,
// empty from init until MakePage copies the area's kept one into it; PageFinalize deletes it.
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
// The document interface is declared with none of its methods filled.
void PageDocument(AtkDocumentIface*) {}

// Blocks answer text, place and links; the page answers as a document, and its place is the area's
// (AreaComponent).
G_DEFINE_TYPE_WITH_CODE(McHelpBlock, mc_help_block, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, BlockText)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, BlockComponent)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_HYPERTEXT, BlockHypertext))
G_DEFINE_TYPE_WITH_CODE(McHelpPage, mc_help_page, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_DOCUMENT, PageDocument)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, AreaComponent))

void TellShowing(const PageCoreRef& core, bool quietly);
void Gone(AtkObject* block);
AtkObject* MakeBlock(const PageCoreRef& core, PageBlock model, int index);
// MakePage has the MakeAccessible shape, so GiveAreaObject can make the page when a client first
// asks.
AtkObject* MakePage(GtkWidget* area);

// The page's visible area and a box of the page on the screen; false while
// the page is not on the screen.
bool PageOnScreen(const PageCore& core, Box& visible, int& dx, int& dy) {
    // Without a mapped area with its window, nothing of the page is on the screen.
    // CalcScrolledPosition(0, 0) gives the page's origin in the window, negative when scrolled:
    // scrolled down 300 with visible.y 50, dy is -250, and a word at page y 400 lands at 150.
    if (!core.html || !core.area || !gtk_widget_get_mapped(core.area) || !gtk_widget_get_window(core.area))
        return false;
    visible = ClientArea(core.html);
    int sx = 0, sy = 0;
    core.html->CalcScrolledPosition(0, 0, &sx, &sy);
    dx = visible.x + sx;
    dy = visible.y + sy;
    return true;
}

// Reads start with the page as it is now.
BlockState* Current(gpointer block) {
    // A gone block is not refreshed: it answers from the model it last had.
    BlockState* s = StateOf(block);
    if (!s->gone && s->core) RefreshPage(s->core);
    return s;
}

TextUnit UnitOf(AtkTextGranularity granularity) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        return TextUnit::kChar;
    case ATK_TEXT_GRANULARITY_WORD:
        return TextUnit::kWord;
    case ATK_TEXT_GRANULARITY_SENTENCE:
        return TextUnit::kSentence;
    case ATK_TEXT_GRANULARITY_LINE:
        return TextUnit::kLine;
    // Covers the paragraph granularity.
    default:  // a paragraph: the block
        return TextUnit::kBlock;
    }
}

TextUnit UnitOf(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return TextUnit::kChar;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        return TextUnit::kWord;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        return TextUnit::kSentence;
    // Covers the line start and line end boundaries.
    default:
        return TextUnit::kLine;
    }
}

// ---- block: object

void mc_help_block_init(McHelpBlock* self) { self->s = new BlockState; }

// Each link's back pointer is cleared before it is let go, so a link still held elsewhere never
// reaches a block being disposed. Clearing the vectors keeps a second dispose from letting go of
// anything twice.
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
    // The weak pointer set in MakeBlock is removed only while the page lives; once the page is
    // finalized, `page` is already null.
    if (s->page) g_object_remove_weak_pointer(G_OBJECT(s->page), reinterpret_cast<gpointer*>(&s->page));
    delete s;
    G_OBJECT_CLASS(mc_help_block_parent_class)->finalize(object);
}

const gchar* BlockName(AtkObject*) { return nullptr; }  // the text says it

// Null once the page object has been finalized, through the weak pointer.
AtkObject* BlockParent(AtkObject* block) { return StateOf(block)->page; }

// A gone block is in no parent: -1.
gint BlockIndex(AtkObject* block) { return StateOf(block)->gone ? -1 : StateOf(block)->index; }

gint BlockChildren(AtkObject* block) {
    const Held held(block);
    return gint(Current(block)->links.size());
}

// Out of range gives null; a link in range is referenced for the caller.
AtkObject* BlockChild(AtkObject* block, gint i) {
    const Held held(block);
    BlockState* s = Current(block);
    if (i < 0 || size_t(i) >= s->links.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(s->links[size_t(i)]));
}

// A gone block, or one whose page window has been destroyed, says only that it is defunct.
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
    // Showing is judged over the whole text, by the same test as BlockExtents.
    const Placed p = PlaceOnScreen(s->core.get(), s->model.runs, 0, int(s->model.text.size()));
    if (p.showing) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    bool lines = false;
    // Multi-line when any run is off the first run's line; a block with no runs is single-line.
    for (const Run& r : s->model.runs) lines = lines || !OnOneLine(r.box, s->model.runs.front().box);
    atk_state_set_add_state(states, lines ? ATK_STATE_MULTI_LINE : ATK_STATE_SINGLE_LINE);
    return states;
}

AtkAttributeSet* BlockAttributes(AtkObject* block) {
    const Held held(block);
    BlockState* s = Current(block);
    // Only headings carry an attribute, "level": a level 2 heading gives level=2. The list and its
    // strings are the caller's to free.
    if (s->model.kind != PageBlock::kHeading) return nullptr;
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
    // Offsets are positions in the block's wide text, counted as BlockCount counts them.
    return Utf8(Slice(Current(text)->model.text, start, end));
}

gint BlockCount(AtkText* text) {
    const Held held(text);
    return gint(Current(text)->model.text.size());
}

gunichar BlockCharAt(AtkText* text, gint offset) {
    const Held held(text);
    const std::wstring& t = Current(text)->model.text;
    // 0 outside the text.
    return offset >= 0 && size_t(offset) < t.size() ? gunichar(t[size_t(offset)]) : 0;
}

// No caret: always 0.
gint BlockCaret(AtkText*) { return 0; }

gchar* UnitText(AtkText* text, gint offset, TextUnit unit, gint* start, gint* end) {
    const Held held(text);
    BlockState* s = Current(text);
    // UnitAt finds the span of the unit holding `offset`; the runs give it the lines. The caller
    // may pass null for either end.
    const Span span = UnitAt(s->model.text, s->model.runs, offset, unit);
    if (start) *start = span.start;
    if (end) *end = span.end;
    return Utf8(Slice(s->model.text, span.start, span.end));
}

gchar* BlockStringAt(AtkText* text, gint offset, AtkTextGranularity unit, gint* start, gint* end) {
    return UnitText(text, offset, UnitOf(unit), start, end);
}

gchar* BlockTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return UnitText(text, offset, UnitOf(boundary), start, end);
}

// The unit before is the one holding the character just before the current unit's start: if the
// unit at `offset` spans [4, 7), the answer is the unit at 3. A unit starting at 0 has nothing
// before it: an empty text at 0..0.
gchar* BlockTextBefore(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const Held held(text);
    gint a = 0, b = 0;
    g_free(UnitText(text, offset, UnitOf(boundary), &a, &b));
    if (a <= 0) {
        if (start) *start = 0;
        if (end) *end = 0;
        return g_strdup("");
    }
    return UnitText(text, a - 1, UnitOf(boundary), start, end);
}

// The unit after is the one holding the current unit's end; a unit ending at the text's end (or
// beyond) has nothing after it, and both ends are the character count.
gchar* BlockTextAfter(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const Held held(text);
    gint a = 0, b = 0;
    g_free(UnitText(text, offset, UnitOf(boundary), &a, &b));
    const gint n = BlockCount(text);
    if (b >= n) {
        if (start) *start = n;
        if (end) *end = n;
        return g_strdup("");
    }
    return UnitText(text, b, UnitOf(boundary), start, end);
}

// A character with no box, or a page not on the screen, gets a zero box: at the visible area's
// corner when the page is on the screen, else at the window's corner. Otherwise the character's
// box is moved onto the screen and clipped to the visible area.
void BlockCharExtents(AtkText* text, gint offset, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(text);
    BlockState* s = Current(text);
    Box box;
    Box visible;
    int dx = 0, dy = 0;
    if (!s->core || !s->core->html || !CharBox(s->model.runs, offset, box) ||
        !PageOnScreen(*s->core, visible, dx, dy)) {
        Box at = s->core ? WindowCorner(s->core->area) : Box{};
        if (s->core && s->core->html && PageOnScreen(*s->core, visible, dx, dy)) at = {visible.x, visible.y, 0, 0};
        ReportBox(at, coords, s->page, s->core ? s->core->area : nullptr, x, y, w, h);
        return;
    }
    const Box screen = Clip({box.x + dx, box.y + dy, box.width, box.height}, visible);
    ReportBox(screen, coords, s->page, s->core->area, x, y, w, h);
}

// -1 while the page is not on the screen.
gint BlockOffsetAt(AtkText* text, gint x, gint y, AtkCoordType coords) {
    const Held held(text);
    BlockState* s = Current(text);
    Box visible;
    int dx = 0, dy = 0;
    if (!s->core || !s->core->html || !PageOnScreen(*s->core, visible, dx, dy)) return -1;
    // The client's point on the page.
    int ox = 0, oy = 0;
    CoordOrigin(coords, atk_object_get_parent(ATK_OBJECT(text)), s->core->area, &ox, &oy);
    x += ox - dx;
    y += oy - dy;
    for (const Run& r : s->model.runs) {
        if (x < r.box.x || x >= r.box.x + r.box.width || y < r.box.y || y >= r.box.y + r.box.height) continue;
        // The offset is guessed in proportion across the run: a run of characters 10..20 over x
        // 100..150, hit at 125, gives 10 + 25 * 10 / 50 = 15.
        return r.start + (x - r.box.x) * (r.end - r.start) / std::max(1, r.box.width);
    }
    // A point on no run: -1.
    return -1;
}

// The text has no selection: always none.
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
    // Off the screen, PlaceOnScreen gives the window's corner; with no run, the visible area's
    // corner, at zero size.
    const Held held(component);
    BlockState* s = Current(component);
    const Placed p = PlaceOnScreen(s->core.get(), s->model.runs, 0, int(s->model.text.size()));
    ReportBox(p.box, coords, s->page, s->core ? s->core->area : nullptr, x, y, w, h);
}

AtkLayer WidgetLayer(AtkComponent*) { return ATK_LAYER_WIDGET; }

void BlockComponent(AtkComponentIface* iface) {
    iface->get_extents = BlockExtents;
    iface->get_layer = WidgetLayer;
}

// ---- block: links

// The hyperlink is the block's, not referenced for the client: a block gone
// has none, since the read may have let go of the page's last reference to
// it, and its hyperlinks would go with it as the read ends.
AtkHyperlink* BlockLink(AtkHypertext* text, gint i) {
    const Held held(text);
    BlockState* s = Current(text);
    if (s->gone) return nullptr;
    return i >= 0 && size_t(i) < s->hyperlinks.size() ? s->hyperlinks[size_t(i)] : nullptr;
}

// A gone block has no links.
gint BlockLinks(AtkHypertext* text) {
    const Held held(text);
    BlockState* s = Current(text);
    return s->gone ? 0 : gint(s->hyperlinks.size());
}

// The first link whose span holds the offset, end excluded; link i is hyperlink i, since MakeBlock
// makes them in the model's order. -1 when none does.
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

// ---- the page

PageCoreRef& CoreOf(gpointer page) { return *reinterpret_cast<McHelpPage*>(page)->core; }

// The core stays empty until MakePage fills it.
void mc_help_page_init(McHelpPage* self) { self->core = new PageCoreRef; }

void PageFinalize(GObject* object) {
    PageCoreRef& core = CoreOf(object);
    // `page` is cleared only while it still names this object: a newer page object made for the
    // same area owns it then. Deleting the ref lets go of this object's share of the core.
    if (core && core->page == ATK_OBJECT(object)) core->page = nullptr;
    delete &core;
    G_OBJECT_CLASS(mc_help_page_parent_class)->finalize(object);
}

void PageInitialize(AtkObject* page, gpointer widget) {
    // The widget's object is set up first, then the role set over it.
    ATK_OBJECT_CLASS(mc_help_page_parent_class)->initialize(page, widget);
    page->role = ATK_ROLE_DOCUMENT_FRAME;
}

gint PageChildren(AtkObject* page) {
    const PageCoreRef& core = CoreOf(page);
    if (!core) return 0;
    // Refreshed first, so the count is of the blocks as the page is now.
    RefreshPage(core);
    return gint(core->blocks.size());
}

AtkObject* PageChild(AtkObject* page, gint i) {
    const PageCoreRef& core = CoreOf(page);
    if (!core) return nullptr;
    RefreshPage(core);
    return i >= 0 && size_t(i) < core->blocks.size() ? ATK_OBJECT(g_object_ref(core->blocks[size_t(i)])) : nullptr;
}

// A name set on the object wins. Otherwise the title is copied and kept as the object's data, so
// the pointer returned stays good until the next call replaces, and frees, the copy before.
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

// The block shares the core, and holds the page weakly, so its `page` becomes null when the page
// is finalized.
AtkObject* MakeBlock(const PageCoreRef& core, PageBlock model, int index) {
    auto* block = ATK_OBJECT(g_object_new(mc_help_block_get_type(), nullptr));
    BlockState* s = StateOf(block);
    s->core = core;
    s->index = index;
    s->page = core->page;
    if (s->page) g_object_add_weak_pointer(G_OBJECT(s->page), reinterpret_cast<gpointer*>(&s->page));
    block->role = model.kind == PageBlock::kHeading ? ATK_ROLE_HEADING : ATK_ROLE_PARAGRAPH;
    // The links are made from the model before it is moved into the state: moved first, its links
    // and runs would be empty. The block holds each link and hyperlink.
    for (size_t i = 0; i < model.links.size(); ++i) {
        AtkObject* link = MakeLink(core, block, int(i), model.links[i], model.runs);
        s->links.push_back(link);
        s->hyperlinks.push_back(MakeHyperlink(link));
    }
    s->model = std::move(model);
    return block;
}

// The links are marked, and their clients told, before the block; the references stay, and the
// caller lets go of them.
void Gone(AtkObject* block) {
    BlockState* s = StateOf(block);
    s->gone = true;
    for (AtkObject* l : s->links) {
        LinkOf(l)->gone = true;
        atk_object_notify_state_change(l, ATK_STATE_DEFUNCT, TRUE);
    }
    atk_object_notify_state_change(block, ATK_STATE_DEFUNCT, TRUE);
}

// Tells the clients of the blocks and links that came into view or left it
// (the page scrolled, the window shown or hidden) since they were last told.
// Asks nothing of the display: it may run at every idle time. Quietly, it
// only notes what shows (of blocks just made).
void TellShowing(const PageCoreRef& core, bool quietly) {
    // Not mapped, the size stays zero and nothing shows.
    const bool mapped = core->html && core->area && gtk_widget_get_mapped(core->area);
    int sx = 0, sy = 0;
    wxSize size;
    if (mapped) {
        core->html->CalcScrolledPosition(0, 0, &sx, &sy);
        size = core->html->GetClientSize();
    }
    // sx and sy are negative when scrolled: scrolled down 300, the visible part of the page starts
    // at page y 300.
    const Box visible{-sx, -sy, size.x, size.y};  // on the page
    // A run counts when it overlaps [start, end) of the text and its box overlaps the visible part
    // of the page.
    auto shows = [&](const std::vector<Run>& runs, int start, int end) {
        for (const Run& r : runs)
            if (r.end > start && r.start < end && Overlap(r.box, visible)) return mapped;
        return false;
    };
    // Only a change is noted or told, so each change is told once.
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

// The area's kept core, put there by ExposePage, is shared with the new object, which becomes the
// core's page in place of any before. With no kept core, the page has no children.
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

}  // namespace

// Builds the blocks anew when the page or its layout has changed since they
// were built. Blocks that say the same take the new places; otherwise the
// old blocks go and new ones come, and the clients are told.
void RefreshPage(const PageCoreRef& core) {
    // With the window destroyed, every block goes, with no children-changed signals. The blocks
    // are swapped out first, so the core holds none while the clients are told.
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
    // The blocks were built from the root, the page and anchor opened (as "a.htm#intro"), and the
    // root's size; a new layout, such as a reflow after a resize, changes the size.
    const wxHtmlContainerCell* root = html->GetInternalRepresentation();
    const wxString opened = html->GetOpenedPage() + wxS("#") + html->GetOpenedAnchor();
    const int width = root ? root->GetWidth() : -1, height = root ? root->GetHeight() : -1;
    if (root == core->root && opened == core->opened && width == core->rootWidth && height == core->rootHeight)
        return;
    core->root = root;
    core->opened = opened;
    core->rootWidth = width;
    core->rootHeight = height;

    // Same count and same words: the objects stay, taking the new models and their links the new
    // runs, so only the places change.
    std::vector<PageBlock> models = ReadPage(html->GetInternalRepresentation());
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
    // Removed from the last to the first, so each index told is still right for the children left.
    // Each block is defunct before its removal is told.
    for (size_t i = old.size(); i-- > 0;) {
        Gone(old[i]);
        if (core->page) g_signal_emit_by_name(core->page, "children-changed::remove", guint(i), old[i]);
        g_object_unref(old[i]);
    }
    for (size_t i = 0; i < models.size(); ++i) {
        core->blocks.push_back(MakeBlock(core, std::move(models[i]), int(i)));
        if (core->page) g_signal_emit_by_name(core->page, "children-changed::add", guint(i), core->blocks.back());
    }
    // Quietly: the new blocks' showing is noted without telling, as the clients have just been
    // told of them.
    TellShowing(core, true);
    if (core->page) {
        g_object_notify(G_OBJECT(core->page), "accessible-name");
        g_signal_emit_by_name(core->page, "load-complete");
    }
}

// The core is shared by the area's kept ref and both handlers, so it outlives the window.
void ExposePage(wxHtmlWindow* html) {
    GtkWidget* area = html ? html->m_wxwindow : nullptr;
    if (!area) return;
    auto core = std::make_shared<PageCore>();
    core->html = html;
    core->area = area;
    Keep(area, "mc-help-page", new PageCoreRef(core));
    GiveAreaObject(area, MakePage);
    // The clients hear of a new page, or a new layout, in the window's idle
    // time after it.
    html->Bind(wxEVT_IDLE, [core](wxIdleEvent& e) {
        // Idle work is done only once a client has asked for the page's object.
        if (core->page) {
            RefreshPage(core);
            TellShowing(core, false);
        }
        e.Skip();
    });
    html->Bind(wxEVT_DESTROY, [core, html](wxWindowDestroyEvent& e) {
        // A child window's destroy event reaches this handler too; only the page window's own ends
        // the page.
        if (e.GetEventObject() == html) {
            core->html = nullptr;
            RefreshPage(core);
        }
        e.Skip();
    });
}

// Off the screen: the window's corner, not showing.
Placed PlaceOnScreen(const PageCore* core, const std::vector<Run>& runs, int start, int end) {
    Box visible;
    int dx = 0, dy = 0;
    if (!core || !core->html || !PageOnScreen(*core, visible, dx, dy)) return {core ? WindowCorner(core->area) : Box{}};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Run& r : runs) {
        // The union of the runs overlapping [start, end): runs [0, 5) at (10, 20, 30×10) and [5,
        // 9) at (10, 32, 20×10) give (10, 20, 30×22).
        if (r.end <= start || r.start >= end) continue;
        left = std::min(left, r.box.x);
        top = std::min(top, r.box.y);
        right = std::max(right, r.box.x + r.box.width);
        bottom = std::max(bottom, r.box.y + r.box.height);
    }
    // No run in the range: a zero box at the visible area's corner, not showing.
    if (left > right) return {{visible.x, visible.y, 0, 0}, false};
    return SeenIn({left + dx, top + dy, right - left, bottom - top}, visible);
}

BlockState* StateOf(gpointer block) { return reinterpret_cast<McHelpBlock*>(block)->s; }

// Copied as UTF-8 for the caller to free with g_free.
gchar* Utf8(const std::wstring& text) { return g_strdup(wxString(text).utf8_str().data()); }

}  // namespace a11y
