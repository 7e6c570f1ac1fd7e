// make_controllers_page: writes the help page on the MIDI controllers
// (res/help/midi_controllers.htm) with the factory assignment taken from the
// program's own table: each controller number with the knob or mixer setting
// it moves, by the name the program gives that knob.
//
//   make_controllers_page OUT.htm
//
// The page's words are kept here, so the shipped page can always be made
// again; a test holds the shipped page to what this makes. Exits 0 when
// written, 1 when the file cannot be written, 2 on a usage error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/midi_controllers.h"
#include "shared/file_replacement.h"

namespace {

constexpr char kBefore[] =
    "<HTML><HEAD><TITLE>MIDI controllers</TITLE></HEAD><BODY>\n"
    "<H2>MIDI controllers</H2>\n"
    "<P>Each knob of the panel, and each volume, pan and send of the mixer, can be\n"
    "moved from MIDI by a controller number. <B>Controllers</B> in the MIDI mapper\n"
    "opens the MIDI controllers dialog, which chooses the numbers:</P>\n"
    "<UL>\n"
    "<LI><B>Use factory defaults for all knobs (recommended)</B>: every knob and\n"
    "mixer setting has its controller, as the table below lists them. The dialog\n"
    "then shows the custom set's numbers greyed: they are kept for later, and\n"
    "not used.\n"
    "<LI><B>Use custom controller set</B>: the 36 knobs that the dialog lists\n"
    "follow the numbers you give them (0 to 127); no other knob follows MIDI.\n"
    "</UL>\n"
    "<P>When \"Transmit knob tweakings\" is on in the Options menu, turning a knob\n"
    "with the mouse sends its controller to the MIDI output, so that a sequencer can\n"
    "record it. It goes out on the first MIDI channel that plays the current sound:\n"
    "one that the MIDI mapper gives this sound, or one set to \"Use Program Change\"\n"
    "whose last program change chose it. When no channel plays the current sound,\n"
    "nothing is sent.</P>\n"
    "<H3>The factory assignment</H3>\n"
    "<TABLE BORDER=1 CELLPADDING=2>\n"
    "<TR><TH>Controller</TH><TH>Knob</TH></TR>\n";

constexpr char kAfter[] =
    "</TABLE>\n"
    "<P><A HREF=\"contents.htm\">Back to the contents</A></P>\n"
    "</BODY></HTML>\n";

// The page, its table in the order of the controller numbers.
std::string Page() {
    std::vector<std::pair<int, const char*>> rows;
    for (int p = 0; p < kControllerKnobs; ++p) rows.push_back({g_factoryControllerMap[p], g_controllerKnobNames[p]});
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream page;
    page << kBefore;
    for (const auto& [number, name] : rows) page << "<TR><TD>" << number << "</TD><TD>" << name << "</TD></TR>\n";
    page << kAfter;
    return page.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_controllers_page OUT.htm\n");
        return 2;
    }
    // The page takes the path's place once complete: a failure leaves the
    // page there as it was.
    const std::string page = Page();
    CFileException error;
    if (!FileReplacement::WriteWhole(argv[1], page.data(), page.size(), &error)) {
        std::fprintf(stderr, "make_controllers_page: cannot write %s: %s\n", argv[1],
                     std::strerror(error.m_osError != 0 ? error.m_osError : EIO));
        return 1;
    }
    return 0;
}
