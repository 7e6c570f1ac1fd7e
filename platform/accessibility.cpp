// What the toolkit's accessibility layer does wrong when an assistive client
// reads the program or acts in it, done right: each in place of the
// toolkit's own function for that kind of accessible object, which it calls
// where it does right.
//
// Menu rows. The toolkit's action on a row of a closed menu selects the row
// in its menu, which is not on the screen: the menu takes a grab without a
// window (Gdk's critical message about the window type); and once the row is
// activated the toolkit looks for the menu to close among the row's
// ancestors up to the application's root, which is no widget's (the invalid
// cast from GtkToplevelAccessible and the critical message of
// gtk_accessible_get_widget). A row of a closed menu is therefore chosen as
// its accelerator chooses it: activated by itself, once the client's request
// has been answered. A row of an open menu, and a row that opens a submenu,
// take the toolkit's own action. While a dialog runs modally the framework
// drops the commands of the frames' menus (all the program's menu bars are
// frames'), and the toolkit shows their rows as ever: a client acting on one
// was told it was done, and nothing happened. So meanwhile the items of the
// menu bars and their menus' rows are shown unavailable, and an action on
// one fails. (The toolkit's bridge answers a client's action as done before
// it acts: it is the state that tells the client.)
//
// Radio buttons. Reading a radio button's relations, the toolkit drops its
// relation to its group's members when the group has changed since it last
// built it, and takes a button whose relation it never built for one whose
// group changed: it then drops a relation that is not there (ATK's critical
// message about atk_relation_get_relation_type). A button without that
// relation gets a stand-in for the toolkit to drop, and the toolkit builds
// the real one.
//
// Notebook pages. A notebook's page whose content has left the notebook (a
// window taking its pages down as it closes) says it is gone, and the bridge,
// when a client listens, asks it at once for its state: the toolkit answers
// by asking the notebook for the tab of content it no longer holds (the
// toolkit's critical message about gtk_notebook_get_tab_label). Such a page
// answers without its notebook: gone, and with no name of its own.
//
// Dialogs. The toolkit exposes a window as a frame unless it is of its own
// dialog class, which the framework's dialogs are not: a screen reader would
// announce every dialog as a frame. A window marked as a dialog, or that the
// window manager is told is one (the framework's own dialogs), is exposed as
// a dialog.
//
// Drop-down lists. A closed drop-down list takes the keyboard focus through a
// button inside it that clients do not see (the toolkit shows them the list
// alone, with its entries as children): while the list had the focus and its
// entry changed with the arrow keys, nothing a client sees was focused. The
// list is focusable, focused while its button holds the focus, and says so as
// the button gains or loses it.
//
// Windows closed while no client listens. The toolkit's bridge to the
// clients listens to the program's accessible objects only while a client is
// connected: when its last client leaves it stops, yet it keeps the table of
// the objects it has shown clients and answers the next client from it. An
// object whose widget goes meanwhile says so (the state "defunct") unheard,
// and stays in that table for as long as anything holds it (the bridge holds
// every object it reports on for 15 s, the objects a client's reading made
// among them): a client that connects then is sent the objects of a window
// that has closed, and the bridge, asking them what they no longer know,
// prints the toolkit's critical messages (a state set that is not one) for
// each. A plain toolkit window closed that soon after a client read it leaves
// the same. So an object that said it was gone while nobody listened is
// remembered, until it is freed, and says it again as soon as the bridge
// listens anew, before the client that made it listen is answered: the
// bridge then drops it from its table, as it does when it hears it at once.
#include "platform/accessibility.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using DoAction = gboolean (*)(AtkAction*, gint);
using RefRelations = AtkRelationSet* (*)(AtkObject*);
using RefStates = AtkStateSet* (*)(AtkObject*);

// The toolkit's action of each table of actions that the kinds of menu row
// use (a kind that does not make its own shares its parent's table).
struct ActionTable {
    AtkActionIface* table;
    DoAction toolkits;
};
ActionTable g_tables[3];

