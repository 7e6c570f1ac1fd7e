# An assistive client (as a screen reader is) reading the program's list
# views and the places of what it reads.
#
# organizer TITLE ADDED_WAVE NEW_WAVE: in the open sample organizer, reads the
#   list's column headers and rows; chooses Add through its action, gives the
#   file chooser ADDED_WAVE and reads the rows; clicks the third row where the
#   client says it is, reads which rows are selected and focused and what the
#   client was told of the focus; presses End and Home in the list and reads
#   which rows show each time; chooses Replace and gives the chooser
#   NEW_WAVE, then reads the rows; clicks the second row, chooses Remove and
#   reads the rows again.
# splits TITLE: in the open split editor, reads both lists' headers and rows.
# places TITLE...: reads each open window named whole with every object's
#   place, and prints the objects whose place is outside their window, and
#   those said to be showing while their place is empty.
#
# Prints one line a read ("Label: A|B|C"); on a step that fails it says which
# on stderr and exits 1. Run by tests/app/list_accessibility_test.cpp with
# Debian's own python3 (the one python3-pyatspi belongs to), DISPLAY and the
# test's private session bus set.
import sys
import time

import pyatspi
from gi.repository import GLib

from accessible_bus import WAIT_S, children, fail, find, poll, program, wait_for, windows_showing, xdotool


def window(title):
    app = wait_for("the program on the accessibility bus", program)
    return wait_for(f"the window '{title}'", lambda: next((w for w in children(app) if w.name == title), None))


def tables(acc):
    found = []

    def walk(a):
        if a.getRole() == pyatspi.ROLE_TABLE:
            found.append(a)
        else:
            for c in children(a):
                walk(c)

    walk(acc)
    return found


def headers(table):
    t = table.queryTable()
    return [t.getColumnHeader(c).name for c in range(t.nColumns)]


def header_children(table):
    """The column headers among the table's children, as a review reads them."""
    return [c.name for c in children(table) if c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]


def cell(table, row, col=0):
    return table.queryTable().getAccessibleAt(row, col)


def rows(table):
    """Each row as its cells' text joined by ", "."""
    t = table.queryTable()
    return [", ".join(cell(table, r, c).name for c in range(t.nColumns)) for r in range(t.nRows)]


def first_cells(table):
    return [cell(table, r).name for r in range(table.queryTable().nRows)]


def rows_with(table, state):
    """The rows (by their first cell's text) whose every cell has the state."""
    t = table.queryTable()
    return [cell(table, r).name for r in range(t.nRows)
            if all(cell(table, r, c).getState().contains(state) for c in range(t.nColumns))]


