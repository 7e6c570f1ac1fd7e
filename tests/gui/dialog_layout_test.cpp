// Every dialog template as the toolkit really lays it out, at the desktop
// font the run was started with (the ctest entries gui_dialog_layout_<N>pt
// run it at 8 to 12 points, name the size in MC_DIALOG_FONT_PT, which the run
// checks first, and give it a screen larger than 1280 x 800): each dialog
// opened through its own class (or on its bare template where opening would
// start work), shown, and its real widgets measured. Every visible control
// has a size and lies in the client area, at least 4 dialog units from its
// right and bottom edges; no two overlap, except a group box and what it
// holds; every text of a label, group box, check box, radio button and push
// button shows whole where the toolkit puts its label, and so does every
// heading and cell of a list view, its column within the list before it is
// scrolled across; no control gets less than the toolkit's
// least size (measured on a twin of the widget that no layout has sized);
// a closed drop-down list is about two lines high and every
// entry of its list reads whole in it (an entry longer than the box may grow
// to reads whole in the opened list, a greyed list opened as well); the
// field an up-down sits on shows at
// least three digits and its widest value; the template's relative layout
// holds (left edges that line up, the order of controls across a row and
// down a column, group boxes around what they hold, a push button's right
// edge where the template lines it up with another's); the dialog fits a 1280
// x 800 screen with a window manager's frame, and lies on the screen; and
// the toolkit logs no warning doing it. A caption set at run time, as long
// as a control's own width or longer than the screen, keeps the controls in
// the client area and the dialog on the screen. A contact sheet per font
// goes into the build tree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stopwatch.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"
#include "tests/eventually.h"
#include "tests/toolkit_log.h"
#include "tests/xvfb_screen.h"

#include "data/new_song_dlg.h"
#include "data/sample_store.h"
#include "data/song_reset.h"
#include "host/midi_ports.h"
#include "shared/samples.h"
#include "shared/sound_bank.h"
#include "host/midi_controllers_dlg.h"
#include "host/midi_mapper_dlg.h"
#include "host/preferences_dlg.h"
#include "platform/window/dialog_layout.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "ui/about_dlg.h"
#include "ui/effects_dlg.h"
#include "ui/format_patterns.h"
#include "ui/knob_target_dlg.h"
#include "ui/sample_name_dlg.h"
#include "ui/sample_organizer_dlg.h"
#include "ui/select_command_dlg.h"
#include "ui/select_sample_dlg.h"
#include "ui/song_info_dlg.h"
#include "ui/sound_name_dlg.h"
#include "ui/split_editor_dlg.h"
#include "ui/steps_per_beat_dlg.h"
#include "ui/tool_windows.h"

namespace {

// Where the toolkit put a widget, and its least size.
GtkAllocation Allocation(GtkWidget* w) {
    GtkAllocation a{};
    gtk_widget_get_allocation(w, &a);
    return a;
}
// Copies what `from` holds in its properties onto `to`, a fresh object of
// its type: every property both readable and writable after construction,
// except those that place it (its parent, its size request) or hold state
// that is not its content.
void CopyProperties(GObject* from, GObject* to) {
    static const char* const kSkipped[] = {
        "parent",      "width-request", "height-request", "window",       "has-focus",  "is-focus",
        "has-default", "visible",       "no-show-all",    "style",        "group",      "popup-shown",
        "label-widget", "image",        "popup",          "popover",      "menu-model", "attached-to",
        "mnemonic-widget", "completion"};
    guint count = 0;
    GParamSpec** properties = g_object_class_list_properties(G_OBJECT_GET_CLASS(from), &count);
    for (guint i = 0; i < count; ++i) {
        const GParamSpec* property = properties[i];
        if ((property->flags & G_PARAM_READWRITE) != G_PARAM_READWRITE || (property->flags & G_PARAM_CONSTRUCT_ONLY) != 0 ||
            (property->flags & G_PARAM_DEPRECATED) != 0)
            continue;
        if (std::any_of(std::begin(kSkipped), std::end(kSkipped),
                        [&](const char* n) { return std::string(n) == property->name; }))
            continue;
        // A field's icons and progress bar: set at all, even to nothing,
        // they add parts the field did not have.
        const std::string name = property->name;
        if (name.rfind("primary-icon", 0) == 0 || name.rfind("secondary-icon", 0) == 0 ||
            name.rfind("progress-", 0) == 0)
            continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, property->value_type);
        g_object_get_property(from, property->name, &value);
        g_object_set_property(to, property->name, &value);
        g_value_unset(&value);
    }
    g_free(properties);
}

