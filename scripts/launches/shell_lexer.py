"""Reads shell text (a script, or a command line another language builds)
into simple commands, as bash would split it, without running anything.

Each simple command is its words (see words.py; an expansion is a Var piece,
a command substitution's output an Unknown one) with its line and the
function it lies in. Commands inside $( ... ), backquotes, <( ... ) and a
trap's or bash -c's text are commands too. Comments, the texts of
redirections, case patterns, [[ ... ]] and (( ... )) run nothing; a here-doc's
body is data, but for one that a shell or python3 reads as its program (it
is then read as such). Assignments are kept for the analysis, which looks
a variable's value up where a command word is an expansion.

Pieces of text built elsewhere (a C++ or Python value the scanner could not
read) come in as private-use characters, each standing for its piece.
"""
import re
from dataclasses import dataclass, field

from launches.words import Unknown, literal

PIECE_BASE = 0xE000
BLANKS = " \t"
OPERATORS = ";&|()<>"
ASSIGNMENT = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)(\[[^\]]*\])?(\+?)=")
# Marks an array assignment's word: its value is kept apart.
ARRAY = Unknown("an array")


@dataclass(frozen=True)
class Var:
    """A shell expansion: $name, ${name[index]}, ${name op operand}."""
    name: str
    index: object = None
    quoted: bool = False
    op: object = None
    operand: tuple = None
    owner: tuple = None  # whose positional parameters $1... are


@dataclass
class Command:
    words: list
    line: int
    owner: tuple


@dataclass
class Assign:
    kind: str      # "scalar" (value: a word), "array" / "each" (value: words), "unknown"
    value: object
    owner: tuple


@dataclass
class Script:
    """What the reading of one file (or line) found."""
    key: str
    commands: list = field(default_factory=list)
    functions: set = field(default_factory=set)
    assignments: dict = field(default_factory=dict)
    python: list = field(default_factory=list)  # (text, line) of here-docs python3 reads

    def assign(self, name, kind, value, owner):
        self.assignments.setdefault(name, []).append(Assign(kind, value, owner))


def encode(parts):
    """A text of literal parts and pieces: (text, table of the pieces)."""
    table, out = {}, []
    for p in parts:
        if isinstance(p, str):
            out.append(p)
        else:
            c = chr(PIECE_BASE + len(table))
            table[c] = p
            out.append(c)
    return "".join(out), table


def split_assignment(word):
    """(name, value) of an assignment word (NAME=..., NAME[i]=..., NAME+=...),
    else None."""
    if not word or not isinstance(word[0], str):
        return None
    shape = "".join(p if isinstance(p, str) else "\0" for p in word)
    m = ASSIGNMENT_SHAPE.match(shape)
    if not m:
        return None
    value, skip = [], m.end()
    for p in word:
        size = len(p) if isinstance(p, str) else 1
        if skip >= size:
            skip -= size
            continue
        value.append(p[skip:] if isinstance(p, str) else p)
        skip = 0
    return m.group(1), tuple(value) or ("",)


ASSIGNMENT_SHAPE = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)(\[[^\]]*\])?(\+?)=")


def read(text, key, line=1, table=None, owner=None, into=None):
    """The Script of a text."""
    script = into if into is not None else Script(key)
    Lexer(text, script, line, table or {}, owner or (key, None)).parse()
    return script


