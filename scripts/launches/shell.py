"""What the shell's simple commands run.

analyse() takes one simple command's words and gives what its command word
names (see words.classify), looking through what stands before the program:
assignments, shell keywords, wrappers that run the program after their own
options (timeout, env, taskset, ...), `bash -c TEXT`, `command -v NAME`, a
trap's text. A command word that is an expansion is looked up in the
script's own assignments; one it cannot follow (the environment's, a
command's output) cannot be told. A script's positional parameters ($1, "$@")
at a command word make the script, or the function around them, one that
runs what its caller names: a call of it in the repository is followed into
the caller's arguments.

scan() reads the repository's shell scripts and gives their launches.
"""
import re

from launches.shell_lexer import ARRAY, SHELLS, Var, encode, literal, read, split_assignment
from launches.words import PARAM, PROGRAM, UNTOLD, Launch, Ours, Param, Unknown, classify

# Commands that run the program named after their options.
WRAPPERS = {"timeout", "env", "nice", "nohup", "taskset", "setpriv", "sudo"}
# Their options that take a value.
OPTIONS_WITH_VALUE = {"-u", "-n", "-c", "-s", "-k", "-t", "--signal", "--kill-after", "--pdeathsig",
                      "--bounding-set", "--inh-caps", "--reuid", "--regid", "--groups"}
# Words before a command that are no command.
LEADING = {"then", "do", "else", "elif", "if", "while", "until", "!", "{", "time", "coproc"}
# Commands that run none.
NO_PROGRAM = {"for", "select", "case", "function", "source", ".", "[[", "esac", "done", "fi", "}"}
ALTERNATIVES = 64  # the most expansions of one word followed


class Context:
    """What the analysis knows of the repository's shell: each script's
    variables; the functions the scripts define and the scripts themselves,
    each with the index of the argument it runs as a program (None: it runs
    none it is given)."""

    def __init__(self):
        self.variables = {}
        self.functions = {}
        self.scripts = {}


def analyse(words, ctx, key, depth=0):
    """[(kind, value)] of one simple command; key names the script it is in."""
    if depth > 12:
        return []
    out = []
    words = list(words)
    while words and split_assignment(words[0]):
        name, value = split_assignment(words[0])
        if name in ("CC", "CXX", "LD") and ARRAY not in value:
            for alternative in expand(value, ctx, key, depth):
                out += [classify(w) for w in alternative[:1]]
        words = words[1:]
    if not words:
        return out
    first = words[0]
    if any(isinstance(p, Var) for p in first):
        for alternative in expand(first, ctx, key, depth):
            out += analyse(alternative + words[1:], ctx, key, depth + 1)
        return out
    text = literal(first)
    rest = words[1:]
    if text in LEADING:
        return out + analyse(rest, ctx, key, depth + 1)
    if text in NO_PROGRAM:
        return out
    if text == "command":
        if rest and literal(rest[0]) in ("-v", "-V"):
            return out + [classify(w) for w in rest[1:2]]
        return out + analyse(past_options(rest), ctx, key, depth + 1)
    if text == "exec":
        return out + analyse(past_options(rest, {"-a"}), ctx, key, depth + 1)
    if text in ("eval", "trap"):
        said = rest[:1] if text == "trap" else rest
        if said:
            joined = []
            for w in said:
                joined += list(w) + [" "]
            out += analyse_text(joined, ctx, key, depth + 1)
        return out
    in_script = key in ctx.scripts
    if in_script and text in ctx.functions:
        runs = ctx.functions[text]
        return out + (analyse(rest[runs:], ctx, key, depth + 1) if runs is not None else [])
    script = script_of(first, ctx)
    if script is not None:
        runs = ctx.scripts[script]
        return out + (analyse(rest[runs:], ctx, key, depth + 1) if runs is not None else [])
    kind, value = classify(first)
    out.append((kind, value))
    if kind != PROGRAM:
        return out
    if value in SHELLS:
        out += shell_arguments(rest, ctx, key, depth)
    elif value in WRAPPERS:
        out += analyse(wrapped(value, rest), ctx, key, depth + 1)
    return out


def past_options(words, with_value=frozenset()):
    i = 0
    while i < len(words) and (literal(words[i]) or "").startswith("-"):
        i += 2 if literal(words[i]) in with_value else 1
    return words[i:]


def wrapped(program, words):
    """The command a wrapper runs: past its options and their values,
    timeout's duration and taskset's mask."""
    i = 0
    while i < len(words):
        text = literal(words[i])
        if text is None or not (text.startswith("-") or (program == "env" and "=" in text)):
            break
        i += 2 if text in OPTIONS_WITH_VALUE else 1
    if program == "timeout" and i < len(words):
        i += 1
    if program == "taskset" and any((literal(w) or "") in ("--pid",) or re.match(r"^-[a-z]*p", literal(w) or "")
                                    for w in words[:i]):
        return []  # taskset -p: the affinity of a running process
    if program == "taskset" and i < len(words) and (i == 0 or literal(words[i - 1]) not in ("-c", "-p", "-pc")):
        mask = literal(words[i]) or ""
        if mask and all(c in "0123456789abcdefABCDEFx,-" for c in mask):
            i += 1
    return words[i:]


def shell_arguments(words, ctx, key, depth):
    """What bash runs beyond itself: a -c text, or a script that runs what
    its caller names."""
    i = 0
    while i < len(words):
        text = literal(words[i])
        if text is None:
            break
        if text.startswith("-") and not text.startswith("--") and "c" in text[1:]:
            return analyse_text(list(words[i + 1]), ctx, key, depth + 1) if i + 1 < len(words) else []
        if text in ("-o", "+o", "-O", "+O", "--rcfile", "--init-file"):
            i += 2
        elif text.startswith(("-", "+")):
            i += 1
        else:
            break
    if i < len(words):
        script = script_of(words[i], ctx)
        if script is not None and ctx.scripts[script] is not None:
            return analyse(words[i + 1 + ctx.scripts[script]:], ctx, key, depth + 1)
    return []


