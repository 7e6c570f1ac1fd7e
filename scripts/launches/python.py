"""The programs Python sources launch.

A launch is a call of subprocess.run, call, check_call, check_output, Popen
(a program or argument list, or with shell=True a command line),
subprocess.getoutput and getstatusoutput, os.system and os.popen (command
lines), the os.exec* and os.spawn* families, os.posix_spawn(p),
asyncio.create_subprocess_exec and _shell, and pty.spawn; under whatever
name the module imports them. Its argument is followed back through
literals, f-strings, + and %, str.format, lists and tuples (with *starred
parts), the names the function or module assigns (=, +=, append, extend,
for-loops), os.path.join and pathlib's /, shlex.split, sys.executable (the
python3 running) and shutil.which (the program of that name). A program
that comes from a parameter makes the function a launcher too: its calls
in the module are followed with their arguments.
"""
import ast
import re
import string

from launches import shell
from launches.shell_lexer import encode, read
from launches.values import Seq, cap, concat, element, seq_words, unknown
from launches.words import PARAM, PROGRAM, UNTOLD, Launch, Ours, Param, Unknown

# Launchers: how each takes its command. "args": a program or an argument
# list (a command line with shell=True); "line": a command line; (file, argv):
# the argument indexes of the program's file and of its argument vector
# ("rest": the arguments after the file; None: the vector's first element).
LAUNCHERS = {
    "subprocess.run": "args", "subprocess.call": "args", "subprocess.check_call": "args",
    "subprocess.check_output": "args", "subprocess.Popen": "args",
    "subprocess.getoutput": "line", "subprocess.getstatusoutput": "line", "os.system": "line", "os.popen": "line",
    "asyncio.create_subprocess_shell": "line", "asyncio.create_subprocess_exec": (0, "all"),
    "pty.spawn": (None, 0), "os.posix_spawn": (0, 1), "os.posix_spawnp": (0, 1),
}
for _name in ("execv", "execve", "execvp", "execvpe"):
    LAUNCHERS["os." + _name] = (0, 1)
for _name in ("execl", "execle", "execlp", "execlpe"):
    LAUNCHERS["os." + _name] = (0, "rest")
for _name in ("spawnv", "spawnve", "spawnvp", "spawnvpe"):
    LAUNCHERS["os." + _name] = (1, 2)
for _name in ("spawnl", "spawnle", "spawnlp", "spawnlpe"):
    LAUNCHERS["os." + _name] = (1, "rest")
SAME_TEXT = {"str", "os.fspath", "pathlib.Path", "pathlib.PurePath", "os.path.abspath", "os.path.realpath",
             "os.path.normpath", "os.path.expanduser", "shlex.quote"}


