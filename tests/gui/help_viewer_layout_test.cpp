// The help viewer on a 1280 x 800 screen at the desktop font the run was
// started with (the ctest entries gui_help_viewer_<N>pt run it at 8 to 12
// points, name the size in MC_DIALOG_FONT_PT, which the run checks first, and
// give it that screen): once it shows, every tab of its left pane (Contents,
// Index, Search) lies whole inside the tab strip, none behind the strip's
// scroll arrows; its whole frame lies on the screen's work area, and it sits
// centred there, where a user sees it (without a window manager a window
// left to itself sits at the screen's corner).
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/stopwatch.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/help_viewer.h"

#include "platform/window/dialog_layout.h"
#include "res/resource_ids.h"

namespace {

constexpr int kScreenCx = 1280, kScreenCy = 800;

void FindNotebooks(GtkWidget* w, std::vector<GtkNotebook*>& out) {
    if (GTK_IS_NOTEBOOK(w)) out.push_back(GTK_NOTEBOOK(w));
    auto each = [](GtkWidget* c, gpointer o) { FindNotebooks(c, *static_cast<std::vector<GtkNotebook*>*>(o)); };
    if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), each, &out);
}

// The text of a tab: its label's, which may sit in a box beside a picture.
std::string TabText(GtkWidget* tab) {
    if (!tab) return "";
    if (GTK_IS_LABEL(tab)) return gtk_label_get_text(GTK_LABEL(tab));
    std::string text;
    if (GTK_IS_CONTAINER(tab)) {
        GList* parts = gtk_container_get_children(GTK_CONTAINER(tab));
        for (GList* p = parts; p; p = p->next) text += TabText(GTK_WIDGET(p->data));
        g_list_free(parts);
    }
    return text;
}

// Each tab of the strip: its text, and whether it shows whole inside the strip.
struct Tab {
    std::string text;
    bool whole = false;
    std::string where;
};

std::vector<Tab> Tabs(GtkNotebook* strip) {
    std::vector<Tab> tabs;
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(strip), &area);
    for (int i = 0; i < gtk_notebook_get_n_pages(strip); ++i) {
        GtkWidget* label = gtk_notebook_get_tab_label(strip, gtk_notebook_get_nth_page(strip, i));
        Tab t;
        t.text = TabText(label);
        int x = 0, y = 0, least = 0;
        GtkAllocation a{};
        if (label && gtk_widget_get_mapped(label) && gtk_widget_get_child_visible(label) &&
            gtk_widget_translate_coordinates(label, GTK_WIDGET(strip), 0, 0, &x, &y)) {
            gtk_widget_get_allocation(label, &a);
            gtk_widget_get_preferred_width(label, &least, nullptr);
            t.whole = x >= 0 && x + a.width <= area.width && a.width >= least;
        }
        std::ostringstream w;
        w << t.text << " at x " << x << ", " << a.width << " wide (needs " << least << ") in a strip " << area.width
          << " wide";
        t.where = w.str();
        tabs.push_back(t);
    }
    return tabs;
}

class HelpViewerLayoutTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const char* pt = std::getenv("MC_DIALOG_FONT_PT");
        ASSERT_NE(pt, nullptr) << "MC_DIALOG_FONT_PT gives the desktop font size this run checks";
        ASSERT_EQ(DialogFont().GetPointSize(), std::atoi(pt))
            << "the desktop font is not the one this run checks: the toolkit did not read "
               "$XDG_CONFIG_HOME/gtk-3.0/settings.ini";
        ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), wxSize(kScreenCx, kScreenCy))
            << "the run checks a 1280 x 800 screen";
    }
    void TearDown() override {
        WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        PumpMessages(20);
        GuiTest::TearDown();
    }
};

TEST_F(HelpViewerLayoutTest, EveryTabOfTheLeftPaneShowsWholeAndTheViewerFitsTheScreenCentred) {
    UseHtmlHelp();
    WinHelp(nullptr, kHelpBook, HELP_CONTEXT, kHelpFirstRun);
    GtkWindow* viewer = nullptr;
    std::vector<GtkNotebook*> strips;
    for (wxStopWatch waited; waited.Time() < 20000;) {
        PumpMessages(20);
        strips.clear();
        if ((viewer = ShownHelpViewer())) FindNotebooks(GTK_WIDGET(viewer), strips);
        if (strips.size() == 1 && gtk_widget_get_allocated_width(GTK_WIDGET(strips[0])) > 1) break;
    }
    ASSERT_NE(viewer, nullptr) << "the help viewer did not show";
    ASSERT_EQ(strips.size(), 1u) << "the viewer's left pane has one tab strip";
    PumpMessages(50);  // laid out at its size

    const std::vector<Tab> tabs = Tabs(strips[0]);
    std::string texts;
    for (const Tab& t : tabs) texts += (texts.empty() ? "" : "|") + t.text;
    EXPECT_EQ(texts, "Contents|Index|Search");
    for (const Tab& t : tabs) EXPECT_TRUE(t.whole) << "a tab not whole inside its strip: " << t.where;

    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(viewer));
    ASSERT_NE(gdk, nullptr);
    GdkRectangle frame{}, area{};
    gdk_window_get_frame_extents(gdk, &frame);
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk), &area);
    std::ostringstream placed;
    placed << frame.width << " x " << frame.height << " at (" << frame.x << ", " << frame.y << "), work area "
           << area.width << " x " << area.height << " at (" << area.x << ", " << area.y << ")";
    EXPECT_TRUE(frame.x >= area.x && frame.y >= area.y && frame.x + frame.width <= area.x + area.width &&
                frame.y + frame.height <= area.y + area.height)
        << "the viewer does not fit the screen: " << placed.str();
    const int offCentreX = (frame.x - area.x) - (area.x + area.width - frame.x - frame.width);
    const int offCentreY = (frame.y - area.y) - (area.y + area.height - frame.y - frame.height);
    EXPECT_LE(std::abs(offCentreX), 2) << "not centred across: " << placed.str();
    EXPECT_LE(std::abs(offCentreY), 2) << "not centred down: " << placed.str();
}

}  // namespace