def analyse_text(parts, ctx, key, depth=0):
    """[(kind, value)] of a command line given as parts (text and pieces)."""
    text, table = encode(parts)
    out = []
    for command in read(text, key, table=table).commands:
        out += analyse(command.words, ctx, key, depth)
    return out


def script_of(word, ctx):
    """The repository's script a word names, or None."""
    tail = []
    for p in reversed(word):
        if not isinstance(p, str):
            break
        tail.insert(0, p)
    path = "".join(tail)
    while path.startswith("./"):
        path = path[2:]
    if not path:
        return None
    for script in ctx.scripts:
        if path == script or path.endswith("/" + script) or ("/" not in path and script.endswith("/" + path)):
            return script
    return None


# -- expansions --------------------------------------------------------------


def expand(word, ctx, key, depth, seen=frozenset()):
    """The words a word may expand to: a list of alternatives, each a list of
    words (an array gives several, an empty one none)."""
    alternatives = [None]
    for part in word:
        fragments = values(part, ctx, key, depth, seen) if isinstance(part, Var) else [[(part,)]]
        alternatives = [join(a, f) for a in alternatives for f in fragments][:ALTERNATIVES]
    return [a or [] for a in alternatives]


def join(words, fragment):
    if words is None:
        return list(fragment) if fragment else None
    if not fragment:
        return words
    return words[:-1] + [words[-1] + fragment[0]] + list(fragment[1:])


def values(var, ctx, key, depth, seen):
    if var.op in ("+", ":+"):
        return [[]] + expand(var.operand, ctx, key, depth, seen)
    if var.op in ("-", ":-", "=", ":="):
        return own_values(var, ctx, key, depth, seen) + expand(var.operand, ctx, key, depth, seen)
    if var.op is not None:
        return [[(Unknown("${%s%s...}" % (var.name, var.op if var.op != "other" else "")),)]]
    return own_values(var, ctx, key, depth, seen)


def own_values(var, ctx, key, depth, seen):
    name = var.name
    if name.isdigit() and name != "0":
        return [[(Param(var.owner, int(name) - 1),)]]
    if name in ("@", "*"):
        return [[(Param(var.owner, 0),)]]
    if name == "0":
        return [[(Ours("$0"),)]]
    assigns = scoped(ctx.variables.get(key, {}).get(name), var.owner)
    if name in seen:
        return [[(Unknown("$" + name),)]]
    if not assigns:
        # The working folder: a path under it is one relative to it.
        return [[(Ours("$PWD"),)]] if name == "PWD" else [[(Unknown("$" + name),)]]
    seen = seen | {name}
    out = []
    for a in assigns:
        if a.kind == "scalar":
            for alternative in expand(a.value, ctx, key, depth + 1, seen):
                out.append(split(alternative) if not var.quoted else alternative)
        elif a.kind == "each":
            for element in a.value:
                for alternative in expand(element, ctx, key, depth + 1, seen):
                    out += [[w] for w in split(alternative)]
        elif a.kind == "array":
            elements = [expand(e, ctx, key, depth + 1, seen) for e in a.value]
            if var.index in ("@", "*"):
                whole = [[]]
                for e in elements:
                    whole = [w + alt for w in whole for alt in e][:ALTERNATIVES]
                out += whole
            elif var.index is None or (var.index or "").isdigit():
                k = int(var.index or 0)
                out += elements[k] if k < len(elements) else [[]]
            else:
                out.append([(Unknown("${%s[%s]}" % (name, var.index)),)])
        else:
            out.append([(Unknown("$" + name + ", which is read"),)])
    return out[:ALTERNATIVES]


def scoped(assigns, owner):
    """The assignments that reach a use in owner's body: its own, else the
    script's, else any."""
    if not assigns:
        return assigns
    own = [a for a in assigns if a.owner == owner]
    script = [a for a in assigns if a.owner[1] is None]
    return own or script or assigns


def split(words):
    """Unquoted words of literal text split where blanks are."""
    out = []
    for w in words:
        text = literal(w)
        out += [(t,) for t in text.split()] if text is not None else [w]
    return out


# -- the scripts of the repository -------------------------------------------


def read_scripts(files, ctx):
    """Reads {path: text} of the repository's shell scripts into ctx; returns
    {path: Script}."""
    scripts = {path: read(text, path) for path, text in files.items()}
    for path, script in scripts.items():
        ctx.scripts[path] = None
        ctx.variables[path] = script.assignments
        for name in script.functions:
            ctx.functions[name] = None
    return scripts


def scan(scripts, ctx):
    """The launches of the scripts read by read_scripts; learns on the way
    which scripts and functions run what their caller names."""
    for _ in range(8):
        changed = False
        launches = []
        for path, script in scripts.items():
            for command in script.commands:
                for kind, value in analyse(command.words, ctx, path):
                    where = f"{path}:{command.line}"
                    if kind == PROGRAM:
                        launches.append(Launch(value, where))
                    elif kind == UNTOLD:
                        launches.append(Launch(None, where, value))
                    elif kind == PARAM:
                        index = value.index if isinstance(value.index, int) else 0
                        owner_path, function = value.owner
                        table, name = (ctx.functions, function) if function else (ctx.scripts, owner_path)
                        if table.get(name) is None:
                            table[name] = index
                            changed = True
        if not changed:
            return launches
    return launches

