// Dialogs under real input on the virtual display: a click on an up-down
// arrow, or an arrow key in its buddy, is one step (told to the dialog before
// it happens, refusable); Enter, whatever control has the focus, runs a
// focused push button, else the default button, or ends the dialog as OK
// where there is none, unless the focused control takes the key itself (a
// multi-line edit); the About box, a picture with no control, ends on Enter
// and Escape too; Enter and Escape while an input method composes in a
// field end the composition, not the dialog; a click on a drop-down list's
// box opens the list below the box, from its first entry, no taller than its
// template allows.
#include <wx/choice.h>
#include <wx/window.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"
#include "tests/gui/real_input.h"
#include "tests/xvfb_screen.h"

#include "data/new_song_dlg.h"
#include "host/midi_mapper_dlg.h"
#include "platform/window/controls.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "shared/channel_map.h"
#include "shared/mixer.h"
#include "ui/about_dlg.h"
#include "ui/effects_dlg.h"
#include "ui/select_command_dlg.h"

namespace {

// The new-song dialog with its tempo up-down's notifications and its field's
// changes counted; a refusing one turns every step down.
class CountingNewSongDlg : public CNewSongDlg {
public:
    explicit CountingNewSongDlg(bool refuse) {
        OnNotifyEntry(UDN_DELTAPOS, IDC_NEW_TEMPO_SPIN, [this, refuse](NMHDR* hdr) -> LRESULT {
            const auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
            steps += nm->iDelta > 0 ? "+" : "-";
            seenPos.push_back(nm->iPos);
            // Refusing ends a runaway of steps, so that the test fails
            // instead of spinning for ever.
            return refuse || steps.size() > 20 ? 1 : 0;
        });
        OnControlEntry(EN_CHANGE, IDC_NEW_TEMPO, [this] { ++changes; });
    }
    std::string steps;
    std::vector<int> seenPos;
    int changes = 0;
};

class DialogInputTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
    }
};

// A drop-down list opened by a click on its box, as the screen shows it.
struct OpenedList {
    wxRect box;   // the closed box on the screen
    wxRect list;  // what changed above or below the box: the open list
    bool changedOnTheOtherSide = false;  // anything changed on the box's other side too
    int rowHeight = 0;                   // the chosen entry's highlight, from the list's top
    int firstRowTop = 0;                 // where that highlight starts
    bool firstRowHasText = false;
};