class Module:
    def __init__(self, path, text, ctx, line=1):
        self.path, self.ctx = path, ctx
        self.tree = ast.parse(text)
        if line != 1:
            ast.increment_lineno(self.tree, line - 1)
        self.imports = {}      # local name -> qualified name
        self.functions = {}    # name -> function node
        self.events = {}       # id(scope node) -> {name: [node]}
        self.parents = {}
        for node in ast.walk(self.tree):
            for child in ast.iter_child_nodes(node):
                self.parents[child] = node
            if isinstance(node, ast.Import):
                for a in node.names:
                    self.imports[a.asname or a.name.split(".")[0]] = a.name if a.asname else a.name.split(".")[0]
            elif isinstance(node, ast.ImportFrom) and node.module:
                for a in node.names:
                    self.imports[a.asname or a.name] = node.module + "." + a.name
            elif isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
                self.functions[node.name] = node
        for node in ast.walk(self.tree):
            for name, event in events_of(node):
                self.events.setdefault(id(self.scope_of(node)), {}).setdefault(name, []).append(event)

    def scope_of(self, node):
        node = self.parents.get(node)
        while node is not None and not isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef, ast.Lambda)):
            node = self.parents.get(node)
        return node if node is not None else self.tree

    def qualified(self, node):
        """The dotted name of a name or attribute, its first part as imported."""
        parts = []
        while isinstance(node, ast.Attribute):
            parts.insert(0, node.attr)
            node = node.value
        if not isinstance(node, ast.Name):
            return None
        return ".".join([self.imports.get(node.id, node.id)] + parts)

    # -- values --------------------------------------------------------------

    def evaluate(self, node, bindings, depth=0):
        if depth > 24:
            return [unknown("a value too deep to follow")]
        ev = lambda n: self.evaluate(n, bindings, depth + 1)  # noqa: E731
        if isinstance(node, ast.Constant):
            if isinstance(node.value, (str, bytes)):
                return [(node.value if isinstance(node.value, str) else node.value.decode(errors="replace"),)]
            return [unknown(repr(node.value))]
        if isinstance(node, ast.JoinedStr):
            out = [()]
            for v in node.values:
                out = concat(out, ev(v.value) if isinstance(v, ast.FormattedValue) else ev(v))
            return out
        if isinstance(node, ast.BinOp):
            if isinstance(node.op, ast.Add):
                return concat(ev(node.left), ev(node.right))
            if isinstance(node.op, ast.Div):
                return concat(concat(ev(node.left), [("/",)]), ev(node.right))
            if isinstance(node.op, ast.Mod) and isinstance(node.left, ast.Constant) and \
                    isinstance(node.left.value, str):
                items = node.right.elts if isinstance(node.right, ast.Tuple) else [node.right]
                return self.formatted(re.split(r"%[-#0 +]*\d*(?:\.\d+)?[a-zA-Z]", node.left.value),
                                      [ev(i) for i in items])
            return [unknown(ast.unparse(node))]
        if isinstance(node, (ast.List, ast.Tuple)):
            elements, open_ = [], False
            for e in node.elts:
                if isinstance(e, ast.Starred):
                    values = ev(e.value)
                    seqs = [v for v in values if isinstance(v, Seq)]
                    if seqs and not open_:
                        elements += list(seqs[0].elements)
                        open_ = seqs[0].open
                    elif not open_:
                        elements.append(tuple(element(values, 0)))  # its first, which may be a parameter's
                        open_ = True
                elif not open_:
                    elements.append(tuple(ev(e)))
            return [Seq(tuple(elements), open_)]
        if isinstance(node, ast.IfExp):
            return cap(ev(node.body) + ev(node.orelse))
        if isinstance(node, ast.BoolOp):
            return cap([v for n in node.values for v in ev(n)])
        if isinstance(node, ast.Subscript):
            index = node.slice
            if isinstance(index, ast.Constant) and isinstance(index.value, int):
                return element(ev(node.value), index.value)
            return [unknown(ast.unparse(node))]
        if isinstance(node, ast.Name):
            return self.resolve(node, bindings, depth)
        if isinstance(node, ast.Attribute):
            name = self.qualified(node)
            if name == "sys.executable":
                return [("python3",)]
            if node.attr in ("parent", "resolve", "absolute") or name is None:
                base = ev(node.value)
                if all(v and isinstance(v[0], Ours) for v in base if not isinstance(v, Seq)):
                    return base
            return [unknown(ast.unparse(node))]
        if isinstance(node, ast.Call):
            return self.call(node, bindings, depth)
        return [unknown(ast.unparse(node))]

    def formatted(self, pieces, values):
        out = [(pieces[0],)]
        for n, piece in enumerate(pieces[1:]):
            out = concat(concat(out, values[n] if n < len(values) else [unknown("a formatted value")]), [(piece,)])
        return out

    def call(self, node, bindings, depth):
        ev = lambda n: self.evaluate(n, bindings, depth + 1)  # noqa: E731
        name = self.qualified(node.func)
        args = node.args
        if name in SAME_TEXT and args:
            return ev(args[0])
        if name == "os.path.join" and args:
            out = ev(args[0])
            for a in args[1:]:
                out = concat(concat(out, [("/",)]), ev(a))
            return out
        if name == "shutil.which" and args:
            return concat([(Unknown("a folder of the search path"), "/")], ev(args[0]))
        if name == "shlex.split" and args:
            out = []
            for v in ev(args[0]):
                if isinstance(v, Seq):
                    continue
                text, table = encode(list(v))
                commands = read(text, self.path, table=table).commands
                out.append(Seq(tuple((w,) for c in commands for w in c.words)))
            return out or [unknown(ast.unparse(node))]
        if isinstance(node.func, ast.Attribute) and node.func.attr == "format" and \
                isinstance(node.func.value, ast.Constant) and isinstance(node.func.value.value, str):
            out, auto = [()], 0
            for text, field, _, _ in string.Formatter().parse(node.func.value.value):
                out = concat(out, [(text,)])
                if field is None:
                    continue
                if field == "":
                    field, auto = str(auto), auto + 1
                if field.isdigit() and int(field) < len(args):
                    out = concat(out, ev(args[int(field)]))
                else:
                    kw = [k.value for k in node.keywords if k.arg == field]
                    out = concat(out, ev(kw[0]) if kw else [unknown("{" + field + "}")])
            return out
        if isinstance(node.func, ast.Attribute) and node.func.attr == "join" and \
                isinstance(node.func.value, ast.Constant) and args:
            out = []
            for v in ev(args[0]):
                if isinstance(v, Seq) and not v.open:
                    joined = [()]
                    for n, e in enumerate(v.elements):
                        joined = concat(concat(joined, [(node.func.value.value,)] if n else [()]), list(e))
                    out += joined
                else:
                    out.append(unknown(ast.unparse(node)))
            return cap(out)
        fn = self.functions.get(name) if isinstance(node.func, ast.Name) else None
        if fn is not None and depth < 12:
            own = self.bind(fn, node, bindings, depth)
            out = []
            for n in ast.walk(fn):
                if isinstance(n, ast.Return) and n.value is not None and self.scope_of(n) is fn:
                    out += self.evaluate(n.value, own, depth + 1)
            return cap(out) or [unknown(ast.unparse(node))]
        return [unknown(ast.unparse(node))]

    def resolve(self, node, bindings, depth):
        name = node.id
        if name in bindings:
            return bindings[name]
        if name == "__file__":
            return [(Ours("this file"),)]
        scope = self.scope_of(node)
        while scope is not None:
            if scope is not self.tree:
                params = parameters(scope)
                if name in params:
                    return [(Param((self.path, id(scope)), params.index(name)),)]
            events = self.events.get(id(scope), {}).get(name)
            if events:
                return self.fold(name, events, node, bindings, depth)
            scope = self.scope_of(scope) if scope is not self.tree else None
        return [unknown(name)]

    def fold(self, name, events, use, bindings, depth):
        before = [e for e in events if (e[1].lineno, e[1].col_offset) < (use.lineno, use.col_offset)] or events
        acc = []
        for kind, node, value in before:
            own = {**bindings, name: acc or [unknown(name)]}
            if kind == "assign":
                acc = cap(acc + self.evaluate(value, own, depth + 1))
            elif kind == "add":
                acc = concat(acc or [("",)], self.evaluate(value, own, depth + 1))
            elif kind == "append":
                added = Seq((tuple(self.evaluate(value, own, depth + 1)),))
                acc = concat(acc or [Seq(())], [added])
            elif kind == "each":
                acc = cap(acc + element(self.evaluate(value, own, depth + 1), "each"))
            else:
                acc.append(unknown(name))
        return acc or [unknown(name)]

    def bind(self, fn, call, bindings, depth):
        """The values a call gives the function's parameters."""
        params = parameters(fn)
        own = {}
        positional = [self.evaluate(a, bindings, depth + 1) for a in call.args if not isinstance(a, ast.Starred)]
        named = fn.args.posonlyargs + fn.args.args
        for n, arg in enumerate(named):
            if n < len(positional):
                own[arg.arg] = positional[n]
        if fn.args.vararg is not None:
            extra = positional[len(named):]
            own[fn.args.vararg.arg] = [Seq(tuple(tuple(v) for v in extra),
                                           any(isinstance(a, ast.Starred) for a in call.args))]
        for k in call.keywords:
            if k.arg in params:
                own[k.arg] = self.evaluate(k.value, bindings, depth + 1)
        return own

    # -- launches ------------------------------------------------------------

    def launches_of(self, call, bindings):
        """[(kind, value)] of a launcher's call."""
        how = LAUNCHERS[self.qualified(call.func)]
        keywords = {k.arg: k.value for k in call.keywords}
        ev = lambda n: self.evaluate(n, bindings)  # noqa: E731
        out = []
        if how == "args":
            node = call.args[0] if call.args else keywords.get("args")
            if node is None:
                return [(UNTOLD, "no command given")]
            shell_line = isinstance(keywords.get("shell"), ast.Constant) and keywords["shell"].value is True
            for v in ev(node):
                if isinstance(v, Seq):
                    for words in seq_words(v, 0):
                        out += shell.analyse(words, self.ctx, "python")
                elif shell_line:
                    out += shell.analyse_text(list(v), self.ctx, "python")
                else:
                    out += shell.analyse([tuple(v)], self.ctx, "python")
            return out
        if how == "line":
            node = call.args[0] if call.args else keywords.get("cmd") or keywords.get("command")
            for v in ev(node) if node is not None else []:
                out += shell.analyse_text(list(v), self.ctx, "python") if not isinstance(v, Seq) else []
            return out
        file_index, vector = how
        if vector in ("rest", "all"):
            start = file_index + (1 if vector == "all" else 2)
            rest = [Seq(tuple(tuple(ev(a)) for a in call.args[start:]))]
            if vector == "all":
                rest = [Seq((tuple(ev(call.args[0])),) + rest[0].elements)] if call.args else rest
        else:
            rest = ev(call.args[vector]) if vector < len(call.args) else [unknown("no arguments")]
        files = element(rest, 0) if file_index is None or vector == "all" else \
            ev(call.args[file_index]) if file_index < len(call.args) else [unknown("no program")]
        for f in files:
            for r in rest:
                for tail in seq_words(r, 1) if isinstance(r, Seq) else [[]]:
                    out += shell.analyse([tuple(f) if not isinstance(f, Seq) else unknown("a list")] + tail,
                                         self.ctx, "python")
        return out


