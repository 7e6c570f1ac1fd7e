"""The programs C and C++ sources launch.

A launch is a call of a launcher: a command line given to system, popen,
wxExecute or GLib's g_spawn_command_line_*; a program file and argument
vector given to the exec family, posix_spawn(p) or GLib's g_spawn_*. Its
argument is followed back to its text: string literals and their
concatenations, the variables and constants they are built from (with
+=, append, push_back and range-for loops), object-like macros, the build's
compile definitions (CMakeLists.txt), and the values simple functions
return. The text is then read as the shell would read it (shell.py).

A launch whose program comes from a parameter of the function around it
makes that function a launcher too: each of its calls is followed with the
caller's arguments, up to eight calls deep. Where the program stands on a
value the scanner cannot follow, the launch is reported as one whose program
cannot be told, with the value that hides it.
"""
import os

from launches import shell
from launches.cpp_source import expression_end, read_source, statement_end, typeish
from launches.values import Seq, cap, concat, element, seq_words, unknown
from launches.words import PARAM, PROGRAM, UNTOLD, Launch, Ours, Param

# Calls that run a command line: the index of their argument that holds it.
COMMAND_LINES = {"system": 0, "popen": 0, "wxExecute": 0, "g_spawn_command_line_sync": 0,
                 "g_spawn_command_line_async": 0}
# Calls that run a program: the index of the program's file (None: the
# vector's first element) and of the argument vector ("list": the arguments
# after the file and the program's own name, up to a null).
PROGRAM_FILES = {"execl": (0, "list"), "execlp": (0, "list"), "execle": (0, "list"), "execv": (0, 1),
                 "execvp": (0, 1), "execvpe": (0, 1), "execve": (0, 1), "posix_spawn": (1, 4),
                 "posix_spawnp": (1, 4), "g_spawn_async": (None, 1), "g_spawn_sync": (None, 1),
                 "g_spawn_async_with_pipes": (None, 1)}
LAUNCHERS = set(COMMAND_LINES) | set(PROGRAM_FILES)
# Calls and methods whose value is their argument's (or their object's) text.
PASS_THROUGH = {"string", "basic_string", "string_view", "path", "wxString", "move", "forward", "const_cast",
                "static_cast", "reinterpret_cast", "FromUTF8", "FromAscii", "fspath", "ref", "cref"}
SAME_TEXT = {"c_str", "data", "string", "native", "str", "u8string", "generic_string", "ToStdString", "utf8_str",
             "mb_str", "wc_str", "ToUTF8", "get", "lexically_normal", "make_preferred"}
SEQUENCES = {"vector", "array", "initializer_list", "list", "deque"}
TEMPLATES = SEQUENCES | {"const_cast", "static_cast", "reinterpret_cast", "basic_string", "unique_ptr", "function"}
BINARY = {"==", "!=", "<", ">", "<=", ">=", "&&", "||", "-", "*", "%", "&", "|", "^", "=", "+=", "-="}


