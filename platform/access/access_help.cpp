// The help viewer read by an assistive client (see access_help.h): the page
// and the contents each made readable by its own file; the picture buttons,
// the Index and Search fields and the index's entries named here; and the
// drawing areas' objects of our own put in place.
#include "platform/access/access_help.h"

#include <wx/html/helpwnd.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "platform/access/access_help_parts.h"
#include "platform/access/access_hooks.h"
#include "platform/access/access_own_objects.h"
#include "platform/access/access_places.h"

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
    static int IndexPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_IndexPage); }
    static int SearchPage(const wxHtmlHelpWindow* h) { return h->*(&NavigationOf::m_SearchPage); }
};

// The index's entries are indented by blanks the framework puts before their
// text: a client reads each without them. (A text cell of the toolkit's
// names itself by its text; the cells of a list marked here answer the part
// after the blanks.)
constexpr char kTrimmed[] = "mc-help-trimmed-cells";
const Slot kCellName = MC_CLASS_SLOT(AtkObjectClass, get_name);

const gchar* TrimmedCellName(AtkObject* cell) {
    auto toolkits = Before(G_OBJECT_TYPE(cell), kCellName, TrimmedCellName);
    const gchar* name = toolkits ? toolkits(cell) : nullptr;
    if (!name || !g_ascii_isspace(*name)) return name;
    GtkWidget* view = nullptr;
    for (AtkObject* up = atk_object_get_parent(cell); up && !view; up = atk_object_get_parent(up))
        if (GTK_IS_ACCESSIBLE(up)) view = gtk_accessible_get_widget(GTK_ACCESSIBLE(up));
    if (!view || !g_object_get_data(G_OBJECT(view), kTrimmed)) return name;
    while (g_ascii_isspace(*name)) ++name;  // the toolkit's own text, after its blanks
    return name;
}

void TrimCells(wxListBox* list) {
    GtkWidget* scrolled = list ? static_cast<GtkWidget*>(list->GetHandle()) : nullptr;
    GtkWidget* view = scrolled && GTK_IS_BIN(scrolled) ? gtk_bin_get_child(GTK_BIN(scrolled)) : scrolled;
    if (!view || !Hook(GTK_TYPE_TEXT_CELL_ACCESSIBLE, kCellName, TrimmedCellName)) return;
    g_object_set_data(G_OBJECT(view), kTrimmed, GINT_TO_POINTER(1));
}

// The Index and Search pages' fields, with no label beside them, named as
// their pages' tabs.
void NameFields(wxHtmlHelpWindow* help) {
    wxNotebook* book = NavigationOf::Book(help);
    if (!book) return;
    const std::pair<wxTextCtrl*, int> fields[] = {{NavigationOf::IndexField(help), NavigationOf::IndexPage(help)},
                                                  {NavigationOf::SearchField(help), NavigationOf::SearchPage(help)}};
    for (const auto& [field, page] : fields) {
        if (!field || page < 0 || size_t(page) >= book->GetPageCount() || !field->GetHandle()) continue;
        AtkObject* named = gtk_widget_get_accessible(static_cast<GtkWidget*>(field->GetHandle()));
        const gchar* own = atk_object_get_name(named);
        if (!own || !*own) atk_object_set_name(named, book->GetPageText(size_t(page)).utf8_str().data());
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
    a11y::TrimCells(a11y::NavigationOf::IndexList(help));
    a11y::NameFields(help);
    if (wxWindow* top = wxGetTopLevelParent(help); top && top->GetHandle())
        a11y::NameButtons(top->GetHandle(), nullptr);
}
