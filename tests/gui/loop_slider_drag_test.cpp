// The sample organizer's loop slider dragged with the real pointer: each
// move of the drag writes the selected row's loop cell, and the thumb stays
// under the pointer all the way (it is not put back at the loop point the
// cell shows, which for a short sample lies up to an eighth of the slider
// away); dropped, the loop point and its cell are those of the place where
// the thumb was let go.
#include <gtk/gtk.h>
#include <wx/slider.h>

#include <cstdlib>
#include <string>

#include "platform/window/wx_bridge.h"
#include "tests/eventually.h"
#include "tests/gui/real_input.h"
#include "tests/gui/sample_fixture.h"

namespace {

// The toolkit's scale inside a slider window.
GtkRange* RangeOf(wxSlider* slider) {
    GtkWidget* h = slider->GetHandle();
    if (GTK_IS_RANGE(h)) return GTK_RANGE(h);
    GtkRange* found = nullptr;
    if (GTK_IS_CONTAINER(h)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(h));
        for (GList* c = children; c != nullptr && found == nullptr; c = c->next)
            if (GTK_IS_RANGE(c->data)) found = GTK_RANGE(c->data);
        g_list_free(children);
    }
    return found;
}

// Where the thumb is drawn: its left edge and width, on the screen.
struct Thumb {
    int x = 0, width = 0;
};
Thumb ThumbOnScreen(GtkRange* range) {
    int start = 0, end = 0;
    gtk_range_get_slider_range(range, &start, &end);
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(range)), &originX, &originY);
    GtkAllocation a{};
    gtk_widget_get_allocation(GTK_WIDGET(range), &a);
    return {originX + a.x + start, end - start};
}

void Pointer(const std::string& what) {
    ASSERT_EQ(std::system(("xdotool " + what + " >/dev/null 2>&1").c_str()), 0) << what;
}

using LoopSliderDragTest = SampleDialogTest;

TEST_F(LoopSliderDragTest, TheThumbFollowsThePointerThroughTheDragAndTheLoopPointIsWhereItWasDropped) {
    // Eight frames: the loop point takes one of nine values, an eighth of
    // the slider apart.
    AddSample("short.wav", 8, 0);
    RunOrganizer([](CSampleOrganizerDlg& o) {
        o.m_sampleList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_EQ(g_currentSample, 0);
        ShowForInput(o);
        auto* slider = dynamic_cast<wxSlider*>(ToolkitOf(o.GetDlgItem(IDC_ORG_LOOP_SLIDER)));
        ASSERT_NE(slider, nullptr);
        GtkRange* range = RangeOf(slider);
        ASSERT_NE(range, nullptr);
        ASSERT_EQ(o.m_loopSlider.GetPos(), 0);

        GdkRectangle trough{};
        gtk_range_get_range_rect(range, &trough);
        const Thumb start = ThumbOnScreen(range);
        ASSERT_GT(start.width, 0);
        const int travel = trough.width - start.width;  // how far the thumb can go
        ASSERT_GT(travel, 40) << "the slider is too short to drag along";
        const wxRect r = slider->GetScreenRect();
        const int y = r.y + r.height / 2;
        const int x0 = start.x + start.width / 2;
        Pointer("mousemove " + std::to_string(x0) + " " + std::to_string(y) + " mousedown 1");
        PumpMessages(50);

        // Steps of a seventh of the way, each a loop point's share apart
        // from the thumb's place at most times; the last stops short of
        // the end.
        const int steps = 6;
        int shown = o.m_loopSlider.GetPos();
        for (int i = 1; i <= steps; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const int dx = travel * i / (steps + 1);
            Pointer("mousemove " + std::to_string(x0 + dx) + " " + std::to_string(y));
            // The move taken: the slider's value written into the cell.
            const bool moved = Eventually([&] {
                PumpMessages(5);
                return o.m_loopSlider.GetPos() != shown &&
                       o.m_sampleList.GetItemText(0, 3) == std::to_string(g_sampleLoopPoint[0].load());
            });
            PumpMessages(30);
            shown = o.m_loopSlider.GetPos();
            EXPECT_TRUE(moved) << "the slider did not take the move";
            EXPECT_EQ(o.m_sampleList.GetItemText(0, 3), std::to_string(g_sampleLoopPoint[0].load()))
                << "the loop cell does not show the loop point mid-drag";
            const Thumb now = ThumbOnScreen(range);
            EXPECT_NEAR(now.x - start.x, dx, 1)
                << "the thumb is not under the pointer mid-drag: it stands " << now.x - start.x
                << " px from where the drag began, the pointer " << dx << " px (slider value " << shown << ")";
        }

        const int dropped = o.m_loopSlider.GetPos();
        Pointer("mouseup 1");
        PumpMessages(50);
        const uint32_t loop = LoopPointOfSlider(dropped, 8);
        EXPECT_GT(loop, 0u) << "the drag moved no loop point";
        EXPECT_EQ(g_sampleLoopPoint[0].load(), loop) << "the loop point is not where the thumb was dropped";
        EXPECT_EQ(o.m_sampleList.GetItemText(0, 3), std::to_string(loop));
        EXPECT_EQ(g_docModified, 1);

        const wxRect screen = slider->GetParent()->GetScreenRect();
        Pointer("mousemove " + std::to_string(screen.GetRight() + 200) + " " + std::to_string(screen.GetBottom() + 200));
        o.PressEscape();
    });
}

}  // namespace