class Lexer:
    def __init__(self, text, out, line, table, owner):
        self.s, self.i, self.n = text, 0, len(text)
        self.out, self.line, self.table = out, line, table
        self.base_owner = owner
        self.functions = []        # (name, brace depth) of the function bodies we are in
        self.depth = 0             # of brace groups
        self.pending_function = None
        self.heredocs = []         # (delimiter, strip tabs, the command's words, line)
        self.cases = 0             # case statements open
        self.expect_pattern = False

    def owner(self):
        if self.functions:
            return (self.base_owner[0], self.functions[-1][0])
        return self.base_owner

    # -- commands ---------------------------------------------------------

    def parse(self, stop=None):
        words, line = [], self.line
        s = self.s
        while True:
            self.skip_blanks()
            if self.i >= self.n:
                self.flush(words, line)
                return
            c = s[self.i]
            if not words:
                line = self.line
            if c == "#":
                end = s.find("\n", self.i)
                self.i = self.n if end < 0 else end
                continue
            if c == "\n":
                self.flush(words, line)
                words = []
                self.i += 1
                self.line += 1
                self.read_heredocs()
                continue
            if stop is not None and c == stop:
                self.flush(words, line)
                self.i += 1
                return
            if not words and self.expect_pattern:
                self.skip_pattern()
                continue
            if s.startswith("((", self.i) and all(literal(w) in KEYWORDS for w in words):
                self.skip_parens()
                continue
            op = self.operator()
            if op is None:
                word = self.read_word()
                if word is None:  # a lone character no word takes
                    self.i += 1
                    continue
                text = literal(word)
                if text and text.isdigit() and self.i < self.n and s[self.i] in "<>":
                    continue  # a redirection's file descriptor
                opens_body = text == "{" and len(words) == 2 and literal(words[0]) == "function"
                if opens_body:
                    self.define(literal(words[1]))
                    words = []
                if text == "[[" and all(literal(w) in KEYWORDS for w in words):
                    words = words + [word] + self.read_condition()
                    continue
                if not words and text in ("{", "}", "esac"):
                    if text == "{":
                        self.depth += 1
                        if self.pending_function:
                            self.functions.append((self.pending_function, self.depth))
                            self.pending_function = None
                    elif text == "}":
                        if self.functions and self.functions[-1][1] == self.depth:
                            self.functions.pop()
                        self.depth -= 1
                    else:
                        self.cases = max(0, self.cases - 1)
                    continue
                words.append(word)
                if len(words) >= 3 and literal(words[0]) == "case" and text == "in":
                    self.flush(words, line)
                    words = []
                    self.cases += 1
                    self.expect_pattern = True
                continue
            if op in ("(",):
                head = literal(words[-1]) if words else None
                if head is not None and ASSIGNMENT.match(head) and head.endswith("="):
                    self.read_array(head, words)
                    continue
                if head is not None and (len(words) == 1 or literal(words[0]) == "function") \
                        and self.s[self.i:].lstrip(BLANKS).startswith(")"):
                    self.i = self.s.index(")", self.i) + 1
                    self.define(head)
                    words = []
                    continue
            if op in ("<<", "<<-"):
                self.heredoc(op == "<<-", words, line)
                continue
            if op in ("<(", ">("):
                self.parse(stop=")")
                words.append((Unknown("a process substitution"),))
                continue
            if op in ("<<<", "<", ">", ">>", ">|", "<>", "<&", ">&", "&>", "&>>"):
                self.skip_blanks()
                self.read_word()  # the file, which runs nothing (its $( ... ) are read)
                continue
            # A separator: | || & && ; ;; ( ) and the like.
            if words and literal(words[0]) == "function" and len(words) == 2:
                self.define(literal(words[1]))
                words = []
                continue
            self.flush(words, line)
            words = []
            if op in (";;", ";&", ";;&") and self.cases:
                self.expect_pattern = True

    def operator(self):
        s, i = self.s, self.i
        for op in (";;&", "&>>", "<<<", "<<-", ";;", ";&", "&&", "||", "|&", "&>", ">>", ">|", "<>", "<&", ">&",
                   "<<", "<(", ">(", ";", "&", "|", "(", ")", "<", ">"):
            if s.startswith(op, i):
                self.i += len(op)
                return op
        return None

    def define(self, name):
        if name:
            self.out.functions.add(name)
            self.pending_function = name

    def flush(self, words, line):
        if not words:
            return
        owner = self.owner()
        first = literal(words[0])
        k = 0
        if first in ("local", "declare", "export", "readonly", "typeset"):
            k = 1
        for word in words[k:]:
            assignment = split_assignment(word)
            if not assignment:
                if k == 0:
                    break
                continue
            if ARRAY not in assignment[1]:
                self.out.assign(assignment[0], "scalar", assignment[1], owner)
        if first == "for" and len(words) >= 3 and literal(words[2]) == "in":
            self.out.assign(literal(words[1]), "each", words[3:], owner)
        elif first in ("read", "mapfile", "readarray"):
            for word in words[1:]:
                name = literal(word)
                if name and ASSIGNMENT.match(name + "="):
                    self.out.assign(name, "unknown", None, owner)
        self.out.commands.append(Command(list(words), line, owner))

    def read_array(self, head, words):
        """name=( ... ): its elements, up to the closing parenthesis."""
        elements = []
        while True:
            self.skip_blanks(newlines=True)
            if self.i >= self.n or self.s[self.i] == ")":
                self.i += 1
                break
            if self.s[self.i] == "#":
                end = self.s.find("\n", self.i)
                self.i = self.n if end < 0 else end
                continue
            word = self.read_word()
            if word is None:
                self.i += 1
            else:
                elements.append(word)
        m = ASSIGNMENT.match(head)
        self.out.assign(m.group(1), "array", elements, self.owner())
        words[-1] = (head, ARRAY)

    def read_condition(self):
        """The words of [[ ... ]], in which && || < > ( ) are no operators."""
        words = []
        while True:
            self.skip_blanks(newlines=True)
            if self.i >= self.n:
                return words
            if self.s.startswith("]]", self.i):
                self.i += 2
                return words
            if self.s[self.i] in OPERATORS:
                j = self.i
                while j < self.n and self.s[j] in OPERATORS:
                    j += 1
                words.append((self.s[self.i:j],))
                self.i = j
                continue
            word = self.read_word()
            if word is None:
                self.i += 1
            else:
                words.append(word)

    def skip_pattern(self):
        """A case item's pattern, up to its ')', or the case's esac."""
        while True:
            self.skip_blanks(newlines=True)
            if not self.s.startswith("#", self.i):
                break
            end = self.s.find("\n", self.i)
            self.i = self.n if end < 0 else end
        if self.s.startswith("esac", self.i) and not self.s[self.i + 4:self.i + 5].strip(" \t\n;)"):
            self.i += 4
            self.cases -= 1
            self.expect_pattern = False
            return
        if self.s.startswith("(", self.i):
            self.i += 1
        depth = 0
        while self.i < self.n:
            c = self.s[self.i]
            if c == "\\":
                self.i += 2
                continue
            if c in "'\"":
                end = self.s.find(c, self.i + 1)
                self.i = self.n if end < 0 else end + 1
                continue
            self.i += 1
            if c == "(":
                depth += 1
            elif c == ")":
                if depth == 0:
                    break
                depth -= 1
            elif c == "\n":
                self.line += 1
        self.expect_pattern = False

    def skip_parens(self):
        """(( ... )): arithmetic, which runs nothing."""
        depth = 0
        while self.i < self.n:
            c = self.s[self.i]
            self.i += 1
            if c == "\n":
                self.line += 1
            if c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if depth == 0:
                    return

    def heredoc(self, strip, words, line):
        self.skip_blanks()
        raw_start = self.i
        word = self.read_word() or ("",)
        raw = self.s[raw_start:self.i]
        delimiter = "".join(p for p in word if isinstance(p, str)) if any(q in raw for q in "'\"\\") else raw
        self.heredocs.append((delimiter, strip, words, line))

    def read_heredocs(self):
        """The bodies of the here-docs begun on the line just ended."""
        pending, self.heredocs = self.heredocs, []
        for delimiter, strip, words, line in pending:
            body, start = [], self.line
            while self.i < self.n:
                end = self.s.find("\n", self.i)
                end = self.n if end < 0 else end
                text = self.s[self.i:end]
                self.i = end + 1
                self.line += 1
                if strip:
                    text = text.lstrip("\t")
                if text == delimiter:
                    break
                body.append(text)
            reader = stdin_reader(words)
            if reader == "shell":
                read("\n".join(body), self.out.key, start, self.table, self.owner(), self.out)
            elif reader == "python":
                self.out.python.append(("\n".join(body), start))

    # -- words ------------------------------------------------------------

    def skip_blanks(self, newlines=False):
        s = self.s
        while self.i < self.n:
            c = s[self.i]
            if c in BLANKS:
                self.i += 1
            elif c == "\\" and s.startswith("\\\n", self.i):
                self.i += 2
                self.line += 1
            elif newlines and c == "\n":
                self.i += 1
                self.line += 1
            else:
                return

    def read_word(self):
        parts, text, started = [], [], False
        s = self.s

        def keep():
            if text:
                parts.append("".join(text))
                text.clear()

        while self.i < self.n:
            c = s[self.i]
            if c in BLANKS or c == "\n" or c in OPERATORS:
                break
            started = True
            if c == "\\":
                if s.startswith("\\\n", self.i):
                    self.line += 1
                else:
                    text.append(s[self.i + 1:self.i + 2])
                self.i += 2
            elif c == "'":
                end = s.find("'", self.i + 1)
                end = self.n if end < 0 else end
                text.append(s[self.i + 1:end])
                self.line += s.count("\n", self.i, end)
                self.i = end + 1
            elif c == '"':
                self.i += 1
                self.read_quoted(parts, text, keep)
            elif not self.read_expansion(c, parts, text, keep, quoted=False):
                text.append(c)
                self.i += 1
        if not started:
            return None
        keep()
        return tuple(parts) if parts else ("",)

    def read_quoted(self, parts, text, keep):
        s = self.s
        while self.i < self.n and s[self.i] != '"':
            c = s[self.i]
            if c == "\\" and self.i + 1 < self.n and s[self.i + 1] in '$`"\\\n':
                if s[self.i + 1] == "\n":
                    self.line += 1
                else:
                    text.append(s[self.i + 1])
                self.i += 2
            elif not self.read_expansion(c, parts, text, keep, quoted=True):
                if c == "\n":
                    self.line += 1
                text.append(c)
                self.i += 1
        self.i += 1

    def read_expansion(self, c, parts, text, keep, quoted):
        """Reads what c begins when it begins an expansion: a dollar's, a
        backquoted command or a placeholder of the table; False when it
        begins none."""
        if c == "$":
            self.read_dollar(parts, text, keep, quoted)
        elif c == "`":
            keep()
            parts.append(self.read_backquoted())
        elif c in self.table:
            keep()
            parts.append(self.table[c])
            self.i += 1
        else:
            return False
        return True

    def read_dollar(self, parts, text, keep, quoted):
        s, i = self.s, self.i
        if s.startswith("$'", i) and not quoted:
            end = i + 2
            while end < self.n and s[end] != "'":
                end += 2 if s[end] == "\\" else 1
            raw = s[i + 2:end]
            text.append(re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), raw))
            self.i = end + 1
            return
        if s.startswith("$((", i):
            self.i += 1
            self.skip_parens()
            keep()
            parts.append(Unknown("$((...))"))
            return
        if s.startswith("$(", i):
            self.i += 2
            self.parse(stop=")")
            keep()
            parts.append(Unknown("the output of $(...)"))
            return
        if s.startswith("${", i):
            depth, j = 0, i + 1
            while j < self.n:
                if s[j] == "\\":
                    j += 2
                    continue
                if s[j] == "{":
                    depth += 1
                elif s[j] == "}":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            content = s[i + 2:j]
            self.i = j + 1
            keep()
            parts.append(self.parameter(content, quoted))
            return
        m = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|[0-9@*#?$!-]").match(s, i + 1)
        if not m:
            text.append("$")
            self.i += 1
            return
        self.i = m.end()
        keep()
        parts.append(Var(m.group(0), quoted=quoted, owner=self.owner()))

    def parameter(self, content, quoted):
        if content.startswith(("#", "!")) and len(content) > 1:
            return Unknown("${" + content + "}")
        m = re.match(r"([A-Za-z_][A-Za-z0-9_]*|[0-9]+|[@*#?$!-])(\[([^\]]*)\])?", content)
        if not m:
            return Unknown("${" + content + "}")
        rest = content[m.end():]
        op, operand = None, None
        if rest:
            o = re.match(r":?[-+=?]", rest)
            if o:
                op = o.group(0)
                inner = Script(self.out.key)
                lexer = Lexer(rest[o.end():], inner, self.line, self.table, self.owner())
                operand = lexer.read_word() or ("",)
                self.out.commands.extend(inner.commands)
            else:
                op = "other"
        return Var(m.group(1), m.group(3), quoted, op, operand, self.owner())

    def read_backquoted(self):
        s, j = self.s, self.i + 1
        inner = []
        while j < self.n and s[j] != "`":
            if s[j] == "\\" and j + 1 < self.n:
                inner.append(s[j + 1])
                j += 2
                continue
            inner.append(s[j])
            j += 1
        read("".join(inner), self.out.key, self.line, self.table, self.owner(), self.out)
        self.line += s.count("\n", self.i, j)
        self.i = j + 1
        return Unknown("the output of `...`")


SHELLS = ("bash", "sh", "dash")
# Words after which a command's first word still comes.
KEYWORDS = {"for", "if", "then", "else", "elif", "while", "until", "do", "!", "time", "{"}


def stdin_reader(words):
    """"shell" or "python" where the command reads its program from its
    standard input (bash, bash -s, python3 -), else None."""
    rest = [literal(w) for w in words]
    while rest and rest[0] is not None and ASSIGNMENT.match(rest[0]):
        rest = rest[1:]
    if not rest or rest[0] is None:
        return None
    program = rest[0].rsplit("/", 1)[-1]
    args = [a for a in rest[1:] if a is None or not a.startswith("-")]
    if program in SHELLS and ("-c" not in rest[1:]) and not args:
        return "shell"
    if re.match(r"^python3?(\.\d+)?$", program) and (not args or args[0] == "-") and "-c" not in rest[1:]:
        return "python"
    return None
