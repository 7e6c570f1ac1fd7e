// What the toolkit's accessibility layer does wrong when an assistive client
// reads the program or acts in it, done right: each in place of the
// toolkit's own function for that kind of accessible object (taken over
// through the bridge's registry of hooks), which it calls where it does
// right.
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
// Gone widgets. The toolkit's objects of several kinds of widget answer a
// request for their states with none at all once their widget has gone,
// where every other widget's object answers "defunct": a button's (and so a
// toggle button's, a check box's, a radio button's, a drop-down list's own
// button's, a link button's), a text field's (and a spin field's), a label's,
// a window's, an expander's and a checked menu row's. A client, or the
// bridge, which keeps the objects it has shown clients and answers the next
// one from them, asking such an object then prints the toolkit's critical
// messages (a state set that is not one). Such an object answers as a plain
// widget's object does: gone.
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
#include "platform/access/access_toolkit.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/access/access_hooks.h"
#include "platform/access/access_places.h"

namespace {

using a11y::Before;
using a11y::Hook;

const a11y::Slot kDoAction = MC_INTERFACE_SLOT(ATK_TYPE_ACTION, AtkActionIface, do_action);
const a11y::Slot kStates = MC_CLASS_SLOT(AtkObjectClass, ref_state_set);
const a11y::Slot kRelations = MC_CLASS_SLOT(AtkObjectClass, ref_relation_set);
const a11y::Slot kName = MC_CLASS_SLOT(AtkObjectClass, get_name);
const a11y::Slot kInitialize = MC_CLASS_SLOT(AtkObjectClass, initialize);
const a11y::Slot kAddListener = MC_CLASS_SLOT(AtkUtilClass, add_global_event_listener);
const a11y::Slot kRemoveListener = MC_CLASS_SLOT(AtkUtilClass, remove_global_event_listener);
const a11y::Slot kCellExtents =
    MC_INTERFACE_SLOT(GTK_TYPE_CELL_ACCESSIBLE_PARENT, GtkCellAccessibleParentIface, get_cell_extents);
const a11y::Slot kExtents = MC_INTERFACE_SLOT(ATK_TYPE_COMPONENT, AtkComponentIface, get_extents);

using DoAction = gboolean (*)(AtkAction*, gint);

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

AtkStateSet* RowStates(AtkObject* accessible) {
    AtkStateSet* states = Before(G_OBJECT_TYPE(accessible), kStates, RowStates)(accessible);
    GtkWidget* item = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (states && item && HeldBackByADialog(item)) {
        atk_state_set_remove_state(states, ATK_STATE_ENABLED);
        atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
    }
    return states;
}

gboolean ChooseRow(AtkAction* action, gint i) {
    const DoAction toolkits = Before(G_OBJECT_TYPE(action), kDoAction, ChooseRow);
    if (!toolkits) return FALSE;
    GtkWidget* row = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (i != 0 || row == nullptr || !GTK_IS_MENU_ITEM(row) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(row)) ||
        gtk_widget_get_mapped(row) || !GTK_IS_MENU(gtk_widget_get_parent(row)))
        return toolkits(action, i);
    if (!gtk_widget_is_sensitive(row) || !gtk_widget_get_visible(row) || HeldBackByADialog(row)) return FALSE;
    g_idle_add(ActivateRow, g_object_ref(row));
    return TRUE;
}

AtkRelationSet* RadioRelations(AtkObject* button) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(button));
    if (widget != nullptr && GTK_IS_RADIO_BUTTON(widget)) {
        if (button->relation_set == nullptr) button->relation_set = atk_relation_set_new();
        if (!atk_relation_set_contains(button->relation_set, ATK_RELATION_MEMBER_OF))
            atk_relation_set_add_relation_by_type(button->relation_set, ATK_RELATION_MEMBER_OF, button);
    }
    return Before(G_OBJECT_TYPE(button), kRelations, RadioRelations)(button);
}

void ChooseClosedMenuRowsDirectly() {
    // The kinds' classes are kept for the program's life, as the toolkit
    // keeps them once it has made a row of each; all are made before the
    // plain row's action is taken over, so that the kinds of checked row
    // that keep it (sharing its table, or a copy of it) are given ours. A
    // kind whose action is its own is left to it: where it hands on to the
    // plain row's, it reaches ours there (the registry refuses ours on a
    // kind below a class that holds it, which would hand on to itself).
    for (GType kind : {GTK_TYPE_RADIO_MENU_ITEM_ACCESSIBLE, GTK_TYPE_CHECK_MENU_ITEM_ACCESSIBLE,
                       GTK_TYPE_MENU_ITEM_ACCESSIBLE})
        g_type_class_ref(kind);
    Hook(GTK_TYPE_MENU_ITEM_ACCESSIBLE, kDoAction, ChooseRow);
    // The kinds of checked row build their states on the plain row's.
    Hook(GTK_TYPE_MENU_ITEM_ACCESSIBLE, kStates, RowStates);
}