gboolean ActivateRow(gpointer data) {
    GtkWidget* row = GTK_WIDGET(data);
    // Still in a menu and still choosable when its turn comes.
    if (gtk_widget_get_parent(row) && gtk_widget_is_sensitive(row) && gtk_widget_get_visible(row))
        gtk_menu_item_activate(GTK_MENU_ITEM(row));
    g_object_unref(row);
    return G_SOURCE_REMOVE;
}

// True while a dialog runs modally: a top-level window shown is modal.
bool ModalDialogRuns() {
    GList* windows = gtk_window_list_toplevels();
    bool runs = false;
    for (GList* w = windows; w && !runs; w = w->next)
        runs = gtk_window_get_modal(GTK_WINDOW(w->data)) && gtk_widget_get_visible(GTK_WIDGET(w->data));
    g_list_free(windows);
    return runs;
}

// True when the item's command cannot run now: it is an item of a menu bar,
// or a row of a menu that opens from one (not a drop-down list's), and a
// dialog runs modally.
bool HeldBackByADialog(GtkWidget* item) {
    for (GtkWidget* w = item; w != nullptr;) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (GTK_IS_MENU_BAR(parent)) return ModalDialogRuns();
        if (!GTK_IS_MENU(parent)) return false;
        w = gtk_menu_get_attach_widget(GTK_MENU(parent));
    }
    return false;
}

RefStates g_toolkitRowStates = nullptr;

AtkStateSet* RowStates(AtkObject* accessible) {
    AtkStateSet* states = g_toolkitRowStates(accessible);
    GtkWidget* item = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (states && item && HeldBackByADialog(item)) {
        atk_state_set_remove_state(states, ATK_STATE_ENABLED);
        atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
    }
    return states;
}

gboolean ChooseRow(AtkAction* action, gint i) {
    DoAction toolkits = nullptr;
    for (const ActionTable& t : g_tables)
        if (t.table != nullptr && t.table == ATK_ACTION_GET_IFACE(action)) toolkits = t.toolkits;
    if (!toolkits) return FALSE;
    GtkWidget* row = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (i != 0 || row == nullptr || !GTK_IS_MENU_ITEM(row) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(row)) ||
        gtk_widget_get_mapped(row) || !GTK_IS_MENU(gtk_widget_get_parent(row)))
        return toolkits(action, i);
    if (!gtk_widget_is_sensitive(row) || !gtk_widget_get_visible(row) || HeldBackByADialog(row)) return FALSE;
    g_idle_add(ActivateRow, g_object_ref(row));
    return TRUE;
}

RefRelations g_toolkitRelations = nullptr;

AtkRelationSet* RadioRelations(AtkObject* button) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(button));
    if (widget != nullptr && GTK_IS_RADIO_BUTTON(widget)) {
        if (button->relation_set == nullptr) button->relation_set = atk_relation_set_new();
        if (!atk_relation_set_contains(button->relation_set, ATK_RELATION_MEMBER_OF))
            atk_relation_set_add_relation_by_type(button->relation_set, ATK_RELATION_MEMBER_OF, button);
    }
    return g_toolkitRelations(button);
}

