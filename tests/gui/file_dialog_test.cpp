// The toolkit's file dialog starts in the folder the program asks for, and
// where it asks for none, in the current folder (the folder relative file
// names are read in), never in the toolkit's list of recent files. Read off
// the real file chooser on the screen. A chooser ended right after its name
// changed, with the next one opened at once, leaves the toolkit nothing to
// complain of, and neither chooser stays for good.
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/native_windows.h"

namespace {

namespace fs = std::filesystem;

// The folder a shown file chooser displays; empty when it displays none
// (its list of recent files).
std::string ChooserFolder(GtkWindow* chooser) {
    char* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    if (!folder) return "";
    std::string out = folder;
    g_free(folder);
    return out;
}

// The process's current folder for one scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : was_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(was_); }

private:
    fs::path was_;
};

using FileDialogTest = GuiTest;

TEST_F(FileDialogTest, StartsInTheFolderAskedForElseInTheCurrentFolder) {
    const fs::path here = dir_ / "here", samples = dir_ / "samples", songs = dir_ / "songs";
    for (const fs::path& p : {here, samples, songs}) fs::create_directories(p);
    SetFileDialogHandler(nullptr);  // the toolkit's own dialog
    // The chooser keeps its own settings (window size, sort order) through
    // the desktop's settings service, which a bare test server lacks: kept in
    // memory instead.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    CurrentFolder current(here);

    const struct {
        const char* what;
        bool open;
        std::string initialDir;
        std::string fileName;
        fs::path folder;
    } cases[] = {
        {"open, no folder, a pattern as name", true, "", "*.wav", here},
        {"open, no folder, no name", true, "", "", here},
        {"save, no folder", false, "", "Song.wav", here},
        {"open, a folder asked for", true, samples.string(), "*.wav", samples},
        {"save, a folder asked for", false, samples.string(), "Song.wav", samples},
        {"open, the folder of the name", true, "", (songs / "Tune.mcs").string(), songs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFileDialog dlg(c.open, "", c.fileName, c.open ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        "Wave files (*.wav)|*.wav|All files (*.*)|*.*||");
        dlg.m_title = "Pick a file";
        dlg.m_initialDir = c.initialDir;
        std::optional<std::string> shown;
        int sightings = 0;
        native::Prober prober([&] {
            const auto d = native::Find("Pick a file");
            if (!d || ++sightings < 3) return false;  // read once it has been on the screen a while
            shown = ChooserFolder(d->window);
            native::Close(*d);
            return true;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_TRUE(shown.has_value());
        ASSERT_FALSE(shown->empty()) << "the dialog shows no folder";
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(*shown, c.folder, ec)) << *shown << " is not " << c.folder;
    }
}

// The toolkit's chooser inside a chooser dialog, the object its delayed
// callback works on; null when there is none.
GtkWidget* ChooserWidgetIn(GtkWidget* dialog) {
    struct Search {
        static void Visit(GtkWidget* widget, gpointer found) {
            GtkWidget*& out = *static_cast<GtkWidget**>(found);
            if (out) return;
            if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) out = widget;
            else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Visit, found);
        }
    };
    GtkWidget* found = nullptr;
    gtk_container_forall(GTK_CONTAINER(dialog), Search::Visit, &found);
    return found;
}

// True once every ended chooser is gone, the messages pumped meanwhile; false
// when one is still there after ten seconds.
bool ChoosersGone() {
    for (int waited = 0; waited < 10000 && native::FileChoosersAlive() > 0; waited += 50) PumpMessages(50);
    return native::FileChoosersAlive() == 0;
}

// The toolkit acts on a change of a chooser's name field 150 ms later, on
// that chooser, and cancels that only when the chooser is finally freed: a
// chooser destroyed sooner while something else still holds it (the
// chooser's own file operations in progress do) has the callback work on
// its destroyed lists. The first chooser here is held so, renamed and closed
// in one go, and the second opens as soon as the first has ended, so that the
// callback comes due while the second runs. Neither ends in a critical
// message of the toolkit (which fails the test), and both are gone a moment
// after, none kept until a next chooser opens or the program ends.
TEST_F(FileDialogTest, AChooserEndedAsItsNameChangedAndTheNextOpenedAtOnceLeaveNoComplaint) {
    SetFileDialogHandler(nullptr);  // the toolkit's own dialog
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    CurrentFolder current(dir_);

    CFileDialog first(false, "wav", "Song.wav", OFN_HIDEREADONLY, "Wave files (*.wav)|*.wav||");
    first.m_title = "First chooser";
    GtkWidget* held = nullptr;
    {
        native::Prober prober([&] {
            const auto d = native::Find("First chooser");
            if (!d) return false;
            held = ChooserWidgetIn(GTK_WIDGET(d->window));
            if (held) g_object_ref(held);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d->window), "Other.wav");
            native::Close(*d);
            return true;
        });
        EXPECT_EQ(first.DoModal(), IDCANCEL);
    }
    ASSERT_NE(held, nullptr) << "no chooser found in the first dialog";
    CFileDialog second(false, "wav", "Next.wav", OFN_HIDEREADONLY, "Wave files (*.wav)|*.wav||");
    second.m_title = "Second chooser";
    {
        native::Prober prober([&] {
            const auto d = native::Find("Second chooser");
            if (d) native::Close(*d);
            return d.has_value();
        });
        EXPECT_EQ(second.DoModal(), IDCANCEL);
    }
    // The choosers go, the toolkit's callback on the first run meanwhile.
    EXPECT_TRUE(ChoosersGone()) << "an ended chooser is kept";
    g_object_unref(held);
}

}  // namespace
