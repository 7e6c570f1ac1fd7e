// Menu rows chosen through an assistive client's action.
//
// The toolkit's own action on a row of a closed menu selects the row in its
// menu, which is not on the screen, and activates it from there, inside the
// client's request: the menu takes a grab without a window (Gdk's critical
// message about the window type), the command runs inside the request (a
// modal dialog it opens runs its loop there, while the bridge answers the
// client's next requests from within the first), and once the command is
// done the toolkit looks for the menu to close among the row's ancestors up
// to the application's root, which is no widget's (the invalid cast and the
// critical message of gtk_accessible_get_widget). A row of a closed menu is
// therefore chosen as its accelerator chooses it: activated by itself, once
// the client's request has been answered. A row of an open menu, and a row
// that opens a submenu, take the toolkit's own action.
#include "platform/menu_actions.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace {

using DoAction = gboolean (*)(AtkAction*, gint);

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

}  // namespace

void ChooseClosedMenuRowsDirectly() {
    static bool done = false;
    if (done) return;
    done = true;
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
