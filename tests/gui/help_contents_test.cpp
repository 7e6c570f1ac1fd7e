// The help viewer's contents as they show: however the help is asked for (the
// contents command, a page by its context, one the book does not hold), and
// also when the viewer is open with its book closed by the user, the book
// shows opened, every chapter with its pages.
#include <wx/html/helpwnd.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <string>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/help_viewer.h"

#include "res/resource_ids.h"

namespace {

// The viewer's contents once it shows, else null.
wxTreeCtrl* ShownContents() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* frame = dynamic_cast<wxTopLevelWindow*>(w);
        if (!frame || !frame->IsShown() || !frame->GetTitle().StartsWith("Morvel Canopy Help")) continue;
        if (auto* tree = dynamic_cast<wxTreeCtrl*>(wxWindow::FindWindowById(wxID_HTML_TREECTRL, w))) return tree;
    }
    return nullptr;
}

// The items of the contents that hold others and show closed, by name; how
// many items hold others goes to `parents`.
void ClosedItems(wxTreeCtrl* tree, const wxTreeItemId& item, std::string& closed, int& parents) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie)) {
        if (!tree->ItemHasChildren(child)) continue;
        ++parents;
        if (!tree->IsExpanded(child)) closed += " \"" + tree->GetItemText(child).utf8_string() + "\"";
        ClosedItems(tree, child, closed, parents);
    }
}

class HelpContentsTest : public GuiTest {
protected:
    void TearDown() override {
        WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        PumpMessages(20);
        GuiTest::TearDown();
    }
};

TEST_F(HelpContentsTest, TheBookShowsOpenedHoweverTheHelpIsAskedFor) {
    UseHtmlHelp();
    const struct {
        const char* how;
        UINT command;
        uintptr_t data;
        bool closedByTheUser;  // the viewer already open, its book closed
    } cases[] = {
        {"F1 (the contents command)", HELP_CONTENTS, 0, false},
        {"Help Contents (the contents page by its context)", HELP_CONTEXT, kHelpContents, false},
        {"the first start's page", HELP_CONTEXT, kHelpFirstRun, false},
        {"a dialog's Help", HELP_CONTEXT, kHelpPreferences, false},
        {"a context the book does not hold", HELP_CONTEXT, 4, false},
        {"F1 with the viewer open and its book closed", HELP_CONTENTS, 0, true},
        {"a dialog's Help with the viewer open and its book closed", HELP_CONTEXT, kHelpEffects, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WinHelp(nullptr, kHelpBook, HELP_QUIT, 0);
        PumpMessages(20);
        if (c.closedByTheUser) {
            WinHelp(nullptr, kHelpBook, HELP_CONTENTS, 0);
            PumpMessages(20);
            wxTreeCtrl* tree = ShownContents();
            ASSERT_NE(tree, nullptr) << "the help viewer did not show";
            tree->CollapseAllChildren(tree->GetRootItem());
            PumpMessages(20);
        }
        WinHelp(nullptr, kHelpBook, c.command, c.data);
        wxTreeCtrl* tree = nullptr;
        for (wxStopWatch waited; !tree && waited.Time() < 20000;) {
            PumpMessages(20);
            tree = ShownContents();
        }
        ASSERT_NE(tree, nullptr) << "the help viewer did not show";
        PumpMessages(20);
        std::string closed;
        int parents = 0;
        ClosedItems(tree, tree->GetRootItem(), closed, parents);
        EXPECT_GT(parents, 0) << "the contents hold no book";
        EXPECT_EQ(closed, "") << "the contents show these closed:" << closed;
    }
}

}  // namespace
