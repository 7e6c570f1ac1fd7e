"""The values the C++ and Python evaluators give an expression: a list of
alternatives, each a text (a tuple of parts, as a word is; see words.py) or
a Seq (a list or argument vector)."""
from dataclasses import dataclass

from launches.words import Param, Unknown

CAP = 32  # the most alternatives followed for one value


@dataclass(frozen=True)
class Seq:
    """A sequence: each element a tuple of its alternatives; open when more
    elements may follow that the scanner cannot tell."""
    elements: tuple
    open: bool = False


def unknown(why):
    return (Unknown(why),)


def cap(values):
    out = []
    for v in values:
        if v not in out:
            out.append(v)
    return out[:CAP]


def concat(left, right):
    out = []
    for a in left:
        for b in right:
            if isinstance(a, Seq) and isinstance(b, Seq):
                out.append(Seq(a.elements + b.elements, b.open) if not a.open else a)
            elif isinstance(a, Seq) or isinstance(b, Seq):
                out.append(unknown("a list joined to a text"))
            else:
                out.append(tuple(a) + tuple(b))
    return cap(out)


def element(values, k):
    """Element k of each value (k "each": any element)."""
    out = []
    for v in values:
        if isinstance(v, Seq):
            if isinstance(k, int) and k < len(v.elements):
                out += v.elements[k]
            elif k == "each":
                for e in v.elements:
                    out += e
                if v.open:
                    out.append(unknown("an element of a list"))
            else:
                out.append(unknown("an element of a list"))
        elif len(v) == 1 and isinstance(v[0], Param):
            p = v[0]
            out.append((Param(p.owner, p.index, p.select + (k,)),))
        elif len(v) == 1 and isinstance(v[0], Unknown):
            out.append(unknown(v[0].why + "[...]"))
        else:
            out.append(unknown("a character of a text"))
    return cap(out)


def seq_words(seq, skip):
    """The word lists a sequence gives from its element skip on (each
    element's alternatives; only the first few elements' all tried)."""
    words = [[]]
    for n, alts in enumerate(seq.elements[skip:]):
        choices = [a for a in alts if not isinstance(a, Seq)] or [unknown("a list")]
        if n >= 4:
            choices = choices[:1]
        words = [w + [tuple(c)] for w in words for c in choices][:16]
    if seq.open:
        words = [w + [unknown("more arguments")] for w in words]
    return words
