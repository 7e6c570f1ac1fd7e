"""The words of a command, and what a command word names.

A word is a tuple of parts: literal text (str) and pieces, which stand for
text the scanner cannot read off the source as it is:
  Ours     a path in the project's own trees (the build or the source folder);
  Unknown  a value the scanner cannot tell (an environment variable, a
           call's result, a macro it does not see), with why;
  Param    a parameter of the function or script around a launch, which its
           callers give.
A command word names a program (a name, or a path in the system's folders),
nothing (a path of ours, a shell word), a parameter (the caller's program),
or it cannot be told (a piece stands where the program's name would be).
"""
import re
from dataclasses import dataclass

# Shell words that start no program.
SHELL_WORDS = set("""
if then else elif fi for in do done while until case esac function select time
! { } [ [[ ]] : . source alias bg break builtin cd command continue declare
echo eval exec exit export false fg getopts hash help jobs let local logout
mapfile popd printf pushd pwd read readarray readonly return set shift shopt
suspend test trap true type typeset ulimit umask unalias unset wait
""".split())
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.+-]*$")
SYSTEM_DIRS = ("/usr/", "/bin/", "/sbin/")


@dataclass(frozen=True)
class Ours:
    what: str


@dataclass(frozen=True)
class Unknown:
    why: str


@dataclass(frozen=True)
class Param:
    owner: tuple       # the function or script whose parameter it is
    index: object      # its position (0 first), or its name
    select: tuple = ()  # the elements taken of it: (0,) is its first element


@dataclass(frozen=True)
class Launch:
    """What one launch runs: a program's name, or None where it cannot be told
    (then why says what hides it)."""
    program: object
    where: str
    why: str = ""


# What a command word names.
NOTHING, PROGRAM, UNTOLD, PARAM = "nothing", "program", "untold", "param"


def literal(word):
    """The word's text when it is all literal, else None."""
    return "".join(word) if word is not None and all(isinstance(p, str) for p in word) else None


def describe(word):
    """The word as a person reads it, its pieces in angle brackets."""
    out = []
    for p in word:
        if isinstance(p, str):
            out.append(p)
        elif isinstance(p, Unknown):
            out.append("<" + p.why + ">")
        elif isinstance(p, Param):
            out.append("<parameter %s>" % (p.index,))
        else:
            out.append("<%s>" % getattr(p, "what", getattr(p, "name", "?")))
    return "".join(out)


def program_of_name(text):
    """The program a literal command word names, or None: a name, or a path
    in the system's folders (a path elsewhere is one of ours)."""
    if "/" in text:
        name = text.rsplit("/", 1)[1]
        return name if text.startswith(SYSTEM_DIRS) and NAME.match(name) else None
    if NAME.match(text) and text not in SHELL_WORDS:
        return text
    return None


def classify(word):
    """(NOTHING, None), (PROGRAM, name), (UNTOLD, why) or (PARAM, piece)."""
    parts = [p for p in word if p != ""]
    for p in parts:
        if isinstance(p, Param):
            return PARAM, p
    text = literal(parts)
    if text is not None:
        name = program_of_name(text)
        return (PROGRAM, name) if name else (NOTHING, None)
    # A path: its folder is what comes before the last '/', its name after.
    slash = None
    for i, p in enumerate(parts):
        if isinstance(p, str) and "/" in p:
            slash = i
    if slash is None:
        if all(isinstance(p, (str, Ours)) for p in parts) and isinstance(parts[0], Ours):
            return NOTHING, None
        return UNTOLD, "the program is " + describe(parts)
    folder_text, name_text = parts[slash].rsplit("/", 1)
    name = [name_text] + parts[slash + 1:]
    first = parts[0] if slash > 0 else (folder_text or "/")
    if isinstance(first, Ours) or (isinstance(first, str) and not first.startswith("/")):
        return NOTHING, None  # under a folder of ours, or relative to the working folder
    name_literal = literal(name)
    if isinstance(first, str):
        # An absolute folder: the system's, or one of ours elsewhere.
        if not first.startswith(SYSTEM_DIRS):
            return NOTHING, None
        if name_literal is not None and NAME.match(name_literal):
            return PROGRAM, name_literal
        return UNTOLD, "a program in a system folder named " + describe(name)
    # A folder the scanner cannot tell (one of a search path, say) and a
    # name it can: the program of that name.
    if name_literal is not None and NAME.match(name_literal):
        return PROGRAM, name_literal
    return UNTOLD, "the program is " + describe(parts)