// The least size the toolkit gives a widget like `w`, measured on a twin:
// a fresh widget of its type, holding what `w` holds (its properties and
// style classes, a drop-down list's cells; a bin's child twinned too),
// shown in a window of its own that no layout has sized, and asked for its
// least size. The twin has never had a size given to it, so what the
// toolkit answers is its own least, found without the layer's way of
// asking. (A view's scrolled rows are not twinned: their least is the
// view's frame alone.)
GtkWidget* Twin(GtkWidget* w) {
    GtkWidget* twin = GTK_WIDGET(g_object_new(G_OBJECT_TYPE(w), nullptr));
    CopyProperties(G_OBJECT(w), G_OBJECT(twin));
    GList* classes = gtk_style_context_list_classes(gtk_widget_get_style_context(w));
    for (GList* c = classes; c != nullptr; c = c->next)
        gtk_style_context_add_class(gtk_widget_get_style_context(twin), static_cast<const char*>(c->data));
    g_list_free(classes);
    if (GTK_IS_COMBO_BOX(w)) {
        // Its cells as the real list's: those its type makes itself given
        // the real ones' properties, any others made anew.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(w));
        GList* own = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(twin));
        GList* o = own;
        for (GList* c = cells; c != nullptr; c = c->next) {
            if (!GTK_IS_CELL_RENDERER_TEXT(c->data)) continue;
            if (o != nullptr) {
                CopyProperties(G_OBJECT(c->data), G_OBJECT(o->data));
                o = o->next;
                continue;
            }
            GtkCellRenderer* cell = gtk_cell_renderer_text_new();
            CopyProperties(G_OBJECT(c->data), G_OBJECT(cell));
            gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(twin), cell, TRUE);
            gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(twin), cell, "text", 0);
        }
        g_list_free(own);
        g_list_free(cells);
    } else if (GTK_IS_BIN(w) && !GTK_IS_SCROLLED_WINDOW(w) && gtk_bin_get_child(GTK_BIN(w)) != nullptr) {
        // The real child twinned, in place of one the copied label made.
        if (GtkWidget* made = gtk_bin_get_child(GTK_BIN(twin))) gtk_container_remove(GTK_CONTAINER(twin), made);
        gtk_container_add(GTK_CONTAINER(twin), Twin(gtk_bin_get_child(GTK_BIN(w))));
    }
    gtk_widget_show(twin);
    return twin;
}
wxSize Least(wxWindow* control) {
    GtkRequisition least{}, natural{};
    if (auto* spin = dynamic_cast<wxSpinButton*>(control)) {
        // An up-down's field is given no room by the window layer's style
        // sheet, which no property carries: its twin is made by the layer,
        // in a window of its own that is never shown, and measured as it
        // was made.
        static wxFrame* const apart = new wxFrame(nullptr, wxID_ANY, "apart");
        auto* twin = new wxSpinButton(apart, wxID_ANY, wxDefaultPosition, wxDefaultSize, spin->GetWindowStyle());
        twin->SetRange(spin->GetMin(), spin->GetMax());
        gtk_widget_set_size_request(twin->GetHandle(), -1, -1);
        gtk_widget_get_preferred_size(twin->GetHandle(), &least, &natural);
        twin->Destroy();
        return {least.width, least.height};
    }
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* twin = Twin(control->GetHandle());
    gtk_container_add(GTK_CONTAINER(window), twin);
    gtk_widget_get_preferred_size(twin, &least, &natural);
    gtk_widget_destroy(window);
    return {least.width, least.height};
}
// The label widget that shows a control's text: the label itself, a button's
// child, a group box's title.
GtkWidget* LabelOf(wxWindow* w) {
    GtkWidget* h = w->GetHandle();
    if (dynamic_cast<wxStaticText*>(w)) return h;
    if (dynamic_cast<wxStaticBox*>(w)) return gtk_frame_get_label_widget(GTK_FRAME(h));
    if (h && GTK_IS_BIN(h)) return gtk_bin_get_child(GTK_BIN(h));
    return nullptr;
}

wxString TextOf(wxWindow* w) {
    auto* c = dynamic_cast<wxControl*>(w);
    return c ? c->GetLabelText() : wxString();
}

std::string Describe(wxWindow* w) {
    std::ostringstream s;
    s << wxString(w->GetClassInfo()->GetClassName()).utf8_string() << " " << w->GetId() << " \""
      << TextOf(w).utf8_string() << "\" at "
      << w->GetRect().x << "," << w->GetRect().y << " " << w->GetRect().width << "x" << w->GetRect().height;
    return s.str();
}

// The dialog's controls, in template order (the order they were made in).
std::vector<wxWindow*> ControlsOf(wxWindow* top) {
    std::vector<wxWindow*> controls;
    for (wxWindow* w : top->GetChildren())
        if (!w->IsTopLevel()) controls.push_back(w);
    return controls;
}

// The template control a window was made from; none for a window the
// dialog's template does not hold (a fault of the test or of the layer).
const ControlResource* TemplateOf(CDialog& dlg, wxWindow* w) {
    const DialogResource* res = FindDialogResource(dlg.GetTemplateId());
    const std::vector<wxWindow*> controls = ControlsOf(ToolkitOf(&dlg));
    for (size_t i = 0; i < controls.size() && res && i < res->controls.size(); ++i)
        if (controls[i] == w) return &res->controls[i];
    return nullptr;
}

// Rectangles compared by their exclusive edges (x + width is the first
// column past a rectangle; wx's GetRight() is its last).
int RightOf(const wxRect& r) { return r.x + r.width; }
int BottomOf(const wxRect& r) { return r.y + r.height; }

bool Contains(const wxRect& outer, const wxRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && RightOf(inner) <= RightOf(outer) &&
           BottomOf(inner) <= BottomOf(outer);
}

