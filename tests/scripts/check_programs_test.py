"""The programs check's scanner (scripts/launches/): each form of launch the
tests, the scripts and the build may hold, in a small repository of its own,
with the programs the scanner must name there and the launches whose
program it must say it cannot tell; then the repository's own launches,
every one told and listed in scripts/programs.txt."""
import os
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import check_programs  # noqa: E402
import launches  # noqa: E402
from launches.words import Launch  # noqa: E402

SPAWN_HELPER = """
    #include <spawn.h>
    #include <string>
    #include <vector>
    extern char** environ;
    pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        return pid;
    }
    TEST(Convert, Runs) { Spawn({"sox", "in.wav", "out.wav"}); }
"""
APPENDED = """
    TEST(Convert, Runs) {
        std::string c;
        c += "flac x.wav";
        std::system(c.c_str());
    }
"""
MACRO = """
    #define TOOL "shntool"
    TEST(Convert, Runs) { std::system(TOOL " len x.wav"); }
"""
UNSEEN_MACRO = """
    TEST(Convert, Runs) { std::system(EXTERNAL_TOOL " -v"); }
"""
WRAPPER = """
    std::string Pick();
    int Run(const std::string& command) { return std::system(("timeout 5 " + command).c_str()); }
    TEST(Convert, Runs) {
        Run("lame a.wav");
        Run(Pick());
    }
"""
BUILD_PATH = """
    TEST(Render, Runs) { std::system((std::string(MC_TOOLS_DIR) + "/render_song a.mcs b.wav").c_str()); }
"""
DEFINITIONS = "target_compile_definitions(t PRIVATE MC_TOOLS_DIR=\"${CMAKE_BINARY_DIR}/tools\")\n"
QUOTED_PATHS = """
    TEST(Convert, Runs) {
        std::system("'/opt/my tools/convert' --to wav 'a b.wav' sox");
        std::system("\\"/usr/bin/flac\\" -d 'x y.flac'");
    }
"""
EXEC = """
    TEST(Sort, Runs) { execlp("env", "env", "LC_ALL=C", "sort", static_cast<char*>(nullptr)); }
"""
HERE_DOCS = """\
    #!/bin/bash
    cat <<EOF >notes.txt
    sox is named here and not run
    EOF
    cat <<-'END'
    \trm -rf nothing
    \tEND
    bash -s <<'EOF'
    flac x.wav
    EOF
    python3 - <<'EOF'
    import subprocess
    subprocess.run(["lame", "a.wav"])
    EOF
"""
VARIABLES = """\
    tool=sox
    "$tool" in.wav out.wav
    "$TOOL" in.wav
    here="$PWD/build/tools/render_song"
    "$here" a.mcs b.wav
"""


def cpp(text):
    return {"tests/convert/convert_test.cpp": textwrap.dedent(text)}


