"""The build's own launches and definitions, from CMakeLists.txt and the
.cmake files.

A COMMAND of add_custom_command, add_custom_target, add_test or
execute_process runs its words up to the next keyword, and a target's
CROSSCOMPILING_EMULATOR (set_target_properties) its list's words before each
of the target's tests (GoogleTest's discovered tests too): ${CMAKE_COMMAND}
is cmake, a target the build makes (add_executable) or a path under the
build or source folder is ours, a variable the files set to one value is
that value, any other variable cannot be told.

The compile definitions NAME="VALUE" (target_compile_definitions,
add_compile_definitions, add_definitions) are what C++ sources see as macros:
a value under the build or source folder, or a target's file, is a path of
ours. So are the test programs' paths, given as mc_NAME=VALUE (mc_test_paths)
and seen by their sources as the macro MC_NAME (tests/test_paths.h).
"""
import re

from launches.words import Ours, Unknown

INVOCATION = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
ARGUMENT = re.compile(r'#\[(=*)\[.*?\]\1\]|#[^\n]*|\[(=*)\[(.*?)\]\2\]|"((?:[^"\\]|\\.)*)"|([^\s()#"]+|"[^"]*")+|[()]',
                      re.S)
OUR_FOLDERS = ("CMAKE_SOURCE_DIR", "CMAKE_BINARY_DIR", "CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_BINARY_DIR",
               "CMAKE_CURRENT_LIST_DIR", "PROJECT_SOURCE_DIR", "PROJECT_BINARY_DIR")
PROGRAMS = {"CMAKE_COMMAND": "cmake", "CMAKE_CTEST_COMMAND": "ctest", "CMAKE_CPACK_COMMAND": "cpack"}
# Keywords that end a COMMAND's words.
KEYWORDS = {"COMMAND", "WORKING_DIRECTORY", "DEPENDS", "OUTPUT", "BYPRODUCTS", "COMMENT", "VERBATIM", "USES_TERMINAL",
            "IMPLICIT_DEPENDS", "MAIN_DEPENDENCY", "DEPFILE", "JOB_POOL", "JOB_SERVER_AWARE", "COMMAND_EXPAND_LISTS",
            "RESULT_VARIABLE", "RESULTS_VARIABLE", "OUTPUT_VARIABLE", "ERROR_VARIABLE", "INPUT_FILE", "OUTPUT_FILE",
            "ERROR_FILE", "TIMEOUT", "OUTPUT_QUIET", "ERROR_QUIET", "OUTPUT_STRIP_TRAILING_WHITESPACE",
            "ERROR_STRIP_TRAILING_WHITESPACE", "ECHO_OUTPUT_VARIABLE", "ECHO_ERROR_VARIABLE", "COMMAND_ECHO",
            "NAME", "CONFIGURATIONS", "SOURCES", "ALL", "APPEND", "COMMAND_ERROR_IS_FATAL", "ENCODING"}
RUNNERS = {"add_custom_command", "add_custom_target", "add_test", "execute_process"}
DEFINERS = {"target_compile_definitions", "add_compile_definitions", "add_definitions"}
# A test program's path, wherever the build lists one (mc_test_paths).
TEST_PATH = re.compile(r"^(mc_[a-z0-9_]+)=(.+)$", re.S)


def invocations(text):
    """(name, [(argument, quoted)], line) of each command invocation."""
    out = []
    for m in INVOCATION.finditer(text):
        if text.rfind("#", text.rfind("\n", 0, m.start()) + 1, m.start()) >= 0:
            continue  # in a comment
        depth, args, i = 1, [], m.end()
        while depth and i < len(text):
            a = ARGUMENT.match(text, i)
            if not a:
                i += 1
                continue
            i = a.end()
            token = a.group(0)
            if token.startswith("#"):
                continue
            if token == "(":
                depth += 1
            elif token == ")":
                depth -= 1
            elif a.group(3) is not None:
                args.append((a.group(3), True))
            elif a.group(4) is not None:
                args.append((a.group(4), True))
            else:
                args.append((token, False))
        out.append((m.group(1), args, text.count("\n", 0, m.start()) + 1))
    return out


class Build:
    """What the build's files define: targets, variables set once, compile
    definitions."""

    def __init__(self, files):
        self.files = {path: invocations(text) for path, text in files.items()}
        self.targets, self.variables, self.definitions = set(), {}, {}
        for calls in self.files.values():
            for name, args, _ in calls:
                if name == "add_executable" and args and "$" not in args[0][0]:
                    self.targets.add(args[0][0])
                elif name == "set" and len(args) == 2:
                    self.variables.setdefault(args[0][0], []).append(args[1][0])
        for calls in self.files.values():
            for name, args, _ in calls:
                if name in DEFINERS:
                    for text, _ in args:
                        m = re.match(r"^(?:-D)?([A-Za-z_][A-Za-z0-9_]*)=(.*)$", text, re.S)
                        if m:
                            self.definitions[m.group(1)] = self.definition(m.group(1), m.group(2))
                for text, quoted in args:
                    m = TEST_PATH.match(text)
                    if m and not quoted:
                        macro = m.group(1).upper()
                        self.definitions[macro] = self.definition(macro, m.group(2))

    def definition(self, name, value):
        text = value[1:-1] if len(value) >= 2 and value[0] == value[-1] == '"' else value
        word = self.word(text)
        if isinstance(word[0], Ours):
            return (Ours(name),)
        return word if all(isinstance(p, str) for p in word) else (Unknown(name),)

    def word(self, text, depth=0):
        """A CMake argument as a word: literal text and pieces."""
        parts = []
        for m in re.finditer(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$<[^>]*>|[^$]+|\$", text):
            if m.group(1) in OUR_FOLDERS:
                parts.append(Ours("${%s}" % m.group(1)))
            elif m.group(1) in PROGRAMS:
                parts.append(PROGRAMS[m.group(1)])
            elif m.group(1):
                values = self.variables.get(m.group(1), [])
                if len(values) == 1 and depth < 8:
                    parts += list(self.word(values[0], depth + 1))
                else:
                    parts.append(Unknown("${%s}" % m.group(1)))
            elif m.group(0).startswith("$<"):
                parts.append(Ours(m.group(0)) if m.group(0).startswith(("$<TARGET_FILE", "$<TARGET_PROPERTY"))
                             else Unknown(m.group(0)))
            else:
                parts.append(m.group(0))
        return tuple(parts) or ("",)

    def commands(self):
        """(words, path, line) of every COMMAND."""
        out = []
        for path, calls in self.files.items():
            for name, args, line in calls:
                if name == "set_target_properties":
                    for (key, quoted), (value, _) in zip(args, args[1:]):
                        if key == "CROSSCOMPILING_EMULATOR" and not quoted:
                            out.append(([self.word(w) for w in value.split(";")], path, line))
                    continue
                if name not in RUNNERS:
                    continue
                words = None
                for text, quoted in args + [("COMMAND", False)]:
                    if not quoted and text in KEYWORDS:
                        if words:
                            out.append((words, path, line))
                        words = [] if text == "COMMAND" else None
                    elif words is not None:
                        words.append((Ours(text),) if text in self.targets else self.word(text))
        return out
