// Controls named by their labels (see access_labels.h): relations both ways
// between the control a client reads and the label, and the label's text (or
// a name given in its place) as the control's name, followed as it changes.
// All of it is answered as a client asks: naming a control makes no
// accessible object.
#include "platform/access/access_labels.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "platform/access/access_hooks.h"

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

// A control named by a label, and a label naming controls, hold each other
// weakly (a dialog takes its widgets down one by one).
constexpr char kNamedBy[] = "mc-named-by";    // on a control: a GWeakRef to its label
constexpr char kNaming[] = "mc-naming";       // on a label: a GPtrArray of GWeakRefs to its controls
constexpr char kNameRead[] = "mc-name-read";  // on a control: a client has read its name
constexpr char kNamedAs[] = "mc-named-as";    // on a control: its name in place of its label's text

constexpr a11y::Slot kName = MC_CLASS_SLOT(AtkObjectClass, get_name);
constexpr a11y::Slot kRelations = MC_CLASS_SLOT(AtkObjectClass, ref_relation_set);

void FreeWeakRef(gpointer ref) {
    g_weak_ref_clear(static_cast<GWeakRef*>(ref));
    g_free(ref);
}

GWeakRef* NewWeakRef(GtkWidget* widget) {
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, widget);
    return ref;
}

// The widget the weak reference holds while it is there (its container
// holds it meanwhile).
GtkWidget* Held(GWeakRef* ref) {
    auto* object = ref ? static_cast<GObject*>(g_weak_ref_get(ref)) : nullptr;
    if (object) g_object_unref(object);
    return object ? GTK_WIDGET(object) : nullptr;
}

GtkWidget* WidgetOf(AtkObject* accessible) {
    return GTK_IS_ACCESSIBLE(accessible) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
}

GtkWidget* NamingLabel(GtkWidget* control) {
    return control ? Held(static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(control), kNamedBy))) : nullptr;
}

// The name of a control that has none of its own is its label's text, now:
// answered as a client asks, so that no object is made, named or announced
// while the dialog is built (the bridge would keep an object announced then
// after its dialog has gone, and hand it to the next client).
const gchar* LabelledName(AtkObject* accessible) {
    GtkWidget* control = accessible->name ? nullptr : WidgetOf(accessible);
    if (const auto* own = control ? static_cast<const gchar*>(g_object_get_data(G_OBJECT(control), kNamedAs)) : nullptr)
        return own;
    GtkWidget* label = NamingLabel(control);
    if (!label) return a11y::Before(G_OBJECT_TYPE(accessible), kName, LabelledName)(accessible);
    g_object_set_data(G_OBJECT(control), kNameRead, GINT_TO_POINTER(1));
    return gtk_label_get_text(GTK_LABEL(label));
}

void Relate(AtkRelationSet* set, AtkRelationType type, GtkWidget* to) {
    AtkObject* target = gtk_widget_get_accessible(to);
    AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type);
    GPtrArray* targets = relation ? atk_relation_get_target(relation) : nullptr;
    for (guint t = 0; targets && t < targets->len; ++t)
        if (g_ptr_array_index(targets, t) == target) return;
    atk_relation_set_add_relation_by_type(set, type, target);
}

// A labelled control is labelled by its label, which labels it.
AtkRelationSet* LabelledRelations(AtkObject* accessible) {
    AtkRelationSet* set = a11y::Before(G_OBJECT_TYPE(accessible), kRelations, LabelledRelations)(accessible);
    GtkWidget* widget = WidgetOf(accessible);
    if (!set || !widget) return set;
    if (GtkWidget* label = NamingLabel(widget)) Relate(set, ATK_RELATION_LABELLED_BY, label);
    if (auto* controls = static_cast<GPtrArray*>(g_object_get_data(G_OBJECT(widget), kNaming)))
        for (guint c = 0; c < controls->len; ++c)
            if (GtkWidget* control = Held(static_cast<GWeakRef*>(g_ptr_array_index(controls, c))))
                Relate(set, ATK_RELATION_LABEL_FOR, control);
    return set;
}

// The widgets' objects answer their names and relations through ours (the
// kinds made so far that kept the toolkit's, and those made later).
bool NameLabelledControls() {
    g_type_class_ref(GTK_TYPE_WIDGET_ACCESSIBLE);  // kept for the program's life, as the toolkit keeps it
    return a11y::Hook(GTK_TYPE_WIDGET_ACCESSIBLE, kName, LabelledName) &&
           a11y::Hook(GTK_TYPE_WIDGET_ACCESSIBLE, kRelations, LabelledRelations);
}

// The label's text changed: a client that has read the control's name hears
// its new one.
void NameFromLabel(GtkLabel*, GParamSpec*, gpointer control) {
    if (g_object_get_data(G_OBJECT(control), kNameRead))
        g_object_notify(G_OBJECT(gtk_widget_get_accessible(GTK_WIDGET(control))), "accessible-name");
}

}  // namespace

void NameAs(GtkWidget* control, const char* name) {
    static const bool hooked = NameLabelledControls();
    if (!control || !name || !hooked) return;
    g_object_set_data_full(G_OBJECT(ReadWidget(control)), kNamedAs, g_strdup(name), g_free);
}

void NameByLabel(GtkWidget* control, GtkWidget* label) {
    if (!control || !label) return;
    if (GTK_IS_FRAME(label)) label = gtk_frame_get_label_widget(GTK_FRAME(label));
    if (!label || !GTK_IS_LABEL(label)) return;
    control = ReadWidget(control);
    static const bool hooked = NameLabelledControls();
    if (!hooked) return;
    g_object_set_data_full(G_OBJECT(control), kNamedBy, NewWeakRef(label), FreeWeakRef);
    auto* controls = static_cast<GPtrArray*>(g_object_get_data(G_OBJECT(label), kNaming));
    if (!controls) {
        controls = g_ptr_array_new_with_free_func(FreeWeakRef);
        g_object_set_data_full(G_OBJECT(label), kNaming, controls, GDestroyNotify(g_ptr_array_unref));
    }
    g_ptr_array_add(controls, NewWeakRef(control));
    g_signal_connect_object(label, "notify::label", G_CALLBACK(NameFromLabel), control, GConnectFlags(0));
}