def place(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def click(acc):
    x, y, w, h = place(acc)
    if w <= 0 or h <= 0:
        fail(f"clicking '{acc.name}'", f"it has no place: {x}, {y}, {w} x {h}")
    xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")


def click_until(acc, step, done, each_s=4):
    """Clicks acc until done() is something, again every each_s seconds, all
    within the one WAIT_S: on a busy machine a click can come while the
    window under it still settles after a dialog closed, and nothing takes
    it. A repeat is said on stderr."""
    end = time.monotonic() + WAIT_S
    while True:
        click(acc)
        found, _ = poll(done, min(end, time.monotonic() + each_s))
        if found:
            return found
        if time.monotonic() >= end:
            fail(step, f"not within {WAIT_S} s")
        print(f"{step}: not yet, clicked again", file=sys.stderr, flush=True)


def press(title, keys):
    ids = wait_for(f"the window '{title}'", lambda: xdotool("search", "--onlyvisible", "--name", f"^{title}$"))
    xdotool("windowfocus", "--sync", ids[0], "key", "--delay", "30", *keys.split())


def act(acc, step):
    try:
        done = acc.queryAction().doAction(0)
    except Exception as e:
        fail(step, e)
    if not done:
        fail(step, f"'{acc.name}' took no action")


def choose_file(path):
    """Gives the open file chooser a path, as a user types it."""
    ids = wait_for("the file chooser", lambda: xdotool("search", "--onlyvisible", "--name", "^Open$"))
    xdotool("windowfocus", "--sync", ids[0], "key", "ctrl+l")
    xdotool("type", "--delay", "30", path)
    # The first Return may only take the name's completion. Each Return has
    # a while to close the chooser before the next: a key pressed as the
    # chooser closes goes to the window that takes the focus from it, the
    # organizer or a box the program shows, which it answers.
    end = time.monotonic() + 30
    while chooser_showing(ids[0]) and time.monotonic() < end:
        xdotool("windowfocus", "--sync", ids[0], "key", "Return")
        poll(lambda: not chooser_showing(ids[0]), time.monotonic() + 3)


def chooser_showing(chooser):
    """Whether the file chooser with window id `chooser` still shows."""
    return chooser in xdotool("search", "--onlyvisible", "--name", "^Open$")


def line(label, items):
    print(f"{label}:", "|".join(items), flush=True)


def showing_rows(table):
    return rows_with(table, pyatspi.STATE_SHOWING)


def hear_until(done, seconds):
    end = time.monotonic() + seconds
    while not done() and time.monotonic() < end:
        GLib.MainContext.default().iteration(False) or time.sleep(0.02)


def organizer(title, added, wave):
    dialog = window(title)
    table = wait_for("the sample list", lambda: (tables(dialog) or [None])[0])
    line("Headers", headers(table))
    line("Header children", header_children(table))
    line("Rows", rows(table))
    line("Showing", showing_rows(table))

    count = table.queryTable().nRows
    add = wait_for("the Add button", lambda: find(dialog, lambda a: a.name == "<< Add"))
    act(add, "choosing Add")
    choose_file(added)
    # A box the program shows instead (a load it refused) is named.
    wait_for("a row added", lambda: table.queryTable().nRows == count + 1,
             lambda: f"the windows showing: {windows_showing()}")
    line("Rows after load", first_cells(table))

    # What a screen reader is told as the click gives the list the focus and
    # selects a row: "+role: name" for each object said to have gained the
    # focus.
    news = []

    def told(event):
        if event.detail1:
            news.append(f"+{event.source.getRoleName()}: {event.source.name}")

    pyatspi.Registry.registerEventListener(told, "object:state-changed:focused")
    third = cell(table, 2)
    click_until(third, "the third row selected", lambda: rows_with(table, pyatspi.STATE_SELECTED))
    hear_until(lambda: f"+table cell: {third.name}" in news, 10)
    pyatspi.Registry.deregisterEventListener(told, "object:state-changed:focused")
    line("Focus news", news)
    line("Selected", rows_with(table, pyatspi.STATE_SELECTED))
    line("Focused", rows_with(table, pyatspi.STATE_FOCUSED))
    line("Selection", [cell(table, r).name for r in table.queryTable().getSelectedRows()])

    last = table.queryTable().nRows - 1
    press(title, "End")
    wait_for("the last row selected after End", lambda: cell(table, last).getState().contains(pyatspi.STATE_SELECTED))
    line("Showing after End", showing_rows(table))
    line("Focused after End", rows_with(table, pyatspi.STATE_FOCUSED))
    line("Misplaced after End", misplaced(dialog))
    press(title, "Home")
    wait_for("the first row selected after Home", lambda: cell(table, 0).getState().contains(pyatspi.STATE_SELECTED))
    line("Showing after Home", showing_rows(table))

    replace = wait_for("the Replace button", lambda: find(dialog, lambda a: a.name == "Replace"))
    wait_for("Replace available", lambda: replace.getState().contains(pyatspi.STATE_SENSITIVE))
    before = first_cells(table)[0]
    act(replace, "choosing Replace")
    choose_file(wave)
    # A box the program shows instead is named, and the list as a client that
    # finds it afresh reads it.
    wait_for("the first row replaced", lambda: first_cells(table)[0] != before,
             lambda: f"the windows showing: {windows_showing()}; the list found afresh reads: "
                     f"{[first_cells(t) for t in tables(dialog)]}")
    line("Rows after replace", first_cells(table))

    click_until(cell(table, 1), "the second row selected",
                lambda: cell(table, 1).getState().contains(pyatspi.STATE_SELECTED))
    count = table.queryTable().nRows
    remove = wait_for("the Remove button", lambda: find(dialog, lambda a: a.name == "Remove"))
    act(remove, "choosing Remove")
    wait_for("a row removed", lambda: table.queryTable().nRows == count - 1)
    line("Rows after removal", first_cells(table))
    line("Children after removal", [str(table.childCount)])
    line("Selected after removal", rows_with(table, pyatspi.STATE_SELECTED))


def splits(title):
    dialog = window(title)
    found = wait_for("the two lists", lambda: tables(dialog) if len(tables(dialog)) == 2 else None)
    for k, table in enumerate(found):
        line(f"Headers {k + 1}", headers(table))
        line(f"Rows {k + 1}", rows(table))


def misplaced(top):
    """The objects under the window whose place is outside it, or that say
    they show with an empty place, as "role 'name' x, y, w x h"."""
    wx, wy, ww, wh = place(top)
    out = []

    def walk(acc):
        try:
            x, y, w, h = place(acc)
        except NotImplementedError:
            x = None
        if x is not None:
            showing = acc.getState().contains(pyatspi.STATE_SHOWING)
            outside = x < wx or y < wy or x + max(w, 0) > wx + ww or y + max(h, 0) > wy + wh
            if outside or (showing and (w <= 0 or h <= 0)):
                out.append(f"{acc.getRoleName()} '{acc.name}' {x}, {y}, {w} x {h}" + (" showing" if showing else ""))
        for c in children(acc):
            walk(c)

    walk(top)
    return out


def places(titles):
    for title in titles:
        top = window(title)
        line(f"Misplaced in {title}", misplaced(top))


if __name__ == "__main__":
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "organizer":
        organizer(*args)
    elif mode == "splits":
        splits(*args)
    elif mode == "places":
        places(args)
    else:
        fail("the client's mode", f"unknown: {mode}")