// The most a dialog may take, frame left out, to fit a 1280 x 800 screen
// with a window manager's frame around it.
constexpr int kMostDialogCx = 1270, kMostDialogCy = 760;

// What a dialog shows that the checks take into account.
struct Shows {
    // The program sizes the dialog to its one control (the value tip): no
    // margin around it.
    bool noMargin = false;
};

// What one check of a dialog saw, for checks over a whole table.
struct Seen {
    int longEntries = 0;  // drop-down entries longer than their box, read in the opened list
    wxSize size;          // the dialog's
};

// A drop-down list opened by a click on it, as a user opens it: the width
// its opened list gives each entry's text (the entry's cell), in entry
// order; empty when it did not open. Closed again with Escape, the pointer
// back in the screen's far corner. A greyed list, which no click opens
// (but which still shows its chosen entry, and is enabled at times), is
// made clickable in the toolkit alone for the while (the window layer
// still holds it greyed) and opened the same way.
std::vector<int> OpenedListWidths(wxChoice* box) {
    GtkWidget* combo = box->GetHandle();
    const bool greyed = !gtk_widget_get_sensitive(combo);
    if (greyed) {
        gtk_widget_set_sensitive(combo, TRUE);
        PumpMessages(20);
    }
    const wxRect r = box->GetScreenRect();
    const std::string click = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                              std::to_string(r.y + r.height / 2) + " click 1 >/dev/null 2>&1";
    EXPECT_EQ(std::system(click.c_str()), 0);
    auto openMenu = [combo]() -> GtkWidget* {
        GList* menus = gtk_menu_get_for_attach_widget(combo);
        return menus != nullptr && gtk_widget_get_mapped(GTK_WIDGET(menus->data)) ? GTK_WIDGET(menus->data)
                                                                                  : nullptr;
    };
    Eventually([&] {
        PumpMessages(10);
        return openMenu() != nullptr;
    });
    PumpMessages(60);
    std::vector<int> widths;
    if (GtkWidget* menu = openMenu()) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* i = items; i != nullptr; i = i->next) {
            GtkWidget* item = GTK_WIDGET(i->data);
            if (!gtk_widget_get_visible(item) || !GTK_IS_BIN(item)) continue;
            GtkWidget* cell = gtk_bin_get_child(GTK_BIN(item));
            widths.push_back(cell != nullptr ? Allocation(cell).width : 0);
        }
        g_list_free(items);
    }
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const std::string away = "xdotool key Escape mousemove " + std::to_string(screen.GetRight()) + " " +
                             std::to_string(screen.GetBottom()) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(away.c_str()), 0);
    Eventually([&] {
        PumpMessages(10);
        return openMenu() == nullptr;
    });
    if (greyed) gtk_widget_set_sensitive(combo, FALSE);
    return widths;
}