// The rectangle of the pixels that differ between two pictures within `area`.
wxRect ChangedArea(const ScreenShot& a, const ScreenShot& b, const wxRect& area) {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.y; y < area.GetBottom() + 1; ++y)
        for (int x = area.x; x < area.GetRight() + 1; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// Reads the open list off the screen: the columns around the box, above and
// below it, compared with the screen before the click; in the list, the
// first run of rows whose right edge (past any text) has a colour other
// than the list's own is the highlighted, chosen entry.
OpenedList ReadOpenedList(const ScreenShot& before, const ScreenShot& after, const wxRect& box) {
    OpenedList o;
    o.box = box;
    const int left = std::max(0, box.x - box.width), right = std::min(after.width, box.GetRight() + 1 + box.width);
    const wxRect above(left, 0, right - left, box.y);
    const wxRect below(left, box.GetBottom() + 1, right - left, after.height - box.GetBottom() - 1);
    const wxRect up = ChangedArea(before, after, above), down = ChangedArea(before, after, below);
    o.list = down.IsEmpty() ? up : down;
    o.changedOnTheOtherSide = !up.IsEmpty() && !down.IsEmpty();
    if (o.list.height < 3) return o;
    const int x = o.list.GetRight() - 4;
    std::map<uint32_t, int> counts;
    for (int y = o.list.y; y <= o.list.GetBottom(); ++y) ++counts[after.At(x, y)];
    const uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (int y = o.list.y; y <= o.list.GetBottom(); ++y) {
        const uint32_t c = after.At(x, y);
        if (c == background) continue;
        int end = y;
        while (end + 1 <= o.list.GetBottom() && after.At(x, end + 1) == c) ++end;
        if (end - y + 1 < 8) {  // a border line, not an entry
            y = end;
            continue;
        }
        o.firstRowTop = y;
        o.rowHeight = end - y + 1;
        for (int ty = y; ty <= end && !o.firstRowHasText; ++ty)
            for (int tx = o.list.x + 3; tx < x && !o.firstRowHasText; ++tx) o.firstRowHasText = after.At(tx, ty) != c;
        break;
    }
    return o;
}


// Clicks the middle of a drop-down list's box (the pointer coming from the
// screen's corner) and reads the list it opens off the screen, once the
// screen around the box has settled.
OpenedList ClickOpen(wxWindow* box) {
    EXPECT_EQ(std::system("xdotool mousemove 1279 1023"), 0);
    PumpMessages(300);
    const wxRect r = box->GetScreenRect();
    const ScreenShot before = ReadScreen();
    if (before.width <= 0) {
        ADD_FAILURE() << "no picture of the display";
        return {};
    }
    const std::string click = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                              std::to_string(r.y + r.height / 2) + " click 1";
    EXPECT_EQ(std::system(click.c_str()), 0);
    // The list is up once the screen around the box stops changing.
    ScreenShot after;
    for (int i = 0; i < 50; ++i) {
        PumpMessages(100);
        ScreenShot now = ReadScreen();
        const bool settled =
            !after.rgb.empty() && now.rgb == after.rgb && !ReadOpenedList(before, now, r).list.IsEmpty();
        after = std::move(now);
        if (settled) break;
    }
    return ReadOpenedList(before, after, r);
}


}  // namespace

// Each input is one step: the field shows the tempo after each, the dialog
// heard one notification per input with the position before it, and the
// field changed once per step taken. A refused step leaves the field as it
// was; at the top of the range a step up is still told, and changes nothing.
TEST_F(DialogInputTest, EachClickOrArrowKeyIsOneStep) {
    struct Case {
        const char* name;
        bool refuse;
        const char* start;  // typed into the field first; empty: as it opens (120)
        const char* inputs;  // u, d: a click on the up or down arrow; U, D: the Up or Down key in the field
        std::vector<std::string> shown;
        std::vector<int> seenPos;
        int changes;
    } cases[] = {
        {"clicks up, down", false, "", "ud", {"121", "120"}, {120, 121}, 2},
        {"refused clicks", true, "", "ud", {"120", "120"}, {120, 120}, 0},
        {"clicks at the top", false, "400", "uud", {"400", "400", "399"}, {400, 400, 400}, 3},
        {"arrow keys in the field", false, "", "UUD", {"121", "122", "121"}, {120, 121, 122}, 3},
        {"refused arrow keys", true, "", "DU", {"120", "120"}, {120, 120}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingNewSongDlg dlg(c.refuse);
        std::vector<std::string> shown;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            if (*c.start) d.SetDlgItemText(IDC_NEW_TEMPO, c.start);
            if (std::string(c.inputs).find_first_of("UD") != std::string::npos) d.FocusControl(IDC_NEW_TEMPO);
            for (const char* in = c.inputs; *in; ++in) {
                if (*in == 'u' || *in == 'd') ClickArrow(d, IDC_NEW_TEMPO_SPIN, *in == 'u');
                else Keys(*in == 'U' ? "Up" : "Down");
                shown.push_back(d.GetDlgItemText(IDC_NEW_TEMPO));
            }
            d.PressEscape();
        });
        dlg.DoModal();
        EXPECT_EQ(shown, c.shown);
        std::string steps;
        for (const char* in = c.inputs; *in; ++in) steps += *in == 'u' || *in == 'U' ? "+" : "-";
        EXPECT_EQ(dlg.steps, steps);
        EXPECT_EQ(dlg.seenPos, c.seenPos);
        EXPECT_EQ(dlg.changes, c.changes);
    }
}

