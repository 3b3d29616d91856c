"""Deck families of the standard benchmark problems, written from their published definitions.

Every benchmark is a function that returns a list of runs.  A run is one deck
(the card images) and the rows it answers: for each row the benchmark, the
element, the mesh, its density, how to read the value from the report and the
published reference value.  `python3 verification/benchmarks.py FOLDER` writes
all decks into FOLDER (scripts/verify does the same before it runs them).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cards import Model                          # noqa: E402
import groups                                    # noqa: E402

FREE = [0, 0, 0, 0, 0, 0]
PLANE_YZ = [1, 0, 0, 1, 1, 1]     # type 4 works with the Y and Z translations
PLANE_XY = [0, 0, 1, 1, 1, 1]     # type 3 membrane in the X-Y plane
SOLID = [0, 0, 0, 1, 1, 1]        # solids have no rotations


def row(bench, element, mesh, density, extract, reference, fast=False, quantity=""):
    return dict(bench=bench, element=element, mesh=mesh, density=density, extract=extract,
                reference=reference, fast=fast, quantity=quantity)


# ----------------------------------------------------------------------------------------------
# structured meshes

def quad_grid(model, nu, nv, f):
    """Points (i, j), i = 0..nu, j = 0..nv, placed by f(u, v) with u, v in element units."""
    for i in range(nu + 1):
        for j in range(nv + 1):
            model.point((i, j), f(i, j))


def quad(i, j, first=0):
    """Corner keys of cell (i, j), counterclockwise when f is orientation preserving;
    `first` turns the list so that a chosen side becomes side I-J (0: the side v = j)."""
    c = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
    return c[first:] + c[:first]


def hex_keys(i, j, k, table):
    return [(2 * i + 1 + r, 2 * j + 1 + s, 2 * k + 1 + t) for r, s, t in table]


def hex_grid(model, nu, nv, nw, f, table):
    """Registers the points of every cell's node positions (doubled index keys)."""
    for i in range(nu):
        for j in range(nv):
            for k in range(nw):
                for key in hex_keys(i, j, k, table):
                    model.point(key, f(key[0] / 2.0, key[1] / 2.0, key[2] / 2.0))


def face_weights(na, nb, quadratic):
    """Nodal shares of a unit uniform traction on an na x nb grid of equal face cells.

    Keys are doubled indices (a, b); bilinear faces give each corner a quarter of the
    cell, eight-node faces give the corners -1/12 and the midsides 1/3."""
    w = {}
    cell = 1.0 / (na * nb)
    for a in range(na):
        for b in range(nb):
            if quadratic:
                shares = [((0, 0), -1 / 12), ((2, 0), -1 / 12), ((2, 2), -1 / 12), ((0, 2), -1 / 12),
                          ((1, 0), 1 / 3), ((2, 1), 1 / 3), ((1, 2), 1 / 3), ((0, 1), 1 / 3)]
            else:
                shares = [((0, 0), 0.25), ((2, 0), 0.25), ((2, 2), 0.25), ((0, 2), 0.25)]
            for (da, db), s in shares:
                key = (2 * a + da, 2 * b + db)
                w[key] = w.get(key, 0.0) + s * cell
    return w


def edge_weights(n):
    """Nodal shares of a unit uniform line load on n equal segments."""
    w = [1.0 / n] * (n + 1)
    w[0] = w[-1] = 0.5 / n
    return w


# ----------------------------------------------------------------------------------------------
# MacNeal-Harder straight cantilever

CANT_E, CANT_NU = 1.0e7, 0.3
CANT_L, CANT_D, CANT_W = 6.0, 0.2, 0.1
CANT_REF = {"extension": 3.0e-5, "in-plane shear": 0.1081, "out-of-plane shear": 0.4321}


def cantilever_plan(shape):
    """x of the bottom (y = -0.1) and top (y = +0.1) ends of the seven lines of the 6 x 1 mesh."""
    if shape == "regular":
        return [float(i) for i in range(7)], [float(i) for i in range(7)]
    if shape == "trapezoidal":
        bot = [0.0] + [i + 0.1 * (-1) ** i for i in range(1, 6)] + [6.0]
        top = [0.0] + [i - 0.1 * (-1) ** i for i in range(1, 6)] + [6.0]
        return bot, top
    if shape == "inner-parallelogram":
        # the parallelogram mesh's inner lines between square ends (a check of its geometry)
        bot = [0.0] + [i - 0.1 for i in range(1, 6)] + [6.0]
        top = [0.0] + [i + 0.1 for i in range(1, 6)] + [6.0]
        return bot, top
    bot = [i - 0.1 for i in range(7)]
    top = [i + 0.1 for i in range(7)]
    return bot, top


def cantilever_xy(shape, m):
    """(u, v) in units of the m-times refined mesh -> plan point (x, y)."""
    bot, top = cantilever_plan(shape)

    def f(u, v):
        u, v = u / m, v / m
        i = min(int(math.floor(u)), 5)
        a = u - i
        xb = bot[i] + a * (bot[i + 1] - bot[i])
        xt = top[i] + a * (top[i + 1] - top[i])
        return xb + v * (xt - xb), -CANT_D / 2 + CANT_D * v
    return f