void ChooseClosedMenuRowsDirectly() {
    const GType types[] = {GTK_TYPE_RADIO_MENU_ITEM_ACCESSIBLE, GTK_TYPE_CHECK_MENU_ITEM_ACCESSIBLE,
                           GTK_TYPE_MENU_ITEM_ACCESSIBLE};
    // The kinds' classes are kept for the program's life, as the toolkit
    // keeps them once it has made a row of each; the most derived is made
    // first, so that a kind that copies its parent's table copies the
    // toolkit's action.
    for (size_t k = 0; k < 3; ++k) {
        gpointer klass = g_type_class_ref(types[k]);
        auto* iface = static_cast<AtkActionIface*>(g_type_interface_peek(klass, ATK_TYPE_ACTION));
        if (!iface || !iface->do_action || iface->do_action == ChooseRow) continue;
        g_tables[k] = {iface, iface->do_action};
        iface->do_action = ChooseRow;
    }
    // The kinds of checked row build their states on the plain row's.
    auto* rows = static_cast<AtkObjectClass*>(g_type_class_peek(GTK_TYPE_MENU_ITEM_ACCESSIBLE));
    if (rows && rows->ref_state_set && rows->ref_state_set != RowStates) {
        g_toolkitRowStates = rows->ref_state_set;
        rows->ref_state_set = RowStates;
    }
}

void BuildRadioRelationsCleanly() {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_RADIO_BUTTON_ACCESSIBLE));
    if (klass->ref_relation_set == nullptr || klass->ref_relation_set == RadioRelations) return;
    g_toolkitRelations = klass->ref_relation_set;
    klass->ref_relation_set = RadioRelations;
}

using GetName = const gchar* (*)(AtkObject*);

RefStates g_toolkitPageStates = nullptr;
RefStates g_objectStates = nullptr;
GetName g_toolkitPageName = nullptr;

// True when the page's content is no longer in the page's notebook.
bool PageLeftItsNotebook(AtkObject* page) {
    auto widgetOf = [](AtkObject* object) {
        return object && GTK_IS_ACCESSIBLE(object) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(object)) : nullptr;
    };
    GtkWidget* book = widgetOf(atk_object_get_parent(page));
    AtkObject* content = atk_object_ref_accessible_child(page, 0);
    GtkWidget* child = widgetOf(content);
    if (content) g_object_unref(content);
    return !book || !GTK_IS_NOTEBOOK(book) || !child || gtk_notebook_page_num(GTK_NOTEBOOK(book), child) < 0;
}

AtkStateSet* PageStates(AtkObject* page) {
    if (!PageLeftItsNotebook(page)) return g_toolkitPageStates(page);
    AtkStateSet* states = g_objectStates(page);
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
}

const gchar* PageName(AtkObject* page) {
    if (page->name != nullptr || PageLeftItsNotebook(page)) return page->name;
    return g_toolkitPageName(page);
}

void AnswerForPagesWithoutTheirNotebook() {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_NOTEBOOK_PAGE_ACCESSIBLE));
    auto* object = static_cast<AtkObjectClass*>(g_type_class_peek_parent(klass));
    if (!klass->ref_state_set || !klass->get_name || !object || !object->ref_state_set ||
        klass->ref_state_set == PageStates)
        return;
    g_toolkitPageStates = klass->ref_state_set;
    g_toolkitPageName = klass->get_name;
    g_objectStates = object->ref_state_set;
    klass->ref_state_set = PageStates;
    klass->get_name = PageName;
}

using Initialize = void (*)(AtkObject*, gpointer);

Initialize g_toolkitWindowInit = nullptr;
constexpr char kDialogMark[] = "mc-exposed-as-dialog";

void InitializeWindow(AtkObject* window, gpointer widget) {
    g_toolkitWindowInit(window, widget);
    if (window->role != ATK_ROLE_FRAME || !GTK_IS_WINDOW(widget)) return;
    if (g_object_get_data(G_OBJECT(widget), kDialogMark) ||
        gtk_window_get_type_hint(GTK_WINDOW(widget)) == GDK_WINDOW_TYPE_HINT_DIALOG)
        window->role = ATK_ROLE_DIALOG;
}

void ExposeDialogsAsDialogs() {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_WINDOW_ACCESSIBLE));
    if (!klass->initialize || klass->initialize == InitializeWindow) return;
    g_toolkitWindowInit = klass->initialize;
    klass->initialize = InitializeWindow;
}

RefStates g_toolkitListStates = nullptr;