TEST_F(DialogInputTest, EnterInTheCommandListEndsItAsOkWithTheRow) {
    for (const char* key : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(key);
        g_curCommand = 3;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            d.FocusControl(IDC_COMMAND_LIST);
            Keys("Down Down");
            Keys(key);
            EXPECT_TRUE(d.HasEnded());
            if (!d.HasEnded()) d.PressEscape();
        });
        CSelectCommandDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(g_curCommand, 5);
    }
}

// Space in a list only selects the row under the cursor: a list that ends
// its dialog on a double click (as Select sample's does) stays open. A real
// double click still reaches the dialog.
TEST_F(DialogInputTest, SpaceInAListIsNoDoubleClick) {
    class CountingDlg : public CSelectCommandDlg {
    public:
        CountingDlg() {
            OnControlEntry(LBN_DBLCLK, IDC_COMMAND_LIST, [this] { ++doubleClicks; });
        }
        int doubleClicks = 0;
    };
    g_curCommand = 3;
    int afterSpace = -1;
    bool openAfterSpace = false;
    CountingDlg dlg;
    dialogScripts.push_back([&](CDialog& d) {
        ShowForInput(d);
        d.FocusControl(IDC_COMMAND_LIST);
        Keys("Down space");
        openAfterSpace = !d.HasEnded();
        afterSpace = dlg.doubleClicks;
        const wxRect r = ToolkitOf(d.GetDlgItem(IDC_COMMAND_LIST))->GetScreenRect();
        const std::string cmd = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                                std::to_string(r.y + 10) + " click --repeat 2 --delay 60 1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        PumpMessages(300);
        if (!d.HasEnded()) d.PressEscape();
    });
    dlg.DoModal();
    EXPECT_TRUE(openAfterSpace);
    EXPECT_EQ(afterSpace, 0);
    EXPECT_EQ(dlg.doubleClicks, 1);
}

// The About box, a picture with no control to take the keys: Enter ends it
// as OK and Escape cancels it, as they end every other dialog.
TEST_F(DialogInputTest, EnterAndEscapeEndTheAboutBox) {
    const struct {
        const char* key;
        int result;
    } cases[] = {{"Return", IDOK}, {"KP_Enter", IDOK}, {"Escape", IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        bool ended = false;
        dialogScripts.push_back([&](CDialog& d) {
            // Its window has no title to find it by: given the keyboard by
            // its own X window.
            d.ShowWindow(SW_SHOW);
            PumpMessages(100);
            const unsigned long xid = native::XWindowOf(GTK_WINDOW(ToolkitOf(&d)->GetHandle()));
            ASSERT_NE(xid, 0u);
            ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(xid)).c_str()), 0);
            PumpMessages(100);
            Keys(c.key);
            ended = d.HasEnded();
            if (!ended) d.EndDialog(-2);
        });
        CAboutDlg dlg;
        const int result = dlg.DoModal();
        EXPECT_TRUE(ended) << c.key << " left the About box open";
        if (ended) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// Song information: Enter in the title runs "Close" (the edit taken); in the
// comment it starts a new line and the dialog stays open.
TEST_F(DialogInputTest, EnterInTheSongTitleClosesAndInTheCommentAddsALine) {
    g_songTitle = "Dawn";
    g_songComment = "N/A";
    bool openAfterEnterInComment = false;
    std::string comment;
    dialogScripts.push_back([&](CDialog& d) {
        ShowForInput(d);
        d.FocusControl(IDC_SONG_COMMENT);
        Keys("ctrl+End Return x");
        openAfterEnterInComment = !d.HasEnded();
        comment = d.GetDlgItemText(IDC_SONG_COMMENT);
        d.FocusControl(IDC_SONG_TITLE);
        Keys("End s Return");
        EXPECT_TRUE(d.HasEnded());
        if (!d.HasEnded()) d.PressEscape();
        else EXPECT_EQ(d.GetResult(), IDOK);
    });
    EXPECT_TRUE(session_->frame->ExecuteCommand(ID_FILE_SONG_INFO));
    EXPECT_TRUE(openAfterEnterInComment);
    EXPECT_EQ(comment, "N/A\nx");
    EXPECT_EQ(g_songTitle, "Dawns");
    EXPECT_EQ(g_songComment, "N/A\r\nx");
}

