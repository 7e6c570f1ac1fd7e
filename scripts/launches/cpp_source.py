"""C and C++ sources as the launch scanner reads them: tokens, the object-like
macros, the functions (their names, parameters and bodies, lambdas
included), and where each name is given a value.

Reads no more of the language than a launch needs: a function is a brace
block after a parameter list; a definition is NAME = ..., NAME(...) or
NAME{...} after a type, NAME += ..., NAME.append / push_back (...), NAME << ...,
or a range-for's variable.
"""
import bisect
import re
from dataclasses import dataclass, field

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\ ]{0,16})\((?P<rawtext>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>[0-9][0-9A-Za-z_.']*)
  | (?P<punct><<=|>>=|::|->|\+\+|--|&&|\|\||<<|[-+*/%&|^=!<>]=|[^\sA-Za-z0-9_])
''', re.S | re.X)
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n\\]|\\.)*(?:\\\n(?:[^\n\\]|\\.)*)*", re.M)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)(?![A-Za-z0-9_(])(.*)", re.S)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
ESCAPE = re.compile(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
# Words before a parenthesis that open no function.
CONTROL = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "noexcept",
           "static_assert", "new", "delete", "throw", "co_return", "alignas", "requires", "do", "else"}
# Words after a parameter list and before the body.
QUALIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "constexpr", "&", "&&"}
# Words that stand before a name but are no type.
NOT_TYPES = {"return", "case", "throw", "else", "delete", "new", "goto", "co_return", "co_yield", "sizeof",
             "typedef", "using", "namespace", "operator"}
APPENDS = {"append", "push_back", "emplace_back"}


@dataclass(frozen=True)
class Token:
    kind: str
    value: str
    line: int


@dataclass
class Function:
    name: object   # None for a lambda not given to a variable
    params: list   # names by position (None for an unnamed one)
    open: int      # index of the body's {
    close: int     # index of its }
    header: int    # index of the name (or of the lambda's [)
    source: object = None
    cls: object = None  # the class it is a member of (a test's fixture), or None

    @property
    def key(self):
        return (self.source.path, self.open)


@dataclass
class Event:
    """Where a name is given a value: kind is "assign", "declare", "append",
    "push" or "each"; the value is the tokens from start to end."""
    kind: str
    at: int
    start: int
    end: int
    list_type: bool = False


@dataclass
class Source:
    path: str
    tokens: list
    macros: dict                      # name -> [Source of each definition's body]
    includes: list                    # the include paths it names
    pairs: dict = field(default_factory=dict)
    functions: list = field(default_factory=list)
    loops: list = field(default_factory=list)   # (variable, container start, end, body open, body close)
    classes: list = field(default_factory=list)  # (name, bases, body open, body close)
    _events: dict = None

    def events(self, name):
        if self._events is None:
            self._events = {}
            for k, t in enumerate(self.tokens):
                if t.kind == "ident":
                    self._events.setdefault(t.value, []).append(k)
        out = []
        for k in self._events.get(name, []):
            e = event_at(self, k)
            if e is not None:
                out.append(e)
        return out

    def enclosing(self, at):
        """The functions whose bodies hold token at, innermost first."""
        return sorted((f for f in self.functions if f.open < at < f.close), key=lambda f: -f.open)


def decode(text):
    return ESCAPE.sub(lambda m: SIMPLE_ESCAPES.get(m.group(1), m.group(1)) if len(m.group(1)) == 1 and
                      not m.group(1).isdigit() else
                      chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" else
                      chr(int(m.group(1), 8)), text)


def tokenize(text):
    starts = [0] + [m.end() for m in re.finditer("\n", text)]
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup if m.lastgroup not in ("delim", "rawtext") else "raw"
        if kind in ("comment", "char"):
            continue
        line = bisect.bisect_right(starts, m.start())
        if kind == "raw":
            out.append(Token("string", m.group("rawtext"), line))
        elif kind == "string":
            body = m.group(kind)
            out.append(Token("string", decode(body[body.index('"') + 1:-1]), line))
        else:
            out.append(Token(kind, m.group(kind), line))
    return out


def read_source(path, text):
    macros, includes = {}, INCLUDE.findall(text)

    def directive(m):
        d = DEFINE.match(m.group(0))
        if d:
            body = re.sub(r"\\\n", " ", d.group(2))
            line = text.count("\n", 0, m.start()) + 1
            expansion = Source(path, [Token(t.kind, t.value, line) for t in tokenize(body)], {}, [])
            match_brackets(expansion)
            macros.setdefault(d.group(1), []).append(expansion)
        return "\n" * m.group(0).count("\n")

    code = DIRECTIVE.sub(directive, text)
    source = Source(path, tokenize(code), macros, includes)
    match_brackets(source)
    find_functions(source)
    find_classes(source)
    find_loops(source)
    return source


def find_classes(source):
    """The class bodies, and the class of each function: the class around
    its body, the one its definition names (C::f), or a test's fixture."""
    toks = source.tokens
    bodies = {f.open for f in source.functions}
    for b, t in enumerate(toks):
        if t.value != "{" or b in bodies or b not in source.pairs:
            continue
        k = b - 1
        while k >= 0 and toks[k].value not in (";", "{", "}", ")", "class", "struct", "union"):
            k -= 1
        if k < 0 or toks[k].value not in ("class", "struct", "union") or k + 1 >= b:
            continue
        names = [x.value for x in toks[k + 1:b] if x.kind == "ident" and x.value not in ("final", "alignas")]
        colon = next((j for j in range(k + 1, b) if toks[j].value == ":"), None)
        own = [x.value for x in toks[k + 1:colon or b] if x.kind == "ident" and x.value not in ("final",)]
        bases = []
        if colon is not None:
            for j in range(colon + 1, b):
                if toks[j].kind == "ident" and toks[j].value not in ("public", "private", "protected", "virtual") \
                        and (j + 1 == b or toks[j + 1].value in (",", "{")):
                    bases.append(toks[j].value)
        if own or names:
            source.classes.append(((own or names)[-1], bases, b, source.pairs[b]))
    for f in source.functions:
        h = f.header
        if f.name in ("TEST_F", "TEST_P", "TYPED_TEST") and h + 2 < len(toks):
            f.cls = toks[h + 2].value
        elif h >= 2 and toks[h - 1].value == "::" and toks[h - 2].kind == "ident":
            f.cls = toks[h - 2].value
        else:
            around = [c for c in source.classes if c[2] < f.open < c[3]]
            if around:
                f.cls = max(around, key=lambda c: c[2])[0]


def match_brackets(source):
    stack = []
    for j, t in enumerate(source.tokens):
        if t.kind != "punct":
            continue
        if t.value in "([{":
            stack.append(j)
        elif t.value in ")]}":
            while stack and source.tokens[stack[-1]].value != {")": "(", "]": "[", "}": "{"}[t.value]:
                stack.pop()
            if stack:
                source.pairs[stack.pop()] = j


def find_functions(source):
    toks = source.tokens
    closers = {c: o for o, c in source.pairs.items()}
    for b, t in enumerate(toks):
        if t.kind != "punct" or t.value != "{" or b not in source.pairs:
            continue
        j = b - 1
        # A trailing return type: -> T.
        for back in range(j, max(j - 8, 0), -1):
            if toks[back].value == "->":
                j = back - 1
                break
            if toks[back].kind != "ident" and toks[back].value not in ("::", "<", ">", "*", "&", ","):
                break
        while j >= 0:
            if toks[j].value in QUALIFIERS:
                j -= 1
            elif toks[j].value == ")" and j in closers and toks[closers[j] - 1].value == "noexcept":
                j = closers[j] - 2
            else:
                break
        if j < 0:
            continue
        if toks[j].value == "]" and j in closers:
            source.functions.append(Function(lambda_name(toks, closers[j]), [], b, source.pairs[b], closers[j], source))
            continue
        if toks[j].value != ")" or j not in closers:
            continue
        q = closers[j]
        if q >= 2 and toks[q - 1].kind == "ident" and toks[q - 2].value in (",", ":"):
            # A constructor's initializer list: back to its own parameter list.
            k = q - 2
            while k > 0 and not (toks[k].value == ":" and toks[k - 1].value == ")"):
                if toks[k].value in (")", "}") and k in closers:
                    k = closers[k]
                elif toks[k].value in (";", "{", "}"):
                    k = 0
                    break
                k -= 1
            if k <= 0 or k - 1 not in closers:
                continue
            j, q = k - 1, closers[k - 1]
        if q >= 1 and toks[q - 1].value == "]" and q - 1 in closers:
            name, header = lambda_name(toks, closers[q - 1]), closers[q - 1]
        elif q >= 1 and toks[q - 1].kind == "ident" and toks[q - 1].value not in CONTROL:
            name, header = toks[q - 1].value, q - 1
        else:
            continue
        source.functions.append(Function(name, parameters(toks, q, j), b, source.pairs[b], header, source))


def lambda_name(toks, bracket):
    """The variable a lambda is given to (auto NAME = [...]...), or None."""
    if bracket >= 2 and toks[bracket - 1].value == "=" and toks[bracket - 2].kind == "ident":
        return toks[bracket - 2].value
    return None


def parameters(toks, open_, close):
    params, current, depth = [], [], 0
    for k in range(open_ + 1, close + 1):
        t = toks[k]
        if t.value in ("(", "[", "{", "<"):
            depth += 1
        elif t.value in (")", "]", "}", ">") and k != close:
            depth -= 1
        if k == close or (t.value == "," and depth == 0):
            params.append(parameter_name(current))
            current = []
        else:
            current.append(t)
    return params if params != [None] or close > open_ + 1 else []


def parameter_name(tokens):
    if "=" in [t.value for t in tokens]:
        tokens = tokens[:[t.value for t in tokens].index("=")]
    while tokens and tokens[-1].value in ("]", "["):
        tokens = tokens[:-1]
        while tokens and tokens[-1].value != "[":
            tokens = tokens[:-1]
        tokens = tokens[:-1]
    if len(tokens) >= 2 and tokens[-1].kind == "ident":
        return tokens[-1].value
    return None


def find_loops(source):
    toks = source.tokens
    for k, t in enumerate(toks):
        if t.value != "for" or k + 1 >= len(toks) or toks[k + 1].value != "(" or k + 1 not in source.pairs:
            continue
        close = source.pairs[k + 1]
        depth = 0
        for c in range(k + 2, close):
            v = toks[c].value
            if v in ("(", "[", "{"):
                depth += 1
            elif v in (")", "]", "}"):
                depth -= 1
            elif v == ":" and depth == 0 and toks[c - 1].kind == "ident":
                body_open = close + 1
                body_close = source.pairs.get(body_open, statement_end(toks, body_open)) \
                    if body_open < len(toks) and toks[body_open].value == "{" else statement_end(toks, body_open)
                source.loops.append((toks[c - 1].value, c + 1, close, body_open, body_close, c - 1))
                break
            elif v == ";":
                break


def statement_end(toks, start):
    depth = 0
    for k in range(start, len(toks)):
        v = toks[k].value
        if v in ("(", "[", "{"):
            depth += 1
        elif v in (")", "]", "}"):
            depth -= 1
            if depth < 0:
                return k
        elif v == ";" and depth == 0:
            return k
    return len(toks)


def expression_end(toks, start):
    """The end of an expression from start: a ; or , at its own depth, or a
    bracket closing around it."""
    depth = 0
    for k in range(start, len(toks)):
        v = toks[k].value
        if toks[k].kind == "punct" and v in ("(", "[", "{"):
            depth += 1
        elif toks[k].kind == "punct" and v in (")", "]", "}"):
            depth -= 1
            if depth < 0:
                return k
        elif toks[k].kind == "punct" and v in (";", ",") and depth == 0:
            return k
    return len(toks)


def typeish(toks, k):
    """Whether the token before k can end a type (a declaration's)."""
    if k < 0:
        return False
    t = toks[k]
    return (t.kind == "ident" and t.value not in NOT_TYPES) or t.value in (">", "*", "&", "&&")


def declared_list(toks, k):
    """Whether the name at k is declared as a sequence (vector, array, [])."""
    if k + 1 < len(toks) and toks[k + 1].value == "[":
        return True
    j = k - 1
    while j >= 0 and toks[j].value not in (";", "{", "}", "(", ","):
        if toks[j].value in ("vector", "array", "initializer_list", "deque", "list"):
            return True
        j -= 1
    return False


def event_at(source, k):
    toks = source.tokens
    if k > 0 and toks[k - 1].value in (".", "->", "::"):
        return None
    nxt = toks[k + 1].value if k + 1 < len(toks) else ""
    for loop in source.loops:
        if loop[5] == k:
            return Event("each", k, loop[1], loop[2])
    if nxt == "[" and k + 1 in source.pairs:
        after = source.pairs[k + 1] + 1
        if after < len(toks) and toks[after].value == "=" and typeish(toks, k - 1):
            return Event("assign", k, after + 1, expression_end(toks, after + 1), True)
        return None
    if nxt == "=":
        return Event("assign", k, k + 2, expression_end(toks, k + 2), declared_list(toks, k))
    if nxt == "+=":
        return Event("append", k, k + 2, expression_end(toks, k + 2))
    if nxt == "<<" and typeish(toks, k - 1) is False:
        return Event("append", k, k + 2, statement_end(toks, k + 2))
    if nxt == "." and k + 3 < len(toks) and toks[k + 3].value == "(" and k + 3 in source.pairs:
        method = toks[k + 2].value
        if method in APPENDS or method == "assign":
            kind = "push" if method in ("push_back", "emplace_back") else "append" if method == "append" else "assign"
            return Event(kind, k, k + 4, source.pairs[k + 3])
        return None
    if nxt in ("(", "{") and k + 1 in source.pairs and typeish(toks, k - 1):
        return Event("assign", k, k + 1, source.pairs[k + 1] + 1, declared_list(toks, k) or nxt == "{")
    if nxt == ";" and typeish(toks, k - 1):
        return Event("declare", k, k, k, declared_list(toks, k))
    return None
