// The MIDI controllers page lists the factory assignment as the program has
// it: every knob and mixer setting once, with the controller number that
// moves it and the name the program gives it, read off the page's table as a
// reader reads it; the shipped page is what its generator makes. The names
// are the dialog's own: each custom row's label is its knob's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/midi_controllers.h"
#include "tests/data/file_fixture.h"
#include "tests/help/help_page.h"

namespace {

using help_page::PlainText;
using help_page::ReadPage;

// The table's rows as "number|name", in the page's order: each <TR> whose
// cells (<TD>) read as a number and a name.
std::vector<std::string> TableRows(const std::string& html) {
    std::vector<std::string> rows;
    for (size_t tr = html.find("<TR>"); tr != std::string::npos; tr = html.find("<TR>", tr + 4)) {
        const size_t end = html.find("</TR>", tr);
        const std::string row = html.substr(tr, end == std::string::npos ? std::string::npos : end - tr);
        std::vector<std::string> cells;
        for (size_t td = row.find("<TD>"); td != std::string::npos; td = row.find("<TD>", td + 4)) {
            const size_t close = row.find("</TD>", td);
            const size_t length = close == std::string::npos ? std::string::npos : close - td - 4;
            cells.push_back(PlainText(row.substr(td + 4, length)));
        }
        if (cells.size() == 2) rows.push_back(cells[0] + "|" + cells[1]);
    }
    return rows;
}

TEST(ControllersPageTest, TheTableListsEveryKnobWithItsFactoryController) {
    const std::string page = ReadPage("midi_controllers.htm");
    ASSERT_FALSE(page.empty());
    const std::vector<std::string> rows = TableRows(page);
    std::vector<std::string> expected;
    std::map<int, std::string> byNumber;
    for (int p = 0; p < kControllerKnobs; ++p) byNumber[g_factoryControllerMap[p]] = g_controllerKnobNames[p];
    for (const auto& [number, name] : byNumber) expected.push_back(std::to_string(number) + "|" + name);
    ASSERT_EQ(byNumber.size(), size_t(kControllerKnobs)) << "two knobs share a factory controller";
    ASSERT_EQ(rows.size(), expected.size()) << "rows in the page's table, one a knob";
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1 << " of the page's table (controller|knob), in controller "
                                        << "order: not the program's factory assignment";

    // The example a user looks for, and what the dialog shows in factory mode.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "37|FILTER Cutoff"), rows.end());
    const std::string text = PlainText(page);
    EXPECT_EQ(text.find("lists the knobs with their controller numbers"), std::string::npos)
        << "the dialog shows the custom numbers, not the factory ones";
    EXPECT_NE(text.find("greyed"), std::string::npos) << "the page does not say the custom numbers show greyed";
}

TEST(ControllersPageTest, EveryKnobHasANameOfItsOwnAndTheCustomRowsAreNamedAsTheirKnobs) {
    std::set<std::string> names;
    for (int p = 0; p < kControllerKnobs; ++p) {
        ASSERT_NE(g_controllerKnobNames[p], nullptr) << p;
        EXPECT_TRUE(names.insert(g_controllerKnobNames[p]).second) << "knob " << p << ": " << g_controllerKnobNames[p];
    }
    for (int r = 0; r < kCustomControllers; ++r)
        EXPECT_STREQ(g_controllerKnobNames[g_customControllerKnob[r]], g_customControllerNames[r])
            << "custom row " << r;
}

TEST(ControllersPageTest, TheShippedPageIsWhatItsGeneratorMakes) {
    const std::string made = file_fixture::TempPath("midi_controllers.htm");
    ASSERT_EQ(std::system((std::string(MC_TOOLS_DIR) + "/make_controllers_page " + made).c_str()), 0);
    const file_fixture::Bytes page = file_fixture::ReadFileBytes(made);
    const std::string shipped = ReadPage("midi_controllers.htm");
    EXPECT_EQ(std::string(page.begin(), page.end()), shipped)
        << "res/help/midi_controllers.htm is out of date: run build/tools/make_controllers_page "
           "res/help/midi_controllers.htm";
}

}  // namespace
