# An assistive client (as a screen reader is) going through the running
# program's dialogs: for each dialog named on the command line as
# "Menu|Row|Title", the row of the main window's menu is chosen through its
# action (the menu stays closed, as a client's action leaves it), the dialog's
# whole tree is read while it is open (every object's name, role, states,
# place among its siblings, attributes, relations, description, actions, text
# and value), Escape is pressed in it, and once it has gone the program's
# whole tree is read again. Prints one line a read with the number of objects
# read; on a step that fails it says which on stderr and exits 1.
#
# Run by tests/app/accessibility_test.cpp with Debian's own python3 (the one
# python3-pyatspi belongs to), DISPLAY and the test's private session bus set.
import sys

import pyatspi

from accessible_bus import MAIN_TITLE, children, fail, find, program, wait_for, xdotool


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


def read_tree(acc):
    """How many objects the whole tree under acc holds, each of them read."""
    read_one(acc)
    return 1 + sum(read_tree(c) for c in children(acc))


app = wait_for("the program on the accessibility bus", program)
wait_for("the main window", lambda: windows(app, MAIN_TITLE))
for named in sys.argv[1:]:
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

    dialog = wait_for(f"the dialog '{title}'", lambda: (windows(app, title) or [None])[0])
    print(f"Read {title}:", wait_for(f"reading the dialog '{title}'", lambda: read_tree(dialog)))

    ids = wait_for(f"the window of '{title}'", lambda: xdotool("search", "--onlyvisible", "--name", f"^{title}$"))
    xdotool("windowfocus", "--sync", ids[0], "key", "Escape")
    wait_for(f"'{title}' closing on Escape", lambda: not windows(app, title))
    print(f"Program after {title}:", wait_for(f"reading the program after '{title}'", lambda: read_tree(app)))
