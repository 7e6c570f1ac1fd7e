#!/usr/bin/env python3
"""Checks that a fresh Debian machine set up by scripts/setup.sh has every
program the tests, the scripts and the build run.

1. Finds every launch in the repository (scripts/launches/: its shell
   scripts, Python files, the C and C++ sources of tests/, tools/, bench/
   and fuzz/, and the build's files) and fails on each program that
   scripts/programs.txt does not list, and on each launch whose program the
   scanner cannot tell: a person must look at it, and the check cannot
   promise that the machine has the program it runs. (Write such a launch's
   program where the scanner reads it: a literal, a constant, a macro, or a
   variable the script or function assigns.)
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

sys.dont_write_bytecode = True  # no __pycache__ left in the repository
import launches  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
LIST = ROOT / "scripts" / "programs.txt"
SETUP = ROOT / "scripts" / "setup.sh"
# Where a fresh machine's programs are (not a user's own installs).
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def fail(lines):
    for line in lines:
        print("check_programs: " + line, file=sys.stderr)
    sys.exit(1)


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


def launch_faults(found, listed):
    """The launches of programs not listed, and those whose program cannot
    be told; each program named once, at its first launch."""
    faults, named = [], set()
    for launch in sorted(found, key=lambda launch: (launch.program or "", launch.where)):
        if launch.program is None:
            faults.append(f"cannot tell which program the launch at {launch.where} runs ({launch.why}): write "
                          f"its program where this check reads it, and list it in scripts/programs.txt")
        elif launch.program not in listed and launch.program not in named:
            named.add(launch.program)
            faults.append(f"{launch.program} (run at {launch.where}) is not in scripts/programs.txt: list it "
                          f"there, and have scripts/setup.sh install its package")
    return faults


def main():
    listed = read_list()
    faults = launch_faults(launches.scan(str(ROOT)), listed)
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