// A drop-down list without a text field of its own (whose field clients see
// and which is focused itself).
GtkWidget* ClosedList(GtkWidget* widget) {
    return widget && GTK_IS_COMBO_BOX(widget) && !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)) ? widget
                                                                                                   : nullptr;
}

bool HoldsTheFocus(GtkWidget* list) {
    GtkWidget* top = gtk_widget_get_toplevel(list);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    return focus && gtk_widget_has_focus(focus) && (focus == list || gtk_widget_is_ancestor(focus, list));
}

AtkStateSet* ListStates(AtkObject* accessible) {
    AtkStateSet* states = g_toolkitListStates(accessible);
    GtkWidget* list = ClosedList(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
    if (!states || !list) return states;
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (HoldsTheFocus(list)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    return states;
}

gboolean ListFocusChanged(GSignalInvocationHint*, guint n, const GValue* values, gpointer in) {
    GtkWidget* widget = n > 0 ? GTK_WIDGET(g_value_get_object(&values[0])) : nullptr;
    if (GtkWidget* list = widget ? ClosedList(gtk_widget_get_ancestor(widget, GTK_TYPE_COMBO_BOX)) : nullptr)
        atk_object_notify_state_change(gtk_widget_get_accessible(list), ATK_STATE_FOCUSED, GPOINTER_TO_INT(in));
    return TRUE;
}

void MarkFocusedLists() {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_COMBO_BOX_ACCESSIBLE));
    if (!klass->ref_state_set || klass->ref_state_set == ListStates) return;
    g_toolkitListStates = klass->ref_state_set;
    klass->ref_state_set = ListStates;
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(g_signal_lookup("focus-in-event", GTK_TYPE_WIDGET), 0, ListFocusChanged,
                               GINT_TO_POINTER(TRUE), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET), 0, ListFocusChanged,
                               GINT_TO_POINTER(FALSE), nullptr);
}

using AddListener = guint (*)(GSignalEmissionHook, const gchar*);
using RemoveListener = void (*)(guint);

AddListener g_toolkitAddListener = nullptr;
RemoveListener g_toolkitRemoveListener = nullptr;
// The listeners to every object's state changes (the bridge's, while a
// client is connected).
std::vector<guint> g_stateListeners;
// The objects that went while none listened, still held by someone.
std::vector<AtkObject*> g_unheardGone;

constexpr char kStateChange[] = "Gtk:AtkObject:state-change";

void ForgetFreed(gpointer, GObject* freed) {
    g_unheardGone.erase(std::remove(g_unheardGone.begin(), g_unheardGone.end(), reinterpret_cast<AtkObject*>(freed)),
                        g_unheardGone.end());
}

gboolean NoteGoneUnheard(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
    if (!g_stateListeners.empty() || n < 3 || !g_value_get_boolean(&values[2])) return TRUE;
    auto* object = static_cast<AtkObject*>(g_value_get_object(&values[0]));
    if (object && std::find(g_unheardGone.begin(), g_unheardGone.end(), object) == g_unheardGone.end()) {
        g_unheardGone.push_back(object);
        g_object_weak_ref(G_OBJECT(object), ForgetFreed, nullptr);
    }
    return TRUE;
}

guint AddListenerSayingWhatWentUnheard(GSignalEmissionHook listener, const gchar* eventType) {
    const guint id = g_toolkitAddListener(listener, eventType);
    if (id == 0 || eventType == nullptr || std::strcmp(eventType, kStateChange) != 0) return id;
    g_stateListeners.push_back(id);
    if (g_stateListeners.size() > 1) return id;
    std::vector<AtkObject*> gone;
    gone.swap(g_unheardGone);
    for (AtkObject* object : gone) {
        g_object_weak_unref(G_OBJECT(object), ForgetFreed, nullptr);
        g_object_ref(object);
    }
    for (AtkObject* object : gone) {
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(object);
    }
    return id;
}

