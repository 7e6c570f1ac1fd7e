// The help viewer on a 1280 x 800 screen at the desktop font the run was
// started with (the ctest entries gui_help_viewer_<N>pt run it at 8 to 12
// points, name the size in MC_DIALOG_FONT_PT, which the run checks first, and
// give it that screen): once it shows, every tab of its left pane (Contents,
// Index, Search) lies whole inside the tab strip, none behind the strip's
// scroll arrows; its whole frame lies on the screen's work area, and it sits
// centred there, where a user sees it (without a window manager a window
// left to itself sits at the screen's corner). Opened from a dialog's Help
// button, it stands beside the dialog clear of the dialog's buttons.
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/stopwatch.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/help_viewer.h"
#include "tests/gui/real_input.h"
#include "tests/xvfb_screen.h"

#include "host/midi_controllers_dlg.h"
#include "host/midi_mapper_dlg.h"
#include "host/preferences_dlg.h"
#include "platform/window/dialog_layout.h"
#include "res/resource_ids.h"
#include "ui/effects_dlg.h"
#include "ui/sample_organizer_dlg.h"
#include "ui/split_editor_dlg.h"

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

// Where a widget lies on the screen, as the toolkit placed it.
GdkRectangle OnScreen(GtkWidget* w) {
    GtkWidget* top = gtk_widget_get_toplevel(w);
    GdkRectangle r{};
    int x = 0, y = 0;
    if (!gtk_widget_get_realized(top) || !gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y)) return r;
    gdk_window_get_origin(gtk_widget_get_window(top), &r.x, &r.y);
    r.x += x;
    r.y += y;
    r.width = gtk_widget_get_allocated_width(w);
    r.height = gtk_widget_get_allocated_height(w);
    return r;
}

// A top-level window's frame on the screen.
GdkRectangle FrameOf(GtkWidget* window) {
    GdkRectangle r{};
    if (GdkWindow* gdk = gtk_widget_get_window(window)) gdk_window_get_frame_extents(gdk, &r);
    return r;
}

std::string Describe(const GdkRectangle& r) {
    return std::to_string(r.width) + " x " + std::to_string(r.height) + " at (" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ")";
}

bool Apart(const GdkRectangle& a, const GdkRectangle& b) { return !gdk_rectangle_intersect(&a, &b, nullptr); }

// The viewer's frame once it shows and holds still; empty when it does not
// show.
GdkRectangle SettledViewer() {
    GdkRectangle last{};
    int still = 0;
    for (wxStopWatch waited; waited.Time() < 20000 && still < 5;) {
        PumpMessages(20);
        GtkWindow* viewer = ShownHelpViewer();
        const GdkRectangle now = viewer ? FrameOf(GTK_WIDGET(viewer)) : GdkRectangle{};
        still = viewer && gdk_rectangle_equal(&now, &last) ? still + 1 : 0;
        last = now;
    }
    return still >= 5 ? last : GdkRectangle{};
}

// A dialog with a Help button, opened as its command opens it, or from
// another dialog's button.
struct HelpfulDialog {
    const char* name;
    int help;                    // its Help button
    std::function<void()> open;  // runs it modally
    int opener = 0;              // the button of the dialog run first that opens it
};

template <class D>
std::function<void()> RunModally() {
    return [] {
        D dlg;
        dlg.DoModal();
    };
}

}  // namespace