class Program:
    """Every source read, with what ties them: includes, functions by name,
    the calls of each name, the build's compile definitions."""

    def __init__(self, files, definitions, ctx):
        self.sources = {path: read_source(path, text) for path, text in files.items()}
        self.definitions = definitions
        self.ctx = ctx
        self.functions, self.calls, self.by_key = {}, {}, {}
        for src in self.sources.values():
            for fn in src.functions:
                self.by_key[fn.key] = fn
                if fn.name:
                    self.functions.setdefault(fn.name, []).append(fn)
            for k, t in enumerate(src.tokens[:-1]):
                if t.kind == "ident" and src.tokens[k + 1].value == "(":
                    self.calls.setdefault(t.value, []).append((src, k))
        self._closure = {}
        self.bases = {}
        for src in self.sources.values():
            for name, bases, _, _ in src.classes:
                self.bases.setdefault(name, set()).update(bases)

    def lineage(self, cls):
        """A class and every class it derives from."""
        out, todo = set(), [cls]
        while todo:
            c = todo.pop()
            if c is not None and c not in out:
                out.add(c)
                todo += self.bases.get(c, ())
        return out

    def context(self, src, at):
        """The class whose members a call at token at reaches unqualified."""
        for fn in src.enclosing(at):
            if fn.cls is not None:
                return fn.cls
        return None

    def includes(self, src):
        """The sources src includes, directly or not, itself first."""
        if src.path in self._closure:
            return self._closure[src.path]
        seen, todo = [src], [src]
        while todo:
            s = todo.pop()
            for name in s.includes:
                for candidate in (name, os.path.normpath(os.path.join(os.path.dirname(s.path), name))):
                    other = self.sources.get(candidate)
                    if other is not None and other not in seen:
                        seen.append(other)
                        todo.append(other)
                        break
        stems = {os.path.splitext(s.path)[0] for s in seen}
        seen += [s for s in self.sources.values() if s not in seen and os.path.splitext(s.path)[0] in stems]
        self._closure[src.path] = seen
        return seen

    # -- values --------------------------------------------------------------

    def evaluate(self, src, start, end, scope):
        return Parser(self, src, start, end, scope).expression()

    def resolve(self, src, name, at, scope):
        if name in scope.bindings:
            return scope.bindings[name]
        mark = (src.path, name)
        if mark in scope.stack or scope.depth > 24:
            return [unknown(name)]
        inner = Scope(scope.bindings, scope.depth + 1, scope.stack | {mark})
        real = self.sources.get(src.path, src)
        if src is real:
            for fn in src.enclosing(at):
                if name in fn.params:
                    return [(Param(fn.key, fn.params.index(name)),)]
                events = [e for e in src.events(name) if fn.open < e.at < fn.close]
                if events:
                    return self.fold(src, name, events, at, inner)
        for other in self.includes(real):
            events = [e for e in other.events(name) if not other.enclosing(e.at)]
            if events:
                return self.fold(other, name, events, at if other is src else len(other.tokens), inner)
            if other is real and src.events(name):
                return self.fold(src, name, src.events(name), at, inner)  # a member, set in another function
            if other.macros.get(name):
                return cap([v for body in other.macros[name] for v in self.evaluate(body, 0, len(body.tokens), inner)])
        if name in self.definitions:
            return [self.definitions[name]]
        return [unknown(name)]

    def fold(self, src, name, events, at, scope):
        """The values the events give a name up to at (all of them where none
        comes before): each assignment one more alternative, each append added
        to all."""
        before = [e for e in events if e.at < at] or events
        acc = []
        for e in before:
            if e.kind == "declare":
                acc = cap(acc + [Seq(()) if e.list_type else ("",)])
            elif e.kind == "assign":
                own = Scope({**scope.bindings, name: acc or [unknown(name)]}, scope.depth, scope.stack)
                acc = cap(acc + self.initial(src, e, own))
            elif e.kind == "append":
                acc = concat(acc or [("",)], self.evaluate(src, e.start, e.end, scope))
            elif e.kind == "push":
                elements, open_ = self.pushed(src, e, scope)
                acc = cap([Seq(v.elements + elements, v.open or open_) if isinstance(v, Seq)
                           else unknown("a list of " + name) for v in (acc or [Seq(())])])
            elif e.kind == "each":
                acc = cap(acc + element(self.evaluate(src, e.start, e.end, scope), "each"))
        return acc or [unknown(name)]

    def initial(self, src, e, scope):
        toks = src.tokens
        first = toks[e.start].value if e.start < len(toks) else ""
        if first in ("(", "{") and e.start in src.pairs:
            args = arguments(src, e.start)
            if first == "{" and e.list_type:
                return [Seq(tuple(tuple(self.evaluate(src, a, b, scope)) for a, b in args))]
            if len(args) == 1:
                return self.evaluate(src, args[0][0], args[0][1], scope)
            return [unknown(toks[e.at].value + "(...)")] if args else [("",)]
        return self.evaluate(src, e.start, e.end, scope)

    def pushed(self, src, e, scope):
        """The elements a push_back adds: one, or one for each element of the
        container a range-for around it runs over."""
        names = {t.value for t in src.tokens[e.start:e.end] if t.kind == "ident"}
        for var, c_start, c_end, body_open, body_close, _ in src.loops:
            if body_open <= e.at <= body_close and var in names:
                containers = self.evaluate(src, c_start, c_end, scope)
                seq = next((v for v in containers if isinstance(v, Seq)), None)
                if seq is None:
                    first = element(containers, 0)
                    return (tuple(self.evaluate(src, e.start, e.end, scope.bind(var, first))),), True
                return tuple(tuple(self.evaluate(src, e.start, e.end, scope.bind(var, list(alts))))
                             for alts in seq.elements), seq.open
        return (tuple(self.evaluate(src, e.start, e.end, scope)),), False

    def returns(self, fn, args, scope):
        """What a function returns, its parameters given the arguments."""
        if fn.key in scope.stack or scope.depth > 24:
            return [unknown(fn.name + "(...)")]
        bindings = {name: value for name, value in zip(fn.params, args) if name}
        inner = Scope(bindings, scope.depth + 1, scope.stack | {fn.key})
        src, out = fn.source, []
        for k in range(fn.open + 1, fn.close):
            if src.tokens[k].value == "return" and src.enclosing(k)[:1] == [fn]:
                out += self.evaluate(src, k + 1, statement_end(src.tokens, k + 1), inner)
        return cap(out) or [unknown(fn.name + "(...)")]

    # -- launches ------------------------------------------------------------

    def launch(self, src, k, launcher, bindings):
        """[(kind, value)] of the launch at token k."""
        args = arguments(src, k + 1)
        scope = Scope(bindings)

        def value(n):
            return self.evaluate(src, args[n][0], args[n][1], scope) if n < len(args) else [unknown("no argument")]

        out = []
        if launcher in COMMAND_LINES:
            for v in value(COMMAND_LINES[launcher]):
                if isinstance(v, Seq):
                    for words in seq_words(v, 0):
                        out += shell.analyse(words, self.ctx, "c++")
                else:
                    out += shell.analyse_text(list(v), self.ctx, "c++")
            return out
        file_index, vector = PROGRAM_FILES[launcher]
        if vector == "list":
            rest = [Seq(tuple(tuple(self.evaluate(src, a, b, scope)) for a, b in args[file_index + 2:]))]
        else:
            rest = value(vector)
        files = element(rest, 0) if file_index is None else value(file_index)
        for f in files:
            for r in rest:
                tails = seq_words(r, 1) if isinstance(r, Seq) else [[]]
                for tail in tails:
                    word = tuple(f) if not isinstance(f, Seq) else unknown("a list")
                    out += shell.analyse([word] + tail, self.ctx, "c++")
        return out

    def chain(self, chain):
        """The launch at the head of a chain of calls, each call's arguments
        given to the function it calls, from the outermost in."""
        bindings = {}
        for src, k, fn in reversed(chain[1:]):
            args = arguments(src, k + 1)
            scope = Scope(bindings)
            bindings = {name: cap(self.evaluate(src, args[n][0], args[n][1], scope))
                        for n, name in enumerate(fn.params) if name and n < len(args)}
        src, k, launcher = chain[0]
        return self.launch(src, k, launcher, bindings)

    def callers(self, fn):
        """The calls of a function where it is seen: through an object (of a
        class the scanner does not tell) for a member; C::f for a member of
        C; unqualified from a member of its class or of one derived from it,
        or, for a function of no class, from where no member of that name
        is reached."""
        out = []
        for src, k in self.calls.get(fn.name, []):
            toks = src.tokens
            if (src is fn.source and k == fn.header) or typeish(toks, k - 1) or fn.source not in self.includes(src):
                continue
            before = toks[k - 1].value if k else ""
            if before in (".", "->"):
                reached = fn.cls is not None
            elif before == "::" and k >= 2 and toks[k - 2].kind == "ident":
                reached = fn.cls is None or toks[k - 2].value in self.lineage(fn.cls) or \
                    fn.cls in self.lineage(toks[k - 2].value)
            else:
                lineage = self.lineage(self.context(src, k))
                if fn.cls is not None:
                    reached = fn.cls in lineage
                else:
                    reached = not any(f.cls in lineage for f in self.functions.get(fn.name, []) if f.cls)
            if reached:
                out.append((src, k, fn))
        return out