void RemoveListenerNoting(guint id) {
    g_stateListeners.erase(std::remove(g_stateListeners.begin(), g_stateListeners.end(), id), g_stateListeners.end());
    g_toolkitRemoveListener(id);
}

void SayAgainWhatWentUnheard() {
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    if (!util->add_global_event_listener || !util->remove_global_event_listener ||
        util->add_global_event_listener == AddListenerSayingWhatWentUnheard)
        return;
    g_toolkitAddListener = util->add_global_event_listener;
    g_toolkitRemoveListener = util->remove_global_event_listener;
    util->add_global_event_listener = AddListenerSayingWhatWentUnheard;
    util->remove_global_event_listener = RemoveListenerNoting;
    g_signal_add_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT),
                               g_quark_from_string(atk_state_type_get_name(ATK_STATE_DEFUNCT)), NoteGoneUnheard,
                               nullptr, nullptr);
}

using CellExtents = void (*)(GtkCellAccessibleParent*, GtkCellAccessible*, gint*, gint*, gint*, gint*, AtkCoordType);
using CellArea = void (*)(GtkCellAccessibleParent*, GtkCellAccessible*, GdkRectangle*);

CellArea g_toolkitCellArea = nullptr;
RefStates g_toolkitCellStates = nullptr;

// The screen's origin of the top-level window holding the widget.
void WindowOrigin(GtkWidget* widget, gint* x, gint* y) {
    *x = *y = 0;
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    GdkWindow* window = top && gtk_widget_get_realized(top) ? gtk_widget_get_window(top) : nullptr;
    if (window) gdk_window_get_origin(window, x, y);
}

// The part of the cell in its tree view's visible area, on the screen (at
// the area's edge nearest to the cell when none of it is there; empty and
// unplaced when the tree view is not on the screen); true when some of it is
// there.
bool CellPlace(GtkCellAccessibleParent* parent, GtkCellAccessible* cell, GdkRectangle* place) {
    *place = {0, 0, 0, 0};
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
    GdkWindow* bin = widget && GTK_IS_TREE_VIEW(widget) ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget)) : nullptr;
    if (!bin || !gtk_widget_get_realized(widget) || !gtk_widget_is_drawable(widget)) return false;
    GdkRectangle r{0, 0, 0, 0};
    g_toolkitCellArea(parent, cell, &r);
    const int w = gdk_window_get_width(bin), h = gdk_window_get_height(bin);
    const int left = std::clamp(r.x, 0, w), right = std::clamp(r.x + r.width, 0, w);
    const int top = std::clamp(r.y, 0, h), bottom = std::clamp(r.y + r.height, 0, h);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(bin, &ox, &oy);
    *place = {ox + left, oy + top, std::max(0, right - left), std::max(0, bottom - top)};
    return place->width > 0 && place->height > 0;
}

void CellExtentsInView(GtkCellAccessibleParent* parent, GtkCellAccessible* cell, gint* x, gint* y, gint* width,
                       gint* height, AtkCoordType coords) {
    GtkWidget* tree = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
    if (!tree || !gtk_widget_is_drawable(tree)) {
        *width = *height = 0;
        HiddenPlace(ATK_OBJECT(cell), x, y, coords);
        return;
    }
    GdkRectangle place;
    CellPlace(parent, cell, &place);
    gint ox = 0, oy = 0;
    if (coords == ATK_XY_WINDOW) {
        WindowOrigin(gtk_accessible_get_widget(GTK_ACCESSIBLE(cell)), &ox, &oy);
    } else if (coords == ATK_XY_PARENT) {
        // The tree view's own place, asked only of one on the screen.
        GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
        GdkWindow* window = widget && gtk_widget_is_drawable(widget) ? gtk_widget_get_window(widget) : nullptr;
        if (window) {
            GtkAllocation a;
            gtk_widget_get_allocation(widget, &a);
            gdk_window_get_origin(window, &ox, &oy);
            if (!gtk_widget_get_has_window(widget)) {
                ox += a.x;
                oy += a.y;
            }
        } else {
            ox = place.x;
            oy = place.y;
        }
    }
    *x = place.x - ox;
    *y = place.y - oy;
    *width = place.width;
    *height = place.height;
}

