// The accessible objects the program gives the controls the framework draws
// itself stand whichever of them was made first: the list views' tables and
// the help viewer's page and contents are each put in place by taking over
// the toolkit's question "which object is this widget's" for the framework's
// drawing areas, which both kinds are, and each hands the areas that are not
// its own on to the answer it found. A list view made before the viewer, the
// viewer, then another list view: the viewer still has its page and
// contents, and each list its table.
#include <gtk/gtk.h>
#include <wx/html/htmlwin.h>
#include <wx/stopwatch.h>
#include <wx/treectrl.h>

#include <functional>
#include <set>
#include <string>

#include "tests/gui/help_viewer.h"
#include "tests/gui/sample_fixture.h"

#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"

namespace {


// The accessible objects of the role that the widgets of `w`, itself
// included, have (a list's rows answer with the list's own table).
void Collect(GtkWidget* w, AtkRole role, std::set<AtkObject*>& found) {
    AtkObject* object = gtk_widget_get_accessible(w);
    if (atk_object_get_role(object) == role) found.insert(object);
    if (!GTK_IS_CONTAINER(w)) return;
    struct Walk {
        AtkRole role;
        std::set<AtkObject*>* found;
    } walk{role, &found};
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget* c, gpointer data) {
            auto* k = static_cast<Walk*>(data);
            Collect(c, k->role, *k->found);
        },
        &walk);
}

size_t CountRole(GtkWidget* w, AtkRole role) {
    std::set<AtkObject*> found;
    Collect(w, role, found);
    return found.size();
}

// The first window of kind W among `w` and its children, else null.
template <class W>
W* FindIn(wxWindow* w) {
    if (auto* found = dynamic_cast<W*>(w)) return found;
    for (wxWindow* c : w->GetChildren())
        if (W* found = FindIn<W>(c)) return found;
    return nullptr;
}

// The framework's window whose toolkit widget is `widget`, of kind W.
template <class W>
W* WindowOf(GtkWidget* widget) {
    for (wxWindow* top : wxTopLevelWindows)
        if (top->GetHandle() == widget) return FindIn<W>(top);
    return nullptr;
}

AtkObject* FirstOfRole(GtkWidget* w, AtkRole role) {
    std::set<AtkObject*> found;
    Collect(w, role, found);
    return found.empty() ? nullptr : *found.begin();
}

class AccessibleObjectsTest : public SampleDialogTest {
protected:
    void TearDown() override {
        WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        PumpMessages(20);
        SampleDialogTest::TearDown();
    }

    // The tables a client finds in the sample organizer.
    size_t OrganizerTables() {
        size_t tables = 0;
        RunOrganizer([&](CSampleOrganizerDlg& o) {
            tables = CountRole(static_cast<GtkWidget*>(ToolkitOf(&o)->GetHandle()), ATK_ROLE_TABLE);
            o.PressEscape();
        });
        return tables;
    }
};

TEST_F(AccessibleObjectsTest, AListViewMadeAfterTheHelpViewerLeavesTheViewersObjectsAndHasItsTable) {
    AddSample("one.wav", 1000, 0, 48);
    EXPECT_EQ(OrganizerTables(), 1u) << "the organizer's list before the help viewer opened";

    UseHtmlHelp();
    WinHelp(nullptr, kHelpBook, HELP_CONTEXT, kHelpFirstRun);
    GtkWidget* viewer = nullptr;
    for (wxStopWatch waited; waited.Time() < 20000 && !(viewer = GTK_WIDGET(ShownHelpViewer()));) PumpMessages(20);
    ASSERT_NE(viewer, nullptr) << "the help viewer did not show";
    PumpMessages(50);
    EXPECT_EQ(CountRole(viewer, ATK_ROLE_DOCUMENT_FRAME), 1u) << "the help page's object";
    EXPECT_EQ(CountRole(viewer, ATK_ROLE_TREE), 1u) << "the contents' object";

    EXPECT_EQ(OrganizerTables(), 1u) << "the organizer's list made after the help viewer opened";
    EXPECT_EQ(CountRole(viewer, ATK_ROLE_DOCUMENT_FRAME), 1u)
        << "the help page lost its object to a list view made after it";
    EXPECT_EQ(CountRole(viewer, ATK_ROLE_TREE), 1u) << "the contents lost their object to a list view made after them";
}