class Scope:
    def __init__(self, bindings=None, depth=0, stack=frozenset()):
        self.bindings = bindings or {}
        self.depth = depth
        self.stack = stack

    def bind(self, name, value):
        return Scope({**self.bindings, name: value}, self.depth, self.stack)


def arguments(src, open_):
    """(start, end) of each argument of the call or list opened at open_."""
    close = src.pairs.get(open_, open_)
    out, start, k = [], open_ + 1, open_ + 1
    while k < close:
        end = expression_end(src.tokens, k)
        end = min(end, close)
        if end > start or src.tokens[end].value == ",":
            out.append((start, end))
        k = start = end + 1
    return out


class Parser:
    """One expression's values, over tokens start to end of a source."""

    def __init__(self, program, src, start, end, scope):
        self.p, self.src, self.t = program, src, src.tokens
        self.i, self.end, self.scope = start, min(end, len(src.tokens)), scope

    def peek(self, ahead=0):
        return self.t[self.i + ahead] if self.i + ahead < self.end else None

    def text(self, a, b):
        s = "".join(t.value if t.kind != "string" else '"%s"' % t.value for t in self.t[a:b])
        return s if len(s) <= 48 else s[:45] + "..."

    def expression(self):
        values = self.ternary()
        return values or [unknown("nothing")]

    def ternary(self):
        values = self.binary()
        t = self.peek()
        if t is not None and t.value == "?":
            self.i += 1
            a = self.ternary()
            if self.peek() is not None and self.peek().value == ":":
                self.i += 1
            return cap(a + self.ternary())
        return values

    def binary(self):
        left = self.postfix()
        while (t := self.peek()) is not None:
            if t.kind == "punct" and t.value in ("+", "/", "<<"):
                self.i += 1
                right = self.postfix()
                left = concat(concat(left, [("/",)]), right) if t.value == "/" else concat(left, right)
            elif t.kind == "string" or (t.kind == "ident" and self.is_macro(t.value)):
                left = concat(left, self.postfix())  # literals and macros side by side
            elif t.kind == "punct" and t.value in BINARY:
                start = self.i
                self.i += 1
                self.postfix()
                left = [unknown(self.text(start - 1, self.i))]
            else:
                break
        return left

    def is_macro(self, name):
        return name in self.p.definitions or any(name in s.macros for s in self.p.includes(
            self.p.sources.get(self.src.path, self.src)))

    def postfix(self):
        start = self.i
        values = self.primary()
        while (t := self.peek()) is not None:
            if t.value in (".", "->") and self.peek(1) is not None:
                name = self.peek(1).value
                self.i += 2
                if self.peek() is not None and self.peek().value == "(":
                    args = self.call_arguments()
                    values = self.method(values, name, args, start)
                else:
                    values = [unknown(self.text(start, self.i))]
            elif t.value == "[" and self.i in self.src.pairs:
                close = self.src.pairs[self.i]
                inside = self.t[self.i + 1:close]
                k = int(inside[0].value) if len(inside) == 1 and inside[0].value.isdigit() else None
                self.i = close + 1
                values = element(values, k) if k is not None else [unknown(self.text(start, self.i))]
            elif t.value == "(" and self.i in self.src.pairs:
                self.i = self.src.pairs[self.i] + 1
                values = [unknown(self.text(start, self.i))]
            elif t.value in ("++", "--"):
                self.i += 1
            else:
                break
        return values

    def call_arguments(self):
        args = arguments(self.src, self.i)
        self.i = self.src.pairs.get(self.i, self.i) + 1
        return args

    def method(self, values, name, args, start):
        if name in SAME_TEXT:
            return values
        if name == "front":
            return element(values, 0)
        if name == "at" and len(args) == 1 and self.t[args[0][0]].value.isdigit():
            return element(values, int(self.t[args[0][0]].value))
        if name == "parent_path":
            return [v if len(v) == 1 and isinstance(v[0], Ours) else (Ours("a folder"),)
                    if v and isinstance(v[0], Ours) else unknown(self.text(start, self.i)) for v in values
                    if not isinstance(v, Seq)] or [unknown(self.text(start, self.i))]
        return [unknown(self.text(start, self.i))]

    def primary(self):
        t = self.peek()
        if t is None:
            return [unknown("nothing")]
        start = self.i
        if t.kind == "string":
            self.i += 1
            return [(t.value,)]
        if t.kind == "number":
            self.i += 1
            return [unknown("a number")]
        if t.value == "(" and self.i in self.src.pairs:
            close = self.src.pairs[self.i]
            inside = self.t[self.i + 1:close]
            self.i = close + 1
            nxt = self.peek()
            if inside and all(x.kind == "ident" or x.value in ("*", "&", "::", "<", ">") for x in inside) and \
                    nxt is not None and (nxt.kind in ("ident", "string") or nxt.value == "("):
                return self.postfix()  # a cast
            return self.p.evaluate(self.src, start + 1, close, self.scope)
        if t.value == "{" and self.i in self.src.pairs:
            args = self.call_arguments()
            return [Seq(tuple(tuple(self.p.evaluate(self.src, a, b, self.scope)) for a, b in args))]
        if t.value == "[" and self.i in self.src.pairs:
            self.i = self.src.pairs[self.i] + 1
            while self.peek() is not None and self.peek().value != "{":
                self.i = self.src.pairs.get(self.i, self.i) + 1
            if self.peek() is not None:
                self.i = self.src.pairs.get(self.i, self.i) + 1
            return [unknown("a function")]
        if t.value in ("&", "*", "::"):
            self.i += 1
            return self.postfix()
        if t.kind != "ident":
            self.i += 1
            return [unknown(t.value)]
        names = [t.value]
        self.i += 1
        while self.peek() is not None and self.peek().value == "::" and self.peek(1) is not None:
            names.append(self.peek(1).value)
            self.i += 2
        last = names[-1]
        if self.peek() is not None and self.peek().value == "<" and last in TEMPLATES:
            depth = 0
            while self.peek() is not None:
                v = self.peek().value
                depth += v == "<"
                depth -= v == ">"
                self.i += 1
                if depth == 0:
                    break
        nxt = self.peek()
        if nxt is not None and nxt.value in ("(", "{") and self.i in self.src.pairs:
            brace = nxt.value == "{"
            args = self.call_arguments()
            return self.call(last, args, brace, start)
        if last in ("nullptr", "NULL"):
            return [("",)]
        if last in ("true", "false", "this"):
            return [unknown(last)]
        return self.p.resolve(self.src, last, start, self.scope)

    def call(self, name, args, brace, start):
        def arg(n):
            return self.p.evaluate(self.src, args[n][0], args[n][1], self.scope)

        if name in PASS_THROUGH:
            return arg(0) if args else [("",)]
        if name in ("getenv", "secure_getenv"):
            return [unknown("the environment's " + self.text(args[0][0], args[0][1]) if args else "the environment")]
        if name in SEQUENCES or (brace and len(args) != 1):
            return [Seq(tuple(tuple(arg(n)) for n in range(len(args))))]
        if brace:
            return arg(0)
        src = self.p.sources.get(self.src.path, self.src)
        seen = self.p.includes(src)
        functions = [f for f in self.p.functions.get(name, []) if f.source in seen][:3]
        if functions:
            values = [arg(n) for n in range(len(args))]
            return cap([v for f in functions for v in self.p.returns(f, values, self.scope)])
        return [unknown(self.text(start, self.i))]


