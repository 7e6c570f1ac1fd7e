// Every dialog template as the toolkit really lays it out, at the desktop
// font the run was started with (the ctest entries gui_dialog_layout_<N>pt
// run it at 8 to 12 points): each dialog opened through its own class (or on
// its bare template where opening would start work), shown, and its real
// widgets measured. Every visible control has a size and lies in the client
// area; no two overlap, except a group box and what it holds; every text of a
// label, group box, check box, radio button and push button shows whole where
// the toolkit puts its label, and so does every heading and cell of a list
// view; no control gets less than the toolkit's least size; a closed
// drop-down list is about two lines high and every entry of its list reads
// whole in it (an entry longer than the box may grow to reads whole in the
// opened list); the field an up-down sits on shows at least three digits and
// its widest value; the template's relative layout holds (left edges that
// line up, the order of controls across a row and down a column, group boxes
// around what they hold); the dialog fits a 1280 x 800 screen; and the
// toolkit logs no warning doing it. A contact sheet per font goes into the
// build tree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"
#include "tests/toolkit_log.h"
#include "tests/xvfb_screen.h"

#include "data/new_song_dlg.h"
#include "data/sample_store.h"
#include "data/song_reset.h"
#include "host/midi_ports.h"
#include "shared/samples.h"
#include "shared/sound_bank.h"
#include "host/midi_controllers_dlg.h"
#include "host/midi_mapper_dlg.h"
#include "host/preferences_dlg.h"
#include "platform/dialog_layout.h"
#include "platform/resources.h"
#include "platform/wx_bridge.h"
#include "res/resource_ids.h"
#include "ui/about_dlg.h"
#include "ui/effects_dlg.h"
#include "ui/format_patterns.h"
#include "ui/knob_target_dlg.h"
#include "ui/sample_name_dlg.h"
#include "ui/sample_organizer_dlg.h"
#include "ui/select_command_dlg.h"
#include "ui/select_sample_dlg.h"
#include "ui/song_info_dlg.h"
#include "ui/sound_name_dlg.h"
#include "ui/split_editor_dlg.h"
#include "ui/steps_per_beat_dlg.h"
#include "ui/tool_windows.h"