def parameters(fn):
    if isinstance(fn, ast.Lambda) or isinstance(fn, (ast.FunctionDef, ast.AsyncFunctionDef)):
        a = fn.args
        return [x.arg for x in a.posonlyargs + a.args] + ([a.vararg.arg] if a.vararg else []) + \
            [x.arg for x in a.kwonlyargs]
    return []


def events_of(node):
    """(name, (kind, node, value)) of each value a statement gives a name."""
    if isinstance(node, ast.Assign):
        for target in node.targets:
            if isinstance(target, ast.Name):
                yield target.id, ("assign", node, node.value)
            elif isinstance(target, (ast.Tuple, ast.List)):
                for e in target.elts:
                    if isinstance(e, ast.Name):
                        yield e.id, ("unknown", node, None)
    elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name) and node.value is not None:
        yield node.target.id, ("assign", node, node.value)
    elif isinstance(node, ast.AugAssign) and isinstance(node.target, ast.Name) and isinstance(node.op, ast.Add):
        yield node.target.id, ("add", node, node.value)
    elif isinstance(node, (ast.For, ast.comprehension)) and isinstance(node.target, ast.Name):
        yield node.target.id, ("each", node if isinstance(node, ast.For) else node.iter, node.iter)
    elif isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and \
            isinstance(node.func.value, ast.Name) and node.args:
        if node.func.attr == "append":
            yield node.func.value.id, ("append", node, node.args[0])
        elif node.func.attr == "extend":
            yield node.func.value.id, ("add", node, node.args[0])
    elif isinstance(node, (ast.With, ast.AsyncWith)):
        for item in node.items:
            if isinstance(item.optional_vars, ast.Name):
                yield item.optional_vars.id, ("unknown", node, None)


