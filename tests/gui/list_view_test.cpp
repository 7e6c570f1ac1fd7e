// The list view (a dialog's report-style list) under real input on the
// virtual display: scrolled sideways by the mouse wheel, by dragging its
// scroll bar's slider (on and back) or by a click in the bar's trough, its header and its
// rows are drawn moved by the same distance, the one the list is scrolled
// by. The Sample organizer's list is the fixture, its first column widened
// past the list's width as a user widens it by its heading's divider: the
// list opens wide enough for all its columns.
#include <wx/listctrl.h>

#include <cstdlib>
#include <string>

#include "tests/gui/real_input.h"
#include "tests/gui/sample_fixture.h"
#include "tests/xvfb_screen.h"

namespace {

class ListViewTest : public SampleDialogTest {};

// A region of the screen once the toolkit has drawn it: two readings in a
// row alike.
ScreenShot SettledRegion(const wxRect& r) {
    ScreenShot before = ReadScreenRegion(r.x, r.y, r.width, r.height);
    for (int i = 0; i < 50; ++i) {
        PumpMessages(60);
        ScreenShot now = ReadScreenRegion(r.x, r.y, r.width, r.height);
        if (now.width > 0 && now.rgb == before.rgb) return now;
        before = std::move(now);
    }
    return before;
}

// How far a picture moved to the left from `before` to `after`: the least
// shift at which every pixel of `after` equals the one `shift` pixels right
// of it in `before`; -1 when none up to `most` does.
int LeftShift(const ScreenShot& before, const ScreenShot& after, int most) {
    if (before.width == 0 || before.width != after.width || before.height != after.height) return -1;
    for (int shift = 0; shift <= most && shift < before.width; ++shift) {
        bool same = true;
        for (int y = 0; y < after.height && same; ++y)
            for (int x = 0; x + shift < after.width && same; ++x) same = after.At(x, y) == before.At(x + shift, y);
        if (same) return shift;
    }
    return -1;
}

void Xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    PumpMessages(300);
}

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

TEST_F(ListViewTest, TheHeaderScrollsWithItsRows) {
    // What moves the list across, with the pointer over the list's rows (the
    // wheel) or over its scroll bar at the list's foot (which shows while the
    // pointer is near it).
    const struct {
        const char* name;
        std::function<void(const wxRect& rows, int barY)> scroll;
    } cases[] = {
        {"a step of the wheel across",
         [](const wxRect& rows, int) { Xdotool("mousemove " + At(rows.x + 40, rows.y + 10) + " click 7"); }},
        {"the slider dragged right",
         [](const wxRect& rows, int barY) {
             Xdotool("mousemove " + At(rows.x + 20, barY - 20) + " mousemove " + At(rows.x + 20, barY));
             Xdotool("mousedown 1 mousemove " + At(rows.x + 40, barY) + " mousemove " + At(rows.x + 60, barY));
             Xdotool("mouseup 1");
         }},
        {"the slider dragged right and part of the way back",
         [](const wxRect& rows, int barY) {
             Xdotool("mousemove " + At(rows.x + 20, barY - 20) + " mousemove " + At(rows.x + 20, barY));
             Xdotool("mousedown 1 mousemove " + At(rows.x + 50, barY) + " mousemove " + At(rows.x + 80, barY));
             Xdotool("mousemove " + At(rows.x + 55, barY) + " mouseup 1");
         }},
        {"a click in the trough right of the slider",
         [](const wxRect& rows, int barY) {
             Xdotool("mousemove " + At(rows.GetRight() - 10, barY - 20) + " mousemove " +
                     At(rows.GetRight() - 10, barY));
             Xdotool("click 1");
         }},
    };
    AddSample("big.wav", 44100, 1000, 48);
    AddSample("small.wav", 300, 300, 36);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOrganizer([&](CSampleOrganizerDlg& o) {
            ShowForInput(o);
            auto* list = dynamic_cast<wxListCtrl*>(ToolkitOf(o.GetDlgItem(IDC_ORG_LIST)));
            ASSERT_NE(list, nullptr);
            list->SetColumnWidth(0, list->GetColumnWidth(0) + list->GetClientSize().x / 5);
            PumpMessages(100);
            // The header and the rows below it, each a window of its own.
            wxWindow *header = nullptr, *rows = nullptr;
            for (wxWindow* part : list->GetChildren()) (part->GetPosition().y == 0 ? header : rows) = part;
            ASSERT_TRUE(header != nullptr && rows != nullptr);
            wxRect firstRow;
            ASSERT_TRUE(list->GetItemRect(0, firstRow));
            const wxRect headerBand = header->GetScreenRect();
            const wxRect rowsArea = rows->GetScreenRect();
            const wxRect rowBand(rowsArea.x, rowsArea.y + firstRow.y, rowsArea.width, 2 * firstRow.height);
            const ScreenShot headerBefore = SettledRegion(headerBand), rowBefore = SettledRegion(rowBand);
            ASSERT_GT(headerBefore.width, 0) << "no picture of the display";

            c.scroll(rowsArea, list->GetScreenRect().GetBottom() - 4);

            int unit = 0, start = 0;
            list->GetScrollPixelsPerUnit(&unit, nullptr);
            list->GetViewStart(&start, nullptr);
            const int scrolled = start * unit;
            ASSERT_GT(scrolled, 0) << "the list did not scroll";
            const int most = headerBand.width / 2;
            const int headerShift = LeftShift(headerBefore, SettledRegion(headerBand), most);
            const int rowShift = LeftShift(rowBefore, SettledRegion(rowBand), most);
            EXPECT_EQ(headerShift, scrolled) << "the header is drawn moved by " << headerShift
                                             << " px (-1: not as it was, moved), the list is scrolled by "
                                             << scrolled;
            EXPECT_EQ(rowShift, scrolled) << "the rows are drawn moved by " << rowShift
                                          << " px (-1: not as they were, moved), the list is scrolled by "
                                          << scrolled;
            o.PressEscape();
        });
    }
}
