// Every up-down of the program as the toolkit's accessibility layer reports
// it to an assistive client (its value interface, which the desktop's bridge
// reads): the range the dialog gives it (the toolkit's own up-down keeps one
// step more at each end) and the number the user reads, its field's or its
// label's (the split editor's "Split #1" for position 0), also after a step,
// after a number typed into the field, and after a client set the value,
// which steps the up-down there as the user's steps do. The split editor's
// up-down is named by its label, and a client hears its name change. A
// disabled dialog's up-down and slider take no client's value.
#include <gtk/gtk.h>

#include <string>

#include "tests/gui/sample_fixture.h"

#include "data/new_song_dlg.h"
#include "host/midi_controllers.h"
#include "host/midi_controllers_dlg.h"
#include "host/midi_mapper_dlg.h"
#include "platform/window/wx_bridge.h"
#include "shared/channel_map.h"
#include "ui/select_sample_dlg.h"
#include "ui/split_editor_dlg.h"

namespace {

// "lower..upper value", as a client reads the up-down's value interface.
std::string Reading(CDialog& d, int id) {
    wxWindow* w = ToolkitOf(d.GetDlgItem(id));
    if (!w) return "(no up-down " + std::to_string(id) + ")";
    AtkObject* a = gtk_widget_get_accessible(GTK_WIDGET(w->GetHandle()));
    if (!a || !ATK_IS_VALUE(a)) return "(no value interface)";
    AtkRange* range = atk_value_get_range(ATK_VALUE(a));
    double value = 0;
    gchar* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(a), &value, &text);
    char out[96];
    std::snprintf(out, sizeof out, "%g..%g %g", range ? atk_range_get_lower_limit(range) : -1e9,
                  range ? atk_range_get_upper_limit(range) : -1e9, value);
    if (range) atk_range_free(range);
    g_free(text);
    return out;
}

// The text a client reads of the control (an up-down's, a slider's).
std::string TextOf(CDialog& d, int id) {
    wxWindow* w = ToolkitOf(d.GetDlgItem(id));
    AtkObject* a = w ? gtk_widget_get_accessible(GTK_WIDGET(w->GetHandle())) : nullptr;
    if (!a || !ATK_IS_TEXT(a)) return "(no text interface)";
    gchar* text = atk_text_get_text(ATK_TEXT(a), 0, -1);
    std::string out = text ? text : "(none)";
    g_free(text);
    return out;
}

class UpDownReadingTest : public SampleDialogTest {
protected:
    void SetUp() override {
        SampleDialogTest::SetUp();
        AddSample("a.wav", 10, 10);
        g_currentSplit = 0;
        for (int r = 0; r < kCustomControllers; ++r) g_customControllerSet[r] = 3 * r;
        for (int n = 0; n < kMidiChannels; ++n) {
            polyphony_[n] = g_channelPolyphony[n];
            g_channelPolyphony[n] = n % 3;
        }
    }
    void TearDown() override {
        for (auto& c : g_customControllerSet) c = 0;
        for (int n = 0; n < kMidiChannels; ++n) g_channelPolyphony[n] = polyphony_[n];
        SampleDialogTest::TearDown();
    }
    // Runs a dialog of type D with the script.
    template <class D>
    void Run(const std::function<void(CDialog&)>& script) {
        dialogScripts.push_front(script);
        D dlg;
        dlg.DoModal();
    }
    int32_t polyphony_[kMidiChannels] = {};
};

