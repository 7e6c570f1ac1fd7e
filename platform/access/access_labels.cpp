// Controls named by their labels (see access_labels.h): relations both ways
// between the control a client reads and the label, and the label's text as
// the control's name, followed as it changes.
#include "platform/access/access_labels.h"

#include <gtk/gtk.h>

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
