// The select-command dialog on the virtual display: its rows as the display
// shows them, the descriptions after the tabs in one column at the list's
// tab stop (or past the widest text before the tabs), every row whole, the
// row selected on entry (the extended commands included), the row selected
// last returned however the dialog closes, and its place and size beside the
// grid cursor in both layouts.
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/window.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"
#include "tests/xvfb_screen.h"

#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "ui/select_command_dlg.h"

namespace {

// Where the list's tree view drew a row on the screen; empty while the row is
// not wholly in view.
wxRect RowOnScreen(wxListBox* list, int row) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(list->m_treeview, 0);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area{};
    gtk_tree_view_get_background_area(list->m_treeview, path, column, &area);
    gtk_tree_path_free(path);
    GdkWindow* bin = gtk_tree_view_get_bin_window(list->m_treeview);
    int x = 0, y = 0;
    gdk_window_get_origin(bin, &x, &y);
    if (area.y < 0 || area.y + area.height > gdk_window_get_height(bin)) return {};
    return {x + area.x, y + area.y, area.width, area.height};
}

// A row's height (all are alike).
int RowHeight(wxListBox* list) {
    GtkTreePath* path = gtk_tree_path_new_first();
    GdkRectangle area{};
    gtk_tree_view_get_background_area(list->m_treeview, path, gtk_tree_view_get_column(list->m_treeview, 0), &area);
    gtk_tree_path_free(path);
    return area.height;
}

// The height of the rows' visible part.
int VisibleHeight(wxListBox* list) { return gdk_window_get_height(gtk_tree_view_get_bin_window(list->m_treeview)); }

// The screen column just right of the rows' visible part.
int VisibleRight(wxListBox* list) {
    GdkWindow* bin = gtk_tree_view_get_bin_window(list->m_treeview);
    int x = 0, y = 0;
    gdk_window_get_origin(bin, &x, &y);
    return x + gdk_window_get_width(bin);
}

// The screen once the toolkit has done what it was asked to: two pictures in
// a row alike where `where` says, and `where` the same for both (a list
// scrolls a moment after it is asked to). Gives the picture and the place.
template <class Where>
std::pair<ScreenShot, wxRect> SettledScreen(Where where) {
    ScreenShot before = ReadScreen();
    wxRect place = where();
    for (int i = 0; i < 100; ++i) {
        PumpMessages(20);
        ScreenShot now = ReadScreen();
        const wxRect r = where();
        if (now.width > 0 && before.width == now.width && r == place && !r.IsEmpty() &&
            ChangedPixels(before, now, r.x, r.y, r.width, r.height) == 0)
            return {now, r};
        before = std::move(now);
        place = r;
    }
    return {before, place};
}

inline int Luma(uint32_t rgb) { return (((rgb >> 16) & 0xff) * 3 + ((rgb >> 8) & 0xff) * 6 + (rgb & 0xff)) / 10; }

// Text drawn in a band: which of its pixel columns are dark, a pixel being
// dark when nearer to the darkest pixel of the band than to its background
// (so that a text colour other than black counts as black does).
struct InkColumns {
    std::vector<bool> dark;
    // The first dark column from `from` on; -1 when there is none.
    int FirstDark(int from) const {
        for (int x = std::max(from, 0); x < int(dark.size()); ++x)
            if (dark[size_t(x)]) return x;
        return -1;
    }
    // The first dark column after the widest gap of light columns between
    // ink at or after `from`; -1 when there is no gap.
    int FirstDarkAfterWidestGap(int from) const {
        int light = 0, widest = 0, after = -1;
        for (int x = FirstDark(from); x >= 0 && x < int(dark.size()); ++x) {
            if (!dark[size_t(x)]) ++light;
            else {
                if (light > widest) widest = light, after = x;
                light = 0;
            }
        }
        return after;
    }
    // The first dark column after a gap of at least `gap` light columns that
    // follows ink at or after `from`; -1 when there is none.
    int FirstDarkAfterGap(int from, int gap) const {
        int light = 0;
        for (int x = FirstDark(from); x >= 0 && x < int(dark.size()); ++x) {
            if (!dark[size_t(x)]) ++light;
            else if (light >= gap) return x;
            else light = 0;
        }
        return -1;
    }
};

