// A list box's rows read without their leading blanks (see access_rows.h). A
// text cell of the toolkit takes its text from the list's renderer as the
// list sets it for the cell's row, and names itself by it; for the cells of a
// list marked here, the renderer holds the text without its blanks while the
// cell takes it, and the list's own text again for its drawing.
#include "platform/access/access_rows.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <wx/listbox.h>

#include "platform/access/access_hooks.h"

namespace {

constexpr char kTrimmed[] = "mc-trimmed-rows";
const a11y::Slot kTakeText = MC_CLASS_SLOT(GtkCellAccessibleClass, update_cache);

bool InTrimmedList(GtkCellAccessible* cell) {
    GtkWidget* view = gtk_accessible_get_widget(GTK_ACCESSIBLE(cell));
    return view && g_object_get_data(G_OBJECT(view), kTrimmed);
}

void TakeTrimmedText(GtkCellAccessible* cell, gboolean tell) {
    auto toolkits = a11y::Before(G_OBJECT_TYPE(cell), kTakeText, TakeTrimmedText);
    if (!toolkits) return;
    GtkCellRenderer* renderer = nullptr;
    gchar* text = nullptr;
    if (InTrimmedList(cell)) g_object_get(cell, "renderer", &renderer, nullptr);
    if (renderer && GTK_IS_CELL_RENDERER_TEXT(renderer)) g_object_get(renderer, "text", &text, nullptr);
    if (!text || !g_ascii_isspace(*text)) {
        toolkits(cell, tell);
    } else {
        const gchar* words = text;
        while (g_ascii_isspace(*words)) ++words;
        g_object_set(renderer, "text", words, nullptr);
        toolkits(cell, tell);
        g_object_set(renderer, "text", text, nullptr);  // as the list set it, for its drawing
    }
    g_free(text);
    if (renderer) g_object_unref(renderer);
}

}  // namespace

void ReadRowsWithoutLeadingBlanks(wxListBox* list) {
    auto* widget = list ? static_cast<GtkWidget*>(list->GetHandle()) : nullptr;
    if (widget && GTK_IS_SCROLLED_WINDOW(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    if (!widget || !GTK_IS_TREE_VIEW(widget) ||
        !a11y::Hook(GTK_TYPE_TEXT_CELL_ACCESSIBLE, kTakeText, TakeTrimmedText))
        return;
    g_object_set_data(G_OBJECT(widget), kTrimmed, GINT_TO_POINTER(1));
}