namespace {

// Where the toolkit put a widget, and its least size.
GtkAllocation Allocation(GtkWidget* w) {
    GtkAllocation a{};
    gtk_widget_get_allocation(w, &a);
    return a;
}
wxSize Least(GtkWidget* w) {
    int minW = 0, natW = 0, minH = 0, natH = 0;
    gtk_widget_get_preferred_width(w, &minW, &natW);
    gtk_widget_get_preferred_height(w, &minH, &natH);
    return {minW, minH};
}
// The label widget that shows a control's text: the label itself, a button's
// child, a group box's title.
GtkWidget* LabelOf(wxWindow* w) {
    GtkWidget* h = w->GetHandle();
    if (dynamic_cast<wxStaticText*>(w)) return h;
    if (dynamic_cast<wxStaticBox*>(w)) return gtk_frame_get_label_widget(GTK_FRAME(h));
    if (h && GTK_IS_BIN(h)) return gtk_bin_get_child(GTK_BIN(h));
    return nullptr;
}

wxString TextOf(wxWindow* w) {
    auto* c = dynamic_cast<wxControl*>(w);
    return c ? c->GetLabelText() : wxString();
}

std::string Describe(wxWindow* w) {
    std::ostringstream s;
    s << wxString(w->GetClassInfo()->GetClassName()).utf8_string() << " " << w->GetId() << " \""
      << TextOf(w).utf8_string() << "\" at "
      << w->GetRect().x << "," << w->GetRect().y << " " << w->GetRect().width << "x" << w->GetRect().height;
    return s.str();
}

// The dialog's controls, in template order (the order they were made in).
std::vector<wxWindow*> ControlsOf(wxWindow* top) {
    std::vector<wxWindow*> controls;
    for (wxWindow* w : top->GetChildren())
        if (!w->IsTopLevel()) controls.push_back(w);
    return controls;
}

// The template control a window was made from.
const ControlResource& TemplateOf(CDialog& dlg, wxWindow* w) {
    static const ControlResource none{ControlKind::Static, 0, "", 0, 0, 0, 0};
    const DialogResource* res = FindDialogResource(dlg.GetTemplateId());
    const std::vector<wxWindow*> controls = ControlsOf(ToolkitOf(&dlg));
    for (size_t i = 0; i < controls.size() && res && i < res->controls.size(); ++i)
        if (controls[i] == w) return res->controls[i];
    return none;
}

bool Contains(const wxRect& outer, const wxRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.GetRight() <= outer.GetRight() &&
           inner.GetBottom() <= outer.GetBottom();
}

// Checks one dialog shown on the screen.
void CheckLayout(CDialog& dlg) {
    auto* top = dynamic_cast<wxDialog*>(ToolkitOf(&dlg));
    ASSERT_NE(top, nullptr);
    top->Show();
    PumpMessages(60);
    // Dialog units are the dialog font's: 4 across are its average letter
    // width (rounded as the templates' system rounds it), 8 down its height.
    {
        wxClientDC dc(top);
        dc.SetFont(top->GetFont());
        const int letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").x;
        EXPECT_EQ(DialogUnitsToPixelsX(4), (letters / 26 + 1) / 2);
        EXPECT_EQ(DialogUnitsToPixelsY(8), dc.GetCharHeight());
    }
    const wxSize client = top->GetClientSize();
    const wxRect clientRect(wxPoint(0, 0), client);
    std::vector<wxWindow*> shown;
    for (wxWindow* w : top->GetChildren())
        if (w->IsShown()) shown.push_back(w);

    const DialogResource* res = FindDialogResource(dlg.GetTemplateId());
    ASSERT_NE(res, nullptr);

    for (wxWindow* w : shown) {
        SCOPED_TRACE(Describe(w));
        const wxRect r = w->GetRect();
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_TRUE(Contains(clientRect, r)) << "client " << client.x << "x" << client.y;

        if (!dynamic_cast<wxListBox*>(w)) {
            EXPECT_EQ(w->GetFont(), top->GetFont()) << "not in the dialog font";
        }
        GtkWidget* h = w->GetHandle();
        const wxSize least = Least(h);
        const GtkAllocation a = Allocation(h);
        EXPECT_GE(a.width, least.x) << "narrower than the toolkit's least width";
        if (!dynamic_cast<wxStaticBox*>(w)) {
            EXPECT_GE(a.height, least.y) << "lower than the toolkit's least height";
        }

        // The text shows whole where the toolkit puts the label.
        const wxString text = TextOf(w);
        if (!text.empty() && !dynamic_cast<wxTextCtrl*>(w) && !dynamic_cast<wxChoice*>(w)) {
            if (GtkWidget* label = LabelOf(w)) {
                wxClientDC dc(w);
                dc.SetFont(w->GetFont());
                const wxSize extent = dc.GetMultiLineTextExtent(text);
                const GtkAllocation la = Allocation(label);
                EXPECT_GE(la.width, extent.x) << "text cut: " << la.width << " of " << extent.x;
                EXPECT_GE(la.height, extent.y) << "text cut: " << la.height << " of " << extent.y << " high";
                if (!dynamic_cast<wxStaticText*>(w) && !dynamic_cast<wxStaticBox*>(w)) {
                    EXPECT_LE(la.x + la.width, a.x + a.width) << "label beyond its control";
                }
            }
        }

        // A list view's headings and cells show whole: each column holds
        // its texts and the 5 pixels the header keeps free on either side.
        if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
            for (int col = 0; col < list->GetColumnCount(); ++col) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
                list->GetColumn(col, item);
                EXPECT_GE(item.GetWidth(), list->GetTextExtent(item.GetText()).x + 2 * 5)
                    << "heading \"" << item.GetText().utf8_string() << "\" cut";
                for (long row = 0; row < list->GetItemCount(); ++row) {
                    const wxString cell = list->GetItemText(row, col);
                    EXPECT_GE(item.GetWidth(), list->GetTextExtent(cell).x + 2 * 5)
                        << "cell \"" << cell.utf8_string() << "\" cut";
                }
            }
        }