template <class PixelAt>
InkColumns ColumnsOf(int width, int height, PixelAt at) {
    int darkest = 255, lightest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            darkest = std::min(darkest, Luma(at(x, y)));
            lightest = std::max(lightest, Luma(at(x, y)));
        }
    InkColumns ink;
    ink.dark.assign(size_t(width), false);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (2 * Luma(at(x, y)) < darkest + lightest) ink.dark[size_t(x)] = true;
    return ink;
}

// How far right of where a text is drawn its first dark pixel column lies,
// drawn by the toolkit in `font`, dark on white.
int InkOffset(const wxFont& font, const wxString& text) {
    constexpr int kMargin = 10;
    wxMemoryDC measure;
    measure.SetFont(font);
    const wxSize extent = measure.GetTextExtent(text);
    wxBitmap bitmap(extent.x + 2 * kMargin, extent.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, kMargin, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    const InkColumns ink = ColumnsOf(image.GetWidth(), image.GetHeight(), [&](int x, int y) {
        return uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
    });
    const int first = ink.FirstDark(0);
    return first < 0 ? -1 : first - kMargin;
}

class SelectCommandTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        songFiles["_default_.mcs"] = DocIoResult::Ok;
        session_ = std::make_unique<Session>(ProfilePath());
        ASSERT_NE(session_->view, nullptr);
        g_cursorColumn = 0;
        g_largeLayout = 0;
    }
    void TearDown() override {
        g_largeLayout = 0;
        g_cursorColumn = 0;
        session_.reset();
        GuiTest::TearDown();
    }
    // Runs the dialog with one script; returns how it ended.
    int Run(std::function<void(CSelectCommandDlg&)> script) {
        dialogScripts.push_back([script](CDialog& d) { script(dynamic_cast<CSelectCommandDlg&>(d)); });
        CSelectCommandDlg dlg;
        return dlg.DoModal();
    }
    std::unique_ptr<Session> session_;
};