# (what, the repository's files, the programs to be named, how many launches
# cannot be told)
CASES = [
    ("an argument vector given to a posix_spawnp helper", cpp(SPAWN_HELPER), {"sox"}, 0),
    ("a command line built with += and run by std::system", cpp(APPENDED), {"flac"}, 0),
    ("a macro's program before more text", cpp(MACRO), {"shntool"}, 0),
    ("a macro the scanner does not see", cpp(UNSEEN_MACRO), set(), 1),
    ("a helper's parameter, from each call", cpp(WRAPPER), {"timeout", "lame"}, 1),
    ("a path in the build from a compile definition",
     {**cpp(BUILD_PATH), "CMakeLists.txt": DEFINITIONS}, set(), 0),
    ("a path in the build from a test program's own list of paths (as MC_NAME)",
     {**cpp(BUILD_PATH), "CMakeLists.txt": "set(_paths mc_tools_dir=${CMAKE_BINARY_DIR}/tools\n"
                                           "  mc_source_dir=${CMAKE_SOURCE_DIR})\nmc_test_paths(t ${_paths})\n"},
     set(), 0),
    ("quoted paths with arguments that name nothing", cpp(QUOTED_PATHS), {"flac"}, 0),
    ("a program run through another by the exec family", cpp(EXEC), {"env", "sort"}, 0),
    ("os.system with an f-string", {"tools/convert.py": "import os\nos.system(f\"sox {1} out.wav\")\n"},
     {"sox"}, 0),
    ("subprocess.run(args=[...])", {"scripts/pack.py": "import subprocess\nsubprocess.run(args=['flac', 'x'])\n"},
     {"flac"}, 0),
    ("subprocess.run with a list in a variable",
     {"tools/mp3.py": "import subprocess as sp\ncmd = ['lame']\ncmd += ['a.wav']\nsp.run(cmd)\n"}, {"lame"}, 0),
    ("subprocess.run with a variable from the environment",
     {"tools/any.py": "import os, subprocess\ncmd = os.environ['TOOL']\nsubprocess.run(cmd)\n"}, set(), 1),
    ("a Python helper's parameter, from each call",
     {"tools/enc.py": "import subprocess\ndef run(cmd):\n    return subprocess.run(cmd)\nrun(['opusenc', 'a'])\n"},
     {"opusenc"}, 0),
    ("a shell script outside scripts/", {"tools/make.sh": "sox a.wav b.wav\n"}, {"sox"}, 0),
    ("commands substituted, in backquotes and $( ), inside double quotes and out",
     {"scripts/sub.sh": "a=`flac -d x`\nb=\"$(lame y) `sox z w`\"\n"}, {"flac", "lame", "sox"}, 0),
    ("a shell script named by its first line", {".ci/run": "#!/usr/bin/env bash\nexec flac x.wav\n"}, {"flac"}, 0),
    ("here-docs: data, or what a shell or python3 reads as its program",
     {"scripts/notes.sh": textwrap.dedent(HERE_DOCS)}, {"cat", "bash", "flac", "python3", "lame"}, 0),
    ("a command word from a variable", {"scripts/run.sh": textwrap.dedent(VARIABLES)}, {"sox"}, 1),
    ("a script that runs what its caller names, called by the build",
     {"scripts/with-display.sh": "#!/bin/bash\nXvfb :9 &\n\"$@\"\n",
      "CMakeLists.txt": "add_test(NAME t COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/with-display.sh flac x)\n"},
     {"Xvfb", "bash", "flac"}, 0),
    ("a launcher of a target's tests",
     {"CMakeLists.txt": "add_executable(t t.cpp)\nset_target_properties(t PROPERTIES CROSSCOMPILING_EMULATOR "
                        "\"nice;-n;10\" LABELS x)\n"},
     {"nice"}, 0),
    ("a shell function, and the build's own programs",
     {"scripts/f.sh": "convert() { sox \"$@\"; }\nconvert a b\n",
      "CMakeLists.txt": "add_executable(gen main.cpp)\nadd_custom_command(OUTPUT x COMMAND ${CMAKE_COMMAND} -E "
                        "make_directory d COMMAND gen d)\n"},
     {"sox", "cmake"}, 0),
]


def scan(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        return launches.scan(root)


class ScannerTest(unittest.TestCase):
    def test_each_form_of_launch_names_its_program_or_says_it_cannot_tell(self):
        for what, files, programs, untold in CASES:
            with self.subTest(what):
                found = scan(files)
                named = {launch.program for launch in found if launch.program}
                self.assertEqual(named, programs, "the programs named")
                told = [f"{launch.where}: {launch.why}" for launch in found if not launch.program]
                self.assertEqual(len(told), untold, "the launches whose program cannot be told: %s" % told)

    def test_the_repository_names_every_program_it_runs_in_its_list(self):
        listed = check_programs.read_list()
        found = launches.scan(ROOT)
        self.assertEqual([f"{launch.where}: {launch.why}" for launch in found if not launch.program], [],
                         "launches whose program cannot be told")
        missing = sorted({f"{launch.program} ({launch.where})" for launch in found
                          if launch.program and launch.program not in listed})
        self.assertEqual(missing, [], "programs run but not in scripts/programs.txt")


class CheckTest(unittest.TestCase):
    def test_a_program_not_listed_and_a_launch_not_told_each_fail_the_check(self):
        found = [Launch("sox", "a.sh:1"), Launch("sox", "b.sh:2"), Launch("cat", "a.sh:3"),
                 Launch(None, "c.cpp:4", "the program is <$TOOL>")]
        faults = check_programs.launch_faults(found, {"cat": False})
        self.assertEqual(len(faults), 2, faults)
        self.assertTrue(any("cannot tell" in f and "c.cpp:4" in f and "$TOOL" in f for f in faults),
                        "a launch whose program cannot be told passes the check: %s" % faults)
        self.assertTrue(any(f.startswith("sox (run at a.sh:1) is not in scripts/programs.txt") for f in faults),
                        "a program not listed passes the check: %s" % faults)


if __name__ == "__main__":
    unittest.main()
