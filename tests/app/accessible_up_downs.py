# An assistive client reading the up-downs of one dialog of the running
# program, as a screen reader does: each spin button's range and value from
# its value interface, in the order of the dialog's tree. Prints one line,
# "Up-downs: 40..400 120|..." (minimum..maximum value of each).
#
#   accessible_up_downs.py TITLE [FIRST]
#   accessible_up_downs.py controls TITLE
#
# With "controls" it reads instead every up-down, slider, field, list,
# drop-down list, check box and radio button of the window as a screen reader
# reads them: each one's name, value (a slider's with its range) and text,
# and what labels a check box or radio button ("Controls: up-down "Split #1"
# = 1 "1"|check box "Auto"|..."); the rows of each list, by their names
# ("Rows NAME: a|b|..."); and each label of the window that labels an object
# without a name ("Labels for unnamed: 8 of 8>scroll pane|...").
#
#   accessible_up_downs.py press TITLE BUTTON
#
# With "press" it presses the window's button of that name through its
# action, as a screen reader's user does.
#
#   accessible_up_downs.py responses TITLE
#
# With "responses" it chooses each entry of the window's "Audio driver" list
# in turn, through the list's selection, and reads the response-time slider
# and what the dialog shows beside it: one line an entry, "Response N: KIND
# VALUE in MIN..MAX shows TEXT" (KIND the device kind the dialog shows, TEXT
# its play-ahead time); then it sets the slider's value to 100 through its
# value interface, as a screen reader's user does, and reads both again
# ("Response N set to 100: VALUE shows TEXT").
#
# With FIRST ("40..400 150") it reads again until the first up-down reads so
# (the program may still be taking the keys or the click that led to it), and
# then prints what it read, whatever it is, once the wait is over. On a step
# that fails it says which on stderr and exits 1. Run by tests/app with
# Debian's own python3, DISPLAY and the test's private session bus set.
import sys
import time

import pyatspi

from accessible_bus import WAIT_S, children, fail, find, labels_for_unnamed, program, wait_for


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
              pyatspi.ROLE_TABLE: "list", pyatspi.ROLE_COMBO_BOX: "drop-down", pyatspi.ROLE_CHECK_BOX: "check box",
              pyatspi.ROLE_RADIO_BUTTON: "radio button"}
# Read by their name alone, not into their children; check boxes and radio
# buttons with what labels them.
NAMED_ONLY = (pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX)
LABELLED = (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON)


def labelled_by(acc):
    """The names of the objects said to label `acc`."""
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def control_line(acc):
    """An up-down, slider, field, list, drop-down list, check box or radio
    button as a screen reader reads it: 'kind "name"', then ' = value' where
    it has a value (a slider's followed by ' in MIN..MAX') and ' "text"' where
    it has a text; a check box or radio button followed by ' labelled by
    "A|B"' where something labels it (a list and a drop-down list: the name
    alone)."""
    role = acc.getRole()
    out = f'{READ_ROLES[role]} "{acc.name}"'
    if role in NAMED_ONLY:
        return out
    if role in LABELLED:
        by = labelled_by(acc)
        return out + (f' labelled by "{"|".join(by)}"' if by else "")
    try:
        value = acc.queryValue()
        out += f" = {value.currentValue:g}"
        if role == pyatspi.ROLE_SLIDER:
            out += f" in {value.minimumValue:g}..{value.maximumValue:g}"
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
            if acc.getRole() in NAMED_ONLY:
                return  # not into its cells or entries
        for c in children(acc):
            walk(c)

    def read():
        found.clear()
        walk(dialog)
        return found

    wait_for(f"the controls of '{title}'", read)
    print("Controls:", "|".join(found), flush=True)
    lists = []

    def walk_lists(acc):
        if acc.getRole() == pyatspi.ROLE_TABLE:
            lists.append(acc)
            return
        for c in children(acc):
            walk_lists(c)

    walk_lists(dialog)
    for table in lists:
        rows = [c.name for c in children(table) if c.getRole() == pyatspi.ROLE_TABLE_CELL]
        print(f"Rows {table.name}:", "|".join(rows), flush=True)
    print("Labels for unnamed:", "|".join(labels_for_unnamed(dialog)), flush=True)


def window(title):
    app = wait_for("the program on the accessibility bus", program)
    return wait_for(f"the window '{title}'", lambda: next((w for w in children(app) if w.name == title), None))


def press(title, button):
    found = wait_for(f"the button '{button}'", lambda: find(window(title), lambda a: a.name == button and
                                                           a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
    if not found.queryAction().doAction(0):
        fail(f"pressing '{button}'", "it took no action")


SET_RESPONSE_MS = 100


def responses(title):
    """Each entry of the "Audio driver" list chosen in turn: the response-time
    slider and what the dialog shows beside it."""
    dialog = window(title)
    drivers = wait_for("the Audio driver list", lambda: find(dialog, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX))
    slider = wait_for("the response-time slider", lambda: find(dialog, lambda a: a.getRole() == pyatspi.ROLE_SLIDER))
    labels = []

    def walk(acc):
        if acc.getRole() == pyatspi.ROLE_LABEL:
            labels.append(acc)
        for c in children(acc):
            walk(c)

    walk(dialog)
    names = [a.name for a in labels]

    def after(name):
        return labels[names.index(name) + 1] if name in names else None

    kind, ahead = after("type:"), after("Play ahead:")
    if kind is None or ahead is None:
        fail("the device's kind and play-ahead time", f"not among the labels {names}")
    entries = children(children(drivers)[0])
    for n in range(len(entries)):
        drivers.querySelection().selectChild(n)
        # The dialog answers the choice inside it: once the entry is chosen,
        # the slider and the labels are the new device's.
        wait_for(f"entry {n} chosen", lambda: drivers.querySelection().isChildSelected(n))
        value = slider.queryValue()
        print(f"Response {n}: {kind.name} {value.currentValue:g} in {value.minimumValue:g}..{value.maximumValue:g}"
              f" shows {ahead.name}", flush=True)
        # A value a client gives, as a screen reader's user sets it.
        value.currentValue = SET_RESPONSE_MS
        wait_for(f"entry {n}'s slider moved", lambda: slider.queryValue().currentValue != value.maximumValue)
        print(f"Response {n} set to {SET_RESPONSE_MS}: {slider.queryValue().currentValue:g} shows {ahead.name}",
              flush=True)


if sys.argv[1] == "controls":
    controls(sys.argv[2])
    sys.exit(0)
if sys.argv[1] == "press":
    press(sys.argv[2], sys.argv[3])
    sys.exit(0)
if sys.argv[1] == "responses":
    responses(sys.argv[2])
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
