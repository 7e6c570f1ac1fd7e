// The help page's links as an assistive client reads them: each link of a
// block is a child of the block, named by its text, whose action opens its
// page as a click on it does; and each has a hyperlink (what the block's
// hypertext gives) saying where it leads and which of the block's text it is.
#include <wx/html/htmlwin.h>

#include "platform/access/access_help_page.h"
#include "platform/access/access_help_parts.h"

namespace a11y {
namespace {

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

void LinkAction(AtkActionIface*);
void LinkComponent(AtkComponentIface*);
void LinkImpl(AtkHyperlinkImplIface*);
void HyperlinkAction(AtkActionIface*);

G_DEFINE_TYPE_WITH_CODE(McHelpLink, mc_help_link, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, LinkAction)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, LinkComponent)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_HYPERLINK_IMPL, LinkImpl))
G_DEFINE_TYPE_WITH_CODE(McHelpHyperlink, mc_help_hyperlink, ATK_TYPE_HYPERLINK,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, HyperlinkAction))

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
    // A link gone has no name: the read may have let go of the page's last
    // reference to it, and what it kept would go with it as the read ends.
    if (s->gone || !s->block) return nullptr;
    // Kept with the object (which its block, on the page, holds), for the
    // client's copy to stay valid.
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
    const wxHtmlLinkInfo link(wxString(s->span.href), wxString(s->span.target));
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
    ReportBox(p.box, coords, s->block, s->core ? s->core->area : nullptr, x, y, w, h);
}

void LinkComponent(AtkComponentIface* iface) {
    iface->get_extents = LinkExtents;
    iface->get_layer = WidgetLayer;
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
    return s && i == 0 ? g_strdup(wxString(s->span.href).utf8_str().data()) : nullptr;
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

}  // namespace

LinkState* LinkOf(gpointer link) { return reinterpret_cast<McHelpLink*>(link)->s; }

LinkState* CurrentLink(gpointer link) {
    LinkState* s = LinkOf(link);
    if (!s->gone && s->core) RefreshPage(s->core);
    return s;
}

AtkObject* MakeLink(const PageCoreRef& core, AtkObject* block, int index, const LinkSpan& span,
                    const std::vector<Run>& runs) {
    auto* link = ATK_OBJECT(g_object_new(mc_help_link_get_type(), nullptr));
    LinkState* l = LinkOf(link);
    l->core = core;
    l->block = block;
    l->index = index;
    l->span = span;
    l->runs = runs;
    link->role = ATK_ROLE_LINK;
    return link;
}

AtkHyperlink* MakeHyperlink(AtkObject* link) {
    auto* h = reinterpret_cast<McHelpHyperlink*>(g_object_new(mc_help_hyperlink_get_type(), nullptr));
    h->link = link;
    g_object_add_weak_pointer(G_OBJECT(link), reinterpret_cast<gpointer*>(&h->link));
    return ATK_HYPERLINK(h);
}

}  // namespace a11y
