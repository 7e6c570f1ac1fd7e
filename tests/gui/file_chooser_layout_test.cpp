// Every file chooser the program opens, shown by the toolkit itself on a
// 1280 x 800 screen at the desktop font the run was started with (the ctest
// entries gui_file_choosers_<N>pt run it at 8 and 12 points, name the size in
// MC_DIALOG_FONT_PT, which the run checks first, and give it that screen):
// once it has settled, its whole frame lies on the screen's work area, and it
// is no larger than the program's own dialogs may be there (room left for a
// window manager's frame). The chooser sizes itself from its font or the size
// it saved last, which reaches past a laptop's screen at larger fonts. Moved
// partly off the screen once it has settled (as a user or a window manager
// may move it), it stays where it was moved.
#include <wx/display.h>
#include <wx/stopwatch.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"

#include "data/sample_store.h"
#include "data/song_reset.h"
#include "host/wave_file_dialog.h"
#include "platform/window/afx.h"
#include "platform/window/dialog_layout.h"
#include "res/resource_ids.h"
#include "shared/samples.h"
#include "shared/sound_bank.h"
#include "ui/sample_organizer_dlg.h"

namespace {

// The screen every chooser must fit, and the most a window may take on it
// with a window manager's frame around it (the program's dialogs' bound).
constexpr int kScreenCx = 1280, kScreenCy = 800;
constexpr int kMostCx = 1270, kMostCy = 760;

// Where a shown chooser lies: its window, its size, its whole frame on the
// screen and the work area of the screen it is on.
struct Placement {
    GtkWindow* window = nullptr;
    int width = 0, height = 0;
    GdkRectangle frame{}, area{};

    bool Fits() const {
        return frame.x >= area.x && frame.y >= area.y && frame.x + frame.width <= area.x + area.width &&
               frame.y + frame.height <= area.y + area.height && width <= kMostCx && height <= kMostCy;
    }
    std::string Describe() const {
        std::ostringstream s;
        s << width << " x " << height << ", frame " << frame.width << " x " << frame.height << " at (" << frame.x
          << ", " << frame.y << "), work area " << area.width << " x " << area.height << " at (" << area.x << ", "
          << area.y << ")";
        return s.str();
    }
};

// The toolkit's file chooser shown on the screen, if there is one.
std::optional<Placement> ShownChooser() {
    std::optional<Placement> found;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!GTK_IS_FILE_CHOOSER_DIALOG(w) || !gtk_widget_get_mapped(w)) continue;
        GdkWindow* gdk = gtk_widget_get_window(w);
        GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk) : nullptr;
        if (!monitor) continue;
        Placement p;
        p.window = GTK_WINDOW(w);
        gtk_window_get_size(p.window, &p.width, &p.height);
        gdk_window_get_frame_extents(gdk, &p.frame);
        gdk_monitor_get_workarea(monitor, &p.area);
        found = p;
    }
    g_list_free(all);
    return found;
}

// Runs `open`, which opens one chooser the way the program does and returns
// once it has ended: the chooser as it lay once it had settled within the
// work area (seen so on three looks in a row), or as it lay ten seconds after
// it showed; closed then as a window manager's close box closes it. None when
// no chooser showed.
std::optional<Placement> SettledChooser(const std::function<void()>& open) {
    std::optional<Placement> seen;
    wxStopWatch since;
    int fitting = 0;
    native::Prober prober([&] {
        const std::optional<Placement> now = ShownChooser();
        if (!now) return false;
        if (!seen) since.Start();
        seen = now;
        fitting = now->Fits() ? fitting + 1 : 0;
        if (fitting < 3 && since.Time() < 10000) return false;
        gtk_window_close(now->window);
        return true;
    });
    open();
    return seen;
}

class FileChooserLayoutTest : public SessionTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const char* pt = std::getenv("MC_DIALOG_FONT_PT");
        ASSERT_NE(pt, nullptr) << "MC_DIALOG_FONT_PT gives the desktop font size this run checks";
        ASSERT_EQ(DialogFont().GetPointSize(), std::atoi(pt))
            << "the desktop font is not the one this run checks: the toolkit did not read "
               "$XDG_CONFIG_HOME/gtk-3.0/settings.ini";
        const wxRect screen = wxDisplay(0u).GetGeometry();
        ASSERT_EQ(screen.GetSize(), wxSize(kScreenCx, kScreenCy)) << "the run checks a 1280 x 800 screen";
        ASSERT_TRUE(OpenSession());
        SetFileDialogHandler(nullptr);  // the toolkit's own choosers
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        g_lastSampleFolder = g_lastExportFolder = g_lastPresetFolder = dir_.string();
        // A sample in the store, for the organizer's Replace and Export.
        ASSERT_TRUE(InstallSample(0, SampleBlock::Allocate(64), 64));
        g_sampleName[0] = "kick.wav";
        g_sampleCount = 1;
    }
    void TearDown() override {
        // An ended chooser is destroyed a moment later, its owner the main
        // window: gone before the main window goes.
        for (wxStopWatch waited; native::FileChoosersAlive() > 0 && waited.Time() < 10000;) PumpMessages(50);
        EXPECT_EQ(native::FileChoosersAlive(), 0) << "an ended chooser is kept";
        ResetSong();
        SessionTest::TearDown();
    }

    // The organizer run with one of its buttons clicked on its first sample.
    void OrganizerButton(int button) {
        dialogScripts.push_back([button](CDialog& d) {
            g_currentSample = 0;
            d.ClickButton(button);
            d.PressEscape();
        });
        CSampleOrganizerDlg dlg;
        dlg.DoModal();
    }
};

}  // namespace