        // A closed drop-down list is about two lines of text high, and shows
        // its chosen entry whole (the toolkit's cell keeps 2 pixels free on
        // either side of the text).
        if (auto* choice = dynamic_cast<wxChoice*>(w)) {
            EXPECT_LE(r.height, std::max(2 * w->GetCharHeight(), least.y));
            wxClientDC dc(w);
            dc.SetFont(w->GetFont());
            const GtkAllocation cell = Allocation(gtk_bin_get_child(GTK_BIN(h)));
            // The box may grow to twice its template width; an entry longer
            // than that reads whole in the opened list, which is as wide as
            // its longest entry.
            const int templateWidth = DialogUnitsToPixelsX(TemplateOf(dlg, w).cx);
            for (unsigned i = 0; i < choice->GetCount(); ++i) {
                const wxString entry = choice->GetString(i);
                const int need = dc.GetTextExtent(entry).x + 2 * 2;
                if (need <= cell.width) continue;
                EXPECT_GE(r.width, 2 * templateWidth) << "entry \"" << entry.utf8_string() << "\" cut";
                EXPECT_GE(w->GetBestSize().x - (r.width - cell.width), need)
                    << "entry \"" << entry.utf8_string() << "\" cut in the opened list";
            }
        }
    }

    // No two controls overlap, except a group box and what lies in it.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const wxRect a = shown[i]->GetRect(), b = shown[j]->GetRect();
            if (!a.Intersects(b)) continue;
            if (dynamic_cast<wxStaticBox*>(shown[i]) && Contains(a, b)) continue;
            if (dynamic_cast<wxStaticBox*>(shown[j]) && Contains(b, a)) continue;
            ADD_FAILURE() << "overlap: " << Describe(shown[i]) << " and " << Describe(shown[j]);
        }

    // The template's relative layout holds. Left edges that line up in the
    // template still line up (a centred label grows to both sides, an
    // up-down sits at its field's right); a control that stood left of
    // another on its rows, or above another in its columns, still does; a
    // group box holds what it held, below its title.
    const std::vector<wxWindow*> windows = ControlsOf(top);
    ASSERT_EQ(windows.size(), res->controls.size()) << "a window for each control of the template";
    auto bottomOf = [](const ControlResource& c) { return c.y + (c.kind == ControlKind::ComboBox ? 14 : c.cy); };
    auto free = [](const ControlResource& c) {
        return (c.kind == ControlKind::Static && (c.style & CS_CENTER)) ||
               (c.kind == ControlKind::Spin && (c.style & CS_AUTOBUDDY));
    };
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = 0; j < windows.size(); ++j) {
            const ControlResource &a = res->controls[i], &b = res->controls[j];
            if (i == j || !windows[i]->IsShown() || !windows[j]->IsShown() || free(a) || free(b)) continue;
            const wxRect ra = windows[i]->GetRect(), rb = windows[j]->GetRect();
            SCOPED_TRACE(Describe(windows[i]) + " and " + Describe(windows[j]));
            if (a.kind == ControlKind::GroupBox) {
                if (b.x >= a.x && b.y >= a.y && b.x + b.cx <= a.x + a.cx && bottomOf(b) <= a.y + a.cy) {
                    EXPECT_TRUE(Contains(ra, rb)) << "out of its group box";
                    EXPECT_GE(rb.y, ra.y + windows[i]->GetCharHeight()) << "on its group box's title";
                }
                continue;
            }
            if (b.kind == ControlKind::GroupBox) continue;
            if (i < j && a.x == b.x) {
                EXPECT_EQ(ra.x, rb.x) << "left edges no longer line up";
            }
            const bool sameRows = a.y < bottomOf(b) && b.y < bottomOf(a);
            const bool sameColumns = a.x < b.x + b.cx && b.x < a.x + a.cx;
            if (sameRows && a.x + a.cx <= b.x) {
                EXPECT_LE(ra.GetRight(), rb.x) << "no longer left of it";
            }
            if (sameColumns && bottomOf(a) <= b.y) {
                EXPECT_LE(ra.GetBottom(), rb.y) << "no longer above it";
            }
        }

    // The dialog fits a 1280 x 800 screen.
    EXPECT_LE(top->GetSize().x, 1280);
    EXPECT_LE(top->GetSize().y, 800);

    // The field an up-down sits on shows three digits and its widest value.
    const ControlResource* previous = nullptr;
    for (const ControlResource& c : res->controls) {
        if (c.kind == ControlKind::Spin && (c.style & CS_AUTOBUDDY) && previous) {
            auto* spin = dynamic_cast<wxSpinButton*>(ToolkitOf(dlg.GetDlgItem(c.id)));
            auto* field = dynamic_cast<wxTextCtrl*>(ToolkitOf(dlg.GetDlgItem(previous->id)));
            if (spin && field && field->IsShown()) {
                SCOPED_TRACE(Describe(field));
                std::string widest = "000";
                for (int v : {spin->GetMin(), spin->GetMax()})
                    if (std::to_string(v).size() > widest.size()) widest = std::to_string(v);
                wxClientDC dc(field);
                dc.SetFont(field->GetFont());
                const wxSize digits = dc.GetTextExtent(widest);
                GdkRectangle area{};
                gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &area);
                EXPECT_GE(area.width, digits.x) << "field shows " << area.width << " px of " << digits.x;
                EXPECT_GE(area.height, digits.y) << "field shows " << area.height << " px of " << digits.y;
                EXPECT_FALSE(field->GetRect().Intersects(spin->GetRect()));
            }
        }
        previous = &c;
    }
}