// Each dialog with a Help button, opened where its command opens it: its
// Help, clicked, shows the viewer wholly on the screen's work area, clear of
// every button of the dialog (Close among them), and clear of the whole
// dialog where the work area has room beside it. Asked again with the viewer
// moved over the dialog (the dialog brought forward, as a window manager
// brings it when clicked), the viewer moves clear of it again. The screens
// go into test-output/gui/help-from-dialogs-<N>pt.png.
TEST_F(HelpViewerLayoutTest, OpenedFromADialogItStandsBesideItClearOfItsButtons) {
    songFiles["_default_.mcs"] = DocIoResult::Ok;
    const auto session = std::make_unique<Session>(ProfilePath());
    ASSERT_NE(session->view, nullptr);
    const std::string helpFile = g_helpFile;
    g_helpFile = kHelpBook;
    UseHtmlHelp();
    const HelpfulDialog dialogs[] = {
        {"sample organizer", ID_DEFAULT_HELP, RunModally<CSampleOrganizerDlg>()},
        {"split editor", ID_DEFAULT_HELP, RunModally<CSplitEditorDlg>()},
        {"effects", ID_HELP, RunModally<CEffectsDlg>()},
        {"preferences", IDC_PREF_HELP, RunModally<CPreferencesDlg>()},
        {"MIDI mapper", IDC_MAPPER_HELP, RunModally<CMidiMapperDlg>()},
        {"MIDI controllers from the mapper", IDC_MIDI_CTL_HELP, RunModally<CMidiMapperDlg>(), IDC_MAPPER_CONTROLLERS},
    };
    std::vector<wxImage> shots;
    for (const HelpfulDialog& h : dialogs) {
        SCOPED_TRACE(h.name);
        WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        PumpMessages(20);
        auto check = [&](CDialog& d) {
            ShowForInput(d);
            GtkWidget* dialog = ToolkitOf(&d)->GetHandle();
            for (const char* round : {"the viewer opened", "asked again with the viewer over the dialog"}) {
                SCOPED_TRACE(round);
                if (std::string(round) != "the viewer opened") {
                    GtkWindow* viewer = ShownHelpViewer();
                    ASSERT_NE(viewer, nullptr);
                    const GdkRectangle over = FrameOf(dialog);
                    gtk_window_move(viewer, over.x, over.y);
                    PumpMessages(100);
                    ASSERT_FALSE(Apart(FrameOf(GTK_WIDGET(viewer)), over)) << "the viewer was not moved over the dialog";
                    gdk_window_raise(gtk_widget_get_window(dialog));
                    PumpMessages(100);
                }
                ClickControl(d, h.help);
                const GdkRectangle viewer = SettledViewer();
                ASSERT_GT(viewer.width, 0) << "the viewer did not show";
                const GdkRectangle frame = FrameOf(dialog);
                GdkRectangle area{};
                GdkWindow* gdk = gtk_widget_get_window(dialog);
                gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk), &area);
                const std::string placed = "the viewer " + Describe(viewer) + ", the dialog " + Describe(frame) +
                                           ", the work area " + Describe(area);
                EXPECT_TRUE(viewer.x >= area.x && viewer.y >= area.y && viewer.x + viewer.width <= area.x + area.width &&
                            viewer.y + viewer.height <= area.y + area.height)
                    << "the viewer is not whole on the screen: " << placed;
                int buttons = 0;
                for (wxWindow* w : ToolkitOf(&d)->GetChildren()) {
                    if (!dynamic_cast<wxButton*>(w) || !w->IsShown()) continue;
                    ++buttons;
                    const GdkRectangle b = OnScreen(w->GetHandle());
                    EXPECT_TRUE(Apart(viewer, b)) << "the viewer covers the button \"" << w->GetLabel() << "\" at "
                                                  << Describe(b) << ": " << placed;
                }
                EXPECT_GT(buttons, 0) << "no button found";
                const bool room = area.x + area.width - (frame.x + frame.width) >= viewer.width ||
                                  frame.x - area.x >= viewer.width ||
                                  area.y + area.height - (frame.y + frame.height) >= viewer.height ||
                                  frame.y - area.y >= viewer.height;
                if (room) {
                    EXPECT_TRUE(Apart(viewer, frame)) << "the viewer covers the dialog beside it: " << placed;
                }
            }
            const ScreenShot screen = ReadScreen();
            if (screen.width > 0) {
                wxImage shot(screen.width, screen.height);
                for (int y = 0; y < screen.height; ++y)
                    for (int x = 0; x < screen.width; ++x) {
                        const uint32_t p = screen.At(x, y);
                        shot.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
                    }
                shots.push_back(shot.Scale(screen.width / 2, screen.height / 2, wxIMAGE_QUALITY_HIGH));
            }
            d.PressEscape();
        };
        if (h.opener) {
            const int opener = h.opener;
            dialogScripts.push_back([opener](CDialog& d) {
                ShowForInput(d);
                ClickControl(d, opener);
                d.PressEscape();
            });
        }
        dialogScripts.push_back(check);
        h.open();
        EXPECT_TRUE(dialogScripts.empty()) << "a dialog did not open";
        dialogScripts.clear();
        if (HasFatalFailure()) break;
    }
    g_helpFile = helpFile;

    // The screens, two across, for a person to look at.
    if (shots.empty()) return;
    const int cx = shots[0].GetWidth(), cy = shots[0].GetHeight();
    wxImage sheet(2 * cx, int(shots.size() + 1) / 2 * cy);
    for (size_t i = 0; i < shots.size(); ++i) sheet.Paste(shots[i], int(i % 2) * cx, int(i / 2) * cy);
    std::filesystem::create_directories(MC_TEST_OUTPUT_DIR);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::string picture =
        std::string(MC_TEST_OUTPUT_DIR) + "/help-from-dialogs-" + std::to_string(DialogFont().GetPointSize()) + "pt.png";
    EXPECT_TRUE(sheet.SaveFile(picture, wxBITMAP_TYPE_PNG)) << picture;
}
