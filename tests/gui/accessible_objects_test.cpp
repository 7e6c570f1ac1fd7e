// The accessible objects the program gives the controls the framework draws
// itself stand whichever of them was made first: the list views' tables and
// the help viewer's page and contents are each put in place by taking over
// the toolkit's question "which object is this widget's" for the framework's
// drawing areas, which both kinds are, and each hands the areas that are not
// its own on to the answer it found. A list view made before the viewer, the
// viewer, then another list view: the viewer still has its page and
// contents, and each list its table.
#include <gtk/gtk.h>
#include <wx/stopwatch.h>

#include <set>
#include <string>

#include "tests/gui/help_viewer.h"
#include "tests/gui/sample_fixture.h"

#include "platform/wx_bridge.h"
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

}  // namespace