// A client holds no reference of its own to the object it reads (the bridge
// calls in with none): an old block of the page, a link, the hyperlink of
// one, and an entry of the contents, read once the page (or the contents)
// changed under them and before the window's idle time found it, answer as
// the old objects they are, though the read itself finds the change and
// drops the window's own reference to them: an old link has no name, and an
// old block no hyperlink (either, taken from the object, went with it as the
// read let it go). (Read in the address-checked tree, an object freed inside
// its read is reported there.)
TEST_F(AccessibleObjectsTest, AnOldBlockLinkOrEntryReadWhileThePageChangesAnswersAsGone) {
    UseHtmlHelp();
    WinHelp(nullptr, kHelpBook, HELP_CONTEXT, kHelpFirstRun);
    GtkWidget* viewer = nullptr;
    for (wxStopWatch waited; waited.Time() < 20000 && !(viewer = GTK_WIDGET(ShownHelpViewer()));) PumpMessages(20);
    ASSERT_NE(viewer, nullptr) << "the help viewer did not show";
    PumpMessages(50);
    auto* html = WindowOf<wxHtmlWindow>(viewer);
    auto* tree = WindowOf<wxTreeCtrl>(viewer);
    AtkObject* page = FirstOfRole(viewer, ATK_ROLE_DOCUMENT_FRAME);
    AtkObject* contents = FirstOfRole(viewer, ATK_ROLE_TREE);
    ASSERT_TRUE(html && tree && page && contents) << "the viewer's page or contents not found";
    const wxString welcome = html->GetOpenedPage();

    // The page's child i, left held by the page alone.
    auto block = [&](int i) {
        AtkObject* b = atk_object_ref_accessible_child(page, i);
        g_object_unref(b);
        return b;
    };
    // The first block with a link.
    auto linked = [&]() -> AtkObject* {
        for (int i = 0; i < atk_object_get_n_accessible_children(page); ++i)
            if (AtkObject* b = block(i); atk_object_get_n_accessible_children(b) > 0) return b;
        return nullptr;
    };
    auto defunct = [](AtkObject* o) {
        AtkStateSet* states = atk_object_ref_state_set(o);
        const bool gone = atk_state_set_contains_state(states, ATK_STATE_DEFUNCT);
        g_object_unref(states);
        return gone ? "defunct" : "alive";
    };
    auto toContents = [&] { html->OnLinkClicked(wxHtmlLinkInfo(wxS("contents.htm"))); };
    // The entries under the book's "Contents" gone (no notice the contents hear).
    auto emptyContents = [&] {
        wxTreeItemIdValue cookie;
        tree->DeleteChildren(tree->GetFirstChild(tree->GetRootItem(), cookie));
    };
    const struct {
        const char* what;
        std::function<std::string()> read;  // takes the object, changes the page, reads it once
        const char* reads;
    } cases[] = {
        {"an old heading's text",
         [&] {
             AtkObject* b = block(0);
             toContents();
             gchar* t = atk_text_get_text(ATK_TEXT(b), 0, -1);
             std::string out = t ? t : "(none)";
             g_free(t);
             return out;
         },
         "Getting started"},
        {"an old link's state",
         [&]() -> std::string {
             AtkObject* b = linked();
             if (!b) return "(no link on the page)";
             AtkObject* link = atk_object_ref_accessible_child(b, 0);
             g_object_unref(link);
             toContents();
             return defunct(link);
         },
         "defunct"},
        {"an old hyperlink's address",
         [&]() -> std::string {
             AtkObject* b = linked();
             if (!b) return "(no link on the page)";
             AtkHyperlink* h = atk_hypertext_get_link(ATK_HYPERTEXT(b), 0);
             toContents();
             gchar* uri = atk_hyperlink_get_uri(h, 0);
             std::string out = uri ? uri : "(none)";
             g_free(uri);
             return out;
         },
         "contents.htm"},
        {"an old link's name",
         [&]() -> std::string {
             AtkObject* b = linked();
             if (!b) return "(no link on the page)";
             AtkObject* link = atk_object_ref_accessible_child(b, 0);
             g_object_unref(link);
             toContents();
             const gchar* name = atk_object_get_name(link);
             return name ? name : "(none)";
         },
         "(none)"},
        {"an old block's hyperlink",
         [&]() -> std::string {
             AtkObject* b = linked();
             if (!b) return "(no link on the page)";
             toContents();
             AtkHyperlink* h = atk_hypertext_get_link(ATK_HYPERTEXT(b), 0);
             if (!h) return "(none)";
             gchar* uri = atk_hyperlink_get_uri(h, 0);
             std::string out = uri ? uri : "(no address)";
             g_free(uri);
             return out;
         },
         "(none)"},
        {"an old entry's state (last: the contents stay empty)",
         [&]() -> std::string {
             const gint n = atk_object_get_n_accessible_children(contents);
             if (n < 3) return "(no entries)";
             AtkObject* entry = atk_object_ref_accessible_child(contents, n - 1);
             g_object_unref(entry);
             emptyContents();
             return defunct(entry);
         },
         "defunct"},
    };
    for (const auto& c : cases) {
        html->LoadPage(welcome);
        PumpMessages(50);  // the window's idle time finds the page
        EXPECT_EQ(c.read(), c.reads) << c.what << ", read as the page changed under it";
    }
}

}  // namespace

