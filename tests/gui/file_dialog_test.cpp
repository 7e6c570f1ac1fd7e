// The toolkit's file dialog starts in the folder the program asks for, and
// where it asks for none, in the current folder (the folder relative file
// names are read in), never in the toolkit's list of recent files. Read off
// the real file chooser on the screen.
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

}  // namespace
