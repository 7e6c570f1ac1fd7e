// The help viewer read by an assistive client (see access_help.h): the page
// and the contents each made readable by its own file; the picture buttons,
// the Index and Search fields and lists, and the index's entries named here
// (the entries' text read too); and the drawing areas' objects of our own
// put in place.
#include "platform/access/access_help.h"

#include <wx/html/helpwnd.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "platform/access/access_help_parts.h"
#include "platform/access/access_hooks.h"
#include "platform/access/access_own_objects.h"
#include "platform/access/access_places.h"
#include "platform/access/access_rows.h"

namespace a11y {
namespace {

constexpr char kMaker[] = "mc-help-accessible-maker";
constexpr char kMade[] = "mc-help-accessible";

// The area's object, made when first asked for and kept with the area.
AtkObject* MadeOnce(GtkWidget* area) {
    auto make = reinterpret_cast<MakeAccessible>(g_object_get_data(G_OBJECT(area), kMaker));
    if (!make) return nullptr;
    auto* made = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(area), kMade));
    if (!made) {
        made = make(area);
        g_object_set_data_full(G_OBJECT(area), kMade, made, g_object_unref);
    }
    return made;
}

void AreaDestroyed(GtkWidget* area, gpointer) {
    if (auto* made = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(area), kMade)))
        gtk_accessible_set_widget(GTK_ACCESSIBLE(made), nullptr);  // says it is gone
}

AtkComponentIface* g_widgetsComponent = nullptr;

void AreaExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    GtkWidget* area = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));
    if (area && gtk_widget_get_mapped(area) && g_widgetsComponent && g_widgetsComponent->get_extents) {
        g_widgetsComponent->get_extents(component, x, y, w, h, coords);
        return;
    }
    ReportBox(WindowCorner(area), coords, atk_object_get_parent(ATK_OBJECT(component)), area, x, y, w, h);
}

// A button showing only a picture has no name of its own: its tooltip (or
// that of the toolbar item it makes) names it.
void NameButtons(GtkWidget* widget, gpointer) {
    if (GTK_IS_BUTTON(widget)) {
        AtkObject* button = gtk_widget_get_accessible(widget);
        const gchar* name = atk_object_get_name(button);
        if (!name || !*name) {
            gchar* tip = gtk_widget_get_tooltip_text(widget);
            GtkWidget* parent = gtk_widget_get_parent(widget);
            if (!tip && parent && GTK_IS_TOOL_ITEM(parent)) tip = gtk_widget_get_tooltip_text(parent);
            if (tip && *tip) atk_object_set_name(button, tip);
            g_free(tip);
        }
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), NameButtons, nullptr);
}

// The viewer's navigation, which the framework keeps to itself.
class NavigationOf : public wxHtmlHelpWindow {
public:
    static wxNotebook* Book(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_NavigNotebook); }
    static wxTextCtrl* IndexField(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexText); }
    static wxListBox* IndexList(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexList); }
    static wxTextCtrl* SearchField(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchText); }
    static wxListBox* SearchList(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchList); }
    static int IndexPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexPage); }
    static int SearchPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchPage); }
};

// The widget of a field or list that a client reads: a list's inside its
// scrolled window.
GtkWidget* ReadWidget(wxWindow* control) {
    auto* widget = control ? static_cast<GtkWidget*>(control->GetHandle()) : nullptr;
    if (widget && GTK_IS_SCROLLED_WINDOW(widget))
        if (GtkWidget* inside = gtk_bin_get_child(GTK_BIN(widget)); inside && GTK_IS_TREE_VIEW(inside)) return inside;
    return widget;
}

// The Index and Search pages' fields and lists, with no label beside them,
// named as their pages' tabs; a list's scrolled window too, which the index's
// count of entries beside it ("8 of 8") is said to label.
void NameFieldsAndLists(wxHtmlHelpWindow* help) {
    wxNotebook* book = NavigationOf::Book(help);
    if (!book) return;
    const int index = NavigationOf::IndexPage(help), search = NavigationOf::SearchPage(help);
    const std::pair<wxWindow*, int> controls[] = {{NavigationOf::IndexField(help), index},
                                                  {NavigationOf::IndexList(help), index},
                                                  {NavigationOf::SearchField(help), search},
                                                  {NavigationOf::SearchList(help), search}};
    for (const auto& [control, page] : controls) {
        GtkWidget* widget = ReadWidget(control);
        if (!widget || page < 0 || size_t(page) >= book->GetPageCount()) continue;
        auto* outer = static_cast<GtkWidget*>(control->GetHandle());
        for (GtkWidget* w : {widget, outer}) {
            AtkObject* named = gtk_widget_get_accessible(w);
            const gchar* own = atk_object_get_name(named);
            if (!own || !*own) atk_object_set_name(named, book->GetPageText(size_t(page)).utf8_str().data());
        }
    }
}

}  // namespace

void GiveAreaObject(GtkWidget* area, MakeAccessible make) {
    g_object_set_data(G_OBJECT(area), kMaker, reinterpret_cast<gpointer>(make));
    g_signal_connect(area, "destroy", G_CALLBACK(AreaDestroyed), nullptr);
    AnswerFor(area, MadeOnce);
}

void AreaComponent(AtkComponentIface* iface) {
    g_widgetsComponent = static_cast<AtkComponentIface*>(g_type_interface_peek_parent(iface));
    iface->get_extents = AreaExtents;
}

AtkLayer WidgetLayer(AtkComponent*) { return ATK_LAYER_WIDGET; }

}  // namespace a11y

void ExposeHelpToAssistiveClients(wxHtmlHelpWindow* help) {
    if (!help) return;
    a11y::ExposePage(help->GetHtmlWindow());
    a11y::ExposeTree(help->GetTreeCtrl());
    // The index's entries are indented by blanks the framework puts before
    // their text.
    ReadRowsWithoutLeadingBlanks(a11y::NavigationOf::IndexList(help));
    a11y::NameFieldsAndLists(help);
    if (wxWindow* top = wxGetTopLevelParent(help); top && top->GetHandle())
        a11y::NameButtons(top->GetHandle(), nullptr);
}