// Checks one dialog shown on the screen.
void CheckLayout(CDialog& dlg, Shows shows = {}, Seen* seen = nullptr) {
    auto* top = dynamic_cast<wxDialog*>(ToolkitOf(&dlg));
    ASSERT_NE(top, nullptr);
    top->Show();
    PumpMessages(60);
    // Dialog units are the dialog font's: 4 across are its average letter
    // width (rounded as the templates' system rounds it), 8 down its height.
    {
        wxClientDC dc(top);
        dc.SetFont(top->GetFont());
        const int letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").x;
        EXPECT_EQ(DialogUnitsToPixelsX(4), (letters / 26 + 1) / 2);
        EXPECT_EQ(DialogUnitsToPixelsY(8), dc.GetCharHeight());
    }
    const wxSize client = top->GetClientSize();
    const wxRect clientRect(wxPoint(0, 0), client);
    std::vector<wxWindow*> shown;
    for (wxWindow* w : top->GetChildren())
        if (w->IsShown()) shown.push_back(w);

    const DialogResource* res = FindDialogResource(dlg.GetTemplateId());
    ASSERT_NE(res, nullptr);

    for (wxWindow* w : shown) {
        SCOPED_TRACE(Describe(w));
        const wxRect r = w->GetRect();
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_TRUE(Contains(clientRect, r)) << "client " << client.x << "x" << client.y;

        if (!dynamic_cast<wxListBox*>(w)) {
            EXPECT_EQ(w->GetFont(), top->GetFont()) << "not in the dialog font";
        }
        GtkWidget* h = w->GetHandle();
        const wxSize least = Least(w);
        const GtkAllocation a = Allocation(h);
        EXPECT_GE(a.width, least.x) << "narrower than the toolkit's least width";
        if (!dynamic_cast<wxStaticBox*>(w)) {
            EXPECT_GE(a.height, least.y) << "lower than the toolkit's least height";
        }

        // The text shows whole where the toolkit puts the label.
        const wxString text = TextOf(w);
        if (!text.empty() && !dynamic_cast<wxTextCtrl*>(w) && !dynamic_cast<wxChoice*>(w)) {
            if (GtkWidget* label = LabelOf(w)) {
                wxClientDC dc(w);
                dc.SetFont(w->GetFont());
                const wxSize extent = dc.GetMultiLineTextExtent(text);
                const GtkAllocation la = Allocation(label);
                EXPECT_GE(la.width, extent.x) << "text cut: " << la.width << " of " << extent.x;
                EXPECT_GE(la.height, extent.y) << "text cut: " << la.height << " of " << extent.y << " high";
                if (!dynamic_cast<wxStaticText*>(w) && !dynamic_cast<wxStaticBox*>(w)) {
                    EXPECT_LE(la.x + la.width, a.x + a.width) << "label beyond its control";
                }
            }
        }

        // A list view's headings and cells show whole: each column holds
        // its texts and the 5 pixels the header keeps free on either side,
        // and ends within the list as it opens, not scrolled across: its
        // heading within the header, its cells within the rows' window (less
        // a scroll bar that takes room).
        if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
            wxWindow *header = nullptr, *rows = nullptr;
            for (wxWindow* part : list->GetChildren()) (part->GetPosition().y == 0 ? header : rows) = part;
            ASSERT_TRUE(header != nullptr && rows != nullptr) << "no header and rows in the list view";
            int left = 0;
            for (int col = 0; col < list->GetColumnCount(); ++col) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
                list->GetColumn(col, item);
                const std::string heading = item.GetText().utf8_string();
                EXPECT_GE(item.GetWidth(), list->GetTextExtent(item.GetText()).x + 2 * 5)
                    << "heading \"" << heading << "\" cut";
                const int right = left + item.GetWidth();
                EXPECT_LE(right, header->GetClientSize().x)
                    << "heading \"" << heading << "\" cut by the list's edge: its column ends at " << right
                    << " px, the header at " << header->GetClientSize().x;
                for (long row = 0; row < list->GetItemCount(); ++row) {
                    const wxString cell = list->GetItemText(row, col);
                    EXPECT_GE(item.GetWidth(), list->GetTextExtent(cell).x + 2 * 5)
                        << "cell \"" << cell.utf8_string() << "\" cut";
                }
                if (list->GetItemCount() > 0) {
                    EXPECT_LE(right, rows->GetClientSize().x)
                        << "column \"" << heading << "\" ends at " << right << " px, past the rows' "
                        << rows->GetClientSize().x;
                }
                left = right;
            }
        }

        // A closed drop-down list is about two lines of text high, and shows
        // its chosen entry whole (the toolkit's cell keeps 2 pixels free on
        // either side of the text).
        if (auto* choice = dynamic_cast<wxChoice*>(w)) {
            EXPECT_LE(r.height, std::max(2 * w->GetCharHeight(), least.y));
            wxClientDC dc(w);
            dc.SetFont(w->GetFont());
            const GtkAllocation cell = Allocation(gtk_bin_get_child(GTK_BIN(h)));
            // The box may grow to twice its template width; an entry longer
            // than that reads whole in the opened list: opened, it gives
            // each entry's cell room for its text.
            const ControlResource* made = TemplateOf(dlg, w);
            ASSERT_NE(made, nullptr) << "no template control for the window";
            const int templateWidth = DialogUnitsToPixelsX(made->cx);
            std::vector<int> opened;
            for (unsigned i = 0; i < choice->GetCount(); ++i) {
                const wxString entry = choice->GetString(i);
                const int need = dc.GetTextExtent(entry).x + 2 * 2;
                if (need <= cell.width) continue;
                EXPECT_GE(r.width, 2 * templateWidth) << "entry \"" << entry.utf8_string() << "\" cut";
                if (opened.empty()) opened = OpenedListWidths(choice);
                ASSERT_EQ(opened.size(), size_t(choice->GetCount())) << "the list did not open with every entry";
                EXPECT_GE(opened[i], need) << "entry \"" << entry.utf8_string() << "\" cut in the opened list: "
                                           << opened[i] << " px of " << need;
                if (seen) ++seen->longEntries;
            }
        }
    }

    // No two controls overlap, except a group box and what lies in it.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const wxRect a = shown[i]->GetRect(), b = shown[j]->GetRect();
            if (!a.Intersects(b)) continue;
            if (dynamic_cast<wxStaticBox*>(shown[i]) && Contains(a, b)) continue;
            if (dynamic_cast<wxStaticBox*>(shown[j]) && Contains(b, a)) continue;
            ADD_FAILURE() << "overlap: " << Describe(shown[i]) << " and " << Describe(shown[j]);
        }

    // The template's relative layout holds. Left edges that line up in the
    // template still line up (a centred label grows to both sides, an
    // up-down sits at its field's right); a control that stood left of
    // another on its rows, or above another in its columns, still does; a
    // group box holds what it held, below its title.
    const std::vector<wxWindow*> windows = ControlsOf(top);
    ASSERT_EQ(windows.size(), res->controls.size()) << "a window for each control of the template";
    auto bottomOf = [](const ControlResource& c) { return c.y + (c.kind == ControlKind::ComboBox ? 14 : c.cy); };
    auto free = [](const ControlResource& c) {
        return (c.kind == ControlKind::Static && (c.style & CS_CENTER)) ||
               (c.kind == ControlKind::Spin && (c.style & CS_AUTOBUDDY));
    };
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = 0; j < windows.size(); ++j) {
            const ControlResource &a = res->controls[i], &b = res->controls[j];
            if (i == j || !windows[i]->IsShown() || !windows[j]->IsShown() || free(a) || free(b)) continue;
            const wxRect ra = windows[i]->GetRect(), rb = windows[j]->GetRect();
            SCOPED_TRACE(Describe(windows[i]) + " and " + Describe(windows[j]));
            if (a.kind == ControlKind::GroupBox) {
                if (b.x >= a.x && b.y >= a.y && b.x + b.cx <= a.x + a.cx && bottomOf(b) <= a.y + a.cy) {
                    EXPECT_TRUE(Contains(ra, rb)) << "out of its group box";
                    EXPECT_GE(rb.y, ra.y + windows[i]->GetCharHeight()) << "on its group box's title";
                }
                continue;
            }
            if (b.kind == ControlKind::GroupBox) continue;
            if (i < j && a.x == b.x) {
                EXPECT_EQ(ra.x, rb.x) << "left edges no longer line up";
            }
            const bool sameRows = a.y < bottomOf(b) && b.y < bottomOf(a);
            const bool sameColumns = a.x < b.x + b.cx && b.x < a.x + a.cx;
            if (sameRows && a.x + a.cx <= b.x) {
                EXPECT_LE(RightOf(ra), rb.x) << "no longer left of it";
            }
            if (sameColumns && bottomOf(a) <= b.y) {
                EXPECT_LE(BottomOf(ra), rb.y) << "no longer above it";
            }
        }
    // A push button whose right edge the template lines up with another
    // control's or a group box's still ends where that one ends (a pixel
    // either way for rounding): a row of buttons under a box stays at the
    // box's right edge, a column of buttons keeps one right edge.
    auto isButton = [](const ControlResource& c) {
        return c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton;
    };
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = 0; j < windows.size(); ++j) {
            const ControlResource &a = res->controls[i], &b = res->controls[j];
            if (i == j || !isButton(a) || (isButton(b) && j < i) || !windows[i]->IsShown() || !windows[j]->IsShown() ||
                free(b) || a.x + a.cx != b.x + b.cx)
                continue;
            SCOPED_TRACE(Describe(windows[i]) + " and " + Describe(windows[j]));
            EXPECT_NEAR(RightOf(windows[i]->GetRect()), RightOf(windows[j]->GetRect()), 1)
                << "right edges no longer line up";
        }

    // Every control the layout placed keeps a margin of at least 4 dialog
    // units to the client area's right and bottom edges, as the templates
    // give them.
    if (!shows.noMargin) {
        const int marginX = DialogUnitsToPixelsX(4), marginY = DialogUnitsToPixelsY(4);
        for (wxWindow* w : shown) {
            SCOPED_TRACE(Describe(w));
            EXPECT_LE(RightOf(w->GetRect()) + marginX, client.x) << "no margin to the right edge";
            EXPECT_LE(BottomOf(w->GetRect()) + marginY, client.y) << "no margin to the bottom edge";
        }
    }

    // The dialog fits a 1280 x 800 screen with a frame around it, and lies
    // wholly on the screen's work area.
    const wxSize size = top->GetSize();
    EXPECT_LE(size.x, kMostDialogCx) << "too wide for a 1280 x 800 screen";
    EXPECT_LE(size.y, kMostDialogCy) << "too tall for a 1280 x 800 screen";
    const int display = wxDisplay::GetFromWindow(top);
    ASSERT_NE(display, wxNOT_FOUND) << "the dialog is on no screen";
    EXPECT_TRUE(Contains(wxDisplay(unsigned(display)).GetClientArea(), top->GetScreenRect())) << "off the screen";
    if (seen) seen->size = size;

    // The field an up-down sits on shows three digits and its widest value.
    const ControlResource* previous = nullptr;
    for (const ControlResource& c : res->controls) {
        if (c.kind == ControlKind::Spin && (c.style & CS_AUTOBUDDY) && previous) {
            auto* spin = dynamic_cast<wxSpinButton*>(ToolkitOf(dlg.GetDlgItem(c.id)));
            auto* field = dynamic_cast<wxTextCtrl*>(ToolkitOf(dlg.GetDlgItem(previous->id)));
            if (spin && field && field->IsShown()) {
                SCOPED_TRACE(Describe(field));
                std::string widest = "000";
                for (int v : {spin->GetMin(), spin->GetMax()})
                    if (std::to_string(v).size() > widest.size()) widest = std::to_string(v);
                wxClientDC dc(field);
                dc.SetFont(field->GetFont());
                const wxSize digits = dc.GetTextExtent(widest);
                GdkRectangle area{};
                gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &area);
                EXPECT_GE(area.width, digits.x) << "field shows " << area.width << " px of " << digits.x;
                EXPECT_GE(area.height, digits.y) << "field shows " << area.height << " px of " << digits.y;
                EXPECT_FALSE(field->GetRect().Intersects(spin->GetRect()));
            }
        }
        previous = &c;
    }
}