void BuildRadioRelationsCleanly() { Hook(GTK_TYPE_RADIO_BUTTON_ACCESSIBLE, kRelations, RadioRelations); }


// The states of a widget's object whose widget has gone: its own, "defunct"
// among them.
AtkStateSet* GoneWidgetStates(AtkObject* object) {
    return static_cast<AtkObjectClass*>(g_type_class_peek(GTK_TYPE_WIDGET_ACCESSIBLE))->ref_state_set(object);
}

using StatesFn = AtkStateSet* (*)(AtkObject*);

// One function for each kind whose states are taken over: a kind derived
// from another hands on to the other's states (the toggle button's own answer
// before they hand on to the button's), and one hook in both slots would be
// reached again from the lower one.
template <size_t N>
AtkStateSet* GoneOrOwnStates(AtkObject* object) {
    if (gtk_accessible_get_widget(GTK_ACCESSIBLE(object)) == nullptr) return GoneWidgetStates(object);
    return Before(G_OBJECT_TYPE(object), kStates, GoneOrOwnStates<N>)(object);
}

template <size_t... N>
void AnswerForGoneWidgets(std::index_sequence<N...>) {
    // Each kind that answers its states itself, parents before the kinds
    // derived from them. The kinds that keep a parent's function (a radio
    // button's, a spin field's, a radio menu row's, ...) take the parent's
    // hook with it: those made already are given it, those made later copy it.
    const GType kinds[] = {GTK_TYPE_BUTTON_ACCESSIBLE,          GTK_TYPE_TOGGLE_BUTTON_ACCESSIBLE,
                           GTK_TYPE_LINK_BUTTON_ACCESSIBLE,     GTK_TYPE_ENTRY_ACCESSIBLE,
                           GTK_TYPE_LABEL_ACCESSIBLE,           GTK_TYPE_WINDOW_ACCESSIBLE,
                           GTK_TYPE_EXPANDER_ACCESSIBLE,        GTK_TYPE_CHECK_MENU_ITEM_ACCESSIBLE};
    static_assert(sizeof...(N) == std::size(kinds));
    const StatesFn ours[] = {GoneOrOwnStates<N>...};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        g_type_class_ref(kinds[i]);
        // A kind whose function is its parent's has it taken over already.
        auto* own = static_cast<AtkObjectClass*>(g_type_class_peek(kinds[i]));
        auto* parent = static_cast<AtkObjectClass*>(g_type_class_peek(g_type_parent(kinds[i])));
        if (parent && own->ref_state_set == parent->ref_state_set) continue;
        Hook(kinds[i], kStates, ours[i]);
    }
}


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
    if (!PageLeftItsNotebook(page)) return Before(G_OBJECT_TYPE(page), kStates, PageStates)(page);
    // An object's own states, without the notebook's.
    auto* object = static_cast<AtkObjectClass*>(g_type_class_peek(g_type_parent(GTK_TYPE_NOTEBOOK_PAGE_ACCESSIBLE)));
    AtkStateSet* states = object->ref_state_set(page);
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
}

const gchar* PageName(AtkObject* page) {
    if (page->name != nullptr || PageLeftItsNotebook(page)) return page->name;
    return Before(G_OBJECT_TYPE(page), kName, PageName)(page);
}

void AnswerForPagesWithoutTheirNotebook() {
    Hook(GTK_TYPE_NOTEBOOK_PAGE_ACCESSIBLE, kStates, PageStates);
    Hook(GTK_TYPE_NOTEBOOK_PAGE_ACCESSIBLE, kName, PageName);
}


constexpr char kDialogMark[] = "mc-exposed-as-dialog";

void InitializeWindow(AtkObject* window, gpointer widget) {
    Before(G_OBJECT_TYPE(window), kInitialize, InitializeWindow)(window, widget);
    if (window->role != ATK_ROLE_FRAME || !GTK_IS_WINDOW(widget)) return;
    if (g_object_get_data(G_OBJECT(widget), kDialogMark) ||
        gtk_window_get_type_hint(GTK_WINDOW(widget)) == GDK_WINDOW_TYPE_HINT_DIALOG)
        window->role = ATK_ROLE_DIALOG;
}

void ExposeDialogsAsDialogs() { Hook(GTK_TYPE_WINDOW_ACCESSIBLE, kInitialize, InitializeWindow); }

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
    AtkStateSet* states = Before(G_OBJECT_TYPE(accessible), kStates, ListStates)(accessible);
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
    if (!Hook(GTK_TYPE_COMBO_BOX_ACCESSIBLE, kStates, ListStates)) return;
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(g_signal_lookup("focus-in-event", GTK_TYPE_WIDGET), 0, ListFocusChanged,
                               GINT_TO_POINTER(TRUE), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET), 0, ListFocusChanged,
                               GINT_TO_POINTER(FALSE), nullptr);
}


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
    const guint id = Before(ATK_TYPE_UTIL, kAddListener, AddListenerSayingWhatWentUnheard)(listener, eventType);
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
    Before(ATK_TYPE_UTIL, kRemoveListener, RemoveListenerNoting)(id);
}