def cantilever_2d(etype, shape, m, bending_modes=True):
    """6m x m plane stress mesh; load case 1 extension, 2 in-plane shear."""
    nu_, nv = 6 * m, m
    f = cantilever_xy(shape, m)
    label = {4: "type 4 plane stress", 3: "type 3 membrane"}[etype]
    if not bending_modes:
        label += ", modes suppressed"
    title = f"MACNEAL-HARDER STRAIGHT CANTILEVER, {shape.upper()} MESH {nu_} X {nv}, " \
            f"TYPE {etype}{'' if bending_modes else ' Q4'}"
    model = Model(title)
    if etype == 4:
        quad_grid(model, nu_, nv, lambda i, j: (0.0,) + f(i, j))
        base, ix, iy = PLANE_YZ, 1, 2
    else:
        quad_grid(model, nu_, nv, lambda i, j: f(i, j) + (0.0,))
        base, ix, iy = PLANE_XY, 0, 1
    quads = [(quad(i, j), 0.0, 1) for i in range(nu_) for j in range(nv)]
    model.groups.append(groups.planar(etype, quads, CANT_E, CANT_NU, 2, CANT_W, bending_modes))
    for j in range(nv + 1):
        model.fix((0, j), [1, 1, 1, 0, 0, 0])
    model.nlcase = 2
    model.elmult = [[0, 0, 0, 0], [0, 0, 0, 0]]
    w = edge_weights(nv)
    for j in range(nv + 1):
        vx = [0.0] * 6
        vx[ix] = w[j]
        vy = [0.0] * 6
        vy[iy] = w[j]
        model.load((nu_, j), 1, vx)
        model.load((nu_, j), 2, vy)
    num = model.number()
    tip = [num[(nu_, j)] for j in range(nv + 1)]
    mesh = f"{shape} {nu_} x {nv}"
    rows = [row(f"cantilever: {name}", label, mesh, nu_, ("disp", tip, dof, lc, 1.0),
                CANT_REF[name], fast=(m == 1), quantity="mean tip displacement along the load")
            for name, dof, lc in (("extension", ix, 1), ("in-plane shear", iy, 2))]
    return model.deck(base), rows


def cantilever_3d(etype, shape, m, quadratic=False):
    """6m x m x nw brick mesh (nw = 1 for m < 4, else 2); cases: extension, in-plane, out-of-plane."""
    nu_, nv = 6 * m, m
    nw = 1 if m < 4 else 2
    fxy = cantilever_xy(shape, m)

    def f(u, v, w):
        x, y = fxy(u, v)
        return x, y, -CANT_W / 2 + CANT_W * w / nw

    if etype == 5:
        table, label = groups.BRICK8, "type 5 brick (incompatible modes)"
    elif quadratic:
        table, label = groups.SOLID20, "type 8, 20 nodes"
    else:
        table, label = groups.SOLID20[:8], "type 8, 8 nodes"
    title = f"MACNEAL-HARDER STRAIGHT CANTILEVER, {shape.upper()} MESH {nu_} X {nv} X {nw}, " \
            f"{label.upper()}"
    model = Model(title)
    hex_grid(model, nu_, nv, nw, f, table)
    cells = [(i, j, k) for i in range(nu_) for j in range(nv) for k in range(nw)]
    if etype == 5:
        model.groups.append(groups.brick8([(hex_keys(*c, table), 0, 0) for c in cells],
                                          CANT_E, CANT_NU))
    else:
        model.groups.append(groups.solid([(hex_keys(*c, table), 0, 0) for c in cells], CANT_E,
                                         CANT_NU, 21 if quadratic else 8, 3 if quadratic else 2))
    tipkeys = []
    for key in model.coords:
        if key[0] == 0:
            model.fix(key, [1, 1, 1, 0, 0, 0])
        if key[0] == 2 * nu_:
            tipkeys.append(key)
    wts = face_weights(nv, nw, quadratic)
    model.nlcase = 3
    model.elmult = [[0, 0, 0, 0]] * 3
    for key in tipkeys:
        s = wts.get((key[1], key[2]), 0.0)
        for lc in (1, 2, 3):
            v = [0.0] * 6
            v[lc - 1] = s
            model.load(key, lc, v)
    num = model.number()
    tip = sorted(num[k] for k in tipkeys)
    mesh = f"{shape} {nu_} x {nv} x {nw}"
    rows = [row(f"cantilever: {name}", label, mesh, nu_, ("disp", tip, lc - 1, lc, 1.0),
                CANT_REF[name], fast=(m == 1), quantity="mean tip displacement along the load")
            for name, lc in (("extension", 1), ("in-plane shear", 2), ("out-of-plane shear", 3))]
    return model.deck(SOLID), rows


def cantilever_beam(n):
    """n beams along x; the section is the 0.2 x 0.1 rectangle with shear areas 5/6 A."""
    A = CANT_D * CANT_W
    I3 = CANT_W * CANT_D ** 3 / 12.0        # bending in the plane of the 0.2 depth (about z')
    I2 = CANT_D * CANT_W ** 3 / 12.0
    J = 4.578e-5                            # Saint-Venant torsion constant of a 2:1 rectangle
    model = Model(f"MACNEAL-HARDER STRAIGHT CANTILEVER, {n} BEAM ELEMENTS")
    for i in range(n + 1):
        model.point((i,), (CANT_L * i / n, 0.0, 0.0))
    model.point(("k",), (0.0, 1.0, 0.0))
    model.fix(("k",), [1] * 6)
    model.fix((0,), [1] * 6)
    members = [((i,), (i + 1,), ("k",)) for i in range(n)]
    model.groups.append(groups.beam(members, CANT_E, CANT_NU,
                                    [A, A * 5 / 6, A * 5 / 6, J, I2, I3]))
    model.nlcase = 3
    model.elmult = [[0, 0, 0, 0]] * 3
    for lc in (1, 2, 3):
        v = [0.0] * 6
        v[lc - 1] = 1.0
        model.load((n,), lc, v)
    num = model.number(order=lambda k: (1, 0) if k == ("k",) else (0, k[0]))
    rows = [row(f"cantilever: {name}", "type 2 beam", f"{n} element{'s' if n > 1 else ''}", n,
                ("disp", [num[(n,)]], lc - 1, lc, 1.0), CANT_REF[name], fast=(n == 1),
                quantity="mean tip displacement along the load")
            for name, lc in (("extension", 1), ("in-plane shear", 2), ("out-of-plane shear", 3))]
    return model.deck(FREE), rows


