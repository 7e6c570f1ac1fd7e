# An assistive client (as a screen reader is) reading the open help viewer,
# whose window's title it is given: the page's blocks with their roles and
# text, and its links; the contents' entries; every button's name; where each
# object the viewer shows is. Then it acts as a user of a screen reader does:
# follows the page's link to the contents through the link's action, then
# shows an entry's page through the entry's action and another's by
# selecting it in the tree, and reads what shows.
# Last it reads the Index page's entries (as their names and as their text),
# its field's and its list's names and, after a search on the Search page,
# its field's and its list's names and its results; on each page, the labels
# said to label an object without a name. Prints one line a read;
# on a step that fails it says which on stderr and exits 1.
#
# Run by tests/app/help_accessibility_test.cpp with Debian's own python3 (the
# one python3-pyatspi belongs to), DISPLAY and the test's private session bus
# set.
import sys
import time

import pyatspi
from gi.repository import GLib

from accessible_bus import WAIT_S, children, fail, find, labels_for_unnamed, program, wait_for

BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)


def window(title):
    app = program()
    return next((w for w in children(app) if w.name == title), None) if app else None


def document(win):
    return find(win, lambda a: a.getRole() == pyatspi.ROLE_DOCUMENT_FRAME)


def block_line(block):
    """A block as "heading 2: text" or "paragraph: text"."""
    text = block.queryText()
    role = block.getRoleName()
    if block.getRole() == pyatspi.ROLE_HEADING:
        role += " " + dict(a.split(":", 1) for a in block.getAttributes()).get("level", "?")
    return f"{role}: {text.getText(0, -1)}"


def blocks(doc):
    out = [block_line(b) for b in children(doc)]
    return out if out else None


def links(doc):
    """Every link of the page as "text>address", read through the blocks'
    hypertext, and checked against the block's link children."""
    out = []
    for b in children(doc):
        hypertext = b.queryHypertext()
        text = b.queryText().getText(0, -1)
        objects = children(b)
        for i in range(hypertext.getNLinks()):
            link = hypertext.getLink(i)
            shown = text[link.startIndex:link.endIndex]
            obj = link.getObject(0)
            if obj is None or obj.getRole() != pyatspi.ROLE_LINK or obj.name != shown:
                fail("the page's links", f"link {i} of '{text}' is not a link object named '{shown}'")
            if i >= len(objects) or objects[i].name != shown:
                fail("the page's links", f"'{text}' has no child for its link '{shown}'")
            out.append(f"{shown}>{link.getURI(0)}")
    return out


def entries(tree):
    """The contents' entries: each as its name, "+" where it can expand, "-"
    where expanded too, "*" where selected, after its level's indent."""
    out = []
    for item in children(tree):
        states = item.getState()
        level = int(dict(a.split(":", 1) for a in item.getAttributes()).get("level", "0"))
        mark = ""
        if states.contains(pyatspi.STATE_EXPANDABLE):
            mark += "-" if states.contains(pyatspi.STATE_EXPANDED) else "+"
        if states.contains(pyatspi.STATE_SELECTED):
            mark += "*"
        out.append(">" * (level - 1) + item.name + mark)
    return out if out else None


def buttons(win):
    found = []

    def walk(acc):
        if acc.getRole() in BUTTONS:
            found.append(acc.name or "(unnamed)")
        for c in children(acc):
            walk(c)

    walk(win)
    return found


def misplaced(win):
    """Every object of the window that says where it is on the screen and
    lies (or, showing, reaches) outside the window; an object not showing is
    asked only when it is one of the viewer's own (page, contents)."""
    frame = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    out = []

    def ours(acc):
        return acc.getRole() in (pyatspi.ROLE_HEADING, pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_LINK,
                                 pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_DOCUMENT_FRAME, pyatspi.ROLE_TREE)

    def walk(acc):
        showing = acc.getState().contains(pyatspi.STATE_SHOWING)
        if showing or ours(acc):
            try:
                box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            except NotImplementedError:
                box = None
            if box is not None:
                inside = (frame.x <= box.x and box.x + box.width <= frame.x + frame.width and
                          frame.y <= box.y and box.y + box.height <= frame.y + frame.height)
                empty = box.width <= 0 or box.height <= 0
                # The same place, told from the window's corner.
                near = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                if (near.x, near.y) != (box.x - frame.x, box.y - frame.y):
                    out.append(f"{acc.getRoleName()} '{acc.name}' at {near.x},{near.y} in the window,"
                               f" {box.x},{box.y} on the screen")
                elif not inside or (showing and ours(acc) and empty):
                    out.append(f"{acc.getRoleName()} '{acc.name}' at {box.x},{box.y} {box.width}x{box.height}"
                               f"{'' if showing else ' (not showing)'}")
        for c in children(acc):
            walk(c)

    walk(win)
    return out