// What a single-line field shows, the text an input method composes in it
// included (the field's text holds only what was put in it).
std::string ShownInField(CDialog& d, int id) {
    GtkWidget* field = ToolkitOf(d.GetDlgItem(id))->GetHandle();
    return pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(field)));
}

// The text an input method composes in a field, as the field's toolkit
// widget tells it (empty once it is committed or dropped).
class PreeditWatch {
public:
    explicit PreeditWatch(wxWindow* field) : widget_(field->GetConnectWidget()) {
        handler_ = g_signal_connect(widget_, "preedit-changed", G_CALLBACK(Changed), &preedit_);
    }
    ~PreeditWatch() { g_signal_handler_disconnect(widget_, handler_); }
    const std::string& Preedit() const { return preedit_; }

private:
    static void Changed(GtkWidget*, const char* preedit, gpointer out) {
        *static_cast<std::string*>(out) = preedit != nullptr ? preedit : "";
    }
    GtkWidget* widget_;
    gulong handler_ = 0;
    std::string preedit_;
};

// While an input method composes in a field (GTK's own simple one here:
// Ctrl+Shift+U and hex digits), Enter and Escape end the composition in the
// field: Enter puts the composed letter in, Escape drops it. Either way the
// dialog stays open and the field keeps what was typed before; the next
// Enter runs "Close", the next Escape cancels (the song keeps its texts).
TEST_F(DialogInputTest, EnterOrEscapeEndsAFieldsCompositionBeforeTheDialog) {
    const struct {
        const char* name;
        int id;
        const char* typed;  // before the composition
        const char* key;    // pressed twice
        const char* field;  // the field after the first
        int result;         // the dialog's after the second
        const char* title;  // the song's texts then
        const char* comment;
    } cases[] = {
        {"Enter in the title", IDC_SONG_TITLE, "End s", "Return", "Dawns\xc3\xa9", IDOK, "Dawns\xc3\xa9", "N/A"},
        {"Escape in the title", IDC_SONG_TITLE, "End s", "Escape", "Dawns", IDCANCEL, "Dawn", "N/A"},
        {"Escape in the comment", IDC_SONG_COMMENT, "ctrl+End s", "Escape", "N/As", IDCANCEL, "Dawn", "N/A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_songTitle = "Dawn";
        g_songComment = "N/A";
        const bool oneLine = c.id == IDC_SONG_TITLE;
        bool openAfterFirstKey = false;
        std::string composing, composingAfter = "?", shownComposing, field, shown;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            d.FocusControl(c.id);
            PumpMessages(50);
            const PreeditWatch watch(ToolkitOf(d.GetDlgItem(c.id)));
            Keys(std::string(c.typed) + " ctrl+shift+u e 9");
            composing = watch.Preedit();
            if (oneLine) shownComposing = ShownInField(d, c.id);
            Keys(c.key);
            openAfterFirstKey = !d.HasEnded();
            if (!openAfterFirstKey) return;
            composingAfter = watch.Preedit();
            field = d.GetDlgItemText(c.id);
            if (oneLine) shown = ShownInField(d, c.id);
            Keys(c.key);
            EXPECT_TRUE(d.HasEnded()) << "the second key left the dialog open";
            if (!d.HasEnded()) d.PressEscape();
            else EXPECT_EQ(d.GetResult(), c.result);
        });
        EXPECT_TRUE(session_->frame->ExecuteCommand(ID_FILE_SONG_INFO));
        ASSERT_EQ(composing, "ue9") << "no composition under way";
        if (oneLine) {
            EXPECT_EQ(shownComposing, "Dawnsue9");
        }
        EXPECT_TRUE(openAfterFirstKey) << "the key ended the dialog instead of the composition";
        EXPECT_EQ(composingAfter, "") << "the key left the composition under way";
        EXPECT_EQ(field, c.field);
        if (oneLine) {
            EXPECT_EQ(shown, c.field) << "the field still shows a composition";
        }
        EXPECT_EQ(g_songTitle, c.title);
        EXPECT_EQ(g_songComment, c.comment);
    }
}