def cantilever():
    runs = []
    for shape in ("regular", "trapezoidal", "parallelogram"):
        for m in (1, 2, 4, 8):
            runs.append((f"cant_{shape}_q6_{m}", cantilever_2d(4, shape, m)))
            runs.append((f"cant_{shape}_q4_{m}", cantilever_2d(4, shape, m, bending_modes=False)))
    for m in (1, 2, 4, 8):
        runs.append((f"cant_innerpar_q6_{m}", cantilever_2d(4, "inner-parallelogram", m)))
    for m in (1, 2, 4, 8):
        runs.append((f"cant_regular_membrane_{m}", cantilever_2d(3, "regular", m)))
    for shape in ("regular", "parallelogram"):
        for m in (1, 2, 4, 8):
            runs.append((f"cant_{shape}_brick_{m}", cantilever_3d(5, shape, m)))
            runs.append((f"cant_{shape}_hex8_{m}", cantilever_3d(8, shape, m)))
        for m in (1, 2, 4):
            runs.append((f"cant_{shape}_hex20_{m}", cantilever_3d(8, shape, m, quadratic=True)))
    for n in (1, 3, 6):
        runs.append((f"cant_beam_{n}", cantilever_beam(n)))
    return runs


# ----------------------------------------------------------------------------------------------
# Cook's membrane

COOK_REF = 23.96


