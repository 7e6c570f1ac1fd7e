// What the in-process tests of the help viewer share: the book the program
// ships, and the viewer's top-level window once it shows.
#pragma once

#include <gtk/gtk.h>

#include <string>

inline const std::string kHelpBook = std::string(MC_PROGRAM) + ".htb";

// The viewer's top-level window once it shows, else null.
inline GtkWindow* ShownHelpViewer() {
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        const gchar* title = gtk_window_get_title(GTK_WINDOW(l->data));
        const bool viewer = title && std::string(title).rfind("Morvel Canopy Help", 0) == 0;
        if (viewer && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
    }
    g_list_free(all);
    return found;
}
