// How long the MIDI mapper takes to open, beside Preferences in the same run:
// the mapper's sixteen sound lists of 100 entries each must not make it
// markedly slower to open than the other dialogs. The ratio of the two, each
// the shortest of several openings taken in turns in one run, holds on a
// fast machine and on a loaded one alike, where a time of its own would not.
// Filled entry by entry into lists that build themselves anew at each
// entry, the mapper took ninety times Preferences' time. Its lists take their
// entries in idle time once it shows, and hold them while closed.
#include "tests/gui/gui_fixture.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/midi_mapper_dlg.h"
#include "host/preferences_dlg.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "shared/constants.h"

namespace {

class DialogOpeningTest : public GuiTest {
protected:
    // Seconds from the dialog's making to its window shown and drawn, as a
    // user who opens it from the menu waits for it; then it closes.
    template <typename Dialog>
    static double Opening() {
        using Clock = std::chrono::steady_clock;
        double seconds = -1;
        Clock::time_point start;
        SetModalDialogHandler([&](CDialog& dlg) {
            dlg.ShowWindow(SW_SHOW);
            dlg.UpdateWindow();
            PumpMessages(0);
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            dlg.EndDialog(IDCANCEL);
        });
        start = Clock::now();
        Dialog().DoModal();
        PumpMessages(0);  // the closed window goes
        return seconds;
    }

    // The shortest of several openings: what else the machine does only
    // ever adds to a time.
    static double Shortest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
};

// The entries a drop-down list box's list holds while closed, as an
// assistive client reads them (the list's children).
int ListEntries(CDialog& d, int id) {
    GList* menus = gtk_menu_get_for_attach_widget(ToolkitOf(d.GetDlgItem(id))->GetHandle());
    if (menus == nullptr) return -1;
    GList* entries = gtk_container_get_children(GTK_CONTAINER(menus->data));
    const int n = int(g_list_length(entries));
    g_list_free(entries);
    return n;
}

// `n` for each of the mapper's lists, as "n|n|...".
std::string EachList(int n) {
    std::string each;
    for (int c = 0; c < kMidiChannels; ++c) each += (c ? "|" : "") + std::to_string(n);
    return each;
}

// True once `done` holds, the dialog's messages handled meanwhile; false
// when it does not within ten seconds.
bool WhileShown(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        PumpMessages(10);
    }
    return true;
}

// Measured so, the mapper takes 2.5 to 3.5 times Preferences' time, on a
// loaded 2-core machine too; filled entry by entry it took 90 times. (The
// sanitizers' trees leave this out: they slow our code and not the
// toolkit's.)
constexpr double kMostTimesPreferences = 8;
constexpr int kOpenings = 7;

}  // namespace

TEST_F(DialogOpeningTest, TheMidiMapperOpensWithinEightTimesPreferencesTime) {
    // Once each first: the first opening of any dialog loads what the
    // toolkit keeps for the rest (fonts, themes).
    Opening<CPreferencesDlg>();
    Opening<CMidiMapperDlg>();
    std::vector<double> preferences, mapper;
    for (int i = 0; i < kOpenings; ++i) {
        preferences.push_back(Opening<CPreferencesDlg>());
        mapper.push_back(Opening<CMidiMapperDlg>());
    }
    const double p = Shortest(preferences), m = Shortest(mapper);
    ASSERT_GT(p, 0) << "Preferences did not open";
    ASSERT_GT(m, 0) << "the MIDI mapper did not open";
    char said[160];
    std::snprintf(said, sizeof said, "the MIDI mapper opens in %.3f s, %.1f times Preferences' %.3f s (shortest of %d)",
                  m, m / p, p, kOpenings);
    std::printf("%s\n", said);
    EXPECT_LE(m, kMostTimesPreferences * p) << said;
}

// Shown and left alone, the mapper's sixteen closed lists take their entries
// soon after, and a list whose entries change takes them again.
TEST_F(DialogOpeningTest, AShownDialogsClosedListsHoldTheirEntriesAndTakeThemAgainAfterAChange) {
    std::string lists;
    bool refilled = false;
    SetModalDialogHandler([&](CDialog& dlg) {
        dlg.ShowWindow(SW_SHOW);
        dlg.UpdateWindow();
        auto held = [&] {
            lists.clear();
            for (int c = 0; c < kMidiChannels; ++c)
                lists += (c ? "|" : "") + std::to_string(ListEntries(dlg, IDC_MAPPER_SOUND_1 + c));
            return lists;
        };
        WhileShown([&] { return held() == EachList(kSounds); });
        auto& sounds = static_cast<CMidiMapperDlg&>(dlg).m_sounds;
        sounds[3].AddString("one more");
        refilled = WhileShown([&] { return ListEntries(dlg, IDC_MAPPER_SOUND_1 + 3) == kSounds + 1; });
        dlg.EndDialog(IDCANCEL);
    });
    CMidiMapperDlg().DoModal();
    PumpMessages(0);
    EXPECT_EQ(lists, EachList(kSounds)) << "entries of each closed list within ten seconds of the mapper showing";
    EXPECT_TRUE(refilled) << "a shown list given one more entry did not hold it within ten seconds";
}
