# What the test's assistive clients share: the program found on the
# accessibility bus, waits that try a read again until the time is up, walks
# of an object's children, the labels that label an object without a name,
# and xdotool for the keys a client cannot press.
import subprocess
import sys
import time

import pyatspi

PROGRAM = "morvelcanopy"
MAIN_TITLE = "MorvelCanopy I - Untitled"
# Generous: the test machine may be a loaded two-core one.
WAIT_S = 60


def fail(step, why):
    print(f"{step}: {why}", file=sys.stderr)
    sys.exit(1)


def poll(what, end):
    """What `what` returns once it is something, or None once the monotonic
    time `end` has passed, with the last failed read's error; a read that
    fails (an object gone while windows come and go) is tried again."""
    error = None
    while True:
        try:
            found = what()
            if found:
                return found, None
        except Exception as e:  # the bus says why: a timeout, an object gone
            error = e
        if time.monotonic() > end:
            return None, error
        time.sleep(0.1)


def wait_for(step, what, explain=None):
    """What `what` returns once it is something, tried until WAIT_S is up;
    `explain`, when given, adds what it tells to the failure."""
    found, error = poll(what, time.monotonic() + WAIT_S)
    if not found:
        fail(step, f"not within {WAIT_S} s" + (f": {error}" if error else "") + (f"; {explain()}" if explain else ""))
    return found


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def find(acc, test):
    if test(acc):
        return acc
    for c in children(acc):
        found = find(c, test)
        if found is not None:
            return found
    return None


def labels_for_unnamed(acc):
    """Each label under `acc` said to label an object that has no name, as
    "label text>role of the object" (a screen reader would read the object
    by nothing)."""
    out = []
    if acc.getRole() == pyatspi.ROLE_LABEL:
        for relation in acc.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABEL_FOR:
                continue
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None and not target.name:
                    out.append(f"{acc.name}>{target.getRoleName()}")
    for c in children(acc):
        out += labels_for_unnamed(c)
    return out


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == PROGRAM:
            return app
    return None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def windows_showing():
    """The titles of the display's windows that show."""
    return [" ".join(xdotool("getwindowname", w)) for w in xdotool("search", "--onlyvisible", "--name", ".")]