// At every desktop font (the test runs at 8 to 12 points): the descriptions
// after the tabs stand in one column, at the list's first default stop where
// every row's text before its tab ends before that stop, else just past the
// widest such text; the extended commands' descriptions, which follow two
// blanks instead of a tab, start within two blanks of that column; every row
// reads whole, clear of the scroll bar; and the list shows whole rows only.
TEST_F(SelectCommandTest, TheDescriptionsStandInOneColumnAndReadWhole) {
    g_curCommand = 0;  // the selected row, drawn light on dark, has no tab
    Run([&](CSelectCommandDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "Select command");
        ASSERT_EQ(d.m_commandList.GetCount(), kCommandListRows);
        // The rows keep their tabs; only the drawing expands them.
        EXPECT_EQ(d.m_commandList.GetText(0), " No command");
        EXPECT_EQ(d.m_commandList.GetText(9), " cmd. 'F' \t    Set filter cutoff mod.value");
        EXPECT_EQ(d.m_commandList.GetText(17), " cmd. 'X03'  Retrigger User Envelope");

        ToolkitOf(&d)->Show();
        auto* list = dynamic_cast<wxListBox*>(ToolkitOf(d.GetDlgItem(IDC_COMMAND_LIST)));
        ASSERT_NE(list, nullptr);
        const wxFont font = list->GetFont();
        // The default stops: every 32 dialog units, 8 average characters.
        const int stop = DialogUnitsToPixelsX(32);
        // The widest text before a tab, and where the column must start.
        int widest = 0;
        for (const char* text : kCommandListTexts)
            if (const char* tab = std::strchr(text, '\t'))
                widest = std::max(widest, list->GetTextExtent(wxString::FromUTF8(text, size_t(tab - text))).x);
        const int blank = list->GetTextExtent(" ").x;
        // Every row but the first begins " cmd. '": its text starts where the
        // first dark pixel lies, less the ink offset of those letters.
        const int cmdInk = InkOffset(font, " cmd. '");
        // Within " cmd. 'T' " no gap is as wide as the four blanks that
        // begin each description.
        const int gap = list->GetTextExtent("    ").x;
        std::set<int> columns;
        std::map<int, int> extended;  // row -> where its description starts
        for (int row = 1; row < kCommandListRows; ++row) {
            const std::string text = kCommandListTexts[row];
            SCOPED_TRACE(testing::Message() << "row " << row << ": " << text);
            list->SetFirstItem(row);
            const auto [screen, band] = SettledScreen([&] { return RowOnScreen(list, row); });
            ASSERT_FALSE(band.IsEmpty()) << "row not in view";
            ASSERT_GT(screen.width, 0) << "no picture of the display";
            const InkColumns ink = ColumnsOf(band.width, band.height,
                                             [&](int x, int y) { return screen.At(band.x + x, band.y + y); });
            // The whole row shows, clear of the scroll bar.
            int last = int(ink.dark.size()) - 1;
            while (last >= 0 && !ink.dark[size_t(last)]) --last;
            EXPECT_LE(band.x + last, VisibleRight(list) - 16) << "row cut";
            const int first = ink.FirstDark(0);
            ASSERT_GE(first, 0);
            const int textStart = first - cmdInk;
            const size_t tab = text.find('\t');
            if (tab == std::string::npos) {
                // The extended commands: the description after two blanks,
                // the widest gap of the row.
                const int description = ink.FirstDarkAfterWidestGap(first);
                ASSERT_GT(description, first);
                const std::string words = text.substr(text.find("'  ") + 3);
                extended[row] = description - InkOffset(font, wxString::FromUTF8(words)) - textStart;
                continue;
            }
            const int description = ink.FirstDarkAfterGap(first, gap);
            ASSERT_GT(description, first);
            const int column = description - InkOffset(font, wxString::FromUTF8(text.substr(tab + 1)));
            // (The text after the tab begins with four blanks.)
            if (widest < stop) {
                EXPECT_EQ(column - textStart, stop)
                    << "the description starts " << column - textStart << " px after the row's text, the stop is "
                    << stop;
            } else {
                EXPECT_GE(column - textStart, widest) << "the text before the tab is " << widest << " px wide";
                EXPECT_LE(column - textStart, widest + 1) << "the text before the tab is " << widest << " px wide";
            }
            columns.insert(column - textStart);
        }
        ASSERT_EQ(columns.size(), 1u) << "the descriptions start at " << columns.size() << " places";
        // The words of the others' descriptions, after their four blanks.
        const int words = *columns.begin() + gap;
        for (const auto& [row, start] : extended)
            EXPECT_LE(std::abs(start - words), 2 * blank)
                << "row " << row << ": the description's words start at " << start << " px, the others' at "
                << words;
        // Whole rows: the rows' part of the list is a whole number of rows.
        const int rowHeight = RowHeight(list);
        ASSERT_GT(rowHeight, 0);
        EXPECT_EQ(VisibleHeight(list) % rowHeight, 0)
            << "the list shows " << VisibleHeight(list) << " px of rows " << rowHeight << " px tall";
        d.PressEscape();
    });
}

