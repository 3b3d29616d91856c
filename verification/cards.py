"""Card images and a small structured-mesh model for the benchmark decks.

Only the standard library is used.  A Model collects nodal points by a key
(an integer grid index), numbers them in a band-friendly order, and writes the
nodal point cards, the element group sections handed to it as callables, the
nodal load cards and the element load multiplier cards of one static problem.
"""

import functools


@functools.lru_cache(maxsize=None)
def real(x, width=10):
    """A real number in `width` columns with its decimal point, as precise as fits."""
    x = float(x)
    if x == 0.0:
        return "0.".rjust(width)
    exact = repr(x)
    if len(exact) <= width and "e" not in exact:
        return exact.rjust(width)
    best = None
    for p in range(width, -1, -1):
        for s in (f"{x:.{p}f}", f"{x:.{p}E}"):
            if len(s) > width or "." not in s:
                continue
            err = abs(float(s) - x)
            if best is None or err < best[0] or (err == best[0] and len(s) < len(best[1])):
                best = (err, s)
    if best is None or (best[0] > 1e-6 * abs(x) and abs(x) > 1e-300 and float(best[1]) == 0.0):
        raise ValueError(f"{x} does not fit in {width} columns")
    return best[1].rjust(width)


def ints(values, width=5):
    out = ""
    for v in values:
        s = str(int(v))
        if len(s) > width:
            raise ValueError(f"{v} does not fit in {width} columns")
        out += s.rjust(width)
    return out


class Model:
    """Nodes keyed by grid index, numbered in a band-friendly order."""

    def __init__(self, title):
        self.title = title[:72]
        self.coords = {}      # key -> (x, y, z)
        self.codes = {}       # key -> six boundary codes
        self.num = {}         # key -> node number (after number())
        self.groups = []      # callables writing a group section, given the numbering
        self.loads = {}       # (key, case) -> six values
        self.nlcase = 1
        self.elmult = [[1.0, 0.0, 0.0, 0.0]]

    def point(self, key, xyz):
        if key not in self.coords:
            self.coords[key] = tuple(float(c) for c in xyz)
        return key

    def fix(self, key, codes):
        """Boundary codes of a node; 1 in either list fixes the direction."""
        old = self.codes.get(key, [0] * 6)
        self.codes[key] = [max(a, b) for a, b in zip(old, codes)]

    def load(self, key, case, values):
        old = self.loads.get((key, case), [0.0] * 6)
        self.loads[(key, case)] = [a + b for a, b in zip(old, values)]

    def number(self, order=None):
        keys = sorted(self.coords, key=order)
        self.num = {k: i + 1 for i, k in enumerate(keys)}
        if len(keys) > 9999:
            raise ValueError("too many nodes for the node card")
        return self.num

    def deck(self, base_codes):
        """The whole deck as text; base_codes fixes the directions the elements lack."""
        if not self.num:
            self.number()
        keys = sorted(self.num, key=self.num.get)
        lines = [self.title, ints([len(keys), len(self.groups), self.nlcase, 0, 0, 0, 0, 0, 0])]
        for k in keys:
            c = [max(a, b) for a, b in zip(base_codes, self.codes.get(k, [0] * 6))]
            x, y, z = self.coords[k]
            lines.append(" " + str(self.num[k]).rjust(4) + " " + str(c[0]).rjust(4)
                         + ints(c[1:]) + real(x) + real(y) + real(z))
        for g in self.groups:
            lines.extend(g(self.num))
        for k in keys:
            for case in range(1, self.nlcase + 1):
                v = self.loads.get((k, case))
                if v and any(abs(a) > 0 for a in v):
                    lines.append(ints([self.num[k], case]) + "".join(real(a) for a in v))
        lines.append("")
        for row in self.elmult:
            lines.append("".join(real(a) for a in row))
        return "\n".join(lines) + "\n"