TEST_F(FileChooserLayoutTest, EveryChooserLiesWithinTheWorkArea) {
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"File, Open", [&] { session_->frame->ExecuteCommand(ID_FILE_OPEN); }},
        {"File, Save As", [&] { session_->frame->ExecuteCommand(ID_FILE_SAVE_AS); }},
        {"export as a wave file", [] { AskWaveFileName("Song.mcs"); }},
        {"Sounds, Load", [&] {
             answers = {IDYES};  // replace the sound in use
             session_->frame->ExecuteCommand(ID_SOUNDS_LOAD);
         }},
        {"Sounds, Save", [&] { session_->frame->ExecuteCommand(ID_SOUNDS_SAVE); }},
        {"organizer's Add", [&] { OrganizerButton(IDC_ORG_ADD); }},
        {"organizer's Replace", [&] { OrganizerButton(IDC_ORG_REPLACE); }},
        {"organizer's Export", [&] { OrganizerButton(IDC_ORG_EXPORT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Placement> seen = SettledChooser(c.open);
        ASSERT_TRUE(seen.has_value()) << "no file chooser showed";
        std::printf("%s at %d pt: %s\n", c.what, DialogFont().GetPointSize(), seen->Describe().c_str());
        EXPECT_TRUE(seen->Fits()) << "the chooser does not fit the work area as a dialog must: "
                                  << seen->Describe();
    }
}

// A chooser moved partly off the screen's right edge after it settled (by
// another client, as a user's drag through a window manager moves it) stays
// where it was moved, and keeps its size: only its showing and its sizing
// itself put it on the screen.
TEST_F(FileChooserLayoutTest, AChooserMovedPartlyOffTheScreenStaysWhereItWasMoved) {
    std::optional<Placement> settled, later;
    int fitting = 0;
    bool shown = false, seenMoved = false;
    GdkRectangle target{};
    wxStopWatch since;  // from its showing, from the move, from when it was seen moved
    native::Prober prober([&] {
        const std::optional<Placement> now = ShownChooser();
        if (!now) return false;
        if (!shown) {
            shown = true;
            since.Start();
        }
        if (!settled) {
            // Settled within the work area: seen so on three looks in a row.
            fitting = now->Fits() ? fitting + 1 : 0;
            if (fitting < 3 && since.Time() < 10000) return false;
            if (fitting < 3) {
                gtk_window_close(now->window);
                return true;
            }
            settled = now;
            target = now->frame;
            target.x = now->area.x + now->area.width - now->frame.width / 2;
            const std::string move = "xdotool windowmove " + std::to_string(native::XWindowOf(now->window)) + " " +
                                     std::to_string(target.x) + " " + std::to_string(target.y);
            EXPECT_EQ(std::system(move.c_str()), 0) << move;
            since.Start();
            return false;
        }
        // Looked at a second after it was first seen where it was moved (the
        // layer would have put it back at once), or ten seconds after the
        // move where it never was seen there.
        if (!seenMoved && now->frame.x == target.x && now->frame.y == target.y) {
            seenMoved = true;
            since.Start();
        }
        if (since.Time() < (seenMoved ? 1000 : 10000)) return false;
        later = now;
        gtk_window_close(now->window);
        return true;
    });
    session_->frame->ExecuteCommand(ID_FILE_OPEN);
    ASSERT_TRUE(settled.has_value()) << (shown ? "the chooser never settled within the work area" : "no chooser showed");
    ASSERT_TRUE(later.has_value());
    std::printf("at %d pt: settled %s; moved to (%d, %d): %s\n", DialogFont().GetPointSize(),
                settled->Describe().c_str(), target.x, target.y, later->Describe().c_str());
    EXPECT_EQ(later->frame.x, target.x) << "the chooser did not stay where it was moved: " << later->Describe();
    EXPECT_EQ(later->frame.y, target.y) << "the chooser did not stay where it was moved: " << later->Describe();
    EXPECT_EQ(later->width, settled->width) << "the chooser changed its size";
    EXPECT_EQ(later->height, settled->height) << "the chooser changed its size";
}