TEST_F(UpDownReadingTest, EveryUpDownReportsTheRangeItsFieldTakesAndTheNumberShown) {
    struct Case {
        const char* what;
        std::function<void(const std::function<void(CDialog&)>&)> run;
        int first, count;            // the up-downs' ids
        std::string opens;           // the first one's reading as the dialog opens
        std::string range;           // every one's range
    };
    const Case cases[] = {
        {"New song's tempo", [this](auto& s) { Run<CNewSongDlg>(s); }, IDC_NEW_TEMPO_SPIN, 1, "40..400 120", "40..400"},
        {"the mapper's voices", [this](auto& s) { Run<CMidiMapperDlg>(s); }, IDC_MAPPER_SPIN_1, kMidiChannels,
         "0..32 0", "0..32"},
        {"the controller numbers", [this](auto& s) { Run<CMidiControllersDlg>(s); }, IDC_MIDI_CTL_SPIN,
         kCustomControllers, "0..127 0", "0..127"},
        {"Select sample's split",
         [this](auto& s) {
             g_selectedSampleOrSplit = kSplitChoiceBase + 3;
             Run<CSelectSampleDlg>(s);
         },
         IDC_SEL_SPLIT_SPIN, 1, "1..32 3", "1..32"},
        // Position 0 is "Split #1".
        {"the split editor's split", [this](auto& s) { Run<CSplitEditorDlg>(s); }, IDC_SPLIT_SPIN, 1, "1..32 1",
         "1..32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run([&](CDialog& d) {
            EXPECT_EQ(Reading(d, c.first), c.opens) << "as the dialog opens";
            for (int k = 0; k < c.count; ++k) {
                const std::string r = Reading(d, c.first + k);
                EXPECT_EQ(r.substr(0, r.find(' ')), c.range) << "up-down " << k + 1;
                EXPECT_EQ(TextOf(d, c.first + k), r.substr(r.find(' ') + 1))
                    << "the text of up-down " << k + 1 << " is not the number it reads as its value";
            }
            // One step up, shown at once.
            d.StepSpin(c.first, +1);
            const std::string opened = c.opens.substr(c.opens.find(' ') + 1);
            const std::string stepped = std::to_string(std::stoi(opened) + 1);
            EXPECT_EQ(Reading(d, c.first), c.range + " " + stepped) << "after a step up";
            EXPECT_EQ(TextOf(d, c.first), stepped) << "the up-down's text after a step up";
            d.PressEscape();
        });
    }
}

// The number typed into the field is the value, brought into the range; a
// client's new value steps the up-down there, and the field shows it.
TEST_F(UpDownReadingTest, TheValueFollowsTheFieldAndAClientsValueStepsThere) {
    Run<CNewSongDlg>([](CDialog& d) {
        const struct {
            const char* typed;
            const char* reads;
        } typed[] = {{"150", "40..400 150"}, {"999", "40..400 400"}, {"7", "40..400 40"}, {"", "40..400 120"},
                     {"399", "40..400 399"}};
        for (const auto& t : typed) {
            d.TypeText(IDC_NEW_TEMPO, t.typed);
            EXPECT_EQ(Reading(d, IDC_NEW_TEMPO_SPIN), t.reads) << "typed '" << t.typed << "'";
        }
        AtkObject* a = gtk_widget_get_accessible(GTK_WIDGET(ToolkitOf(d.GetDlgItem(IDC_NEW_TEMPO_SPIN))->GetHandle()));
        atk_value_set_value(ATK_VALUE(a), 200);
        EXPECT_EQ(Reading(d, IDC_NEW_TEMPO_SPIN), "40..400 200");
        EXPECT_EQ(d.GetDlgItemText(IDC_NEW_TEMPO), "200");
        atk_value_set_value(ATK_VALUE(a), 1000);
        EXPECT_EQ(d.GetDlgItemText(IDC_NEW_TEMPO), "400") << "a value past the end";
        d.PressEscape();
    });
    // The split editor's client counts from 1 as its label does.
    Run<CSplitEditorDlg>([](CDialog& d) {
        AtkObject* a = gtk_widget_get_accessible(GTK_WIDGET(ToolkitOf(d.GetDlgItem(IDC_SPLIT_SPIN))->GetHandle()));
        atk_value_set_value(ATK_VALUE(a), 5);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #5");
        EXPECT_EQ(Reading(d, IDC_SPLIT_SPIN), "1..32 5");
        EXPECT_EQ(TextOf(d, IDC_SPLIT_SPIN), "5");
        d.PressEscape();
    });
    EXPECT_EQ(g_currentSplit, 4);
}

