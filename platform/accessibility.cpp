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
// take the toolkit's own action.
//
// Radio buttons. Reading a radio button's relations, the toolkit drops its
// relation to its group's members when the group has changed since it last
// built it, and takes a button whose relation it never built for one whose
// group changed: it then drops a relation that is not there (ATK's critical
// message about atk_relation_get_relation_type). A button without that
// relation gets a stand-in for the toolkit to drop, and the toolkit builds
// the real one.
#include "platform/accessibility.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace {

using DoAction = gboolean (*)(AtkAction*, gint);
using RefRelations = AtkRelationSet* (*)(AtkObject*);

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

gboolean ChooseRow(AtkAction* action, gint i) {
    DoAction toolkits = nullptr;
    for (const ActionTable& t : g_tables)
        if (t.table != nullptr && t.table == ATK_ACTION_GET_IFACE(action)) toolkits = t.toolkits;
    if (!toolkits) return FALSE;
    GtkWidget* row = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (i != 0 || row == nullptr || !GTK_IS_MENU_ITEM(row) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(row)) ||
        gtk_widget_get_mapped(row) || !GTK_IS_MENU(gtk_widget_get_parent(row)))
        return toolkits(action, i);
    if (!gtk_widget_is_sensitive(row) || !gtk_widget_get_visible(row)) return FALSE;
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
}

void BuildRadioRelationsCleanly() {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_RADIO_BUTTON_ACCESSIBLE));
    if (klass->ref_relation_set == nullptr || klass->ref_relation_set == RadioRelations) return;
    g_toolkitRelations = klass->ref_relation_set;
    klass->ref_relation_set = RadioRelations;
}

}  // namespace

void AnswerAssistiveClientsCleanly() {
    static bool done = false;
    if (done) return;
    done = true;
    ChooseClosedMenuRowsDirectly();
    BuildRadioRelationsCleanly();
}
