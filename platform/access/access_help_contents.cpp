// The help viewer's contents as an assistive client reads them: a tree of
// the entries shown (a collapsed entry's children are not), each with its
// level, whether it can expand and is expanded, whether it is selected; an
// entry's action shows its page, as a click on it does, and selecting it
// through the tree does the same. An entry scrolled out of view is not
// showing, its place at the edge of the tree's visible area; the clients are
// told as entries come into view or leave it.
//
// The objects stand for the entries shown, found again at each read; an
// entry's object keeps the entry's handle and uses it only while that handle
// is among the entries just found.
#include <wx/treectrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/access/access_help_parts.h"
#include "platform/access/access_places.h"

namespace a11y {
namespace {

// Shared by the tree's object, every entry's object and the handlers ExposeTree binds; each holds
// it through a shared pointer, so it outlives the tree control, whose pointer is cleared on
// destruction so that every later read finds no entries.
struct TreeCore {
    wxTreeCtrl* tree = nullptr;  // null once it has gone
    GtkWidget* area = nullptr;
    AtkObject* object = nullptr;  // the tree's object while it lives
    struct Entry {
        wxTreeItemId id;
        AtkObject* item;  // held
    };
    std::vector<Entry> entries;  // those shown, in order
    // The entry the clients were last told is chosen; SelectionChanged compares the tree's
    // selection with it and tells them only on a change.
    wxTreeItemId selected;
};
using TreeCoreRef = std::shared_ptr<TreeCore>;

// Kept on the heap beside the GObject, because it holds C++ members needing construction and
// destruction: made in the instance init, deleted in ItemFinalize.
struct ItemState {
    TreeCoreRef core;
    wxTreeItemId id;
    // Set once, by RefreshTree, when the entry stops being shown, and never cleared: an entry
    // shown again gets a new object.
    bool gone = false;
    bool showing = false;  // as the clients were last told
};

// Instance layout with the parent first, so the object pointer can be cast to this struct.
struct McHelpTreeItem {
    AtkObject parent;
    ItemState* s;
};
struct McHelpTreeItemClass {
    AtkObjectClass parent_class;
};

// `core` points to a heap shared pointer, empty until MakeTree copies in the one ExposeTree kept
// on the area; TreeFinalize deletes it.
struct McHelpTree {
    GtkWidgetAccessible parent;
    TreeCoreRef* core;
};
struct McHelpTreeClass {
    GtkWidgetAccessibleClass parent_class;
};

// Declared ahead because the type definitions below name them as interface initializers.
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
// Returns a reference, so MakeTree can assign the kept core into a new tree object.
TreeCoreRef& TreeOf(gpointer tree) { return *reinterpret_cast<McHelpTree*>(tree)->core; }

// The entries shown, in order: a collapsed entry's children are not.
void ShownEntries(const wxTreeCtrl* tree, const wxTreeItemId& item, std::vector<wxTreeItemId>& out) {
    // wx's iteration state for walking one entry's children.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
        out.push_back(c);
        // Descends only into expanded entries: a root with A (expanded, children A1 and A2) and B
        // (collapsed, child B1) gives A, A1, A2, B.
        if (tree->ItemHasChildren(c) && tree->IsExpanded(c)) ShownEntries(tree, c, out);
    }
}

// The returned object carries one reference, which becomes the entries list's hold.
AtkObject* MakeItem(const TreeCoreRef& core, const wxTreeItemId& id) {
    auto* item = ATK_OBJECT(g_object_new(mc_help_tree_item_get_type(), nullptr));
    ItemOf(item)->core = core;
    ItemOf(item)->id = id;
    item->role = ATK_ROLE_TREE_ITEM;
    return item;
}

// Whether the entry is in the tree's view, asking nothing of the display.
bool InView(const TreeCore& core, const wxTreeItemId& id) {
    // Uses only the control's own geometry: the entry's text rectangle, in client coordinates, is
    // tested against the client area from (0, 0); an unmapped area or a failed GetBoundingRect
    // counts as out of view.
    if (!core.tree || !core.area || !gtk_widget_get_mapped(core.area)) return false;
    const wxSize size = core.tree->GetClientSize();
    wxRect r;
    return core.tree->GetBoundingRect(id, r, true) && Overlap({r.x, r.y, r.width, r.height}, {0, 0, size.x, size.y});
}

// Finds the entries shown anew: an entry still shown keeps its object, one
// no longer shown goes, a new one comes, and the clients are told.
void RefreshTree(const TreeCoreRef& core) {
    // With the tree gone, `shown` stays empty, so every entry below is dropped.
    std::vector<wxTreeItemId> shown;
    if (wxTreeCtrl* tree = core->tree) {
        const wxTreeItemId root = tree->GetRootItem();
        if (root.IsOk()) {
            // A visible root is an entry itself, and its descendants are shown only while it is
            // expanded; a hidden root's children are always listed.
            if (!tree->HasFlag(wxTR_HIDE_ROOT)) {
                shown.push_back(root);
                if (tree->IsExpanded(root)) ShownEntries(tree, root, shown);
            } else {
                ShownEntries(tree, root, shown);
            }
        }
    }
    // Runs at nearly every read, so the same ids in the same order end it here with no objects
    // made and no signals.
    bool same = shown.size() == core->entries.size();
    for (size_t i = 0; same && i < shown.size(); ++i) same = shown[i] == core->entries[i].id;
    if (same) return;
    std::vector<TreeCore::Entry> old;
    old.swap(core->entries);
    // Walks backwards so that each removal's index is its position in the list as it stands then:
    // from A, B, C with B and C gone, C goes at 2, then B at 1.
    for (size_t i = old.size(); i-- > 0;) {
        if (std::find(shown.begin(), shown.end(), old[i].id) != shown.end()) continue;
        // Marked gone before the list's reference is dropped: a client may still hold the object,
        // and its reads then report it defunct.
        ItemOf(old[i].item)->gone = true;
        atk_object_notify_state_change(old[i].item, ATK_STATE_DEFUNCT, TRUE);
        if (core->object) g_signal_emit_by_name(core->object, "children-changed::remove", guint(i), old[i].item);
        g_object_unref(old[i].item);
        old.erase(old.begin() + std::ptrdiff_t(i));
    }
    // A kept entry's reference moves into the new list unchanged and sends no signal even if its
    // position moved; a new entry is announced at its index in the new list.
    for (size_t i = 0; i < shown.size(); ++i) {
        auto kept = std::find_if(old.begin(), old.end(), [&](const TreeCore::Entry& e) { return e.id == shown[i]; });
        if (kept != old.end()) {
            core->entries.push_back(*kept);
            continue;
        }
        core->entries.push_back({shown[i], MakeItem(core, shown[i])});
        // Starts as the entry is now, so the idle handler reports only later changes.
        ItemOf(core->entries.back().item)->showing = InView(*core, shown[i]);
        if (core->object)
            g_signal_emit_by_name(core->object, "children-changed::add", guint(i), core->entries.back().item);
    }
}

// The entry's handle while it is shown; an invalid one otherwise.
wxTreeItemId Shown(ItemState* s) {
    // Refreshes first so `gone` is current, then checks it again, since the refresh itself may
    // have dropped this entry.
    if (s->gone || !s->core || !s->core->tree) return {};
    RefreshTree(s->core);
    if (s->gone) return {};
    for (const TreeCore::Entry& e : s->core->entries)
        if (e.id == s->id) return e.id;
    return {};
}

// Linear lookup among the shown entries; null for an entry not shown or an invalid id.
AtkObject* ObjectOf(const TreeCore& core, const wxTreeItemId& id) {
    for (const TreeCore::Entry& e : core.entries)
        if (e.id == id) return e.item;
    return nullptr;
}

// ---- entry

void mc_help_tree_item_init(McHelpTreeItem* self) { self->s = new ItemState; }

// Deleting the state drops this object's share of the core.
void ItemFinalize(GObject* object) {
    delete ItemOf(object);
    G_OBJECT_CLASS(mc_help_tree_item_parent_class)->finalize(object);
}

// Held keeps the object alive through the refresh, which may release the list's reference to it.
// The name is stored on the object so the returned pointer stays valid until the next read
// replaces it or the object dies.
const gchar* ItemName(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    const wxTreeItemId id = Shown(s);
    if (!id.IsOk()) return nullptr;
    const gchar* name = g_strdup(s->core->tree->GetItemText(id).utf8_str().data());
    g_object_set_data_full(G_OBJECT(item), "mc-name", const_cast<gchar*>(name), g_free);
    return name;
}

// Null once the tree's object has been finalized.
AtkObject* ItemParent(AtkObject* item) { return ItemOf(item)->core ? ItemOf(item)->core->object : nullptr; }

// Position among the entries shown now; -1 once gone.
gint ItemIndex(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    if (!Shown(s).IsOk()) return -1;
    for (size_t i = 0; i < s->core->entries.size(); ++i)
        if (s->core->entries[i].item == item) return gint(i);
    return -1;
}

// Counts steps up to the root. With the root hidden, an entry two below it is level 2; with it
// shown, the root itself is level 1.
int Level(const wxTreeCtrl* tree, wxTreeItemId id) {
    int level = tree->HasFlag(wxTR_HIDE_ROOT) ? 0 : 1;
    for (; id.IsOk() && id != tree->GetRootItem(); id = tree->GetItemParent(id)) ++level;
    return level;
}

// Where the entry's text is on the screen, inside the tree's visible area;
// whether it shows.
Placed ItemOnScreen(ItemState* s) {
    // An entry not shown, or an area not mapped or without a window, is placed at the window's
    // corner.
    const wxTreeItemId id = Shown(s);
    GtkWidget* area = s->core ? s->core->area : nullptr;
    if (!id.IsOk() || !area || !gtk_widget_get_mapped(area) || !gtk_widget_get_window(area))
        return {s->core ? WindowCorner(area) : Box{}};
    const Box visible = ClientArea(s->core->tree);
    wxRect r;
    // Without a rectangle the entry gets an empty box at the visible area's top-left corner and is
    // not showing.
    if (!s->core->tree->GetBoundingRect(id, r, true)) return {{visible.x, visible.y, 0, 0}, false};
    // The rectangle is moved from client coordinates by the visible area's origin before SeenIn
    // judges it against that area.
    return SeenIn({r.x + visible.x, r.y + visible.y, r.width, r.height}, visible);
}

// Only the selected entry is reported focused, and only while the tree's widget has the toolkit's
// focus.
bool TreeHasFocus(const TreeCore& core) { return core.area && gtk_widget_has_focus(core.area); }

AtkStateSet* ItemStates(AtkObject* item) {
    const Held held(item);
    ItemState* s = ItemOf(item);
    AtkStateSet* states = atk_state_set_new();
    const wxTreeItemId id = Shown(s);
    // The only state of an entry no longer shown.
    if (!id.IsOk()) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const wxTreeCtrl* tree = s->core->tree;
    // Transient since entry objects are made and dropped as entries come and go.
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

// The single "level" attribute; the list and its strings go to the caller.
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

// Starts from the base class's set and adds NODE_CHILD_OF unless already there; the set takes its
// own reference to the relation, so ours is dropped.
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

// Hooks the entry's reads into the object class; each begins by refreshing the tree through Shown.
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

// Action 0 shows the page; action 1 toggles expansion, and only for an entry with children.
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

// Two actions for an entry with children, else one; action names and descriptions follow the same
// indices.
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

// The box from ItemOnScreen, reported in the asked coordinates relative to the tree's object and
// area.
void ItemExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const Held held(component);
    ItemState* s = ItemOf(component);
    const Placed p = ItemOnScreen(s);
    ReportBox(p.box, coords, s->core ? s->core->object : nullptr, s->core ? s->core->area : nullptr, x, y, w, h);
}

void ItemComponent(AtkComponentIface* iface) {
    iface->get_extents = ItemExtents;
    iface->get_layer = WidgetLayer;
}

// ---- the tree

void mc_help_tree_init(McHelpTree* self) { self->core = new TreeCoreRef; }

// Clears the core's object only if it is still this one, so a newer tree object made for the same
// area keeps its place; the core itself lives on while the handlers hold it.
void TreeFinalize(GObject* object) {
    TreeCoreRef& core = TreeOf(object);
    if (core && core->object == ATK_OBJECT(object)) core->object = nullptr;
    delete &core;
    G_OBJECT_CLASS(mc_help_tree_parent_class)->finalize(object);
}

// The role is set after the base class's initialize, which would otherwise set its own.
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

// Returns a new reference, as ref_child's callers expect to release one.
AtkObject* TreeChild(AtkObject* tree, gint i) {
    const TreeCoreRef& core = TreeOf(tree);
    if (!core) return nullptr;
    RefreshTree(core);
    return i >= 0 && size_t(i) < core->entries.size() ? ATK_OBJECT(g_object_ref(core->entries[size_t(i)].item))
                                                      : nullptr;
}

// Descendants are made on demand, so the tree says it manages them unless defunct.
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

// Index of the first shown entry that is selected; a selection inside a collapsed entry gives -1.
gint SelectedIndex(const TreeCoreRef& core) {
    if (!core || !core->tree) return -1;
    RefreshTree(core);
    for (size_t i = 0; i < core->entries.size(); ++i)
        if (core->tree->IsSelected(core->entries[i].id)) return gint(i);
    return -1;
}

// Selecting an entry through the tree activates it, as its action 0 does.
gboolean TreeAddSelection(AtkSelection* selection, gint i) {
    const TreeCoreRef& core = TreeOf(selection);
    if (!core || !core->tree) return FALSE;
    RefreshTree(core);
    if (i < 0 || size_t(i) >= core->entries.size()) return FALSE;
    const Held held(core->entries[size_t(i)].item);
    return ShowEntry(ItemOf(core->entries[size_t(i)].item));
}
gboolean TreeClearSelection(AtkSelection*) { return FALSE; }  // one entry is always chosen
// Only index 0 can name the selection, the one chosen entry.
AtkObject* TreeRefSelection(AtkSelection* selection, gint i) {
    const TreeCoreRef& core = TreeOf(selection);
    const gint at = SelectedIndex(core);
    return i == 0 && at >= 0 ? ATK_OBJECT(g_object_ref(core->entries[size_t(at)].item)) : nullptr;
}
gint TreeSelectionCount(AtkSelection* selection) { return SelectedIndex(TreeOf(selection)) >= 0 ? 1 : 0; }
gboolean TreeIsSelected(AtkSelection* selection, gint i) { return i >= 0 && SelectedIndex(TreeOf(selection)) == i; }
// Removal and selecting all are refused.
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

// Made once per area through MadeOnce. It shares the core ExposeTree kept on the area and
// registers itself there, so the handlers have an object to signal; with no kept core it reports
// no children.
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
    // Nothing is told before the tree's object exists. The old entry loses its states first, then
    // selection-changed, then the new entry gains its states.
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
        // The active descendant is announced only while the tree has focus.
        if (TreeHasFocus(*core)) {
            atk_object_notify_state_change(chosen, ATK_STATE_FOCUSED, TRUE);
            g_signal_emit_by_name(core->object, "active-descendant-changed", chosen);
        }
    }
}

}  // namespace

void ExposeTree(wxTreeCtrl* tree) {
    // The control's drawing area, where the object is attached and focus and mapping are checked.
    GtkWidget* area = tree ? tree->m_wxwindow : nullptr;
    if (!area) return;
    auto core = std::make_shared<TreeCore>();
    core->tree = tree;
    core->area = area;
    // Starts at the current selection so the first change event is compared against it.
    core->selected = tree->GetSelection();
    Keep(area, "mc-help-tree", new TreeCoreRef(core));
    GiveAreaObject(area, MakeTree);
    // Refreshes before looking the entry up so children shown by an expansion already have
    // objects.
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
    // Scrolling sends no event used here, so the view is checked at every idle time instead.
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
        // Only the tree's own destruction counts; clearing its pointer makes the refresh drop
        // every entry and tell the clients.
        if (e.GetEventObject() != tree) return;
        core->tree = nullptr;
        RefreshTree(core);
    });
}
}  // namespace a11y
