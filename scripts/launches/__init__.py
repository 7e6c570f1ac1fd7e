"""Finds every program the repository launches, without running anything.

scan(root) reads the repository's files (what .gitignore leaves out stays
out) and gives a Launch for each program a launch names (see words.py), or
for each launch whose program it cannot tell:
  - every shell script: *.sh and any file whose first line names a shell;
  - every Python file: *.py and any file whose first line names python;
  - the C and C++ sources of tests/, tools/, bench/ and fuzz/;
  - the build's CMakeLists.txt and *.cmake files (their COMMANDs).
Each language's module says which calls it takes for launches and how far it
follows a launch's argument: shell.py, cpp.py, python.py, cmake.py.
"""
import fnmatch
import os
import re

from launches import cmake, cpp, python, shell
from launches.words import Launch

CPP_FOLDERS = ("tests", "tools", "bench", "fuzz")
CPP_SUFFIXES = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".inc")
SHEBANG_SHELL = re.compile(r"^#!\s*\S*/(?:env\s+)?(?:ba|da)?sh\b")
SHEBANG_PYTHON = re.compile(r"^#!\s*\S*/(?:env\s+)?python[0-9.]*\b")


def ignore_patterns(root):
    """The .gitignore's patterns, as (pattern, anchored, folders only)."""
    patterns = [(".git", False, True)]
    try:
        with open(os.path.join(root, ".gitignore"), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    for line in lines:
        line = line.strip()
        if not line or line.startswith(("#", "!")):
            continue
        folders = line.endswith("/")
        line = line.rstrip("/")
        anchored = "/" in line
        patterns.append((line.lstrip("/"), anchored, folders))
    return patterns


def ignored(relative, is_folder, patterns):
    name = relative.rsplit("/", 1)[-1]
    for pattern, anchored, folders in patterns:
        if folders and not is_folder:
            continue
        if fnmatch.fnmatch(relative if anchored else name, pattern):
            return True
    return False


def files_of(root):
    """{relative path: text} of every file of the repository."""
    patterns = ignore_patterns(root)
    out = {}
    for folder, subfolders, names in os.walk(root):
        base = os.path.relpath(folder, root)
        base = "" if base == "." else base + "/"
        subfolders[:] = sorted(d for d in subfolders if not ignored(base + d, True, patterns))
        for name in sorted(names):
            relative = base + name
            if ignored(relative, False, patterns):
                continue
            try:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    out[relative] = f.read()
            except OSError:
                continue
    return out


def kind_of(path, text):
    first = text.split("\n", 1)[0]
    if path.endswith(".sh") or SHEBANG_SHELL.match(first):
        return "shell"
    if path.endswith(".py") or SHEBANG_PYTHON.match(first):
        return "python"
    if path.endswith(CPP_SUFFIXES) and path.split("/", 1)[0] in CPP_FOLDERS:
        return "c++"
    if path.rsplit("/", 1)[-1] == "CMakeLists.txt" or path.endswith(".cmake"):
        return "cmake"
    return None


def scan(root):
    """Every Launch of the repository at root."""
    files = files_of(root)
    by_kind = {}
    for path, text in files.items():
        by_kind.setdefault(kind_of(path, text), {})[path] = text
    ctx = shell.Context()
    scripts = shell.read_scripts(by_kind.get("shell", {}), ctx)
    launches = shell.scan(scripts, ctx)
    for path, script in scripts.items():
        for text, line in script.python:
            launches += python.scan(path, text, ctx, line)
    for path, text in by_kind.get("python", {}).items():
        launches += python.scan(path, text, ctx)
    build = cmake.Build(by_kind.get("cmake", {}))
    for words, path, line in build.commands():
        for kind, value in shell.analyse(words, ctx, "cmake"):
            if kind == "program":
                launches.append(Launch(value, f"{path}:{line}"))
            elif kind in ("untold", "param"):
                launches.append(Launch(None, f"{path}:{line}", value if kind == "untold" else
                                             "the program is a parameter"))
    launches += cpp.scan(by_kind.get("c++", {}), build.definitions, ctx)
    unique = []
    for launch in launches:
        if launch not in unique:
            unique.append(launch)
    return unique
