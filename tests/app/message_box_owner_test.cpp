// A message box raised from a dialog of the real program belongs to that
// dialog, the innermost of those running modally: answered, it leaves that
// dialog in front of every other window of the program, with the keyboard
// focus. (Owned by the main window, a box brought the main window over the
// dialog as it opened, and the dialog, still modal, seemed gone while the
// main window took no input.) Read off the virtual display, which has no
// window manager: its stacking order and its input focus.
#include <algorithm>
#include <functional>
#include <vector>

#include "host/midi_mapper_dlg.h"
#include "platform/window/dialog.h"
#include "platform/window/resources.h"
#include "platform/window/wx_bridge.h"
#include "res/resource_ids.h"
#include "tests/app/program_fixture.h"

#include <X11/Xlib.h>  // last: its macros (None, Status, ...) clash with other headers

namespace {

// The windows shown on the display, top first (menus' and tooltips'
// popups, which the program places itself, aside), and the top-level window
// that holds the keyboard focus (0 for none).
struct Front {
    std::vector<unsigned long> stack;
    unsigned long focus = 0;
    unsigned long Top() const { return stack.empty() ? 0 : stack.front(); }
    unsigned long Beneath(unsigned long window) const {
        const auto it = std::find(stack.begin(), stack.end(), window);
        return it == stack.end() || it + 1 == stack.end() ? 0 : *(it + 1);
    }
};

Front ReadFront() {
    Front out;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return out;
    const ::Window root = DefaultRootWindow(display);
    ::Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootOut, &parent, &children, &count)) {
        for (unsigned i = count; i-- > 0;) {  // listed bottom to top
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                out.stack.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may lie in a window inside the top-level one.
    while (focus != 0 && focus != PointerRoot && focus != root) {
        ::Window* inside = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display, focus, &rootOut, &parent, &inside, &n)) break;
        if (inside) XFree(inside);
        if (parent == root) {
            out.focus = focus;
            break;
        }
        focus = parent;
    }
    XCloseDisplay(display);
    return out;
}

std::string Described(unsigned long window) {
    if (window == 0) return "no window";
    const std::string id = std::to_string(window);
    return "\"" + Shell("xdotool getwindowname " + id + " 2>/dev/null") + "\" (" + id + ")";
}

std::string Caption(UINT templateId) { return "^" + FindDialogResource(templateId)->caption + "$"; }

// Where a control of the MIDI mapper lies in its client area: this process
// lays the dialog out from the same template with the same code as the
// program.
wxRect MapperControl(int id) {
    wxRect rect;
    SetModalDialogHandler([&](CDialog& d) {
        if (const wxWindow* w = ToolkitOf(d.GetDlgItem(id))) rect = w->GetRect();
        d.PressEscape();
    });
    CMidiMapperDlg dlg;
    dlg.DoModal();
    SetModalDialogHandler([](CDialog& d) { ADD_FAILURE() << "unexpected dialog " << d.GetTemplateId(); });
    return rect;
}

class MessageBoxOwnerTest : public ProgramTest {
protected:
    // The program in the folder of its default song with these settings, the
    // first-start help already seen; its main window.
    std::string StartProgram(const std::string& settings) {
        return StartFirstRunSeen(settings);
    }
    // The window of that caption once it shows; empty when it does not. Each
    // dialog opens in a fraction of a second, the MIDI mapper with its
    // sixteen sound lists too (gui_tests' DialogOpeningTest holds it to
    // Preferences' time): the wait, as long as the file chooser's test gives
    // a chooser, leaves room for a sanitizer's build on a loaded 2-core
    // machine.
    static std::string Shown(const std::string& caption) {
        std::string window;
        WaitFor([&] { return !(window = FindWindow(caption)).empty(); }, kWithin);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // laid out and drawn
        return window;
    }
};

// A dialog that raises a message box: opened from the main window (through
// the dialogs it opens from), then made to raise the box.
struct RaisedBox {
    const char* what;
    const char* settings;  // besides the first start's
    UINT dialogId;
    // Opens the dialog and makes it raise the box; false when a step failed.
    std::function<bool(const std::string& main)> raise;
};

}  // namespace