// Every dialog as the display showed it, under its name, on one picture for
// people to look at.
class ContactSheet {
public:
    void Add(const std::string& name, const wxRect& onScreen) {
        const ScreenShot screen = ReadScreen();
        const wxRect r = onScreen.Intersect(wxRect(0, 0, screen.width, screen.height));
        if (r.IsEmpty()) return;
        wxImage shot(r.width, r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t v = screen.At(r.x + x, r.y + y);
                shot.SetRGB(x, y, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
            }
        shots_.push_back({name, shot});
    }
    // Rows of pictures at most kWidth wide, each under a line with its name.
    bool Save(const std::string& path) const {
        constexpr int kWidth = 1800, kGap = 12, kCaption = 22;
        struct Place {
            int x, y;
        };
        std::vector<Place> places;
        int x = kGap, y = kGap, rowHeight = 0, width = 0;
        for (const auto& s : shots_) {
            if (x > kGap && x + s.picture.GetWidth() > kWidth) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            places.push_back({x, y});
            x += s.picture.GetWidth() + kGap;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, kCaption + s.picture.GetHeight());
        }
        if (shots_.empty()) return false;
        wxBitmap sheet(width, y + rowHeight + kGap, 24);
        {
            wxMemoryDC dc(sheet);
            dc.SetBackground(wxBrush(wxColour(96, 96, 104)));
            dc.Clear();
            dc.SetTextForeground(*wxWHITE);
            for (size_t i = 0; i < shots_.size(); ++i) {
                dc.DrawText(shots_[i].name, places[i].x, places[i].y + 2);
                dc.DrawBitmap(wxBitmap(shots_[i].picture), places[i].x, places[i].y + kCaption);
            }
        }
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return sheet.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
    }

private:
    struct Shot {
        std::string name;
        wxImage picture;
    };
    std::vector<Shot> shots_;
};