// The split editor's up-down is named by the label before it, as the label
// reads, and labelled by it; once a client has read the name, a step that
// changes the label is heard as a change of the up-down's name.
TEST_F(UpDownReadingTest, TheSplitUpDownIsNamedByItsLabelAndItsNewNameIsHeard) {
    Run<CSplitEditorDlg>([](CDialog& d) {
        GtkWidget* label = GTK_WIDGET(ToolkitOf(d.GetDlgItem(IDC_SPLIT_LABEL))->GetHandle());
        AtkObject* a = gtk_widget_get_accessible(GTK_WIDGET(ToolkitOf(d.GetDlgItem(IDC_SPLIT_SPIN))->GetHandle()));
        EXPECT_STREQ(atk_object_get_name(a), "Split #1");
        AtkRelationSet* relations = atk_object_ref_relation_set(a);
        AtkRelation* by =
            relations ? atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY) : nullptr;
        GPtrArray* targets = by ? atk_relation_get_target(by) : nullptr;
        bool byLabel = false;
        for (guint t = 0; targets && t < targets->len; ++t)
            byLabel = byLabel || g_ptr_array_index(targets, t) == gtk_widget_get_accessible(label);
        EXPECT_TRUE(byLabel) << "labelled by its label";
        if (relations) g_object_unref(relations);
        int heard = 0;
        auto hear = +[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); };
        const gulong id = g_signal_connect(a, "notify::accessible-name", G_CALLBACK(hear), &heard);
        atk_value_set_value(ATK_VALUE(a), 3);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), "Split #3");
        EXPECT_STREQ(atk_object_get_name(a), "Split #3");
        EXPECT_GT(heard, 0) << "the new name was not heard";
        g_signal_handler_disconnect(a, id);
        d.PressEscape();
    });
}

// The split editor's transpose slider reads the transpose its label shows
// (+36 at its top, 0 in the middle, -36 at its bottom), as it opens, moved
// by the user, and moved by a client to a value, which the label then shows.
TEST_F(UpDownReadingTest, TheTransposeSliderReadsTheNumberItsLabelShows) {
    Run<CSplitEditorDlg>([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), "0");
        EXPECT_EQ(Reading(d, IDC_SPLIT_SLIDER), "-36..36 0") << "as the dialog opens";
        const struct {
            int position;  // from the top
            const char* shows;
        } moves[] = {{26, "10"}, {72, "-36"}, {0, "36"}};
        for (const auto& m : moves) {
            d.MoveSlider(IDC_SPLIT_SLIDER, m.position);
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), m.shows);
            EXPECT_EQ(Reading(d, IDC_SPLIT_SLIDER), std::string("-36..36 ") + m.shows)
                << "moved to position " << m.position;
        }
        AtkObject* a = gtk_widget_get_accessible(GTK_WIDGET(ToolkitOf(d.GetDlgItem(IDC_SPLIT_SLIDER))->GetHandle()));
        atk_value_set_value(ATK_VALUE(a), -5);
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), "-5") << "a client's value, as the label shows it";
        EXPECT_EQ(Reading(d, IDC_SPLIT_SLIDER), "-36..36 -5");
        d.PressEscape();
    });
}

// While the dialog is disabled (a window opened from it runs), a client's
// value moves neither its up-down nor its slider, as a click would not; once
// it is enabled again, the same values do.
TEST_F(UpDownReadingTest, ADisabledDialogsUpDownAndSliderTakeNoClientsValue) {
    Run<CSplitEditorDlg>([](CDialog& d) {
        auto accessible = [&d](int id) {
            return gtk_widget_get_accessible(GTK_WIDGET(ToolkitOf(d.GetDlgItem(id))->GetHandle()));
        };
        wxWindow* dialog = ToolkitOf(&d);
        ASSERT_NE(dialog, nullptr);
        const struct {
            bool enabled;
            const char* split;
            const char* transpose;
            const char* transposeAfterOlderCall;
        } rounds[] = {{false, "Split #1", "0", "0"}, {true, "Split #4", "-5", "-7"}};
        for (const auto& round : rounds) {
            SCOPED_TRACE(round.enabled ? "enabled" : "disabled");
            dialog->Enable(round.enabled);
            atk_value_set_value(ATK_VALUE(accessible(IDC_SPLIT_SPIN)), 4);
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_LABEL), round.split) << "the up-down took a client's value";
            atk_value_set_value(ATK_VALUE(accessible(IDC_SPLIT_SLIDER)), -5);
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), round.transpose) << "the slider took a client's value";
            // The older call that clients still make, with a value of its own.
            GValue wanted = G_VALUE_INIT;
            g_value_init(&wanted, G_TYPE_DOUBLE);
            g_value_set_double(&wanted, -7);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            atk_value_set_current_value(ATK_VALUE(accessible(IDC_SPLIT_SLIDER)), &wanted);
            G_GNUC_END_IGNORE_DEPRECATIONS
            g_value_unset(&wanted);
            EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_VALUE), round.transposeAfterOlderCall)
                << "the slider took a client's value through the older call";
        }
        d.PressEscape();
    });
}

}  // namespace