def scan(files, definitions, ctx):
    """The launches of the sources {path: text}; definitions: the build's
    compile definitions {name: value}; ctx: what shell.py knows of the
    repository's scripts."""
    program = Program(files, definitions, ctx)
    work = []
    for src in program.sources.values():
        for k, t in enumerate(src.tokens[:-1]):
            if t.kind == "ident" and t.value in LAUNCHERS and src.tokens[k + 1].value == "(" and \
                    (k == 0 or src.tokens[k - 1].value not in (".", "->")) and not typeish(src.tokens, k - 1):
                work.append(((src, k, t.value),))
    launches, seen = [], set()
    while work:
        chain = work.pop()
        outer, k = chain[-1][0], chain[-1][1]
        where = f"{outer.path}:{outer.tokens[k].line}"
        for kind, value in program.chain(chain):
            if kind == PROGRAM:
                launches.append(Launch(value, where))
            elif kind == UNTOLD:
                launches.append(Launch(None, where, value))
            elif kind == PARAM:
                fn = program.by_key.get(value.owner)
                if fn is None or fn.name is None:
                    launches.append(Launch(None, where, "the program is what a function without a name is given"))
                    continue
                for call in program.callers(fn) if len(chain) < 8 else []:
                    mark = (call[0].path, call[1]) + tuple((c[0].path, c[1]) for c in chain)
                    if mark not in seen:
                        seen.add(mark)
                        work.append(chain + (call,))
    return launches
