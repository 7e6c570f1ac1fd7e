// Quitting the help viewer (as the program does on its way out, and before it
// opens another book): the viewer's window is deleted later, queued as every
// top-level window is, and as it goes its help pane tells the controller it
// names that it has gone. That controller must still be there then; deleted
// with the quit, the pane's last word lands in freed memory and corrupts the
// heap (a crash on quit, some time later).
#include <wx/app.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/help_viewer.h"

namespace {

// The viewer's frame once it shows, else null.
wxHtmlHelpFrame* ShownViewerFrame() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* frame = dynamic_cast<wxHtmlHelpFrame*>(w);
        if (frame && frame->IsShown() && frame->GetTitle().StartsWith("Morvel Canopy Help")) return frame;
    }
    return nullptr;
}

class HelpQuitTest : public GuiTest {};

TEST_F(HelpQuitTest, TheViewersWindowGoesBeforeTheControllerItNames) {
    UseHtmlHelp();
    const struct {
        const char* how;
        bool otherBook;  // quit by asking for another book, else by the quit command
    } cases[] = {{"the quit command", false}, {"another book asked for", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WinHelp(nullptr, kHelpBook, HELP_CONTENTS, 0);
        wxHtmlHelpFrame* frame = nullptr;
        for (wxStopWatch waited; !frame && waited.Time() < 20000;) {
            PumpMessages(20);
            frame = ShownViewerFrame();
        }
        ASSERT_NE(frame, nullptr) << "the help viewer did not show";
        wxHtmlHelpWindow* pane = frame->GetHelpWindow();
        ASSERT_NE(pane, nullptr);
        wxHtmlHelpController* controller = pane->GetController();
        ASSERT_NE(controller, nullptr);

        // Asked for while the pane is being deleted: whether the controller it
        // names is still waiting its turn (queued, not yet deleted). Only the
        // pointer is compared, never followed.
        int asked = 0;
        bool controllerThere = false;
        pane->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == pane) {
                ++asked;
                controllerThere = wxTheApp->IsScheduledForDestruction(controller);
            }
            e.Skip();
        });
        if (c.otherBook) {
            // A book that cannot be read: the viewer of the first one quits,
            // and a message names the other.
            WinHelp(nullptr, (dir_ / "other.htb").string(), HELP_CONTENTS, 0);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("other.htb"), std::string::npos) << boxes[0].text;
            boxes.clear();
        } else {
            WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        }
        for (wxStopWatch waited; asked == 0 && waited.Time() < 5000;) PumpMessages(20);
        ASSERT_EQ(asked, 1) << "the viewer's window was not deleted";
        EXPECT_TRUE(controllerThere) << "the controller was deleted before the viewer's window, "
                                        "whose help pane then writes into it";
        PumpMessages(20);
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(controller)) << "the controller was never deleted";
    }
}

}  // namespace