TEST_F(MessageBoxOwnerTest, ABoxFromADialogLeavesThatDialogInFrontWithTheFocus) {
    const wxRect controllers = MapperControl(IDC_MAPPER_CONTROLLERS);
    ASSERT_FALSE(controllers.IsEmpty());
    const fs::path notAWave = root_ / "work" / "notes.wav";
    std::ofstream(notAWave) << "not a wave file, only text\n";

    const RaisedBox cases[] = {
        // The controllers dialog, opened from the MIDI mapper, checks the
        // stored number out of range as it closes.
        {"the MIDI controllers' range check, over the MIDI mapper", "[MIDI Controllers]\nUsage=1\nMCC00=200\n",
         IDD_MIDI_CONTROLLERS,
         [&](const std::string& main) {
             Press(main, "alt+m");
             const std::string mapper = Shown(Caption(IDD_MIDI_MAPPER));
             if (mapper.empty()) return false;
             const WindowGeometry m = GeometryOf(mapper);
             const wxPoint button = controllers.GetPosition() + controllers.GetSize() / 2;
             Shell("xdotool mousemove " + std::to_string(m.x + button.x) + " " + std::to_string(m.y + button.y) +
                   " click 1");
             const std::string dialog = Shown(Caption(IDD_MIDI_CONTROLLERS));
             if (dialog.empty()) return false;
             Press(dialog, "Return");
             return true;
         }},
        // The organizer's Add (its default button) takes a file that is no
        // wave file.
        {"the organizer's refusal of a file that is no wave file", "", IDD_SAMPLE_ORGANIZER,
         [&](const std::string& main) {
             Press(main, "alt+s");
             const std::string organizer = Shown(Caption(IDD_SAMPLE_ORGANIZER));
             if (organizer.empty()) return false;
             Press(organizer, "Return");
             const std::string chooser = Shown("^Open$");
             if (chooser.empty()) return false;
             Press(chooser, "ctrl+l");
             Shell("xdotool type --delay 30 '" + notAWave.string() + "'");
             // The first Return may only take the name's completion: Return
             // until the chooser goes (keys for a window gone go nowhere).
             // Each Return has a while to close the chooser before the next:
             // a key pressed as the chooser closes goes to the window that
             // takes the focus from it, the box itself, which it answers.
             return WaitFor(
                 [&] {
                     if (FindWindow("^Open$") != chooser) return true;
                     Press(chooser, "Return");
                     return WaitFor([&] { return FindWindow("^Open$") != chooser; }, 3000);
                 },
                 kWithin);
         }},
    };
    for (const RaisedBox& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string main = StartProgram(c.settings);
        ASSERT_FALSE(main.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the start-up ends
        ASSERT_TRUE(c.raise(main)) << "the dialog did not open";
        // Looked for until found, as the box is: a search while another
        // window of the program goes (the chooser) may miss it.
        std::string dialog, box;
        ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow(Caption(c.dialogId))).empty(); }, kWithin))
            << "the dialog is not shown";
        ASSERT_TRUE(WaitFor([&] { return !(box = FindWindow("^MorvelCanopy I$")).empty(); }, kWithin))
            << "no message box";
        // The box lies directly over its dialog.
        Front shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = ReadFront();
                return std::to_string(shown.Top()) == box && std::to_string(shown.Beneath(shown.Top())) == dialog;
            },
            kWithin))
            << "the box does not lie directly over the dialog " << Described(std::stoul(dialog)) << ":\n"
            << "  in front:       " << Described(shown.Top()) << "\n  beneath it:     "
            << Described(shown.Beneath(shown.Top()));
        ASSERT_TRUE(Dismiss(box));

        // Answered, it leaves the dialog in front, with the focus.
        Front after;
        EXPECT_TRUE(WaitFor(
            [&] {
                after = ReadFront();
                return std::to_string(after.Top()) == dialog && std::to_string(after.focus) == dialog;
            },
            kWithin))
            << "after the box, the dialog " << Described(std::stoul(dialog)) << " is not in front with the focus:\n"
            << "  in front: " << Described(after.Top()) << "\n  focus:    " << Described(after.focus);

        // The keys typed go to the dialog: Escape closes it.
        Shell("xdotool key Escape");
        EXPECT_TRUE(WaitFor([&] { return FindWindow(Caption(c.dialogId)).empty(); }, kWithin))
            << "Escape did not close the dialog";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (HasFailure()) break;
    }
}