def act(step, acc, name):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        fail(step, f"'{acc.name}' has no action '{name}' ({names})")
    if not action.doAction(names.index(name)):
        fail(step, f"'{acc.name}' took no action")


def first_heading(doc):
    for b in children(doc):
        if b.getRole() == pyatspi.ROLE_HEADING:
            return b.queryText().getText(0, -1)
    return None


title = sys.argv[1]
win = wait_for("the help viewer", lambda: window(title))
doc = wait_for("the help's page", lambda: document(win))
print("Page:", doc.name, flush=True)
# Listening from the start: the program's bridge hears of a new listener in
# its own time.
told = []
pyatspi.Registry.registerEventListener(
    lambda e: told.append(e.type) if e.source == doc else None, "document:load-complete")
scrolled = []
pyatspi.Registry.registerEventListener(
    lambda e: scrolled.append(e.source) if e.source.getRole() in (pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_HEADING)
    else None, "object:state-changed:showing")
print("Blocks:", "|".join(wait_for("the page's blocks", lambda: blocks(doc))), flush=True)
print("Links:", "|".join(links(doc)), flush=True)


def text_units(block):
    """How a screen reader moves through a block: its first word and
    sentence, whether its lines are those its characters are drawn on and
    cover its text in order, and whether each line's first character lies
    inside the block."""
    text = block.queryText()
    whole = text.getText(0, -1)
    word = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START)[0]
    sentence = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_SENTENCE_START)[0]
    box = block.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    lines, offset, inside = [], 0, True
    while offset < len(whole):
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if start != offset or end <= start:
            fail("the block's lines", f"the line at {offset} runs {start} to {end}")
        lines.append(line)
        x, y, w, h = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
        inside = inside and w > 0 and h > 0 and box.x <= x and x + w <= box.x + box.width and \
            box.y <= y and y + h <= box.y + box.height
        offset = end
    # The rows the characters are drawn on.
    rows = {text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)[1] for i in range(len(whole)) if not whole[i].isspace()}
    shown = "lines as shown" if len(lines) == len(rows) else f"{len(lines)} lines on {len(rows)} rows"
    return f"{word}|{sentence}|{shown}|{'whole' if ''.join(lines) == whole else 'not whole'}|" + \
        ("inside" if inside else "outside")


welcome = wait_for("the welcome paragraph", lambda: find(doc, lambda a: a.getRole() == pyatspi.ROLE_PARAGRAPH))
print("Units:", text_units(welcome), flush=True)
tree = wait_for("the contents", lambda: find(win, lambda a: a.getRole() == pyatspi.ROLE_TREE))
print("Contents:", "|".join(wait_for("the contents' entries", lambda: entries(tree))), flush=True)
print("Buttons:", "|".join(buttons(win)), flush=True)
print("Misplaced:", "|".join(misplaced(win)), flush=True)

def showing_blocks():
    return [b.queryText().getText(0, -1)[:12] for b in children(doc) if b.getState().contains(pyatspi.STATE_SHOWING)]


# The page scrolled to its end through its scroll bar, as a user's wheel
# does: the blocks that show now are said to, and those that left the view
# not to (heard in the loop below).
pane = doc.parent
bar = wait_for("the page's scroll bar", lambda: next(
    (c for c in children(pane) if c.getRole() == pyatspi.ROLE_SCROLL_BAR and c.getState().contains(
        pyatspi.STATE_SHOWING) and c.getState().contains(pyatspi.STATE_VERTICAL)), None))
before = showing_blocks()
value = bar.queryValue()
value.currentValue = value.maximumValue
wait_for("the page scrolled", lambda: showing_blocks() != before)
end = time.monotonic() + WAIT_S
heading = next(b for b in children(doc) if b.getRole() == pyatspi.ROLE_HEADING)
while heading not in scrolled and time.monotonic() < end:
    GLib.MainContext.default().iteration(False) or time.sleep(0.02)
