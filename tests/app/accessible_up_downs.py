# An assistive client reading the up-downs of one dialog of the running
# program, as a screen reader does: each spin button's range and value from
# its value interface, in the order of the dialog's tree. Prints one line,
# "Up-downs: 40..400 120|..." (minimum..maximum value of each).
#
#   accessible_up_downs.py TITLE [FIRST]
#   accessible_up_downs.py controls TITLE
#
# With "controls" it reads instead every up-down, slider, field and list of
# the window as a screen reader reads them: each one's name, value and text
# ("Controls: up-down "Split #1" = 1 "1"|...").
#
# With FIRST ("40..400 150") it reads again until the first up-down reads so
# (the program may still be taking the keys or the click that led to it), and
# then prints what it read, whatever it is, once the wait is over. On a step
# that fails it says which on stderr and exits 1. Run by tests/app with
# Debian's own python3, DISPLAY and the test's private session bus set.
import sys
import time

import pyatspi

from accessible_bus import WAIT_S, children, fail, program, wait_for


def up_downs(acc, out):
    if acc.getRole() == pyatspi.ROLE_SPIN_BUTTON:
        out.append(acc)
    for c in children(acc):
        up_downs(c, out)
    return out


def reading(spin):
    v = spin.queryValue()
    return f"{v.minimumValue:g}..{v.maximumValue:g} {v.currentValue:g}"


READ_ROLES = {pyatspi.ROLE_SPIN_BUTTON: "up-down", pyatspi.ROLE_SLIDER: "slider", pyatspi.ROLE_TEXT: "field",
              pyatspi.ROLE_TABLE: "list"}


def control_line(acc):
    """An up-down, slider, field or list as a screen reader reads it:
    'kind "name"', then ' = value' where it has a value and ' "text"' where
    it has a text (a list: its name alone)."""
    out = f'{READ_ROLES[acc.getRole()]} "{acc.name}"'
    if acc.getRole() == pyatspi.ROLE_TABLE:
        return out
    try:
        out += f" = {acc.queryValue().currentValue:g}"
    except NotImplementedError:
        pass
    try:
        text = acc.queryText()
        out += f' "{text.getText(0, text.characterCount)}"'
    except NotImplementedError:
        pass
    return out


def controls(title):
    """Prints "Controls: ..." with every up-down, slider, field and list of
    the window, in the order of its tree."""
    app = wait_for("the program on the accessibility bus", program)
    dialog = wait_for(f"the window '{title}'", lambda: next((w for w in children(app) if w.name == title), None))
    found = []

    def walk(acc):
        if acc.getRole() in READ_ROLES:
            found.append(control_line(acc))
            if acc.getRole() == pyatspi.ROLE_TABLE:
                return  # not into its cells
        for c in children(acc):
            walk(c)

    def read():
        found.clear()
        walk(dialog)
        return found

    wait_for(f"the controls of '{title}'", read)
    print("Controls:", "|".join(found), flush=True)


if sys.argv[1] == "controls":
    controls(sys.argv[2])
    sys.exit(0)

title = sys.argv[1]
first = sys.argv[2] if len(sys.argv) > 2 else None
app = wait_for("the program on the accessibility bus", program)
dialog = wait_for(f"the window '{title}'", lambda: next((w for w in children(app) if w.name == title), None))
spins = wait_for(f"the up-downs of '{title}'", lambda: up_downs(dialog, []))
read = [reading(s) for s in spins]
end = time.monotonic() + WAIT_S
while first is not None and read[0] != first and time.monotonic() < end:
    time.sleep(0.1)
    try:
        read = [reading(s) for s in spins]
    except Exception as e:  # the bus says why
        fail("reading the up-downs", e)
print("Up-downs:", "|".join(read), flush=True)
