# An assistive client (as a screen reader is) going through the running
# program's windows. Each window is named on the command line as
# "Menu|Row|Title": the row of the main window's menu is chosen through its action
# (the menu stays closed, as a client's action leaves it), and the window's
# whole tree is read (every object's name, role, states, place among its
# siblings, attributes, relations, description, actions, text, value and
# place on the screen).
#
# Without options the client stays connected through every window named:
# after each read it presses Escape in the window, reads the program's whole tree
# once the window has gone, and starts a new client (this script with --one)
# that reads the program anew. Prints one line a read with the number of
# objects read ("Read T: N", "Program after T: N", "New client after T: N"),
# and the role of each window read ("Role T: dialog").
#
# With --one it is a new client, connecting once: it prints the names of the
# program's windows ("Windows: A|B"), reads the program whole ("Program: N"),
# then opens and reads the one window named, if any ("Role T: R", "Read T:
# N"), and leaves it open.
#
# On a step that fails it says which on stderr and exits 1. Run by
# tests/app/accessibility_test.cpp with Debian's own python3 (the one
# python3-pyatspi belongs to), DISPLAY and the test's private session bus set.
import subprocess
import sys

import pyatspi

from accessible_bus import MAIN_TITLE, WAIT_S, children, fail, find, program, wait_for, xdotool


def windows(app, title):
    return [w for w in children(app) if w.name == title]


def read_one(acc):
    """Everything a screen reader asks of one object."""
    acc.name, acc.getRoleName(), acc.description, acc.getIndexInParent()
    acc.getState().getStates()
    acc.getAttributes()
    acc.getRelationSet()
    try:
        action = acc.queryAction()
        [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        text = acc.queryText()
        text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        acc.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        pass


def read_tree(acc):
    """How many objects the whole tree under acc holds, each of them read."""
    read_one(acc)
    return 1 + sum(read_tree(c) for c in children(acc))


def read_program(app):
    """How many objects the program holds, each of them read, once a read
    finds its main window with what it holds: while a large window closes,
    the toolkit's bridge may for a moment answer with the main window empty,
    or with no window at all."""
    read_one(app)
    read, whole = 1, False
    for window in children(app):
        held = read_tree(window)
        read += held
        whole = whole or (window.name == MAIN_TITLE and held > 1)
    return read if whole else None


def open_and_read(app, named):
    """Opens the window named "Menu|Row|Title" through its row's action and
    prints how many objects it holds; returns its title."""
    menu_name, row_name, title = named.split("|")
    frame = wait_for("the main window", lambda: windows(app, MAIN_TITLE))[0]
    menu = wait_for(f"the {menu_name} menu",
                    lambda: find(frame, lambda a: a.getRole() == pyatspi.ROLE_MENU and a.name == menu_name))
    row = wait_for(f"the row {row_name}", lambda: find(menu, lambda a: a.name == row_name))
    try:
        action = row.queryAction()
        done = action.nActions > 0 and action.doAction(0)
    except Exception as e:
        fail(f"choosing {row_name}", e)
    if not done:
        fail(f"choosing {row_name}", "the row took no action")
    window = wait_for(f"the window '{title}'", lambda: (windows(app, title) or [None])[0])
    print(f"Role {title}:", window.getRoleName(), flush=True)
    print(f"Read {title}:", wait_for(f"reading the window '{title}'", lambda: read_tree(window)), flush=True)
    return title


def new_client(title):
    """A client of its own that connects now, after `title` has closed."""
    step = f"a new client after '{title}' closed"
    try:
        run = subprocess.run([sys.executable, "-B", __file__, "--one"], capture_output=True, text=True,
                             timeout=3 * WAIT_S)
    except subprocess.TimeoutExpired:
        fail(step, f"no answer within {3 * WAIT_S} s")
    said = dict(line.split(": ", 1) for line in run.stdout.splitlines() if ": " in line)
    if run.returncode != 0 or "Program" not in said:
        fail(step, run.stderr.strip() or run.stdout.strip())
    print(f"New client after {title}:", said["Program"], flush=True)


if sys.argv[1:2] == ["--one"]:
    app = wait_for("the program on the accessibility bus", program)
    print("Windows:", "|".join(w.name for w in children(app)), flush=True)
    print("Program:", wait_for("reading the program", lambda: read_program(app)), flush=True)
    for named in sys.argv[2:]:
        open_and_read(app, named)
    sys.exit(0)

app = wait_for("the program on the accessibility bus", program)
wait_for("the main window", lambda: windows(app, MAIN_TITLE))
for named in sys.argv[1:]:
    title = open_and_read(app, named)
    ids = wait_for(f"the window of '{title}'", lambda: xdotool("search", "--onlyvisible", "--name", f"^{title}$"))
    xdotool("windowfocus", "--sync", ids[0], "key", "Escape")
    wait_for(f"'{title}' closing on Escape", lambda: not windows(app, title))
    print(f"Program after {title}:", wait_for(f"reading the program after '{title}'", lambda: read_program(app)),
          flush=True)
    new_client(title)
