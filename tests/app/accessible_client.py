# An assistive client (as a screen reader or a test tool is) reading the
# running program through the accessibility bus: the rows of the Edit menu;
# the menu opened and "Format patterns..." chosen through the row's action; the
# dialog's controls read while it is open; the menu read and the action of
# another row tried while the dialog runs; Escape pressed in it; the program's
# windows and the menu read again. Prints what it read, one line a step; on a
# step that fails it says which on stderr and exits 1.
#
# With a dialog's title it reads that dialog's closed drop-down lists instead;
# with --focus and a dialog's title, what a screen reader says of the
# dialog's keyboard focus (see follow_focus); with --owner and the sample
# organizer's title, what its "<< Add" does while the file chooser it opened
# runs (see act_while_chooser_runs).
#
# Run by tests/app/accessibility_test.cpp with Debian's own python3 (the one
# python3-pyatspi belongs to), DISPLAY and the test's private session bus set.
import sys
import time

import pyatspi
from gi.repository import GLib

from accessible_bus import MAIN_TITLE, WAIT_S, children, fail, find, program, wait_for, xdotool

DIALOG_TITLE = "MorvelCanopy I patterns formatter"


def window(app, title):
    return next((w for w in children(app) if w.name == title), None)


def rows(menu):
    """The menu's rows: a separator as "-", a greyed row with " (greyed)"."""
    out = []
    for row in children(menu):
        if row.getRole() == pyatspi.ROLE_SEPARATOR:
            out.append("-")
            continue
        greyed = not row.getState().contains(pyatspi.STATE_ENABLED)
        out.append(row.name + (" (greyed)" if greyed else ""))
    return out


def controls(dialog):
    """Every control of a dialog with a name, as role: name, in tree order."""
    out = []

    def walk(acc):
        if acc.name and acc is not dialog:
            out.append(f"{acc.getRoleName()}: {acc.name}")
        for c in children(acc):
            walk(c)

    walk(dialog)
    return out


def act(step, acc):
    try:
        action = acc.queryAction()
        done = action.nActions > 0 and action.doAction(0)
    except Exception as e:
        fail(step, e)
    if not done:
        fail(step, f"'{acc.name}' took no action")


def list_entries(box):
    """A drop-down list box's entries as the client finds them without opening
    it: the children of its list (its one menu child)."""
    lists = [c for c in children(box) if c.getRole() == pyatspi.ROLE_MENU]
    return children(lists[0]) if len(lists) == 1 else []


def read_closed_lists(title):
    """Given the title of a dialog the test has opened and whose lists nobody
    opens, prints how many entries each of its drop-down list boxes holds,
    once each holds some, and the entries of the first."""
    dialog = wait_for("the dialog", lambda: window(wait_for("the program", program), title))
    boxes = []

    def walk(acc):  # not into a box, whose list may be taking its entries
        if acc.getRole() == pyatspi.ROLE_COMBO_BOX:
            boxes.append(acc)
            return
        for c in children(acc):
            walk(c)

    walk(dialog)
    if not boxes:
        fail("the dialog's drop-down list boxes", "none found")
    if any(b.getState().contains(pyatspi.STATE_EXPANDED) for b in boxes):
        fail("the dialog's drop-down list boxes", "one is open")

    read = []

    def counts():
        read[:] = [len(list_entries(b)) for b in boxes]
        return read if all(read) else None

    class Step:  # named with what was last read, should the wait fail
        def __str__(self):
            return "entries in every closed list (read: " + "|".join(str(n) for n in read) + ")"

    wait_for(Step(), counts)
    print("Lists:", "|".join(str(n) for n in read))
    print("First list:", "|".join(e.name for e in list_entries(boxes[0])))


def said(acc):
    """An object as "role: name", a drop-down list's followed by " = " and
    the entry it shows (its selected one)."""
    out = f"{acc.getRoleName()}: {acc.name}"
    if acc.getRole() == pyatspi.ROLE_COMBO_BOX:
        selection = acc.querySelection()
        out += " = " + (selection.getSelectedChild(0).name if selection.nSelectedChildren else "")
    return out


def focused(dialog):
    """The objects of a dialog marked focused, as said()."""
    out = []

    def walk(acc):
        if acc.getState().contains(pyatspi.STATE_FOCUSED):
            out.append(said(acc))
        if acc.getRole() != pyatspi.ROLE_COMBO_BOX:  # not into a list's entries
            for c in children(acc):
                walk(c)

    walk(dialog)
    return out


def follow_focus(title):
    """Given the title of a dialog the test has opened, prints its objects
    marked focused; then the changes of focus the client is told of ("+" and
    the object as said() gained, "-" lost) while Tab takes the focus to the
    next control and Shift+Tab brings it back."""
    dialog = wait_for("the dialog", lambda: window(wait_for("the program", program), title))
    print("Focused:", "|".join(focused(dialog)))

    changes = []

    def told(event):
        changes.append(("+" if event.detail1 else "-") + said(event.source))

    pyatspi.Registry.registerEventListener(told, "object:state-changed:focused")
    ids = wait_for("the dialog's window", lambda: xdotool("search", "--onlyvisible", "--name", f"^{title}$"))
    def hear_until(done, seconds):
        end = time.monotonic() + seconds
        while not done() and time.monotonic() < end:
            GLib.MainContext.default().iteration(False) or time.sleep(0.02)

    for key in ("Tab", "shift+Tab"):
        before = len(changes)
        xdotool("windowfocus", "--sync", ids[0], "key", key)
        # Until a control is told to have gained the focus, and a moment more
        # for the rest of the news of the same key.
        hear_until(lambda: any(c.startswith("+") for c in changes[before:]), WAIT_S)
        hear_until(lambda: False, 0.5)
    print("Focus changes:", "|".join(changes))