// The tree view's accessible object of a cell, as the toolkit asks it.
GtkCellAccessibleParent* CellsTree(AtkObject* cell) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
    if (!widget || !GTK_IS_TREE_VIEW(widget)) return nullptr;
    AtkObject* tree = gtk_widget_get_accessible(widget);
    return tree && GTK_IS_CELL_ACCESSIBLE_PARENT(tree) ? GTK_CELL_ACCESSIBLE_PARENT(tree) : nullptr;
}

AtkStateSet* CellStates(AtkObject* cell) {
    AtkStateSet* states = g_toolkitCellStates(cell);
    GtkCellAccessibleParent* tree = CellsTree(cell);
    GdkRectangle place;
    if (states && tree && !CellPlace(tree, GTK_CELL_ACCESSIBLE(cell), &place))
        atk_state_set_remove_state(states, ATK_STATE_SHOWING);
    return states;
}

using Extents = void (*)(AtkComponent*, gint*, gint*, gint*, gint*, AtkCoordType);
Extents g_toolkitWidgetExtents = nullptr;

void WidgetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));
    if (!widget || gtk_widget_is_drawable(widget)) {
        g_toolkitWidgetExtents(component, x, y, width, height, coords);
        return;
    }
    *width = *height = 0;
    HiddenPlace(ATK_OBJECT(component), x, y, coords);
}

// Gives each kind of widget's object made so far that takes the toolkit's
// place of a widget ours, and those made later (which copy it).
void PlaceKinds(GType kind) {
    if (gpointer klass = g_type_class_peek(kind)) {
        auto* component = static_cast<AtkComponentIface*>(g_type_interface_peek(klass, ATK_TYPE_COMPONENT));
        if (component && component->get_extents == g_toolkitWidgetExtents) component->get_extents = WidgetExtents;
    }
    guint n = 0;
    GType* kinds = g_type_children(kind, &n);
    for (guint k = 0; k < n; ++k) PlaceKinds(kinds[k]);
    g_free(kinds);
}

void PlaceHiddenWidgetsInTheirWindow() {
    gpointer klass = g_type_class_ref(GTK_TYPE_WIDGET_ACCESSIBLE);
    auto* component = static_cast<AtkComponentIface*>(g_type_interface_peek(klass, ATK_TYPE_COMPONENT));
    if (!component || !component->get_extents || component->get_extents == WidgetExtents) return;
    g_toolkitWidgetExtents = component->get_extents;
    PlaceKinds(GTK_TYPE_WIDGET_ACCESSIBLE);
}

void PlaceTreeCellsInView() {
    auto* tree = g_type_class_ref(GTK_TYPE_TREE_VIEW_ACCESSIBLE);
    auto* parent = static_cast<GtkCellAccessibleParentIface*>(g_type_interface_peek(tree, GTK_TYPE_CELL_ACCESSIBLE_PARENT));
    if (!parent || !parent->get_cell_area || !parent->get_cell_extents || parent->get_cell_extents == CellExtentsInView)
        return;
    g_toolkitCellArea = parent->get_cell_area;
    parent->get_cell_extents = CellExtentsInView;
    // The kinds of cell take the plain cell's states (those that add their
    // own add them to the plain cell's).
    auto* plain = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_CELL_ACCESSIBLE));
    g_toolkitCellStates = plain->ref_state_set;
    const GType kinds[] = {GTK_TYPE_CELL_ACCESSIBLE,         GTK_TYPE_RENDERER_CELL_ACCESSIBLE,
                           GTK_TYPE_TEXT_CELL_ACCESSIBLE,    GTK_TYPE_BOOLEAN_CELL_ACCESSIBLE,
                           GTK_TYPE_IMAGE_CELL_ACCESSIBLE,   GTK_TYPE_CONTAINER_CELL_ACCESSIBLE};
    for (GType kind : kinds) {
        auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(kind));
        if (klass->ref_state_set == g_toolkitCellStates) klass->ref_state_set = CellStates;
    }
}

}  // namespace

