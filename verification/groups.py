"""Element group sections of the benchmark decks (card images), one writer per element type.

Each writer returns a callable that, given the node numbering of the model,
yields the card lines of the group (control card included).
"""

from cards import real, ints

# Natural coordinates of the corner nodes of the eight-node brick, in card order.
BRICK8 = [(1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, -1),
          (1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]

# Natural coordinates of the node positions 1..20 of the variable-node solid.
SOLID20 = [(1, 1, 1), (-1, 1, 1), (-1, -1, 1), (1, -1, 1),
           (1, 1, -1), (-1, 1, -1), (-1, -1, -1), (1, -1, -1),
           (0, 1, 1), (-1, 0, 1), (0, -1, 1), (1, 0, 1),
           (0, 1, -1), (-1, 0, -1), (0, -1, -1), (1, 0, -1),
           (1, 1, 0), (-1, 1, 0), (-1, -1, 0), (1, -1, 0)]


def planar(etype, quads, E, nu, ianal, thick, bending_modes=True):
    """Type 3 or 4 group. quads: list of (keys[4], pressure on side I-J, stress option)."""
    G = E / (2.0 * (1.0 + nu))

    def write(num):
        out = [ints([etype, len(quads), 1, 1, ianal, 0 if bending_modes else 1])]
        out.append(ints([1, 1]) + real(0) + real(0) + real(0))
        out.append(real(0) + real(E) * 3 + real(nu) * 3 + real(G))
        out.append(real(0) * 3)
        out.append(real(0) + real(1.0))        # case A: pressure multiplier 1
        out += ["", "", ""]
        for n, (keys, pres, isopt) in enumerate(quads, 1):
            out.append(ints([n] + [num[k] for k in keys] + [1]) + real(0) + real(pres)
                       + ints([isopt, 0]) + real(thick))
        return out
    return write


def brick8(hexes, E, nu, face_sets=()):
    """Type 5 group. hexes: list of (keys[8] in card order, first and second stress point codes,
    load set of case A); face_sets: (face, uniform pressure) per distributed load set."""

    def write(num):
        out = [ints([5, len(hexes), 1, len(face_sets)])]
        out.append(ints([1]) + real(E) + real(nu) + real(0) + real(0))
        for n, (face, p) in enumerate(face_sets, 1):
            out.append(ints([n, 1]) + real(p) + real(0) + ints([face]))
        out += ["", real(1.0), "", "", "", ""]   # gravity; pressure factor of case A; the rest 0
        for n, (keys, isp1, isp2, *lset) in enumerate(hexes, 1):
            out.append(ints([n] + [num[k] for k in keys] + [2, 1, 1])
                       + ints([lset[0] if lset else 0, 0, 0, 0], 2)
                       + f"{isp1:1d}{isp2:1d}" + real(0))
        return out
    return write


def solid(hexes, E, nu, maxnod, order, face_sets=(), output_sets=()):
    """Type 8 group. hexes: list of (keys[8 or 20] in position order, output set, load set of case A).

    face_sets: (face, pressure) per distributed load set; output_sets: point lists.
    """
    G = E / (2.0 * (1.0 + nu))

    def write(num):
        out = [ints([8, len(hexes), 1, 1, 0, len(face_sets), maxnod, len(output_sets), order, order])]
        out.append(ints([1, 1]) + real(0) + real(0) + "ISOTROPIC")
        out.append(real(0) + real(E) * 3 + real(nu) * 3)
        out.append(real(G) * 3 + real(0) * 3)
        for n, (face, p) in enumerate(face_sets, 1):
            out.append(ints([n, face, 1]))
            out.append(real(p) * 4)
        for pts in output_sets:
            out.append(ints(pts))
        out += ["", "", "", "", real(1.0)]   # gravity X, Y, Z, thermal, pressure (case A)
        for n, (keys, isout, lset) in enumerate(hexes, 1):
            ndis = len(keys)
            out.append(ints([n, ndis, ndis, 1, 0, isout]) + real(0) + ints([1, 0, 0, 0])
                       + ints([lset, 0, 0, 0], 2))
            nodes = [num[k] for k in keys]
            if maxnod > 8:
                nodes += [0] * (21 - len(nodes))
                out.append(ints(nodes[:16]))
                out.append(ints(nodes[16:]))
            else:
                out.append(ints(nodes))
        return out
    return write


def shell(quads, E, nu, h, rho, casfac):
    """Type 6 group. quads: list of (keys[4], normal pressure); casfac: five multipliers of case A."""
    c = E / (1.0 - nu * nu)
    G = E / (2.0 * (1.0 + nu))

    def write(num):
        out = [ints([6, len(quads), 1])]
        out.append("1".rjust(10) + real(0) + real(0) + real(rho) + real(0) * 3)
        out.append(real(c) + real(nu * c) + real(0) + real(c) + real(0) + real(G))
        for f in casfac:
            out.append(real(f))
        for n, (keys, p) in enumerate(quads, 1):
            out.append(ints([n] + [num[k] for k in keys] + [0, 1, 1]) + real(h) + real(p)
                       + real(0) + real(0))
        return out
    return write


def beam(members, E, nu, section):
    """Type 2 group. members: list of (key I, key J, key K); section: A1, A2, A3, J1, I2, I3."""

    def write(num):
        out = [ints([2, len(members), 1, 0, 1])]
        out.append(ints([1]) + real(E) + real(nu) + real(0) + real(0))
        out.append(ints([1]) + "".join(real(v) for v in section))
        out += ["", "", ""]
        for n, (i, j, k) in enumerate(members, 1):
            out.append(ints([n, num[i], num[j], num[k], 1, 1, 0, 0, 0, 0]) + ints([0, 0], 6)
                       + ints([0], 8))
        return out
    return write


def springs(pairs, rate, translation=False):
    """Type 7 group: node N held about (or, with translation, along) the line from N to node NI."""

    def write(num):
        out = [ints([7, len(pairs)]), ""]
        kd, kr = (1, 0) if translation else (0, 1)
        for n, ni in pairs:
            out.append(ints([num[n], num[ni], 0, 0, 0, kd, kr, 0]) + real(0) + real(0) + real(rate))
        return out
    return write