void SayAgainWhatWentUnheard() {
    if (!Hook(ATK_TYPE_UTIL, kAddListener, AddListenerSayingWhatWentUnheard) ||
        !Hook(ATK_TYPE_UTIL, kRemoveListener, RemoveListenerNoting))
        return;
    g_signal_add_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT),
                               g_quark_from_string(atk_state_type_get_name(ATK_STATE_DEFUNCT)), NoteGoneUnheard,
                               nullptr, nullptr);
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
    GTK_CELL_ACCESSIBLE_PARENT_GET_IFACE(parent)->get_cell_area(parent, cell, &r);
    const a11y::Box seen =
        a11y::Clip({r.x, r.y, r.width, r.height}, {0, 0, gdk_window_get_width(bin), gdk_window_get_height(bin)});
    gint ox = 0, oy = 0;
    gdk_window_get_origin(bin, &ox, &oy);
    *place = {ox + seen.x, oy + seen.y, seen.width, seen.height};
    return place->width > 0 && place->height > 0;
}

void CellExtentsInView(GtkCellAccessibleParent* parent, GtkCellAccessible* cell, gint* x, gint* y, gint* width,
                       gint* height, AtkCoordType coords) {
    GtkWidget* tree = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
    if (!tree || !gtk_widget_is_drawable(tree)) {
        *width = *height = 0;
        a11y::HiddenPlace(ATK_OBJECT(cell), x, y, coords);
        return;
    }
    GdkRectangle place;
    CellPlace(parent, cell, &place);
    gint ox = 0, oy = 0;
    if (coords == ATK_XY_WINDOW) {
        a11y::WindowOrigin(gtk_accessible_get_widget(GTK_ACCESSIBLE(cell)), &ox, &oy);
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
    AtkStateSet* states = Before(G_OBJECT_TYPE(cell), kStates, CellStates)(cell);
    GtkCellAccessibleParent* tree = CellsTree(cell);
    GdkRectangle place;
    if (states && tree && !CellPlace(tree, GTK_CELL_ACCESSIBLE(cell), &place))
        atk_state_set_remove_state(states, ATK_STATE_SHOWING);
    return states;
}


void WidgetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));
    if (!widget || gtk_widget_is_drawable(widget)) {
        Before(G_OBJECT_TYPE(component), kExtents, WidgetExtents)(component, x, y, width, height, coords);
        return;
    }
    *width = *height = 0;
    a11y::HiddenPlace(ATK_OBJECT(component), x, y, coords);
}

// Every kind of widget's object made so far that takes the toolkit's place
// of a widget is given ours, and those made later copy it.
void PlaceHiddenWidgetsInTheirWindow() { Hook(GTK_TYPE_WIDGET_ACCESSIBLE, kExtents, WidgetExtents); }

void PlaceTreeCellsInView() {
    if (!Hook(GTK_TYPE_TREE_VIEW_ACCESSIBLE, kCellExtents, CellExtentsInView)) return;
    // The kinds of cell take the plain cell's states (those that add their
    // own add them to the plain cell's); all are made before the plain cell's
    // is taken over, so that those that keep it are given ours.
    const GType kinds[] = {GTK_TYPE_CELL_ACCESSIBLE,         GTK_TYPE_RENDERER_CELL_ACCESSIBLE,
                           GTK_TYPE_TEXT_CELL_ACCESSIBLE,    GTK_TYPE_BOOLEAN_CELL_ACCESSIBLE,
                           GTK_TYPE_IMAGE_CELL_ACCESSIBLE,   GTK_TYPE_CONTAINER_CELL_ACCESSIBLE};
    for (GType kind : kinds) g_type_class_ref(kind);
    Hook(GTK_TYPE_CELL_ACCESSIBLE, kStates, CellStates);
}

}  // namespace

void ExposeAsDialog(GtkWidget* window) { g_object_set_data(G_OBJECT(window), kDialogMark, GINT_TO_POINTER(1)); }

void AnswerAssistiveClientsCleanly() {
    static bool done = false;
    if (done) return;
    done = true;
    ChooseClosedMenuRowsDirectly();
    BuildRadioRelationsCleanly();
    AnswerForGoneWidgets(std::make_index_sequence<8>());
    AnswerForPagesWithoutTheirNotebook();
    ExposeDialogsAsDialogs();
    MarkFocusedLists();
    SayAgainWhatWentUnheard();
    PlaceTreeCellsInView();
    PlaceHiddenWidgetsInTheirWindow();
}