def choosers():
    return xdotool("search", "--onlyvisible", "--name", "^Open$")


def availability(acc):
    states = acc.getState()
    on = states.contains(pyatspi.STATE_SENSITIVE) and states.contains(pyatspi.STATE_ENABLED)
    return "available" if on else "unavailable"


def act_while_chooser_runs(title):
    """Given the title of the open sample organizer, clicks its "<< Add" where
    the client says it is, which opens the Open file chooser; while the
    chooser runs, prints whether "<< Add" reads available, chooses it through
    its action and prints how many choosers show once the program has taken
    the action (it answers the client's next read only then); closes the
    choosers with Escape and prints whether "<< Add" reads available again."""
    dialog = wait_for("the organizer", lambda: window(wait_for("the program", program), title))
    add = wait_for("the Add button", lambda: find(dialog, lambda a: a.name == "<< Add"))
    box = wait_for("the Add button's place", lambda: add.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1")
    wait_for("the Open file chooser", choosers)
    print("Add while the chooser runs:", availability(add), flush=True)

    try:
        add.queryAction().doAction(0)
    except Exception as e:
        fail("choosing Add while the chooser runs", e)

    def answered():
        # A second chooser would run inside the program's handling of the
        # action, where it answers no read: it shows meanwhile.
        if len(choosers()) > 1:
            return "two"
        try:
            add.getState()
            return "answered"
        except Exception:
            return None

    wait_for("the program answering after the action", answered)
    print("Choosers after the action:", len(choosers()), flush=True)

    end = time.monotonic() + WAIT_S
    while choosers() and time.monotonic() < end:
        xdotool("windowfocus", "--sync", choosers()[-1], "key", "Escape")
        time.sleep(0.3)
    if choosers():
        fail("closing the choosers with Escape", f"not within {WAIT_S} s")
    wait_for("Add available again", lambda: availability(add) == "available")
    print("Add after the chooser:", availability(add), flush=True)


if sys.argv[1:2] == ["--focus"]:
    follow_focus(sys.argv[2])
    sys.exit(0)

if sys.argv[1:2] == ["--owner"]:
    act_while_chooser_runs(sys.argv[2])
    sys.exit(0)

# With a dialog's title, the client reads that dialog's closed lists alone.
if len(sys.argv) > 1:
    read_closed_lists(sys.argv[1])
    sys.exit(0)

app = wait_for("the program on the accessibility bus", program)
frame = wait_for("the main window", lambda: window(app, MAIN_TITLE))
edit = wait_for(
    "the Edit menu", lambda: find(frame, lambda a: a.getRole() == pyatspi.ROLE_MENU and a.name == "Edit"))
print("Edit:", "|".join(wait_for("reading the Edit menu", lambda: rows(edit))))

# Opened with a click where the client says the menu is (its own action would
# pop the menu up with no event behind it, which the toolkit warns of), then
# the row chosen through its action.
box = wait_for("the Edit menu's place", lambda: edit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1")
row = wait_for("the row Format patterns...", lambda: find(edit, lambda a: a.name == "Format patterns..."))
wait_for("the Edit menu showing", lambda: row.getState().contains(pyatspi.STATE_SHOWING))
print("Edit open:", "|".join(wait_for("reading the open Edit menu", lambda: rows(edit))))
act("choosing Format patterns...", row)

dialog = wait_for("the patterns formatter", lambda: window(app, DIALOG_TITLE))
print("Dialog:", "|".join(wait_for("the patterns formatter's controls", lambda: controls(dialog))))

# While the formatter runs modally no row's command can run: the rows read
# unavailable, and another row's action opens nothing.
print("Edit while the formatter runs:", "|".join(rows(edit)))
other = wait_for("the row Set steps per beat...", lambda: find(edit, lambda a: a.name == "Set steps per beat..."))
try:
    other.queryAction().doAction(0)
except Exception as e:
    fail("choosing Set steps per beat... while the formatter runs", e)
time.sleep(1)  # the time a row chosen takes to open its dialog, and more
print("Windows while the formatter runs:", "|".join(w.name for w in children(app)))

ids = wait_for("the formatter's window", lambda: xdotool("search", "--onlyvisible", "--name", f"^{DIALOG_TITLE}$"))
xdotool("windowfocus", "--sync", ids[0], "key", "Escape")
wait_for("the patterns formatter closing on Escape", lambda: window(app, DIALOG_TITLE) is None)
print("Closed")
time.sleep(1)
print("Windows after:", "|".join(w.name for w in children(app)))

edit = wait_for(
    "the Edit menu again",
    lambda: find(window(app, MAIN_TITLE), lambda a: a.getRole() == pyatspi.ROLE_MENU and a.name == "Edit"))
print("Edit again:", "|".join(wait_for("reading the Edit menu again", lambda: rows(edit))))