// Enter in the MIDI mapper by the control with the focus: from a field or a
// drop-down list it runs "Close", the default button; a push button with the
// focus is clicked itself.
TEST_F(DialogInputTest, EnterRunsTheFocusedPushButtonOrElseTheDefaultOne) {
    const struct {
        const char* name;
        int focus;
        bool ends;
        std::vector<std::string> helps;
    } cases[] = {
        {"voices field", IDC_MAPPER_VOICES_1, true, {}},
        {"sound list", IDC_MAPPER_SOUND_1, true, {}},
        {"Help", IDC_MAPPER_HELP, false, {"help 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        bool ended = false;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            d.FocusControl(c.focus);
            PumpMessages(50);
            Keys("Return");
            ended = d.HasEnded();
            if (!ended) d.PressEscape();
            else EXPECT_EQ(d.GetResult(), IDOK);
        });
        EXPECT_TRUE(session_->frame->ExecuteCommand(ID_OPTIONS_MIDI_MAPPER));
        EXPECT_EQ(ended, c.ends);
        std::vector<std::string> helps;
        for (const std::string& t : trace)
            if (t.rfind("help ", 0) == 0) helps.push_back(t);
        EXPECT_EQ(helps, c.helps);
    }
}

// A click on a drop-down list's box opens the list below the box (above it
// only where the screen has no room below), nothing on the box's other side
// changing; its first entry, the chosen one here, is its top row; it shows
// all its entries, or as many as the template's open height holds below the
// box, a line of the dialog font (8 units) an entry, and scrolls the rest.
TEST_F(DialogInputTest, ADropDownListOpensFromItsBoxWithItsFirstEntryOnTop) {
    const struct {
        const char* name;
        bool effects;  // the effects dialog's unit 1 type, else the MIDI mapper
        int id;
        int entries;
        bool nearTheFoot;  // the dialog moved down until the list has no room below the box
    } cases[] = {
        {"100 instruments", false, IDC_MAPPER_SOUND_1, 100, false},
        {"100 instruments at the screen's foot", false, IDC_MAPPER_SOUND_1 + 15, 100, true},
        {"12 effect types", true, IDC_FX1_TYPE, 12, false},
    };
    for (int c = 0; c < kMidiChannels; ++c) {
        g_channelSound[c] = 0;  // "Use Program Change", the first entry
        g_channelPolyphony[c] = 1;
    }
    g_effectSettings.fxType[0] = 0;  // "Off", the first entry
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedList o;
        int templateHeight = 0, count = 0;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            wxWindow* box = ToolkitOf(d.GetDlgItem(c.id));
            if (c.nearTheFoot) {
                wxWindow* dlg = ToolkitOf(&d);
                const int footRoom = box->GetScreenRect().height * 2;
                dlg->Move(dlg->GetPosition() +
                          wxPoint(0, wxGetDisplaySize().y - footRoom - box->GetScreenRect().GetBottom()));
            }
            d.FocusControl(c.id);
            for (const ControlResource& r : FindDialogResource(d.GetTemplateId())->controls)
                if (r.id == c.id) templateHeight = r.cy;
            if (auto* choice = dynamic_cast<wxChoice*>(box)) count = int(choice->GetCount());
            o = ClickOpen(box);
            Keys("Escape");  // closes the list
            d.PressEscape();
        });
        if (c.effects) {
            CEffectsDlg dlg;
            dlg.DoModal();
        } else {
            EXPECT_TRUE(session_->frame->ExecuteCommand(ID_OPTIONS_MIDI_MAPPER));
        }
        ASSERT_EQ(count, c.entries);
        ASSERT_FALSE(o.list.IsEmpty());
        EXPECT_FALSE(o.changedOnTheOtherSide);
        // Against the box: below it, or above it at the foot; never over it.
        if (c.nearTheFoot) EXPECT_EQ(o.list.GetBottom() + 1, o.box.y);
        else EXPECT_EQ(o.list.y, o.box.GetBottom() + 1);
        EXPECT_EQ(o.list.x, o.box.x);
        EXPECT_GE(o.list.width, o.box.width);
        // The first entry on top: only the list's edge (and its idle upward
        // scroll arrow, when it scrolls) above it, less than an entry.
        ASSERT_GT(o.rowHeight, 0);
        EXPECT_TRUE(o.firstRowHasText);
        EXPECT_LT(o.firstRowTop - o.list.y, o.rowHeight);
        // All entries, or as many as the template's open height holds.
        const int shown = std::min(c.entries, (DialogUnitsToPixelsY(templateHeight) - o.box.height) /
                                                  DialogUnitsToPixelsY(8));
        EXPECT_GE(o.list.height, shown * o.rowHeight);
        EXPECT_LT(o.list.height, (shown + 1) * o.rowHeight);
    }
}