// Where a row's description after its tab starts, in pixels from the start
// of the row's text as the display shows it; -1 where it cannot be seen.
int DescriptionColumn(wxListBox* list, int row) {
    const std::string text = list->GetString(unsigned(row)).utf8_string();
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) return -1;
    list->SetFirstItem(row);
    const auto [screen, band] = SettledScreen([&] { return RowOnScreen(list, row); });
    if (band.IsEmpty() || screen.width <= 0) return -1;
    const InkColumns ink =
        ColumnsOf(band.width, band.height, [&](int x, int y) { return screen.At(band.x + x, band.y + y); });
    const wxFont font = list->GetFont();
    const int first = ink.FirstDark(0);
    const int description = ink.FirstDarkAfterGap(first, list->GetTextExtent("    ").x);
    if (first < 0 || description < 0) return -1;
    return description - InkOffset(font, wxString::FromUTF8(text.substr(tab + 1))) -
           (first - InkOffset(font, wxString::FromUTF8(text.substr(0, tab))));
}

// A row whose text changes in place, the number of rows staying, moves the
// column of every row's description past its wider text.
TEST_F(SelectCommandTest, ARowWrittenInPlaceMovesTheColumn) {
    g_curCommand = 0;
    Run([&](CSelectCommandDlg& d) {
        ToolkitOf(&d)->Show();
        auto* list = dynamic_cast<wxListBox*>(ToolkitOf(d.GetDlgItem(IDC_COMMAND_LIST)));
        ASSERT_NE(list, nullptr);
        const int before = DescriptionColumn(list, 10);
        ASSERT_GT(before, 0);
        const std::string wide = " cmd. 'F' the filter's cutoff";
        list->SetString(9, wxString::FromUTF8(wide + "\t    Set filter cutoff mod.value"));
        const int widest = list->GetTextExtent(wxString::FromUTF8(wide)).x;
        ASSERT_GT(widest, before) << "the written text is not wider than the column";
        const int after = DescriptionColumn(list, 10);
        EXPECT_GE(after, widest) << "row 10's description starts " << after << " px after its text, row 9's text "
                                 << "before its tab is " << widest << " px wide";
        EXPECT_LE(after, widest + 1);
        d.PressEscape();
    });
}