// How a dialog is opened for the check.
using Opener = std::function<void(std::function<void(CDialog&)>)>;

template <class D>
Opener Modal() {
    return [](std::function<void(CDialog&)> check) {
        D dlg;
        SetModalDialogHandler([&](CDialog& d) { check(d); });
        dlg.DoModal();
    };
}

// The bare template, run modally (its class would start work on opening).
Opener BareModal(UINT id) {
    return [id](std::function<void(CDialog&)> check) {
        CDialog dlg(id);
        SetModalDialogHandler([&](CDialog& d) { check(d); });
        dlg.DoModal();
    };
}

template <class D>
Opener Modeless(UINT id) {
    return [id](std::function<void(CDialog&)> check) {
        std::unique_ptr<D> dlg;
        if constexpr (std::is_same_v<D, CDialog>) dlg = std::make_unique<D>(id);
        else dlg = std::make_unique<D>();
        ASSERT_TRUE(dlg->Create(id, nullptr));
        check(*dlg);
        dlg->DestroyWindow();
    };
}

// What a dialog shows later, each state checked again: texts its handlers
// write once it is open.
using States = std::function<void(CDialog&, const std::function<void()>& check)>;

// Every effect type of every unit, with its sliders' captions.
void EveryEffectType(CDialog& d, const std::function<void()>& check) {
    const struct {
        int list;
        int types;
    } units[] = {{IDC_FX1_TYPE, 12}, {IDC_FX2_TYPE, 8}, {IDC_FX3_TYPE, 8}};
    for (const auto& u : units)
        for (int t = 0; t < u.types; ++t) {
            SCOPED_TRACE(testing::Message() << "list " << u.list << " type " << t);
            d.ChooseComboItem(u.list, t);
            check();
        }
}

struct DialogCase {
    const char* name;
    UINT id;
    Opener open;
    States states = nullptr;
    Shows shows = {};
};

// The longest sound name a sound can have, as a musician might write it.
constexpr char kLongSoundName[] = "WARM ANALOG BRASS WITH PAD 2";
static_assert(sizeof(kLongSoundName) - 1 == kSoundNameMaxChars);

// A MIDI port as the MIDI system may name it, client and port names of up to
// 64 characters each: longer than the drop-down lists that show it may grow
// to at every desktop font.
constexpr char kLongPortName[] =
    "Roland INTEGRA-7 SuperNATURAL Synthesizer Module:Roland INTEGRA-7 MIDI 1 (Port A of 4)";

class DialogLayoutTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The run is at the desktop font it was started for (the ctest entry
        // names it beside the settings file that sets it), on a screen larger
        // than the 1280 x 800 every dialog must fit, so that the toolkit cuts
        // no dialog to the screen unseen.
        const char* pt = std::getenv("MC_DIALOG_FONT_PT");
        ASSERT_NE(pt, nullptr) << "MC_DIALOG_FONT_PT gives the desktop font size this run checks";
        ASSERT_EQ(DialogFont().GetPointSize(), std::atoi(pt))
            << "the desktop font is not the one this run checks: the toolkit did not read "
               "$XDG_CONFIG_HOME/gtk-3.0/settings.ini";
        const wxRect screen = wxDisplay(0u).GetGeometry();
        ASSERT_GT(screen.width, 1280) << "a screen no wider than 1280 px hides a dialog too wide for it";
        ASSERT_GT(screen.height, 800) << "a screen no taller than 800 px hides a dialog too tall for it";
        ASSERT_TRUE(OpenSession());
        // What the lists show on a musician's machine, which the test
        // machine leaves empty: MIDI ports with long names, a sound with the
        // longest name, samples in the store.
        midiIn_ = g_midiInNames;
        midiOut_ = g_midiOutNames;
        g_midiInNames = {"Midi Through:Midi Through Port-0", kLongPortName};
        g_midiOutNames = g_midiInNames;
        g_midiInDevice = 0;
        g_midiOutDevice = 1;
        soundName_ = g_soundNames[1];
        g_soundNames[1] = kLongSoundName;
        g_curSound = 1;
        g_curSoundName = kLongSoundName;
        for (const char* name : {"sine440_mono.wav", "kick_808.wav"}) {
            const uint32_t slot = g_sampleCount;
            ASSERT_TRUE(InstallSample(slot, SampleBlock::Allocate(64), 64));
            g_sampleName[slot] = name;
            g_sampleCount = slot + 1;
        }
    }
    void TearDown() override {
        g_midiInNames = midiIn_;
        g_midiOutNames = midiOut_;
        g_soundNames[1] = soundName_;
        ResetSong();
        SessionTest::TearDown();
    }