// An entry of the open list is chosen by a click on it, or by the arrow keys
// and Enter in the list that Space opened from the focused box, and the
// dialog hears of the choice; the list opens as often as asked, its entries
// all there each time.
TEST_F(DialogInputTest, AnEntryOfTheOpenListIsChosenByAClickOrByTheKeys) {
    const struct {
        const char* name;
        bool click;  // else the keys
        int chosen;
    } cases[] = {
        {"a click on the fourth entry", true, 3},
        {"Space, Down twice, Enter", false, 2},
    };
    for (int c = 0; c < kMidiChannels; ++c) g_channelPolyphony[c] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_channelSound[0] = 0;  // "Use Program Change", the first entry
        int shownTwice = 0, canShow = 0, selected = -1;
        dialogScripts.push_back([&](CDialog& d) {
            ShowForInput(d);
            auto* box = dynamic_cast<wxChoice*>(ToolkitOf(d.GetDlgItem(IDC_MAPPER_SOUND_1)));
            ASSERT_NE(box, nullptr);
            // Each list opened and closed once first: the second opening is
            // the one used.
            if (c.click) {
                OpenedList o = ClickOpen(box);
                Keys("Escape");
                o = ClickOpen(box);
                ASSERT_GT(o.rowHeight, 0) << "no list opened";
                shownTwice = o.list.height / o.rowHeight;
                // As many entries as the template's open height holds below
                // the box, a line of the dialog font (8 units) an entry.
                for (const ControlResource& r : FindDialogResource(d.GetTemplateId())->controls)
                    if (r.id == IDC_MAPPER_SOUND_1)
                        canShow = (DialogUnitsToPixelsY(r.cy) - o.box.height) / DialogUnitsToPixelsY(8);
                const std::string click = "xdotool mousemove " + std::to_string(o.list.x + o.list.width / 2) +
                                          " " + std::to_string(o.firstRowTop + c.chosen * o.rowHeight +
                                                               o.rowHeight / 2) +
                                          " click 1";
                ASSERT_EQ(std::system(click.c_str()), 0);
                PumpMessages(300);
            } else {
                d.FocusControl(IDC_MAPPER_SOUND_1);
                Keys("space");
                Keys("Escape");
                Keys("space");
                Keys("Down Down Return");
            }
            selected = box->GetSelection();
            d.PressEscape();
        });
        EXPECT_TRUE(session_->frame->ExecuteCommand(ID_OPTIONS_MIDI_MAPPER));
        if (c.click) {
            EXPECT_GT(canShow, 1);
            EXPECT_EQ(shownTwice, canShow) << "the list opened again showed " << shownTwice << " entries";
        }
        EXPECT_EQ(selected, c.chosen);
        EXPECT_EQ(int32_t(g_channelSound[0]), c.chosen) << "the dialog did not hear of the choice";
    }
}