TEST_F(SelectCommandTest, TheRowSelectedLastIsReturnedHoweverItCloses) {
    const struct {
        const char* name;
        int32_t entry;
        int selectedOnEntry;
        int chosen;  // -1: none
        bool enter;
        int result;
        int32_t exit;
    } cases[] = {
        {"command F, Escape at once", 9, 9, -1, false, IDCANCEL, 9},
        {"X02 opens on row 16, row 3 chosen, Escape", 258, 16, 3, false, IDCANCEL, 3},
        {"X01 opens on row 15", 257, 15, -1, true, IDOK, 15},
        {"X03, row 12 chosen, Enter", 259, 17, 12, true, IDOK, 12},
        {"no command", 0, 0, -1, true, IDOK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_curCommand = c.entry;
        const int result = Run([&](CSelectCommandDlg& d) {
            EXPECT_EQ(d.m_commandList.GetCurSel(), c.selectedOnEntry);
            if (c.chosen >= 0) d.ChooseListRow(IDC_COMMAND_LIST, c.chosen);
            if (c.enter) d.PressEnter();
            else d.PressEscape();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_curCommand, c.exit);
    }
}

TEST_F(SelectCommandTest, ItOpensBesideTheCursorColumn) {
    CRect view;
    session_->view->GetWindowRect(&view);  // the view fills the frame's client area from its origin
    const struct {
        uint32_t column;
        int32_t large;
        int dx, dy;
    } cases[] = {{0, 0, 16, 200}, {48, 0, 352, 200}, {0, 1, 16, 224}, {48, 1, 352, 224}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " large " << c.large);
        g_cursorColumn = c.column;
        g_largeLayout = c.large;
        g_curCommand = 1;
        Run([&](CSelectCommandDlg& d) {
            CRect r;
            d.GetWindowRect(&r);
            EXPECT_EQ(r.left - view.left, c.dx);
            EXPECT_EQ(r.top - view.top, c.dy);
            // 286 x 160 pixels, or the template's size in the dialog font
            // (with the window's frame) where that is larger; down, the
            // nearest height that holds the list's whole rows (within half a
            // row of that).
            const CRect created = r;
            CRect client;
            d.GetClientRect(&client);
            const DialogResource* res = FindDialogResource(IDD_SELECT_COMMAND);
            ASSERT_NE(res, nullptr);
            const int frameX = r.Width() - client.Width(), frameY = r.Height() - client.Height();
            EXPECT_EQ(r.Width(), std::max(286, DialogUnitsToPixelsX(res->cx) + frameX))
                << "template " << res->cx << " units, frame " << frameX;
            // The toolkit keeps that size when the window shows.
            ToolkitOf(&d)->Show();
            PumpMessages(40);
            d.GetWindowRect(&r);
            EXPECT_EQ(r.right - r.left, created.right - created.left);
            EXPECT_EQ(r.bottom - r.top, created.bottom - created.top);
            auto* list = dynamic_cast<wxListBox*>(ToolkitOf(d.GetDlgItem(IDC_COMMAND_LIST)));
            ASSERT_NE(list, nullptr);
            const int asked = std::max(160, DialogUnitsToPixelsY(res->cy) + frameY);
            EXPECT_LE(std::abs(created.Height() - asked), RowHeight(list) / 2)
                << "template " << res->cy << " units, frame " << frameY << ", rows " << RowHeight(list) << " px";
            d.PressEscape();
        });
    }
}

// At every desktop font the list fills the dialog, however large the dialog
// is made beside the cursor: its right and bottom edges keep the template's
// margins to the client area's, with its whole rows (a pixel either way for
// rounding), and no empty band is left below or beside it. Measured where
// the toolkit placed the list.
TEST_F(SelectCommandTest, TheListFillsTheDialogAtEveryFont) {
    const DialogResource* res = FindDialogResource(IDD_SELECT_COMMAND);
    ASSERT_NE(res, nullptr);
    const ControlResource* listRes = nullptr;
    for (const ControlResource& c : res->controls)
        if (c.id == IDC_COMMAND_LIST) listRes = &c;
    ASSERT_NE(listRes, nullptr);
    const int marginRight = DialogUnitsToPixelsX(res->cx - (listRes->x + listRes->cx));
    const int marginBottom = DialogUnitsToPixelsY(res->cy - (listRes->y + listRes->cy));
    g_curCommand = 1;
    Run([&](CSelectCommandDlg& d) {
        wxWindow* dialog = ToolkitOf(&d);
        dialog->Show();
        PumpMessages(40);
        auto* list = dynamic_cast<wxListBox*>(ToolkitOf(d.GetDlgItem(IDC_COMMAND_LIST)));
        ASSERT_NE(list, nullptr);
        GtkWidget* client = dialog->m_wxwindow;
        ASSERT_NE(client, nullptr);
        int x = 0, y = 0;
        ASSERT_TRUE(gtk_widget_translate_coordinates(list->GetHandle(), client, 0, 0, &x, &y));
        const int right = gtk_widget_get_allocated_width(client) - (x + gtk_widget_get_allocated_width(list->GetHandle()));
        const int bottom =
            gtk_widget_get_allocated_height(client) - (y + gtk_widget_get_allocated_height(list->GetHandle()));
        const int row = RowHeight(list);
        ASSERT_GT(row, 0);
        std::ostringstream where;
        where << "the list at (" << x << ", " << y << ") in a client area "
              << gtk_widget_get_allocated_width(client) << " x " << gtk_widget_get_allocated_height(client)
              << ": " << right << " px right of it (the template's margin " << marginRight << "), " << bottom
              << " px below it (the template's margin " << marginBottom << ", rows " << row << " px)";
        EXPECT_GE(right, marginRight - 1) << where.str();
        EXPECT_LE(right, marginRight + 1) << "an empty band beside the list: " << where.str();
        EXPECT_GE(bottom, marginBottom - 1) << where.str();
        EXPECT_LE(bottom, marginBottom + 1) << "an empty band below the list: " << where.str();
        d.PressEscape();
    });
}

}  // namespace