def scan(path, text, ctx, line=1):
    """The launches of one Python text (a file, or a here-doc's body that
    starts at line)."""
    try:
        module = Module(path, text, ctx, line)
    except SyntaxError as e:
        return [Launch(None, f"{path}:{e.lineno or line}", "the file is no Python the scanner can read")]
    work = [(call, ()) for call in ast.walk(module.tree)
            if isinstance(call, ast.Call) and module.qualified(call.func) in LAUNCHERS]
    launches, seen = [], set()
    while work:
        call, chain = work.pop()
        bindings = {}
        for outer in chain:  # the outermost call first
            bindings = module.bind(module.functions[outer.func.id], outer, bindings, 0)
        where = f"{path}:{(chain[0] if chain else call).lineno}"
        for kind, value in module.launches_of(call, bindings):
            if kind == PROGRAM:
                launches.append(Launch(value, where))
            elif kind == UNTOLD:
                launches.append(Launch(None, where, value))
            elif kind == PARAM:
                scope = next((n for n in ast.walk(module.tree) if id(n) == value.owner[1]), None)
                if not isinstance(scope, (ast.FunctionDef, ast.AsyncFunctionDef)) or len(chain) >= 8:
                    launches.append(Launch(None, where, "the program is what a function without a name is given"))
                    continue
                for caller in ast.walk(module.tree):
                    if isinstance(caller, ast.Call) and isinstance(caller.func, ast.Name) and \
                            caller.func.id == scope.name and (caller, call) + chain not in seen:
                        seen.add((caller, call) + chain)
                        work.append((call, (caller,) + chain))
    return launches
