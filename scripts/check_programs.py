#!/usr/bin/env python3
"""Checks that a fresh Debian machine set up by scripts/setup.sh has every
program the tests, the scripts and the build run.

1. Scans tests/, tools/, bench/, scripts/ and CMakeLists.txt for programs
   launched there (command lines given to system, popen, the exec family,
   posix_spawn, wxExecute and the functions that pass their argument on to
   them; Python's subprocess and os.system; the command words of the shell
   scripts) and fails on each that scripts/programs.txt does not list.
2. Finds the Debian package of each listed program and fails on each whose
   package is not installed through scripts/setup.sh's list: one of its
   packages, a package those depend on (Depends, Pre-Depends, recursively; no
   Recommends), or a package of Debian's essential or required base.

Reads only what dpkg keeps on this machine: no network. Exits 1 after naming
every program at fault, 0 when all are found.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIST = ROOT / "scripts" / "programs.txt"
SETUP = ROOT / "scripts" / "setup.sh"

# Shell words that start no program.
SHELL_WORDS = set("""
if then else elif fi for in do done while until case esac function select time
! { } [ [[ ]] : . source alias bg break builtin cd command continue declare
echo eval exec exit export false fg getopts hash help jobs let local logout
mapfile popd printf pushd pwd read readarray readonly return set shift shopt
suspend test trap true type typeset ulimit umask unalias unset wait
""".split())
# Commands that run the program named after their options.
WRAPPERS = {"timeout", "env", "nice", "taskset", "setpriv", "sudo", "exec", "command"}
# Their options that take a value.
OPTIONS_WITH_VALUE = {"-u", "-n", "-c", "-s", "-k", "-t", "--signal", "--kill-after", "--pdeathsig",
                      "--bounding-set", "--inh-caps", "--reuid", "--regid", "--groups"}
# C and C++ calls, and which of their arguments is a command line or a program.
LAUNCHERS = {"system": 0, "popen": 0, "execl": 0, "execlp": 0, "execle": 0, "execv": 0, "execvp": 0, "execvpe": 0,
             "posix_spawn": 1, "posix_spawnp": 1, "wxExecute": 0}
# Words that head a brace like a function but are none.
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "new", "sizeof", "do", "else"}
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.+-]*$")
SYSTEM_DIRS = ("/usr/", "/bin/", "/sbin/")
# Where a fresh machine's programs are (not a user's own installs).
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def fail(lines):
    for line in lines:
        print("check_programs: " + line, file=sys.stderr)
    sys.exit(1)


# ---------------------------------------------------------------------------
# Command lines


def program_of(word):
    """The program a command word names, or None: a name, or a path in the
    system's folders (a path elsewhere is one of ours, built here)."""
    word = word.strip("'\"")
    if "/" in word:
        return os.path.basename(word) if word.startswith(SYSTEM_DIRS) else None
    if NAME.match(word) and word not in SHELL_WORDS and not word[0].isdigit():
        return word
    return None


def programs_of_segment(words, found):
    """Adds the programs one simple command runs: its command word, and the
    program a wrapper (timeout, env, ...) runs."""
    i = 0
    while i < len(words):
        w = words[i]
        if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", w):
            if w.split("=", 1)[0] in ("CC", "CXX"):
                p = program_of(w.split("=", 1)[1])
                if p:
                    found.add(p)
            i += 1
            continue
        if w == '""':  # an expansion before the program (a command's prefix in an array)
            i += 1
            continue
        if w == "command" and i + 1 < len(words) and words[i + 1] == "-v":
            if i + 2 < len(words) and program_of(words[i + 2]):
                found.add(program_of(words[i + 2]))
            return
        p = program_of(w)
        if p is None:
            return
        if w not in ("exec", "command"):
            found.add(p)
        if p not in WRAPPERS:
            return
        # The wrapped program: past the wrapper's options and their values,
        # timeout's duration and taskset's mask.
        i += 1
        while i < len(words) and (words[i].startswith("-") or "=" in words[i]):
            i += 2 if words[i] in OPTIONS_WITH_VALUE else 1
        if p in ("timeout",) and i < len(words):
            i += 1
        if p == "taskset" and i < len(words) and not any(o in words[i - 1] for o in ("-c", "-p")) and \
                re.match(r"^(0x)?[0-9a-fA-F,-]+$", words[i]):
            i += 1


SEPARATORS = re.compile(r"\|\||&&|[|;&()`]|\$\(")


def programs_of_line(line, found, first_segment=True):
    """Adds the programs a shell command line runs. Without the first
    segment (the text continues a command begun elsewhere), only those after
    a separator."""
    segments = SEPARATORS.split(line)
    for n, segment in enumerate(segments):
        if n == 0 and not first_segment:
            continue
        words = segment.split()
        while words and words[0] in ("then", "do", "else", "elif", "if", "while", "until", "!", "{", "time"):
            words = words[1:]
        programs_of_segment(words, found)


# ---------------------------------------------------------------------------
# C and C++


TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>[0-9][0-9A-Za-z_.']*)
  | (?P<punct>::|->|&&|\|\||[=!<>]=|[^\sA-Za-z0-9_])
''', re.S | re.X)


def tokens_of(text):
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("comment", "char"):
            continue
        value = m.group(kind)
        if kind == "string":
            value = bytes(value[1:-1], "utf-8").decode("unicode_escape", errors="replace")
        out.append((kind, value, text.count("\n", 0, m.start()) + 1))
    return out


_MATCHES = {}


def matching(tokens, i, open_=None, close=None):
    """Index of the token closing the bracket at i."""
    key = id(tokens)
    if key not in _MATCHES:
        pairs, stack = {}, []
        for j, (kind, value, _) in enumerate(tokens):
            if kind != "punct":
                continue
            if value in "([{":
                stack.append(j)
            elif value in ")]}" and stack:
                pairs[stack.pop()] = j
        _MATCHES[key] = (tokens, pairs)
    return _MATCHES[key][1].get(i, len(tokens) - 1)


def argument(tokens, open_paren, index):
    """The tokens of a call's argument of that index."""
    end = matching(tokens, open_paren, "(", ")")
    depth = 0
    start = open_paren + 1
    for j in range(open_paren + 1, end):
        kind, value, _ = tokens[j]
        if kind == "punct" and value in "([{":
            depth += 1
        elif kind == "punct" and value in ")]}":
            depth -= 1
        elif kind == "punct" and value == "," and depth == 0:
            if index == 0:
                return tokens[start:j]
            index -= 1
            start = j + 1
    return tokens[start:end] if index == 0 else []


def chains(expr):
    """The texts joined with + (or a path's /) in a string expression: for
    each, its first operand (a literal, a name, or None where it begins with a
    call's result) and its text, with each operand not a literal written @."""
    out, current = [], None
    calls = []  # for each open parenthesis: whether it holds a call's arguments
    for j, (kind, value, line) in enumerate(expr):
        before = expr[j - 1][1] if j > 0 else ""
        if kind == "punct" and value == "(":
            callee = expr[j - 1] if j > 0 else ("", "", 0)
            # std::string(x) passes the text through.
            calls.append(callee[0] == "ident" and callee[1] not in ("string",))
            continue
        if kind == "punct" and value == ")" and calls:
            calls.pop()
            continue
        if any(calls) or before in ("::", ".", "->"):
            continue
        if kind in ("string", "ident"):
            piece = value if kind == "string" else "@"
            if before in ("+", "/"):
                if current is None:
                    current = [None, ""]
                    out.append(current)
                current[1] += piece
            else:
                current = [(kind, value, line), value if kind == "string" else ""]
                out.append(current)
        elif kind == "punct" and value not in ("+", "/", ")", ".", "::", "->"):
            current = None
    return out


def definitions(tokens):
    """name -> the tokens of the expression each definition or assignment of
    the name gives it (NAME = ...; NAME(...); NAME{...})."""
    defs = {}
    for i, (kind, value, _) in enumerate(tokens[:-1]):
        if kind != "ident":
            continue
        nxt = tokens[i + 1][1]
        j = i + 1
        if nxt == "[" and i + 3 < len(tokens) and tokens[i + 2][1] == "]":
            j = i + 3
            nxt = tokens[j][1]
        if nxt == "=" and tokens[j][0] == "punct":
            k = j + 1
            depth = 0
            while k < len(tokens) and not (depth == 0 and tokens[k][1] in (";", ",") and tokens[k][0] == "punct"):
                if tokens[k][0] != "punct":
                    pass
                elif tokens[k][1] in "([{":
                    depth += 1
                elif tokens[k][1] in ")]}":
                    depth -= 1
                    if depth < 0:
                        break
                k += 1
            defs.setdefault(value, []).append(tokens[j + 1:k])
    return defs


def cpp_wrappers(files):
    """Functions that pass a parameter on, as the start of a command line,
    to a launcher (Shell, RunPlanted, ...), found again until none is new."""
    wrappers = dict(LAUNCHERS)
    parsed = {f: tokens_of(f.read_text(errors="replace")) for f in files}
    changed = True
    while changed:
        changed = False
        for tokens in parsed.values():
            for i in range(len(tokens) - 1):
                kind, name, _ = tokens[i]
                if kind != "ident" or name in wrappers or tokens[i + 1][1] != "(":
                    continue
                close = matching(tokens, i + 1, "(", ")")
                k = close + 1
                while k < len(tokens) and tokens[k][1] in ("const", "noexcept", "override"):
                    k += 1
                if k >= len(tokens) or tokens[k][1] != "{":
                    continue
                if name in NOT_FUNCTIONS or name.isupper() or "_" in name and name.split("_")[0].isupper():
                    continue
                # Parameters of a text type: std::string, const char*.
                params, declared = [], []
                for j in range(i + 2, close + 1):
                    kind_j, value_j, _ = tokens[j]
                    if value_j in (",", ")") and kind_j == "punct":
                        names = [v for k_, v, _ in declared if k_ == "ident"]
                        if len(names) >= 2 and ("string" in names or "char" in names):
                            params.append(names[-1])
                        declared = []
                    else:
                        declared.append(tokens[j])
                body = tokens[k:matching(tokens, k, "{", "}") + 1]
                passed = passes_on(body, params, wrappers) if params else None
                if passed is not None:
                    wrappers[name] = params.index(passed)
                    changed = True
    return wrappers, parsed


def passes_on(body, params, wrappers):
    """The parameter the body passes on as the start of a command, or None."""
    defs = definitions(body)
    for i, (kind, value, _) in enumerate(body[:-1]):
        if kind == "ident" and value in wrappers and body[i + 1][1] == "(":
            seen = set()
            todo = [argument(body, i + 1, wrappers[value])]
            while todo:
                for first, _ in chains(todo.pop()):
                    if first is None:
                        continue
                    k, v, _ = first
                    if k != "ident" or v in seen:
                        continue
                    if v in params:
                        return v
                    seen.add(v)
                    todo.extend(defs.get(v, []))
    return None


def cpp_programs(files, launched):
    wrappers, parsed = cpp_wrappers(files)
    if os.environ.get("CHECK_PROGRAMS_DEBUG"):
        print("launchers:", sorted(wrappers.items()), file=sys.stderr)
    global_defs = {}
    for tokens in parsed.values():
        for name, exprs in definitions(tokens).items():
            if re.match(r"^k[A-Z]", name):  # constants, shared through headers
                global_defs.setdefault(name, []).extend(exprs)
    for path, tokens in parsed.items():
        local = definitions(tokens)
        for i, (kind, name, line) in enumerate(tokens[:-1]):
            if kind != "ident" or name not in wrappers or tokens[i + 1][1] != "(":
                continue
            if i > 0 and tokens[i - 1][1] in (".", "->"):
                continue  # a member of another object
            seen = set()
            todo = [argument(tokens, i + 1, wrappers[name])]
            while todo:
                for first, text in chains(todo.pop()):
                    found = set()
                    if first is not None and first[0] == "ident":
                        if first[1] not in seen:
                            seen.add(first[1])
                            todo.extend(local.get(first[1]) or global_defs.get(first[1], []))
                        programs_of_line(text, found, first_segment=False)
                    else:
                        programs_of_line(text, found, first_segment=first is not None)
                    for p in found:
                        launched.setdefault(p, f"{path.relative_to(ROOT)}:{first[2] if first else line}")

# ---------------------------------------------------------------------------
# Python, shell scripts and CMake


def python_programs(path, launched):
    text = path.read_text(errors="replace")
    for m in re.finditer(r"subprocess\.(?:run|Popen|call|check_call|check_output)\(\s*\[?\s*([^,\]\)]+)"
                         r"|os\.(?:system|popen)\(\s*([^,\)]+)", text):
        arg = (m.group(1) or m.group(2)).strip()
        line = text.count("\n", 0, m.start()) + 1
        found = set()
        if arg == "sys.executable":
            found.add("python3")
        elif arg[:1] in "'\"":
            programs_of_line(arg.strip("'\""), found)
        for p in found:
            launched.setdefault(p, f"{path.relative_to(ROOT)}:{line}")


def shell_code(text):
    """A script's text without its comments, the texts in single quotes (awk
    programs, commands for another shell), arithmetic and array values; line
    continuations joined. Lines keep their numbers."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n:
            out.append(" " if text[i + 1] == "\n" else text[i:i + 2])
            i += 2
        elif c == "'":
            j = text.find("'", i + 1)
            j = n if j < 0 else j
            out.append("''" + "\n" * text.count("\n", i, j))
            i = j + 1
        elif c == '"':
            # A double-quoted text runs no program but in its $( ... ).
            j, depth, inner = i + 1, 0, []
            while j < n and (text[j] != '"' or depth > 0):
                if text[j] == "\\":
                    j += 2
                    continue
                if text.startswith("$((", j):
                    k = text.find("))", j)
                    j = n if k < 0 else k + 2
                    continue
                if text.startswith("$(", j):
                    depth += 1
                    inner.append(";")
                    j += 2
                    continue
                if depth > 0 and text[j] == ")":
                    depth -= 1
                    inner.append(";")
                elif depth > 0:
                    inner.append(text[j])
                elif text[j] == "\n":
                    inner.append("\n")
                j += 1
            out.append('""' + "".join(inner).replace('"', " "))
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] in " \t\n;"):
            j = text.find("\n", i)
            i = n if j < 0 else j
        else:
            out.append(c)
            i += 1
    code = "".join(out)
    blank = lambda m: " " + "\n" * m.group(0).count("\n")
    code = re.sub(r"\[\[[^\n]*?\]\]", " ", code)  # conditions
    code = re.sub(r"\$?\(\((?:[^()]|\([^()]*\))*\)\)", blank, code)  # $(( ... )) and (( ... ))
    code = re.sub(r"\b[A-Za-z_][A-Za-z0-9_]*(\[[^\]]*\])?\+?=\([^()]*\)", blank, code)  # name=( ... )
    return code


def shell_programs(path, launched, functions):
    text = shell_code(path.read_text(errors="replace"))
    for number, line in enumerate(text.split("\n"), 1):
        line = re.sub(r"^\s*[A-Za-z_][A-Za-z0-9_]*\s*\(\)\s*\{", "", line)  # a function's head
        line = re.sub(r"\bcase\b.*?\bin\b", "", line)
        line = re.sub(r"(^|[\s;])[^\s()]+\)(?=\s)", " ", line)  # case labels
        line = line.replace(";;", ";")
        found = set()
        programs_of_line(line, found)
        for p in found - functions:
            launched.setdefault(p, f"{path.relative_to(ROOT)}:{number}")


def cmake_programs(path, launched):
    text = path.read_text(errors="replace")
    for m in re.finditer(r"\bCOMMAND\s+(\S+)", text):
        word = m.group(1)
        p = "cmake" if word == "${CMAKE_COMMAND}" else program_of(word)
        if p:
            launched.setdefault(p, f"{path.relative_to(ROOT)}:{text.count(chr(10), 0, m.start()) + 1}")


def scan():
    launched = {}
    sources = [p for d in ("tests", "tools", "bench", "fuzz") for p in sorted((ROOT / d).rglob("*"))
               if p.suffix in (".cpp", ".h", ".inc") and p.is_file()]
    cpp_programs(sources, launched)
    for p in sorted((ROOT / "tests").rglob("*.py")):
        python_programs(p, launched)
    scripts = sorted((ROOT / "scripts").glob("*.sh"))
    functions = set()
    for p in scripts:
        functions |= set(re.findall(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(\)", p.read_text(errors="replace"), re.M))
    for p in scripts:
        shell_programs(p, launched, functions)
    cmake_programs(ROOT / "CMakeLists.txt", launched)
    return launched


# ---------------------------------------------------------------------------
# Packages


def read_list():
    programs = {}
    for line in LIST.read_text().splitlines():
        words = line.split("#", 1)[0].split()
        if words:
            programs[words[0]] = len(words) > 1 and words[1] == "optional"
    return programs


def setup_packages():
    text = SETUP.read_text()
    m = re.search(r"^packages=\((.*?)^\)", text, re.S | re.M)
    if not m:
        fail([f"no packages=( ... ) list in {SETUP.relative_to(ROOT)}"])
    return {w for line in m.group(1).splitlines() for w in line.split("#", 1)[0].split()}


def installed():
    """Every installed package: its essential/priority, what it provides and
    its Depends and Pre-Depends."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Status}\t${Essential}\t${Priority}\t${Provides}\t"
                          "${Depends}, ${Pre-Depends}\n"], capture_output=True, text=True, check=True).stdout
    packages, providers = {}, {}
    for row in out.splitlines():
        name, status, essential, priority, provides, depends = (row.split("\t") + [""] * 6)[:6]
        if not status.endswith(" installed"):
            continue
        groups = []
        for group in depends.split(","):
            alternatives = [bare(a) for a in group.split("|") if bare(a)]
            if alternatives:
                groups.append(alternatives)
        packages[name] = (essential == "yes" or priority == "required", groups)
        for p in provides.split(","):
            if bare(p):
                providers.setdefault(bare(p), set()).add(name)
    return packages, providers


def bare(atom):
    """A dependency's package name, without version, architecture or profile."""
    return re.sub(r"[\s(\[<].*", "", atom.strip()).split(":")[0]


def closure(roots, packages, providers):
    """The packages the roots bring: their Depends and Pre-Depends,
    recursively. An alternative is met by a member already brought, or else
    by its first installed member."""
    def real(name):
        return [name] if name in packages else sorted(providers.get(name, ()))

    brought = set()
    todo = [r for r in roots if r in packages]
    pending = []
    while True:
        while todo:
            name = todo.pop()
            if name in brought:
                continue
            brought.add(name)
            for group in packages[name][1]:
                members = [m for a in group for m in real(a)]
                if len(group) == 1:
                    todo.extend(members)
                elif members:
                    pending.append(members)
        unmet = [g for g in pending if not brought.intersection(g)]
        pending = []
        if not unmet:
            return brought
        todo.extend(g[0] for g in unmet)


def packages_of(paths):
    """path -> the packages dpkg knows own it (as the path or /usr-merged)."""
    queries = {}
    for path in paths:
        candidates = {path, os.path.realpath(path)}
        for c in list(candidates):
            if c.startswith("/usr/"):
                candidates.add(c[4:])
            else:
                candidates.add("/usr" + c)
        queries[path] = candidates
    everything = sorted({c for cs in queries.values() for c in cs})
    out = subprocess.run(["dpkg", "-S", *everything], capture_output=True, text=True).stdout
    owners = {}
    for row in out.splitlines():
        if ": " not in row or row.startswith("diversion "):
            continue
        names, owned = row.rsplit(": ", 1)
        owners.setdefault(owned, set()).update(n.strip().split(":")[0] for n in names.split(","))
    return {path: set().union(*(owners.get(c, set()) for c in cs)) for path, cs in queries.items()}


def main():
    listed = read_list()
    faults = []
    for program, where in sorted(scan().items()):
        if program not in listed:
            faults.append(f"{program} (run at {where}) is not in scripts/programs.txt: list it there, and have "
                          f"scripts/setup.sh install its package")
    packages, providers = installed()
    base = {name for name, (base, _) in packages.items() if base}
    setup = setup_packages()
    for name in sorted(setup - set(packages)):
        faults.append(f"{name}, a package of scripts/setup.sh, is not installed")
    brought = closure(setup | base, packages, providers)

    paths = {}
    for program, optional in sorted(listed.items()):
        found = shutil.which(program, path=SYSTEM_PATH)
        if found is None:
            if not optional:
                faults.append(f"{program} is not installed: no package of scripts/setup.sh brings it")
            continue
        paths[program] = found
    owners = packages_of(paths.values())
    for program, path in sorted(paths.items()):
        owned = owners.get(path, set())
        if not owned:
            faults.append(f"{program} ({path}) belongs to no Debian package")
        elif not owned & brought and not listed[program]:
            faults.append(f"{program} comes from {', '.join(sorted(owned))}, which neither scripts/setup.sh's "
                          f"packages bring (with what they depend on) nor Debian's essential or required base "
                          f"does: add it to scripts/setup.sh")
    if faults:
        fail(faults)
    print(f"check_programs: {len(paths)} programs, each from scripts/setup.sh's packages or Debian's base")


if __name__ == "__main__":
    main()