def cook(n, bending_modes=True):
    model = Model(f"COOK'S MEMBRANE, {n} X {n} TYPE 4 PLANE STRESS"
                  f"{'' if bending_modes else ', MODES SUPPRESSED'}")

    def f(i, j):
        u, v = i / n, j / n
        yb, yt = 44.0 * u, 44.0 + 16.0 * u
        return 0.0, 48.0 * u, yb + v * (yt - yb)

    quad_grid(model, n, n, f)
    quads = [(quad(i, j), 0.0, 1) for i in range(n) for j in range(n)]
    model.groups.append(groups.planar(4, quads, 1.0, 1.0 / 3.0, 2, 1.0, bending_modes))
    w = edge_weights(n)
    for j in range(n + 1):
        model.fix((0, j), [1, 1, 1, 0, 0, 0])
        model.load((n, j), 1, [0, 0, w[j], 0, 0, 0])
    model.elmult = [[0, 0, 0, 0]]
    num = model.number()
    label = "type 4 plane stress" + ("" if bending_modes else ", modes suppressed")
    return model.deck(PLANE_YZ), [row("Cook's membrane", label, f"{n} x {n}", n,
                                      ("disp", [num[(n, n // 2)]], 2, 1, 1.0), COOK_REF,
                                      fast=(n == 2), quantity="vertical displacement at (48, 52)")]


COOK_E1 = (2 / 3, 1 / 3, 2 / 3)       # the panel's axes in the inclined plane of the membrane
COOK_E2 = (1 / 3, 2 / 3, -2 / 3)
COOK_N = (-2 / 3, 2 / 3, 1 / 3)


def cook_inclined(n):
    """Type 3 membrane: the same panel laid in an inclined plane; a spring along the plane's
    normal at every node takes the direction in which a membrane has no stiffness."""
    model = Model(f"COOK'S MEMBRANE, {n} X {n} TYPE 3 MEMBRANE IN AN INCLINED PLANE")

    def at(a, b):
        return tuple(a * e1 + b * e2 for e1, e2 in zip(COOK_E1, COOK_E2))

    def f(i, j):
        u, v = i / n, j / n
        yb, yt = 44.0 * u, 44.0 + 16.0 * u
        return at(48.0 * u, yb + v * (yt - yb))

    quad_grid(model, n, n, f)
    quads = [(quad(i, j), 0.0, 1) for i in range(n) for j in range(n)]
    model.groups.append(groups.planar(3, quads, 1.0, 1.0 / 3.0, 2, 1.0))
    for i in range(n + 1):
        for j in range(n + 1):
            p = model.coords[(i, j)]
            model.point(("n", i, j), tuple(a + b for a, b in zip(p, COOK_N)))
            model.fix(("n", i, j), [1] * 6)
    model.groups.append(groups.springs([((i, j), ("n", i, j)) for i in range(1, n + 1)
                                        for j in range(n + 1)], 1.0, translation=True))
    w = edge_weights(n)
    for j in range(n + 1):
        model.fix((0, j), [1, 1, 1, 0, 0, 0])
        model.load((n, j), 1, [w[j] * c for c in COOK_E2] + [0, 0, 0])
    model.elmult = [[0, 0, 0, 0]]
    num = model.number(order=lambda k: (k[1], k[2], 1) if k[0] == "n" else (k[0], k[1], 0))
    return model.deck(SOLID), [row("Cook's membrane", "type 3 membrane, inclined plane",
                                   f"{n} x {n}", n, ("along", [num[(n, n // 2)]], COOK_E2, 1),
                                   COOK_REF, fast=(n == 2),
                                   quantity="vertical displacement at (48, 52)")]


def cooks():
    runs = []
    for n in (2, 4, 8, 16, 32):
        runs.append((f"cook_q6_{n}", cook(n)))
        runs.append((f"cook_q4_{n}", cook(n, bending_modes=False)))
        runs.append((f"cook_membrane_{n}", cook_inclined(n)))
    return runs


# ----------------------------------------------------------------------------------------------
# Thick-walled cylinder

CYL_A, CYL_B, CYL_E = 3.0, 9.0, 1000.0
CYL_REF = {0.49: 5.0399e-3, 0.4999: 5.0623e-3}


def cylinder_plane(n, nu, kind, bending_modes=True):
    """Type 4: 'plane strain' quarter annulus n x n, or 'axisymmetric' radial strip of n elements
    with the axial displacement held everywhere (the plane strain state)."""
    model = Model(f"THICK CYLINDER, NU {nu}, TYPE 4 {kind.upper()}, {n} RADIAL ELEMENTS"
                  f"{'' if bending_modes else ' Q4'}")
    if kind == "plane strain":
        def f(i, j):
            r = CYL_A + (CYL_B - CYL_A) * i / n
            th = 0.5 * math.pi * j / n
            return 0.0, r * math.cos(th), r * math.sin(th)
        quad_grid(model, n, n, f)
        quads = [(quad(i, j, 3 if i == 0 else 0), 1.0 if i == 0 else 0.0, 1)
                 for i in range(n) for j in range(n)]
        for j in range(n + 1):
            model.fix((j, 0), [0, 0, 1, 0, 0, 0])      # theta = 0: no displacement across
            model.fix((j, n), [0, 1, 0, 0, 0, 0])      # theta = 90 degrees
        model.groups.append(groups.planar(4, quads, CYL_E, nu, 1, 1.0, bending_modes))
        bore = [(0, 0)]
    else:
        h = (CYL_B - CYL_A) / n
        quad_grid(model, n, 1, lambda i, j: (0.0, CYL_A + (CYL_B - CYL_A) * i / n, h * j))
        quads = [(quad(i, 0, 3 if i == 0 else 0), 1.0 if i == 0 else 0.0, 1) for i in range(n)]
        for key in list(model.coords):
            model.fix(key, [0, 0, 1, 0, 0, 0])
        model.groups.append(groups.planar(4, quads, CYL_E, nu, 0, 1.0, bending_modes))
        bore = [(0, 0), (0, 1)]
    model.elmult = [[1, 0, 0, 0]]
    num = model.number()
    label = f"type 4 {kind}" + ("" if bending_modes else ", modes suppressed")
    ext = ("disp", [num[k] for k in bore], 1, 1, 1.0)      # Y is radial at these nodes
    return model.deck(PLANE_YZ), [row(f"thick cylinder, nu = {nu}", label, f"{n} radial", n, ext,
                                      CYL_REF[nu], fast=(n == 2),
                                      quantity="radial displacement of the bore")]


def solid_kind(quadratic):
    """The type 8 node table and the label: 20 nodes, or the eight corners alone."""
    if quadratic:
        return groups.SOLID20, "type 8, 20 nodes"
    return groups.SOLID20[:8], "type 8, 8 nodes"


def cylinder_grid(model, n, table):
    """Nodes of the quarter annulus n x n, one layer of thickness (b - a) / n along Z."""
    def f(u, v, w):
        r = CYL_A + (CYL_B - CYL_A) * u / n
        th = 0.5 * math.pi * v / n
        return r * math.cos(th), r * math.sin(th), w * (CYL_B - CYL_A) / n

    hex_grid(model, n, n, 1, f, table)


def cylinder_supports(model, n):
    """Plane strain: Z held everywhere; the symmetry planes X = 0 and Y = 0 of the quarter."""
    for key in list(model.coords):
        model.fix(key, [0, 0, 1, 0, 0, 0])
        if key[1] == 0:
            model.fix(key, [0, 1, 0, 0, 0, 0])
        if key[1] == 2 * n:
            model.fix(key, [1, 0, 0, 0, 0, 0])


def cylinder_solid(n, nu, quadratic):
    """Type 8 quarter annulus n x n, one layer, axial displacement held (plane strain)."""
    table, label = solid_kind(quadratic)
    model = Model(f"THICK CYLINDER, NU {nu}, {label.upper()}, {n} X {n} QUARTER")

    cylinder_grid(model, n, table)
    cells = [(i, j, 0) for i in range(n) for j in range(n)]
    hexes = [(hex_keys(*c, table), 0, 1 if c[0] == 0 else 0) for c in cells]
    model.groups.append(groups.solid(hexes, CYL_E, nu, 21 if quadratic else 8,
                                     3 if quadratic else 2, face_sets=[(2, 1.0)]))
    cylinder_supports(model, n)
    model.elmult = [[1, 0, 0, 0]]
    num = model.number()
    ext = ("disp", [num[(0, 0, 0)]], 0, 1, 1.0)
    return model.deck(SOLID), [row(f"thick cylinder, nu = {nu}", label, f"{n} x {n}", n, ext,
                                   CYL_REF[nu], fast=(n == 1 or (n == 2 and not quadratic)),
                                   quantity="radial displacement of the bore")]


def cylinder_brick(n, nu):
    """Type 5 quarter annulus n x n, one layer, axial displacement held; the bore pressure as
    nodal forces of the flat bore cells."""
    table = groups.BRICK8
    model = Model(f"THICK CYLINDER, NU {nu}, TYPE 5 BRICK, {n} X {n} QUARTER")

    cylinder_grid(model, n, table)
    cells = [(i, j, 0) for i in range(n) for j in range(n)]
    model.groups.append(groups.brick8([(hex_keys(*c, table), 0, 0) for c in cells], CYL_E, nu))
    cylinder_supports(model, n)
    radial_push(model, 0, n, 1.0)
    model.elmult = [[0, 0, 0, 0]]
    num = model.number()
    return model.deck(SOLID), [row(f"thick cylinder, nu = {nu}", "type 5 brick (incompatible modes)",
                                   f"{n} x {n}", n, ("disp", [num[(0, 0, 0)]], 0, 1, 1.0),
                                   CYL_REF[nu], fast=(n == 2),
                                   quantity="radial displacement of the bore")]


def cylinders():
    runs = []
    for nu in (0.49, 0.4999):
        tag = str(nu).replace(".", "")
        for n in (2, 4, 8, 16):
            runs.append((f"cyl{tag}_pe_q6_{n}", cylinder_plane(n, nu, "plane strain")))
            runs.append((f"cyl{tag}_pe_q4_{n}", cylinder_plane(n, nu, "plane strain", False)))
            runs.append((f"cyl{tag}_axi_q6_{n}", cylinder_plane(n, nu, "axisymmetric")))
            runs.append((f"cyl{tag}_hex8_{n}", cylinder_solid(n, nu, False)))
            runs.append((f"cyl{tag}_brick_{n}", cylinder_brick(n, nu)))
        for n in (1, 2, 4, 8):
            runs.append((f"cyl{tag}_hex20_{n}", cylinder_solid(n, nu, True)))
    return runs


# ----------------------------------------------------------------------------------------------
# Square plate (type 6)

PLATE_E, PLATE_NU, PLATE_H = 1.7472e7, 0.3, 1.0e-4


def square_plate(n, support):
    model = Model(f"SQUARE PLATE 2 X 2, {support.upper()}, QUARTER {n} X {n}, TYPE 6")
    quad_grid(model, n, n, lambda i, j: (i / n, j / n, 0.0))
    pres = 1.0e-4 if support == "simply supported" else 0.0
    quads = [(quad(i, j), pres) for i in range(n) for j in range(n)]
    model.groups.append(groups.shell(quads, PLATE_E, PLATE_NU, PLATE_H, 0.0, [1, 0, 0, 0, 0]))
    for i in range(n + 1):
        for j in range(n + 1):
            codes = [1, 1, 0, 0, 0, 1]
            if i == 0:
                codes[4] = 1
            if j == 0:
                codes[3] = 1
            if i == n or j == n:
                codes[2] = 1
                if support == "clamped":
                    codes[3] = codes[4] = 1
            model.fix((i, j), codes)
    if support == "clamped":
        model.load((0, 0), 1, [0, 0, 1.0e-4, 0, 0, 0])   # a quarter of the central 4.0E-4
        model.elmult = [[0, 0, 0, 0]]
        ref = 5.60
    else:
        model.elmult = [[1, 0, 0, 0]]
        ref = 4.062
    num = model.number()
    return model.deck(FREE), [row(f"square plate, {support}", "type 6 plate/shell",
                                  f"{n} x {n} quarter", n, ("disp", [num[(0, 0)]], 2, 1, 1.0), ref,
                                  fast=(n == 2), quantity="centre deflection")]


def plates():
    return [(f"plate_{s.split()[0]}_{n}", square_plate(n, s))
            for s in ("simply supported", "clamped") for n in (2, 4, 8, 16)]


# ----------------------------------------------------------------------------------------------
# Scordelis-Lo roof (type 6)

ROOF_SPRING = 1.0     # moment per radian; the bending stiffness E h^3 / 12 is 5.6E5


def scordelis(n):
    R, half, phi = 25.0, 25.0, math.radians(40.0)
    model = Model(f"SCORDELIS-LO ROOF, QUARTER {n} X {n}, TYPE 6")

    def f(i, j):
        p = phi * j / n
        return half * i / n, R * math.sin(p), R * math.cos(p)

    quad_grid(model, n, n, f)
    quads = [(quad(i, j), 0.0) for i in range(n) for j in range(n)]
    # self-weight 90 per unit area: density times thickness 0.25 = 90, acceleration -1 in Z
    model.groups.append(groups.shell(quads, 4.32e8, 0.0, 0.25, 360.0, [0, 0, 0, 0, -1.0]))
    for i in range(n + 1):
        for j in range(n + 1):
            codes = [0] * 6
            if i == 0:
                codes[1] = codes[2] = 1                # rigid diaphragm
            if i == n:
                codes[0] = codes[4] = codes[5] = 1     # mid-span symmetry
            if j == 0:
                codes[1] = codes[3] = codes[5] = 1     # crown symmetry
            model.fix((i, j), codes)
    # A flat facet has no stiffness for the rotation about its normal, and the facets that
    # meet at a node of the free edge are coplanar: a soft rotational spring about the shell
    # normal (the line to the cylinder axis) at every node takes that rotation.
    for i in range(n + 1):
        model.point(("axis", i), (half * i / n, 0.0, 0.0))
        model.fix(("axis", i), [1] * 6)
    model.groups.append(groups.springs([((i, j), ("axis", i)) for i in range(n + 1)
                                        for j in range(n + 1)], ROOF_SPRING))
    model.elmult = [[1, 0, 0, 0]]
    num = model.number(order=lambda k: (k[1], -1) if k[0] == "axis" else k)
    return model.deck(FREE), [row("Scordelis-Lo roof", "type 6 plate/shell", f"{n} x {n} quarter",
                                  n, ("disp", [num[(n, n)]], 2, 1, -1.0), 0.3024, fast=(n == 4),
                                  quantity="vertical deflection at the middle of the free edge")]


def scordelis_lo():
    return [(f"roof_{n}", scordelis(n)) for n in (4, 8, 16, 32)]


# ----------------------------------------------------------------------------------------------
# NAFEMS LE1 elliptic membrane

LE1_REF = 92.7


def le1_map(nu_, nv):
    def f(u, v):
        s, th = u / nu_, 0.5 * math.pi * v / nv
        a = 2.0 + 1.25 * s
        b = 1.0 + 1.75 * s
        return a * math.cos(th), b * math.sin(th)
    return f


def le1_plane(n, bending_modes=True):
    model = Model(f"NAFEMS LE1 ELLIPTIC MEMBRANE, {n} X {n}, TYPE 4 PLANE STRESS"
                  f"{'' if bending_modes else ' Q4'}")
    f = le1_map(n, n)
    quad_grid(model, n, n, lambda i, j: (0.0,) + f(i, j))
    quads = []
    for i in range(n):
        for j in range(n):
            if i == n - 1:
                quads.append((quad(i, j, 1), -10.0, 1))   # outer side first; a pull is negative
            elif i == 0 and j == 0:
                quads.append((quad(i, j), 0.0, 8))        # stresses at the side L-I through D
            else:
                quads.append((quad(i, j), 0.0, 1))
    model.groups.append(groups.planar(4, quads, 210000.0, 0.3, 2, 0.1, bending_modes))
    for i in range(n + 1):
        model.fix((i, 0), [0, 0, 1, 0, 0, 0])
        model.fix((i, n), [0, 1, 0, 0, 0, 0])
    model.elmult = [[1, 0, 0, 0]]
    model.number()
    label = "type 4 plane stress" + ("" if bending_modes else ", modes suppressed")
    ext = ("stress4", 1, "L-I", 1, 1)
    return model.deck(PLANE_YZ), [row("NAFEMS LE1", label, f"{n} x {n}", n, ext, LE1_REF,
                                      fast=(n == 2), quantity="sigma-yy next to D")]


def le1_solid(n, etype, quadratic=False):
    """Half the thickness (0.05) with the mid-plane z = 0 held in z: the plane stress plate."""
    if etype == 5:
        table, label = groups.BRICK8, "type 5 brick (incompatible modes)"
    else:
        table, label = solid_kind(quadratic)
    model = Model(f"NAFEMS LE1 ELLIPTIC MEMBRANE, {n} X {n}, {label.upper()}")
    fp = le1_map(n, n)

    def f(u, v, w):
        return fp(u, v) + (0.05 * w,)

    hex_grid(model, n, n, 1, f, table)
    cells = [(i, j, 0) for i in range(n) for j in range(n)]
    for key in list(model.coords):
        if key[2] == 0:
            model.fix(key, [0, 0, 1, 0, 0, 0])
        if key[1] == 0:
            model.fix(key, [0, 1, 0, 0, 0, 0])
        if key[1] == 2 * n:
            model.fix(key, [1, 0, 0, 0, 0, 0])
    if etype == 5:
        # the pull on the outer face r = +1 as nodal forces: a pressure load set of this
        # element acts towards increasing r, so a uniform set with pressure 10 pulls outwards
        hexes = [(hex_keys(*c, table), 2 if c[:2] == (0, 0) else 0, 0) for c in cells]
        model.groups.append(groups.brick8(hexes, 210000.0, 0.3))
        outer_pull_brick(model, n, table, f)
        ext = ("stress5", 1, 0, 0, 1)
    else:
        hexes = [(hex_keys(*c, table), 1 if c == (0, 0, 0) else 0, 1 if c[0] == n - 1 else 0)
                 for c in cells]
        model.groups.append(groups.solid(hexes, 210000.0, 0.3, 21 if quadratic else 8,
                                         3 if quadratic else 2, face_sets=[(1, -10.0)],
                                         output_sets=[[7]]))
        ext = ("stress8", 1, 1, 1, 1)
    model.elmult = [[1, 0, 0, 0]]
    model.number()
    where = "at D" if etype == 8 else "next to D"
    return model.deck(SOLID), [row("NAFEMS LE1", label, f"{n} x {n} x 1", n, ext, LE1_REF,
                                   fast=(n == 2), quantity=f"sigma-yy {where}")]


def outer_pull_brick(model, n, table, f):
    """Consistent nodal forces of the outward pull 10 on the outer face (u = n) of the bricks."""
    radial_push(model, 2 * n, n, 10.0)


def radial_push(model, i, n, p):
    """Nodal forces p A / 4 away from the z axis on the flat cells of the face u = i / 2, one
    layer high (exact shares for the rectangular cells of these extruded meshes)."""
    for j in range(n):
        corners = [(i, 2 * j, 0), (i, 2 * j + 2, 0), (i, 2 * j + 2, 2), (i, 2 * j, 2)]
        p0 = [model.coords[k] for k in corners]
        a = [p0[1][c] - p0[0][c] for c in range(3)]
        b = [p0[3][c] - p0[0][c] for c in range(3)]
        nrm = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
        if nrm[0] * p0[0][0] + nrm[1] * p0[0][1] < 0:
            nrm = [-c for c in nrm]
        for k in corners:
            model.load(k, 1, [p * c / 4.0 for c in nrm] + [0, 0, 0])


def le1():
    runs = []
    for n in (2, 4, 8, 16, 32):
        runs.append((f"le1_q6_{n}", le1_plane(n)))
        runs.append((f"le1_q4_{n}", le1_plane(n, bending_modes=False)))
    for n in (2, 4, 8, 16):
        runs.append((f"le1_brick_{n}", le1_solid(n, 5)))
        runs.append((f"le1_hex8_{n}", le1_solid(n, 8)))
        runs.append((f"le1_hex20_{n}", le1_solid(n, 8, True)))
    return runs


# ----------------------------------------------------------------------------------------------
# MacNeal-Harder curved beam

CURVED_REF = 0.08734


def curved_beam(etype, m, variant=""):
    """90 degree arc, radii 4.12 and 4.32, clamped at theta = 0, unit in-plane shear (along the
    radius) at the free end theta = 90 degrees; 6m x m elements, the bricks one layer thick."""
    ri, ro = 4.12, 4.32
    nu_, nv = 6 * m, m

    def fp(u, v):
        th = 0.5 * math.pi * u / nu_
        r = ri + (ro - ri) * v / nv
        return r * math.cos(th), r * math.sin(th)

    if etype == 4:
        bending_modes = variant != "q4"
        label = "type 4 plane stress" + ("" if bending_modes else ", modes suppressed")
        model = Model(f"MACNEAL-HARDER CURVED BEAM, {nu_} X {nv}, TYPE 4{' Q4' if variant else ''}")
        quad_grid(model, nu_, nv, lambda i, j: (0.0,) + fp(i, j))
        # (u, v) runs along the arc and outwards: clockwise in the plane, so turn the lists
        quads = [([(i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)], 0.0, 1)
                 for i in range(nu_) for j in range(nv)]
        model.groups.append(groups.planar(4, quads, 1.0e7, 0.25, 2, 0.1, bending_modes))
        base, dof = PLANE_YZ, 2        # the plane's y is the global Z
        for j in range(nv + 1):
            model.fix((0, j), [1, 1, 1, 0, 0, 0])
        w = edge_weights(nv)
        tip = [(nu_, j) for j in range(nv + 1)]
        for j, key in enumerate(tip):
            model.load(key, 1, [0, 0, w[j], 0, 0, 0])
    else:
        quadratic = variant == "hex20"
        if etype == 5:
            table, label = groups.BRICK8, "type 5 brick (incompatible modes)"
        else:
            table, label = solid_kind(quadratic)
        model = Model(f"MACNEAL-HARDER CURVED BEAM, {nu_} X {nv} X 1, {label.upper()}")

        # natural r along the arc, s outwards, t through the thickness: r x s points to -z,
        # so the thickness runs from 0.1 down to 0
        hex_grid(model, nu_, nv, 1, lambda u, v, w: fp(u, v) + (0.1 * (1.0 - w),), table)
        cells = [(i, j, 0) for i in range(nu_) for j in range(nv)]
        if etype == 5:
            model.groups.append(groups.brick8([(hex_keys(*c, table), 0, 0) for c in cells],
                                              1.0e7, 0.25))
        else:
            model.groups.append(groups.solid([(hex_keys(*c, table), 0, 0) for c in cells], 1.0e7,
                                             0.25, 21 if quadratic else 8, 3 if quadratic else 2))
        base, dof = SOLID, 1
        tip = []
        for key in model.coords:
            if key[0] == 0:
                model.fix(key, [1, 1, 1, 0, 0, 0])
            if key[0] == 2 * nu_:
                tip.append(key)
        wts = face_weights(nv, 1, quadratic)
        for key in tip:
            model.load(key, 1, [0, wts.get((key[1], key[2]), 0.0), 0, 0, 0, 0])
    model.elmult = [[0, 0, 0, 0]]
    num = model.number()
    return model.deck(base), [row("curved beam", label, f"{nu_} x {nv}", nu_,
                                  ("disp", sorted(num[k] for k in tip), dof, 1, 1.0), CURVED_REF,
                                  fast=(m == 1), quantity="mean tip displacement along the load")]


def curved_beams():
    runs = []
    for m in (1, 2, 4, 8):
        runs.append((f"curved_q6_{m}", curved_beam(4, m)))
        runs.append((f"curved_q4_{m}", curved_beam(4, m, "q4")))
        runs.append((f"curved_brick_{m}", curved_beam(5, m)))
    for m in (1, 2, 4):
        runs.append((f"curved_hex20_{m}", curved_beam(8, m, "hex20")))
    return runs


# ----------------------------------------------------------------------------------------------
# MacNeal-Harder twisted beam (type 6)

TWIST_REF = {"width": 5.424e-3, "normal": 1.754e-3}
SHELL_SPRING = 1.0e-3      # moment per radian about the shell normal (see the roof)


def twisted_beam(m):
    """Length 12 along x, width 1.1, thickness 0.32, twisted 90 degrees; 12m x 2m facets.
    Case 1: unit tip load along the tip width (z), case 2: along the tip normal (-y)."""
    nu_, nv = 12 * m, 2 * m
    model = Model(f"MACNEAL-HARDER TWISTED BEAM, {nu_} X {nv}, TYPE 6")

    def frame(i):
        a = 0.5 * math.pi * i / nu_
        return (0.0, math.cos(a), math.sin(a)), (0.0, -math.sin(a), math.cos(a))

    for i in range(nu_ + 1):
        wdir, ndir = frame(i)
        for j in range(nv + 1):
            s = -0.55 + 1.1 * j / nv
            p = (12.0 * i / nu_, s * wdir[1], s * wdir[2])
            model.point((i, j, 0), p)
            model.point((i, j, 1), tuple(a + b for a, b in zip(p, ndir)))
            model.fix((i, j, 1), [1] * 6)
            if i == 0:
                model.fix((i, j, 0), [1] * 6)
    quads = [([(i, j, 0), (i + 1, j, 0), (i + 1, j + 1, 0), (i, j + 1, 0)], 0.0)
             for i in range(nu_) for j in range(nv)]
    model.groups.append(groups.shell(quads, 29.0e6, 0.22, 0.32, 0.0, [0, 0, 0, 0, 0]))
    model.groups.append(groups.springs([((i, j, 0), (i, j, 1)) for i in range(1, nu_ + 1)
                                        for j in range(nv + 1)], SHELL_SPRING))
    model.nlcase = 2
    model.elmult = [[0, 0, 0, 0]] * 2
    w = edge_weights(nv)
    for j in range(nv + 1):
        model.load((nu_, j, 0), 1, [0, 0, w[j], 0, 0, 0])
        model.load((nu_, j, 0), 2, [0, -w[j], 0, 0, 0, 0])
    num = model.number()
    tip = [num[(nu_, j, 0)] for j in range(nv + 1)]
    return model.deck(FREE), [
        row("twisted beam: width load", "type 6 plate/shell", f"{nu_} x {nv}", nu_,
            ("disp", tip, 2, 1, 1.0), TWIST_REF["width"], fast=(m == 1),
            quantity="mean tip displacement along the load"),
        row("twisted beam: normal load", "type 6 plate/shell", f"{nu_} x {nv}", nu_,
            ("disp", tip, 1, 2, -1.0), TWIST_REF["normal"], fast=(m == 1),
            quantity="mean tip displacement along the load")]


def twisted_beams():
    return [(f"twisted_{m}", twisted_beam(m)) for m in (1, 2, 4)]


# ----------------------------------------------------------------------------------------------
# MacNeal-Harder pinched hemisphere (type 6)

def hemisphere(n):
    """Quarter hemisphere R = 10 with the 18 degree hole, n x n facets; outward unit load at
    (10, 0, 0), inward unit load at (0, 10, 0); z held at one node of the hole."""
    R = 10.0
    model = Model(f"MACNEAL-HARDER PINCHED HEMISPHERE, QUARTER {n} X {n}, TYPE 6")

    def f(i, j):
        psi = math.radians(90.0 - 72.0 * j / n)       # j = 0 at the equator
        beta = 0.5 * math.pi * i / n
        return (R * math.sin(psi) * math.cos(beta), R * math.sin(psi) * math.sin(beta),
                R * math.cos(psi))

    quad_grid(model, n, n, f)
    model.point(("centre",), (0.0, 0.0, 0.0))
    model.fix(("centre",), [1] * 6)
    quads = [(quad(i, j), 0.0) for i in range(n) for j in range(n)]
    model.groups.append(groups.shell(quads, 6.825e7, 0.3, 0.04, 0.0, [0, 0, 0, 0, 0]))
    model.groups.append(groups.springs([((i, j), ("centre",)) for i in range(n + 1)
                                        for j in range(n + 1)], SHELL_SPRING))
    for j in range(n + 1):
        model.fix((0, j), [0, 1, 0, 1, 0, 1])      # plane y = 0
        model.fix((n, j), [1, 0, 0, 0, 1, 1])      # plane x = 0
    model.fix((0, n), [0, 0, 1, 0, 0, 0])
    model.load((0, 0), 1, [1.0, 0, 0, 0, 0, 0])
    model.load((n, 0), 1, [0, -1.0, 0, 0, 0, 0])
    model.elmult = [[0, 0, 0, 0]]
    num = model.number(order=lambda k: (-1, 0) if k == ("centre",) else k)
    return model.deck(FREE), [row("pinched hemisphere", "type 6 plate/shell",
                                  f"{n} x {n} quarter", n, ("disp", [num[(0, 0)]], 0, 1, 1.0),
                                  0.0940, fast=(n == 4),
                                  quantity="displacement under the load at (10, 0, 0)")]


def hemispheres():
    return [(f"hemisphere_{n}", hemisphere(n)) for n in (4, 8, 16, 32)]


# ----------------------------------------------------------------------------------------------
# NAFEMS LE10 thick plate

LE10_REF = -5.38


def quad_shares(p):
    """Integrals of the four bilinear shape functions over a flat quadrilateral in x-y."""
    g = 1.0 / math.sqrt(3.0)
    out = [0.0] * 4
    for r in (-g, g):
        for s in (-g, g):
            dr = [-(1 - s), (1 - s), (1 + s), -(1 + s)]
            ds = [-(1 - r), -(1 + r), (1 + r), (1 - r)]
            jx = [sum(d * q[c] for d, q in zip(dr, p)) / 4 for c in (0, 1)]
            jy = [sum(d * q[c] for d, q in zip(ds, p)) / 4 for c in (0, 1)]
            det = jx[0] * jy[1] - jx[1] * jy[0]
            for k, (a, b) in enumerate(((-1, -1), (1, -1), (1, 1), (-1, 1))):
                out[k] += (1 + a * r) * (1 + b * s) / 4 * abs(det)
    return out


def le10(n, etype, quadratic=False):
    nz = max(2, n // 2)
    if etype == 5:
        table, label = groups.BRICK8, "type 5 brick (incompatible modes)"
    else:
        table, label = solid_kind(quadratic)
    model = Model(f"NAFEMS LE10 THICK PLATE, {n} X {n} X {nz}, {label.upper()}")
    fp = le1_map(n, n)
    hex_grid(model, n, n, nz, lambda u, v, w: fp(u, v) + (-0.3 + 0.6 * w / nz,), table)
    cells = [(i, j, k) for i in range(n) for j in range(n) for k in range(nz)]
    for key in list(model.coords):
        if key[1] == 0:
            model.fix(key, [0, 1, 0, 0, 0, 0])
        if key[1] == 2 * n:
            model.fix(key, [1, 0, 0, 0, 0, 0])
        if key[0] == 2 * n:
            model.fix(key, [1, 1, 0, 0, 0, 0])
            if key[2] == nz:
                model.fix(key, [0, 0, 1, 0, 0, 0])
    top = nz - 1
    if etype == 5:
        # the pressure as consistent nodal forces of the bilinear top faces
        hexes = [(hex_keys(*c, table), 5 if c == (0, 0, top) else 0, 0) for c in cells]
        model.groups.append(groups.brick8(hexes, 210000.0, 0.3))
        for i in range(n):
            for j in range(n):
                corners = [(2 * i, 2 * j, 2 * nz), (2 * i + 2, 2 * j, 2 * nz),
                           (2 * i + 2, 2 * j + 2, 2 * nz), (2 * i, 2 * j + 2, 2 * nz)]
                shares = quad_shares([model.coords[k] for k in corners])
                for k, a in zip(corners, shares):
                    model.load(k, 1, [0, 0, -a, 0, 0, 0])
        ext = ("stress5", cells.index((0, 0, top)) + 1, 0, 1, 1)
    else:
        hexes = [(hex_keys(*c, table), 1 if c == (0, 0, top) else 0, 1 if c[2] == top else 0)
                 for c in cells]
        model.groups.append(groups.solid(hexes, 210000.0, 0.3, 21 if quadratic else 8,
                                         3 if quadratic else 2, face_sets=[(5, 1.0)],
                                         output_sets=[[3]]))
        ext = ("stress8", cells.index((0, 0, top)) + 1, 1, 1, 1)
    model.elmult = [[1, 0, 0, 0]]
    model.number()
    where = "at D" if etype == 8 else "at the top face centre next to D"
    return model.deck(SOLID), [row("NAFEMS LE10", label, f"{n} x {n} x {nz}", n, ext, LE10_REF,
                                   fast=(n == 2), quantity=f"sigma-yy {where}")]


def le10s():
    runs = []
    for n in (2, 4, 8, 16):
        runs.append((f"le10_brick_{n}", le10(n, 5)))
        runs.append((f"le10_hex8_{n}", le10(n, 8)))
    for n in (2, 4, 8):
        runs.append((f"le10_hex20_{n}", le10(n, 8, True)))
    return runs


# ----------------------------------------------------------------------------------------------

ALL = [cantilever, curved_beams, twisted_beams, cooks, cylinders, plates, scordelis_lo,
       hemispheres, le1, le10s]


def all_runs():
    runs = []
    for family in ALL:
        runs.extend(family())
    return runs


def write_decks(folder, runs):
    os.makedirs(folder, exist_ok=True)
    for name, (deck, _) in runs:
        with open(os.path.join(folder, name + ".dat"), "w") as fh:
            fh.write(deck)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "build/verification/decks"
    runs = all_runs()
    write_decks(out, runs)
    print(f"{len(runs)} decks written to {out}")