private:
    std::vector<std::string> midiIn_, midiOut_;
    std::string soundName_;
};

}  // namespace

TEST_F(DialogLayoutTest, EveryDialogShowsItsControlsWholeAndApart) {
    const DialogCase cases[] = {
        {"about", IDD_ABOUTBOX, Modal<CAboutDlg>()},
        {"splash", IDD_SPLASH, Modeless<CSplashDlg>(IDD_SPLASH)},
        {"new song", IDD_NEW_SONG, Modal<CNewSongDlg>()},
        {"automation", IDD_AUTOMATION, Modeless<CDialog>(IDD_AUTOMATION)},
        {"oscilloscope", IDD_OSCILLOSCOPE, Modeless<CDialog>(IDD_OSCILLOSCOPE)},
        {"value tip", IDD_VALUE_TIP, Modeless<CValueTipDlg>(IDD_VALUE_TIP), nullptr, {.noMargin = true}},
        {"export", IDD_EXPORT_WAVE, BareModal(IDD_EXPORT_WAVE)},
        {"select command", IDD_SELECT_COMMAND, Modal<CSelectCommandDlg>()},
        {"patterns formatter", IDD_PATTERNS_FORMATTER, Modal<CPatternsFormatterDlg>()},
        {"sample organizer", IDD_SAMPLE_ORGANIZER, Modal<CSampleOrganizerDlg>()},
        {"sample name", IDD_SAMPLE_NAME, Modal<CSampleNameDlg>()},
        {"select sample", IDD_SELECT_SAMPLE, Modal<CSelectSampleDlg>()},
        {"split editor", IDD_SPLIT_EDITOR, Modal<CSplitEditorDlg>()},
        {"MIDI controllers", IDD_MIDI_CONTROLLERS, Modal<CMidiControllersDlg>()},
        {"effects", IDD_EFFECTS, Modal<CEffectsDlg>(), EveryEffectType},
        {"sound name", IDD_SOUND_NAME, Modal<CSoundNameDlg>()},
        {"knob target", IDD_KNOB_TARGET, Modal<CKnobTargetDlg>()},
        {"steps per beat", IDD_STEPS_PER_BEAT, Modal<CStepsPerBeatDlg>()},
        {"song information", IDD_SONG_INFO, Modal<CSongInfoDlg>()},
        {"MIDI mapper", IDD_MIDI_MAPPER, Modal<CMidiMapperDlg>()},
        {"preferences", IDD_PREFERENCES, Modal<CPreferencesDlg>()},
    };
    ContactSheet sheet;
    // The pointer out of the pictures, in the screen's far corner.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const std::string corner = std::to_string(screen.GetRight()) + " " + std::to_string(screen.GetBottom());
    EXPECT_EQ(std::system(("xdotool mousemove " + corner + " >/dev/null 2>&1").c_str()), 0);
    wxSize largest(0, 0);
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t logged = ToolkitMessageCount();
        bool checked = false;
        Seen seen;
        c.open([&](CDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), c.id);
            CheckLayout(d, c.shows, &seen);
            PumpMessages(100);
            sheet.Add(c.name, ToolkitOf(&d)->GetScreenRect());
            if (c.states) c.states(d, [&] { CheckLayout(d, c.shows); });
            checked = true;
        });
        EXPECT_TRUE(checked);
        largest.x = std::max(largest.x, seen.size.x);
        largest.y = std::max(largest.y, seen.size.y);
        // The MIDI input list holds a port name longer than its box may grow
        // to: its entries were read in the opened list.
        if (c.id == IDD_PREFERENCES) {
            EXPECT_GT(seen.longEntries, 0) << "no entry longer than its box was read in its opened list";
        }
        PumpMessages(10);
        for (const std::string& m : ToolkitMessagesSince(logged)) ADD_FAILURE() << "toolkit logged: " << m;
    }
    std::printf("The largest dialog at %d pt: %d x %d\n", DialogFont().GetPointSize(), largest.x, largest.y);
    // The contact sheet goes into the build tree, to be looked at there.
    std::filesystem::create_directories(MC_TEST_OUTPUT_DIR);
    const std::string picture =
        std::string(MC_TEST_OUTPUT_DIR) + "/dialogs-" + std::to_string(DialogFont().GetPointSize()) + "pt.png";
    std::filesystem::remove(picture);
    EXPECT_TRUE(sheet.Save(picture)) << picture;
}

