// A number typed into an up-down's field after clicks on its arrows, under
// real input on the display: a click on an arrow steps the number and leaves
// the keyboard in the field (Tab from there passes the up-down by), so that
// the number then typed over it is the one kept, whether the typing ends with
// Tab, Enter, a click on another control or a click on the dialog's OK: New
// song's tempo (the song's tempo after OK), a MIDI mapper channel's voices and
// a MIDI controllers knob's number.
#include <wx/window.h>

#include <functional>
#include <string>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/real_input.h"

#include "host/midi_controllers.h"
#include "host/midi_controllers_dlg.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "shared/channel_map.h"

namespace {

class UpDownTypingTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(OpenSession());
        for (int c = 0; c < kMidiChannels; ++c) polyphony_[c] = g_channelPolyphony[c];
        for (int r = 0; r < kCustomControllers; ++r) controllers_[r] = g_customControllerSet[r];
        custom_ = g_useCustomControllers;
        tempo_ = g_tempo;
        tempoShown_ = g_tempoDisplay;
    }
    void TearDown() override {
        for (int c = 0; c < kMidiChannels; ++c) g_channelPolyphony[c] = polyphony_[c];
        for (int r = 0; r < kCustomControllers; ++r) g_customControllerSet[r] = controllers_[r];
        g_useCustomControllers = custom_;
        ApplyMidiControllerMap();
        g_tempo = tempo_;
        g_tempoDisplay = tempoShown_;
        SessionTest::TearDown();
    }
    int32_t polyphony_[kMidiChannels] = {};
    int32_t controllers_[kCustomControllers] = {};
    int32_t custom_ = 0;
    uint32_t tempo_ = 0, tempoShown_ = 0;
};

// Which control has the keyboard, as a message names it.
std::string FocusName(CDialog& d, int field, int spin) {
    const wxWindow* f = wxWindow::FindFocus();
    if (f == nullptr) return "nothing";
    if (f == ToolkitOf(d.GetDlgItem(field))) return "the field";
    if (f == ToolkitOf(d.GetDlgItem(spin))) return "the up-down's arrows";
    return "another control";
}

}  // namespace

TEST_F(UpDownTypingTest, ANumberTypedAfterArrowClicksIsTheOneKept) {
    struct Dialog {
        const char* name;
        int field, spin;
        int other;            // a control clicked to leave the field
        int clicks;           // clicks on the up arrow before the typing
        const char* stepped;  // the field after them
        const char* typed;
        std::function<void()> open;   // opens the dialog (from its first number) and returns once it ends
        std::function<int()> result;  // the number the program keeps
    };
    const Dialog dialogs[] = {
        {"New song's tempo", IDC_NEW_TEMPO, IDC_NEW_TEMPO_SPIN, IDC_NEW_LENGTH_64, 1, "121", "150",
         [this] {
             g_tempo = 77;
             session_->frame->ExecuteCommand(ID_FILE_NEW);
         },
         [] { return int(uint32_t(g_tempo)); }},
        {"the mapper's channel 3 voices", IDC_MAPPER_VOICES_1 + 2, IDC_MAPPER_SPIN_1 + 2, IDC_MAPPER_VOICES_1 + 5,
         1, "2", "5",
         [this] {
             g_channelPolyphony[2] = 1;
             session_->frame->ExecuteCommand(ID_OPTIONS_MIDI_MAPPER);
         },
         [] { return int(g_channelPolyphony[2]); }},
        {"the controller of knob 5", IDC_MIDI_CTL_EDIT + 4, IDC_MIDI_CTL_SPIN + 4, IDC_MIDI_CTL_EDIT + 7, 3, "3",
         "64",
         [] {
             g_useCustomControllers = 1;
             g_customControllerSet[4] = 0;
             ApplyMidiControllerMap();
             CMidiControllersDlg().DoModal();
         },
         [] { return int(g_customControllerSet[4]); }},
    };
    // How the typing ends: the field left (by Tab or by a click on another
    // control) or not, then the dialog ended as OK (by Enter or by a click
    // on OK).
    enum class Leave { Stay, Tab, Click };
    const struct {
        const char* name;
        Leave leave;
        bool clickOk;  // else Enter
    } endings[] = {
        {"Tab, then Enter", Leave::Tab, false},
        {"Enter", Leave::Stay, false},
        {"a click on another control, then Enter", Leave::Click, false},
        {"a click on OK", Leave::Stay, true},
    };
    for (const Dialog& dlg : dialogs)
        for (const auto& end : endings) {
            SCOPED_TRACE(testing::Message() << dlg.name << ", typing ended by " << end.name);
            std::string stepped, focus, left, tabbedTo;
            bool ended = false;
            dialogScripts.push_back([&](CDialog& d) {
                ShowForInput(d);
                for (int k = 0; k < dlg.clicks; ++k) ClickArrow(d, dlg.spin, true);
                stepped = d.GetDlgItemText(dlg.field);
                focus = FocusName(d, dlg.field, dlg.spin);
                // The field's text selected and typed over, as a user does.
                Keys("ctrl+a");
                Type(dlg.typed);
                if (end.leave == Leave::Tab) {
                    Keys("Tab");
                    tabbedTo = FocusName(d, dlg.field, dlg.spin);
                }
                if (end.leave == Leave::Click) ClickControl(d, dlg.other);
                left = d.GetDlgItemText(dlg.field);
                if (end.clickOk) ClickControl(d, IDOK);
                else Keys("Return");
                ended = d.HasEnded();
                if (!ended) d.PressEscape();
            });
            dlg.open();
            EXPECT_TRUE(dialogScripts.empty()) << "the dialog did not open";
            EXPECT_EQ(stepped, dlg.stepped) << "the arrow clicks did not step the field";
            EXPECT_EQ(focus, "the field") << "the keyboard after a click on an arrow";
            if (end.leave == Leave::Tab) {
                EXPECT_EQ(tabbedTo, "another control") << "the keyboard after Tab from the field";
            }
            EXPECT_EQ(left, dlg.typed) << "the field once the typing ended";
            EXPECT_TRUE(ended) << "the dialog did not end as OK";
            EXPECT_EQ(dlg.result(), std::stoi(dlg.typed)) << "the typed number was not the one kept";
        }
}