print("Scrolled:", "heading showing" if heading.getState().contains(pyatspi.STATE_SHOWING) else "heading gone",
      "and told" if heading in scrolled else "and not told", flush=True)
print("Misplaced scrolled:", "|".join(misplaced(win)), flush=True)

# The page's last link, to the contents, followed through its action; the
# client is told that the page has loaded (heard in the loop below).
link = wait_for("a link on the page", lambda: find(doc, lambda a: a.getRole() == pyatspi.ROLE_LINK))
act("following the link", link, "click")
heading = wait_for("the linked page", lambda: (lambda h: h if h != "Getting started" else None)(first_heading(doc)))
print("After the link:", heading, flush=True)
print("Headings after the link:", "|".join(
    line for line in (block_line(b) for b in children(doc)) if line.startswith("heading")), flush=True)
end = time.monotonic() + WAIT_S
while not told and time.monotonic() < end:
    GLib.MainContext.default().iteration(False) or time.sleep(0.02)
print("Told:", "|".join(sorted(set(told))), flush=True)

# An entry of the contents shown through its action.
entry = wait_for("the entry Effects", lambda: find(tree, lambda a: a.name == "Effects"))
act("showing the entry's page", entry, "activate")
heading = wait_for("the entry's page", lambda: (lambda h: h if h != "Morvel Canopy" else None)(first_heading(doc)))
print("After the entry:", heading, flush=True)
print("Contents after:", "|".join(entries(tree)), flush=True)

# Another entry chosen through the tree's selection, as a client selects a
# tree's row.
names = [item.name for item in children(tree)]
tree.querySelection().selectChild(names.index("Sample splits"))
heading = wait_for("the selected entry's page",
                   lambda: (lambda h: h if h != "The effects" else None)(first_heading(doc)))
print("After the selection:", heading, flush=True)
print("Misplaced after:", "|".join(misplaced(win)), flush=True)


def rows(page, read=lambda cell: cell.name):
    """The rows of the page's list (what `read` reads of each cell: its name)
    once the list shows some."""
    table = find(page, lambda a: a.getRole() == pyatspi.ROLE_TABLE)
    if table is None or not table.getState().contains(pyatspi.STATE_SHOWING):
        return None
    cells = [read(c) for c in children(table) if c.getRole() == pyatspi.ROLE_TABLE_CELL]
    return cells if cells else None


def text_of(acc):
    """The object's text, quoted, as its text interface gives it."""
    text = acc.queryText()
    return f'"{text.getText(0, text.characterCount)}"'


def list_name(page):
    table = wait_for("the page's list", lambda: find(page, lambda a: a.getRole() == pyatspi.ROLE_TABLE))
    return table.name


def show_tab(name):
    tabs = wait_for("the navigation's tabs", lambda: find(win, lambda a: a.getRole() == pyatspi.ROLE_PAGE_TAB_LIST))
    names = [t.name for t in children(tabs)]
    if name not in names:
        fail(f"the tab {name}", f"not among {names}")
    tabs.querySelection().selectChild(names.index(name))
    tab = children(tabs)[names.index(name)]
    wait_for(f"the tab {name} showing", lambda: children(tab)[0].getState().contains(pyatspi.STATE_SHOWING))
    return children(tab)[0]


index = show_tab("Index")
print("Index:", "|".join(wait_for("the index's entries", lambda: rows(index))), flush=True)
field = wait_for("the index's field", lambda: find(index, lambda a: a.getRole() == pyatspi.ROLE_TEXT))
print("Index field:", field.name, flush=True)
print("Index text:", "|".join(wait_for("the index's entries' text", lambda: rows(index, text_of))), flush=True)
print("Index list:", list_name(index), flush=True)
print("Labels for unnamed on the index page:", "|".join(labels_for_unnamed(win)), flush=True)
search = show_tab("Search")
field = wait_for("the search field", lambda: find(search, lambda a: a.getRole() == pyatspi.ROLE_TEXT))
print("Search field:", field.name, flush=True)
print("Search list:", list_name(search), flush=True)
field.queryEditableText().setTextContents("mapper")
button = wait_for("the Search button", lambda: find(search, lambda a: a.name == "Search" and
                                                     a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
act("searching", button, "click")
print("Search:", "|".join(wait_for("the search's results", lambda: rows(search))), flush=True)
print("Misplaced on the search page:", "|".join(misplaced(win)), flush=True)
print("Labels for unnamed on the search page:", "|".join(labels_for_unnamed(win)), flush=True)