namespace {

// A caption of whole words, as wide as the dialog font draws it in `w` up to
// `px` pixels: the widest such text no wider than px when `within`, else the
// narrowest one wider.
wxString CaptionOfWidth(wxWindow* w, int px, bool within) {
    static const char* const kWords[] = {"Split", "number", "for", "the", "keyboard", "layout", "of",
                                         "instrument", "with", "a", "long", "name"};
    wxClientDC dc(w);
    dc.SetFont(w->GetFont());
    wxString text = kWords[0], next = text;
    for (size_t i = 1; dc.GetTextExtent(next).x <= px; ++i) {
        text = next;
        next = text + " " + kWords[i % std::size(kWords)];
    }
    return within ? text : next;
}

}  // namespace

TEST_F(DialogLayoutTest, ACaptionSetAtRunTimeKeepsTheControlsInsideAndTheDialogOnTheScreen) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    const struct {
        const char* what;
        UINT dialog;
        Opener open;
        int control;
        // How wide the new caption is: a few pixels short of the control's
        // own width (whole as bare text, not with a check box's mark or a
        // button's border), or wider than the screen.
        bool longerThanTheScreen;
    } cases[] = {
        {"split label", IDD_SPLIT_EDITOR, Modal<CSplitEditorDlg>(), IDC_SPLIT_LABEL, true},
        {"organizer's message", IDD_SAMPLE_ORGANIZER, Modal<CSampleOrganizerDlg>(), IDC_ORG_STATUS, true},
        {"MIDI mapper's warning", IDD_MIDI_MAPPER, Modal<CMidiMapperDlg>(), IDC_MAPPER_WARNING, true},
        {"check box", IDD_SPLIT_EDITOR, Modal<CSplitEditorDlg>(), IDC_SPLIT_AUTO, false},
        {"push button", IDD_SPLIT_EDITOR, Modal<CSplitEditorDlg>(), IDC_SPLIT_ORGANIZER, false},
        {"radio button", IDD_PATTERNS_FORMATTER, Modal<CPatternsFormatterDlg>(), IDC_FORMAT_16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t logged = ToolkitMessageCount();
        bool checked = false;
        c.open([&](CDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), c.dialog);
            auto* top = dynamic_cast<wxDialog*>(ToolkitOf(&d));
            wxWindow* control = ToolkitOf(d.GetDlgItem(c.control));
            ASSERT_NE(top, nullptr);
            ASSERT_NE(control, nullptr);
            // Near the screen's right and bottom edges, where growing takes
            // the dialog off the screen unless it is put back.
            top->Move(work.x + work.width - top->GetSize().x - 4, work.y + work.height - top->GetSize().y - 4);
            top->Show();
            PumpMessages(60);

            const wxString caption = c.longerThanTheScreen ? CaptionOfWidth(control, work.width + 40, false)
                                                           : CaptionOfWidth(control, control->GetSize().x - 3, true);
            d.SetDlgItemText(c.control, caption.utf8_string());
            // The toolkit lays the window out again on its next frame, which a
            // slow machine brings late: what is checked below is waited for,
            // up to ten seconds, and then checked.
            GtkWidget* label = LabelOf(control);
            ASSERT_NE(label, nullptr);
            wxClientDC dc(control);
            dc.SetFont(control->GetFont());
            const int text = dc.GetTextExtent(caption).x;
            auto laidOut = [&] {
                const bool ellipsized = pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label)));
                if (c.longerThanTheScreen) return ellipsized && Allocation(label).width < text;
                return !ellipsized && Allocation(label).width >= text &&
                       Allocation(control->GetHandle()).width >= Least(control).x;
            };
            PumpMessages(60);
            for (wxStopWatch waited; !laidOut() && waited.Time() < 10000;) PumpMessages(20);

            const wxRect client(wxPoint(0, 0), top->GetClientSize());
            for (wxWindow* w : top->GetChildren()) {
                if (!w->IsShown() || w->IsTopLevel()) continue;
                SCOPED_TRACE(Describe(w));
                EXPECT_TRUE(Contains(client, w->GetRect())) << "out of the client area " << client.width << "x"
                                                            << client.height;
            }
            EXPECT_TRUE(Contains(work, top->GetScreenRect()))
                << "off the screen: " << top->GetScreenRect().x << "," << top->GetScreenRect().y << " "
                << top->GetSize().x << "x" << top->GetSize().y;

            const GtkAllocation shown = Allocation(label);
            const bool ellipsized = pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label)));
            if (c.longerThanTheScreen) {
                // Cut to the room on the screen, its text ending in an
                // ellipsis.
                EXPECT_LT(shown.width, text);
                EXPECT_TRUE(ellipsized) << "cut without an ellipsis";
            } else {
                EXPECT_GE(shown.width, text) << "caption cut: " << shown.width << " of " << text;
                EXPECT_FALSE(ellipsized) << "caption ends in an ellipsis";
                const GtkAllocation a = Allocation(control->GetHandle());
                EXPECT_GE(a.width, Least(control).x) << "narrower than the toolkit's least width";
            }
            checked = true;
        });
        EXPECT_TRUE(checked);
        PumpMessages(10);
        for (const std::string& m : ToolkitMessagesSince(logged)) ADD_FAILURE() << "toolkit logged: " << m;
    }
}