// Every dialog as the display showed it, under its name, on one picture for
// people to look at.
class ContactSheet {
public:
    void Add(const std::string& name, const wxRect& onScreen) {
        const ScreenShot screen = ReadScreen();
        const wxRect r = onScreen.Intersect(wxRect(0, 0, screen.width, screen.height));
        if (r.IsEmpty()) return;
        wxImage shot(r.width, r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t v = screen.At(r.x + x, r.y + y);
                shot.SetRGB(x, y, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
            }
        shots_.push_back({name, shot});
    }
    // Rows of pictures at most kWidth wide, each under a line with its name.
    bool Save(const std::string& path) const {
        constexpr int kWidth = 1800, kGap = 12, kCaption = 22;
        struct Place {
            int x, y;
        };
        std::vector<Place> places;
        int x = kGap, y = kGap, rowHeight = 0, width = 0;
        for (const auto& s : shots_) {
            if (x > kGap && x + s.picture.GetWidth() > kWidth) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            places.push_back({x, y});
            x += s.picture.GetWidth() + kGap;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, kCaption + s.picture.GetHeight());
        }
        if (shots_.empty()) return false;
        wxBitmap sheet(width, y + rowHeight + kGap, 24);
        {
            wxMemoryDC dc(sheet);
            dc.SetBackground(wxBrush(wxColour(96, 96, 104)));
            dc.Clear();
            dc.SetTextForeground(*wxWHITE);
            for (size_t i = 0; i < shots_.size(); ++i) {
                dc.DrawText(shots_[i].name, places[i].x, places[i].y + 2);
                dc.DrawBitmap(wxBitmap(shots_[i].picture), places[i].x, places[i].y + kCaption);
            }
        }
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return sheet.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
    }

private:
    struct Shot {
        std::string name;
        wxImage picture;
    };
    std::vector<Shot> shots_;
};

// How a dialog is opened for the check.
using Opener = std::function<void(std::function<void(CDialog&)>)>;

template <class D>
Opener Modal() {
    return [](std::function<void(CDialog&)> check) {
        D dlg;
        SetModalDialogHandler([&](CDialog& d) { check(d); });
        dlg.DoModal();
    };
}

// The bare template, run modally (its class would start work on opening).
Opener BareModal(UINT id) {
    return [id](std::function<void(CDialog&)> check) {
        CDialog dlg(id);
        SetModalDialogHandler([&](CDialog& d) { check(d); });
        dlg.DoModal();
    };
}

template <class D>
Opener Modeless(UINT id) {
    return [id](std::function<void(CDialog&)> check) {
        std::unique_ptr<D> dlg;
        if constexpr (std::is_same_v<D, CDialog>) dlg = std::make_unique<D>(id);
        else dlg = std::make_unique<D>();
        ASSERT_TRUE(dlg->Create(id, nullptr));
        check(*dlg);
        dlg->DestroyWindow();
    };
}

// What a dialog shows later, each state checked again: texts its handlers
// write once it is open.
using States = std::function<void(CDialog&, const std::function<void()>& check)>;

// Every effect type of every unit, with its sliders' captions.
void EveryEffectType(CDialog& d, const std::function<void()>& check) {
    const struct {
        int list;
        int types;
    } units[] = {{IDC_FX1_TYPE, 12}, {IDC_FX2_TYPE, 8}, {IDC_FX3_TYPE, 8}};
    for (const auto& u : units)
        for (int t = 0; t < u.types; ++t) {
            SCOPED_TRACE(testing::Message() << "list " << u.list << " type " << t);
            d.ChooseComboItem(u.list, t);
            check();
        }
}

struct DialogCase {
    const char* name;
    UINT id;
    Opener open;
    States states = nullptr;
};

// The longest sound name a sound can have, as a musician might write it.
constexpr char kLongSoundName[] = "WARM ANALOG BRASS WITH PAD 2";
static_assert(sizeof(kLongSoundName) - 1 == kSoundNameMaxChars);

class DialogLayoutTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        // What the lists show on a musician's machine, which the test
        // machine leaves empty: MIDI ports with long names, a sound with the
        // longest name, samples in the store.
        midiIn_ = g_midiInNames;
        midiOut_ = g_midiOutNames;
        g_midiInNames = {"Midi Through:Midi Through Port-0", "USB Keystation 61:USB Keystation 61 MIDI 1"};
        g_midiOutNames = g_midiInNames;
        g_midiInDevice = 0;
        g_midiOutDevice = 1;
        soundName_ = g_soundNames[1];
        g_soundNames[1] = kLongSoundName;
        g_curSound = 1;
        g_curSoundName = kLongSoundName;
        for (const char* name : {"sine440_mono.wav", "kick_808.wav"}) {
            const uint32_t slot = g_sampleCount;
            ASSERT_TRUE(InstallSample(slot, SampleBlock::Allocate(64), 64));
            g_sampleName[slot] = name;
            g_sampleCount = slot + 1;
        }
    }
    void TearDown() override {
        g_midiInNames = midiIn_;
        g_midiOutNames = midiOut_;
        g_soundNames[1] = soundName_;
        ResetSong();
        SessionTest::TearDown();
    }

private:
    std::vector<std::string> midiIn_, midiOut_;
    std::string soundName_;
};

}  // namespace

TEST_F(DialogLayoutTest, EveryDialogShowsItsControlsWholeAndApart) {
    const DialogCase cases[] = {
        {"about", IDD_ABOUTBOX, Modal<CAboutDlg>()},
        {"splash", IDD_SPLASH, Modeless<CSplashDlg>(IDD_SPLASH)},
        {"new song", IDD_NEW_SONG, Modal<CNewSongDlg>()},
        {"automation", IDD_AUTOMATION, Modeless<CDialog>(IDD_AUTOMATION)},
        {"oscilloscope", IDD_OSCILLOSCOPE, Modeless<CDialog>(IDD_OSCILLOSCOPE)},
        {"value tip", IDD_VALUE_TIP, Modeless<CValueTipDlg>(IDD_VALUE_TIP)},
        {"export", IDD_EXPORT_WAVE, BareModal(IDD_EXPORT_WAVE)},
        {"select command", IDD_SELECT_COMMAND, Modal<CSelectCommandDlg>()},
        {"patterns formatter", IDD_PATTERNS_FORMATTER, Modal<CPatternsFormatterDlg>()},
        {"sample organizer", IDD_SAMPLE_ORGANIZER, Modal<CSampleOrganizerDlg>()},
        {"sample name", IDD_SAMPLE_NAME, Modal<CSampleNameDlg>()},
        {"select sample", IDD_SELECT_SAMPLE, Modal<CSelectSampleDlg>()},
        {"split editor", IDD_SPLIT_EDITOR, Modal<CSplitEditorDlg>()},
        {"MIDI controllers", IDD_MIDI_CONTROLLERS, Modal<CMidiControllersDlg>()},
        {"effects", IDD_EFFECTS, Modal<CEffectsDlg>(), EveryEffectType},
        {"sound name", IDD_SOUND_NAME, Modal<CSoundNameDlg>()},
        {"knob target", IDD_KNOB_TARGET, Modal<CKnobTargetDlg>()},
        {"steps per beat", IDD_STEPS_PER_BEAT, Modal<CStepsPerBeatDlg>()},
        {"song information", IDD_SONG_INFO, Modal<CSongInfoDlg>()},
        {"MIDI mapper", IDD_MIDI_MAPPER, Modal<CMidiMapperDlg>()},
        {"preferences", IDD_PREFERENCES, Modal<CPreferencesDlg>()},
    };
    ContactSheet sheet;
    // The pointer out of the pictures.
    EXPECT_EQ(std::system("xdotool mousemove 1279 1023 >/dev/null 2>&1"), 0);
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t logged = ToolkitMessageCount();
        bool checked = false;
        c.open([&](CDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), c.id);
            CheckLayout(d);
            PumpMessages(100);
            sheet.Add(c.name, ToolkitOf(&d)->GetScreenRect());
            if (c.states) c.states(d, [&] { CheckLayout(d); });
            checked = true;
        });
        EXPECT_TRUE(checked);
        PumpMessages(10);
        for (const std::string& m : ToolkitMessagesSince(logged)) ADD_FAILURE() << "toolkit logged: " << m;
    }
    // The contact sheet goes into the build tree, to be looked at there.
    std::filesystem::create_directories(MC_TEST_OUTPUT_DIR);
    const std::string picture =
        std::string(MC_TEST_OUTPUT_DIR) + "/dialogs-" + std::to_string(DialogFont().GetPointSize()) + "pt.png";
    std::filesystem::remove(picture);
    EXPECT_TRUE(sheet.Save(picture)) << picture;
}