// Widgets of every kind whose widget has gone, their objects still held, as
// the bridge to the clients holds the objects it has shown them: each answers
// a request for its states as every gone widget's object does, "defunct", and
// never with no state set at all (which the bridge reading it reports as the
// toolkit's critical messages).
TEST_F(AccessibleObjectsTest, AGoneWidgetOfAnyKindAnswersItsStatesAsGone) {
    using Make = GtkWidget* (*)();
    const Make kinds[] = {
        [] { return gtk_button_new_with_label("Push"); },
        [] { return gtk_check_button_new_with_label("Check"); },
        [] { return gtk_radio_button_new_with_label(nullptr, "Radio"); },
        [] { return gtk_toggle_button_new_with_label("Toggle"); },
        [] { return gtk_link_button_new("https://example.org/"); },
        [] { return gtk_menu_button_new(); },
        [] { return gtk_scale_button_new(GTK_ICON_SIZE_MENU, 0, 10, 1, nullptr); },
        [] { return gtk_color_button_new(); },
        [] { return gtk_entry_new(); },
        [] { return gtk_spin_button_new_with_range(0, 10, 1); },
        [] { return gtk_label_new("Label"); },
        [] { return gtk_window_new(GTK_WINDOW_TOPLEVEL); },
        [] { return gtk_expander_new("Expander"); },
        [] { return gtk_menu_item_new_with_label("Row"); },
        [] { return gtk_check_menu_item_new_with_label("Checked row"); },
        [] { return gtk_radio_menu_item_new_with_label(nullptr, "Radio row"); },
        [] { return gtk_combo_box_text_new(); },
        [] { return gtk_combo_box_text_new_with_entry(); },
        [] { return gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 10, 1); },
        [] { return gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, nullptr); },
        [] { return gtk_frame_new("Frame"); },
        [] { return gtk_text_view_new(); },
        [] { return gtk_tree_view_new(); },
        [] { return gtk_progress_bar_new(); },
        [] { return gtk_notebook_new(); },
        [] { return gtk_image_new(); },
        [] { return gtk_menu_new(); },
        [] { return gtk_menu_bar_new(); },
        [] { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0); },
        [] { return gtk_drawing_area_new(); },
        [] { return gtk_paned_new(GTK_ORIENTATION_HORIZONTAL); },
        [] { return gtk_scrolled_window_new(nullptr, nullptr); },
        [] { return gtk_statusbar_new(); },
        [] { return gtk_list_box_new(); },
        [] { return gtk_switch_new(); },
    };
    for (Make make : kinds) {
        GtkWidget* widget = make();
        g_object_ref_sink(widget);
        auto* object = static_cast<AtkObject*>(g_object_ref(gtk_widget_get_accessible(widget)));
        const std::string kind = G_OBJECT_TYPE_NAME(object);
        AtkStateSet* alive = atk_object_ref_state_set(object);
        ASSERT_NE(alive, nullptr) << kind;
        EXPECT_FALSE(atk_state_set_contains_state(alive, ATK_STATE_DEFUNCT)) << kind;
        g_object_unref(alive);

        gtk_widget_destroy(widget);
        g_object_unref(widget);
        AtkStateSet* gone = atk_object_ref_state_set(object);
        EXPECT_NE(gone, nullptr) << kind << " answered with no state set once its widget had gone";
        if (gone) {
            EXPECT_TRUE(atk_state_set_contains_state(gone, ATK_STATE_DEFUNCT)) << kind;
            g_object_unref(gone);
        }
        g_object_unref(object);
    }
}