void ExposeAsDialog(GtkWidget* window) { g_object_set_data(G_OBJECT(window), kDialogMark, GINT_TO_POINTER(1)); }

void AnswerAssistiveClientsCleanly() {
    static bool done = false;
    if (done) return;
    done = true;
    ChooseClosedMenuRowsDirectly();
    BuildRadioRelationsCleanly();
    AnswerForPagesWithoutTheirNotebook();
    ExposeDialogsAsDialogs();
    MarkFocusedLists();
    SayAgainWhatWentUnheard();
    PlaceTreeCellsInView();
    PlaceHiddenWidgetsInTheirWindow();
}

namespace {

// The widget of a control that a client reads: a field's or a list's inside
// its scrolled window, a slider's scale inside its box.
GtkWidget* ReadWidget(GtkWidget* control) {
    if (GTK_IS_SCROLLED_WINDOW(control))
        if (GtkWidget* inside = gtk_bin_get_child(GTK_BIN(control));
            inside && (GTK_IS_TEXT_VIEW(inside) || GTK_IS_TREE_VIEW(inside)))
            return inside;
    if (GTK_IS_BOX(control)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(control));
        GtkWidget* scale = nullptr;
        for (GList* c = children; c && !scale; c = c->next)
            if (GTK_IS_RANGE(c->data)) scale = GTK_WIDGET(c->data);
        g_list_free(children);
        if (scale) return scale;
    }
    return control;
}

// The label's text, now, as the control's name.
void NameFromLabel(GtkLabel* label, GParamSpec*, gpointer control) {
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(control)), gtk_label_get_text(label));
}

}  // namespace

void NameByLabel(GtkWidget* control, GtkWidget* label) {
    if (!control || !label) return;
    if (GTK_IS_FRAME(label)) label = gtk_frame_get_label_widget(GTK_FRAME(label));
    if (!label || !GTK_IS_LABEL(label)) return;
    control = ReadWidget(control);
    AtkObject* named = gtk_widget_get_accessible(control);
    const gchar* own = atk_object_get_name(named);
    if (own && *own) return;
    AtkObject* by = gtk_widget_get_accessible(label);
    atk_object_add_relationship(named, ATK_RELATION_LABELLED_BY, by);
    atk_object_add_relationship(by, ATK_RELATION_LABEL_FOR, named);
    NameFromLabel(GTK_LABEL(label), nullptr, control);
    g_signal_connect_object(label, "notify::label", G_CALLBACK(NameFromLabel), control, GConnectFlags(0));
}

void HiddenPlace(AtkObject* object, int* x, int* y, int coordType) {
    *x = *y = 0;
    if (coordType == ATK_XY_PARENT) return;  // where the parent on the screen begins, or its own hidden place
    AtkObject* shown = object ? atk_object_get_parent(object) : nullptr;
    for (; shown != nullptr; shown = atk_object_get_parent(shown)) {
        AtkStateSet* states = atk_object_ref_state_set(shown);
        const bool showing = states && atk_state_set_contains_state(states, ATK_STATE_SHOWING);
        if (states) g_object_unref(states);
        if (showing || atk_object_get_role(shown) == ATK_ROLE_APPLICATION) break;
    }
    if (!shown || atk_object_get_role(shown) == ATK_ROLE_APPLICATION || !ATK_IS_COMPONENT(shown)) return;
    gint w = 0, h = 0;
    atk_component_get_extents(ATK_COMPONENT(shown), x, y, &w, &h, AtkCoordType(coordType));
}
