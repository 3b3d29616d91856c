"""Hand-written text of the verification manual: sources, set-up of each problem and the
explanations of the results that the formulation of an element limits.

The figures quoted here are those of the tables that scripts/verify writes; when a change of
the program moves them, the check of the coarse meshes fails and this text is reviewed.
"""

MH = "MacNeal and Harder (1985)"

SOURCES = [
    "R. H. MacNeal and R. L. Harder, \"A proposed standard set of problems to test finite element "
    "accuracy\", Finite Elements in Analysis and Design 1 (1985) 3-20: straight cantilever, curved "
    "beam, twisted beam, Scordelis-Lo roof, pinched hemisphere, thick-walled cylinder, square "
    "plate (geometry, material, loads and reference values).",
    "R. D. Cook (1974), as used in R. D. Cook, D. S. Malkus, M. E. Plesha and R. J. Witt, "
    "Concepts and Applications of Finite Element Analysis: Cook's membrane and its converged "
    "reference 23.96.",
    "NAFEMS, The Standard NAFEMS Benchmarks, TNSB Rev. 3 (1990): LE1 elliptic membrane and LE10 "
    "thick plate.",
    "Closed forms quoted as checks: Lame's thick cylinder (plane strain), Euler-Bernoulli beam "
    "with shear deformation (kappa = 5/6), thin curved-beam theory, thin-plate coefficients "
    "0.00406 q a^4 / D and 0.00560 P a^2 / D.",
]

GENERAL = """\
Elements and the names used in the tables:

- **type 4 plane stress / plane strain / axisymmetric**: the four-node quadrilateral with its two
  incompatible displacement modes per direction (the default); **modes suppressed** is the same
  element with the modes switched off on the group control card, the plain bilinear
  quadrilateral. **type 3 membrane** is the same formulation in its own plane, anywhere in space.
- **type 5 brick**: the eight-node hexahedron with nine condensed incompatible modes.
- **type 8, 8 nodes / 20 nodes**: the isoparametric solid with its corners only (no incompatible
  modes, 2 x 2 x 2 Gauss points) or with all twelve midside nodes (3 x 3 x 3 Gauss points).
- **type 6 plate/shell**: flat triangles (a quadrilateral is four of them around a condensed
  centre node), each a constant-strain membrane plus a thin-plate bending triangle.
- **type 2 beam**: the two-node beam with shear deformation.

Two formulation limits run through the tables:

1. *Elements without a bending mode lock in bending.* A fully integrated bilinear quadrilateral
   or eight-node hexahedron cannot bend without shearing; the spurious shear strain energy makes
   it far too stiff when the mesh has few elements through the depth of a bending member. The
   evidence is the pair of columns "type 4" and "type 4, modes suppressed" of the same meshes:
   the straight cantilever in in-plane shear on the regular 6 x 1 mesh is 0.7 % stiff with the
   incompatible modes and 91 % stiff without them, and the eight-node type 8 solid, which has no
   such modes, gives the same 91 %. The incompatible modes repair this only on parallelogram
   shapes: the trapezoidal 6 x 1 mesh is 89 % stiff even with them.
2. *Fully integrated elements lock at near incompressibility.* At nu = 0.4999 every Gauss point
   enforces near-zero volume change; the bilinear quadrilateral and the eight-node type 8 solid
   then barely move (thick cylinder: 78 % stiff on the 16 x 16 mesh), and the 20-node solid with
   3 x 3 x 3 points needs an 8 x 8 mesh to come within 8 %. The incompatible modes of type 4
   and type 5 relieve the constraint: both are 0.24 % stiff at 16 x 16 for nu = 0.4999, the same
   as for nu = 0.49.

The straight cantilever's fourth load case, the unit twisting moment at the tip (published
reference 0.03208), is not run: the Saint-Venant torsion of the 0.2 x 0.1 section over the length
6 gives 0.0341, 6 % above that reference, so neither figure is a target an element should meet
without knowing how the published models held the warping of the root section.

The error column is (value - reference) / reference: negative means the model is too stiff
(for a stress: too small in magnitude), positive too flexible (too large)."""

NOTES = {
    "cantilever: extension": dict(
        density="elements along the length",
        setup=f"{MH}. Length 6, depth 0.2 (in the plane of the 2-D elements), width 0.1, "
              "E = 1.0E7, nu = 0.3; the root nodes are held in every direction; unit force along "
              "the axis spread over the tip as consistent nodal forces of a uniform traction. "
              "Meshes: the standard 6 x 1 mesh refined 2, 4 and 8 times (every element split "
              "m x m, so a trapezoidal or parallelogram mesh keeps its shapes); the solids have "
              "one element across the width (two from the 24-element mesh on). Trapezoidal mesh: "
              "the five inner lines lean +-45 degrees in turn; parallelogram mesh: all seven "
              "lines, ends included, lean 45 degrees. All decks carry extension and shear as "
              "separate load cases of one problem.",
        elements={
            "all elements": "an axial load is represented exactly by every element; the small "
                            "stiff error (0.1 to 1.4 %) is the held root, which stops the "
                            "Poisson contraction there, and vanishes as the mesh is refined.",
            "type 2 beam": "exact for any number of elements (the beam matrix is exact for end "
                           "loads).",
        }),
    "cantilever: in-plane shear": dict(
        density="elements along the length",
        setup="The same meshes; unit tip force across the depth (in the plane of the 2-D "
              "elements). Reference PL^3/3EI + PL/(kappa G A) = 0.1081.",
        elements={
            "type 4 plane stress": "0.7 % stiff on the regular 6 x 1 mesh and within 0.5 % from "
                                   "24 x 4 on. On the trapezoidal 6 x 1 mesh 89 % stiff: the "
                                   "incompatible modes reproduce linear bending only in a "
                                   "parallelogram; refining (13 % at 12 x 2, 0.8 % at 24 x 4) "
                                   "removes it. See the parallelogram note below.",
            "type 4 plane stress, modes suppressed": "shear locking (formulation limit 1): 91 % "
                                                     "stiff at 6 x 1, still 13 % at 48 x 8.",
            "type 3 membrane": "the same numbers as type 4 plane stress to five digits: the same "
                               "formulation, laid in the X-Y plane.",
            "type 8, 8 nodes": "shear locking, like the bilinear quadrilateral (91 % at 6 x 1 x 1, "
                               "14 % at 48 x 8 x 2); use type 5 or the 20-node element for "
                               "bending.",
            "type 5 brick (incompatible modes)": "2 % stiff at 6 x 1 x 1, 0.5 % at 48 x 8 x 2.",
            "type 8, 20 nodes": "3 % at 6 x 1 x 1, 0.5 % at 24 x 4 x 2.",
        },
        comment="Parallelogram mesh: every element type converges to about 2.4 % below the "
                "reference (type 4: -2.35, -2.53, -2.41 % on the three finer meshes; type 5 brick "
                "-2.58 % at 48 x 8 x 2). The reference is the beam-theory value of a cantilever "
                "with square ends, and the parallelogram mesh skews the root and the tip too. "
                "The rows \"inner-parallelogram\" are the evidence: the same inner lines between "
                "square ends, the same type 4 element, converge to the reference (-0.43 % at "
                "24 x 4, -0.19 % at 48 x 8, as the regular mesh). The offset is the skewed "
                "ends, not the element; with its two end elements trapezoids that mesh is "
                "32 % stiff at 6 x 1, like the trapezoidal one."),
    "cantilever: out-of-plane shear": dict(
        density="elements along the length",
        setup="Solids and beam only: unit tip force across the 0.1 width. Reference 0.4321.",
        elements={
            "type 8, 8 nodes": "locks (97 % stiff at 6 x 1 x 1, 39 % at 48 x 8 x 2): one or two "
                               "fully integrated linear elements across the width cannot bend.",
            "type 5 brick (incompatible modes)": "3 % at 6 x 1 x 1, 0.5 % at 48 x 8 x 2 on the "
                                                 "regular mesh; the parallelogram mesh is 16 % "
                                                 "stiff at 6 x 1 x 1 and converges towards the "
                                                 "skewed-end offset (3 % at 48 x 8 x 2).",
            "type 8, 20 nodes": "4 % at 6 x 1 x 1, 0.6 % at 24 x 4 x 2.",
        }),
    "curved beam": dict(
        density="elements along the arc",
        setup=f"{MH}. Quarter ring, inner radius 4.12, outer 4.32, thickness 0.1, E = 1.0E7, "
              "nu = 0.25; clamped at one end, unit force along the radius (in the plane of the "
              "ring, across the beam) spread over the free end. Meshes 6 x 1 refined 2, 4, 8 "
              "times; the solids one layer through the thickness.",
        elements={
            "type 4 plane stress, modes suppressed": "shear locking (formulation limit 1): 93 % "
                                                     "stiff at 6 x 1, 15 % at 48 x 8.",
        },
        comment="The three formulations that do not lock (type 4 with its modes, type 5 and "
                "the 20-node type 8) all settle at 0.0883 to 0.0885, 1.1 to 1.3 % above the "
                "published target 0.08734 and equal to the thin curved-beam value 0.0885 "
                "(P R^3 pi / 4 E I with the mean radius 4.22). The refined meshes pass the "
                "published target and settle above it: read the converged +1.2 % as the "
                "difference between that target and the plane-stress continuum, not as an "
                "error of the elements. What counts for a user is the 6 x 1 mesh: 6 % stiff "
                "with type 4 and type 5, 13 % with the 20-node solid."),
    "twisted beam: width load": dict(
        density="elements along the length",
        setup=f"{MH}. Length 12, width 1.1, thickness 0.32, twisted 90 degrees from root to tip, "
              "E = 29.0E6, nu = 0.22; root held; unit tip force along the tip width (case 1) or "
              "along its normal (case 2), spread over the tip nodes. Shell meshes 12 x 2 refined "
              "2 and 4 times. The facets of a twisted strip are warped, and along the width "
              "they are almost coplanar, so every free node has a soft rotational spring "
              "(1.0E-3 per radian) about the shell normal to take the rotation that a flat "
              "facet has no stiffness for.",
        elements={"type 6 plate/shell": "1.3 % stiff on the standard 12 x 2 mesh, 0.6 % at "
                                        "48 x 8."}),
    "twisted beam: normal load": dict(
        density="elements along the length",
        elements={"type 6 plate/shell": "9 % stiff on the 12 x 2 mesh, 3 % at 24 x 4, 1.1 % "
                                        "at 48 x 8."}),
    "Cook's membrane": dict(
        density="elements per side",
        setup="Cook (1974). Tapered panel (0, 0), (48, 44), (48, 60), (0, 44), left edge held, "
              "unit vertical shear force spread uniformly over the right edge, E = 1, nu = 1/3, "
              "plane stress, unit thickness. Meshes n x n.",
        elements={
            "type 4 plane stress": "4 % stiff at 2 x 2, within 2 % from 8 x 8 on (2.02 % at "
                                   "4 x 4).",
            "type 4 plane stress, modes suppressed": "shear locking: 51 % stiff at 2 x 2, within "
                                                     "2 % only at 32 x 32.",
            "type 3 membrane, inclined plane": "the panel laid in the plane through the origin "
                                               "spanned by (2, 1, 2)/3 and (1, 2, -2)/3, loaded "
                                               "and measured along the second axis, with a soft "
                                               "spring along the plane's normal at every node: "
                                               "the same values as type 4 to the last printed "
                                               "digit, which checks the membrane's transformation "
                                               "to global axes.",
        }),
    "thick cylinder, nu = 0.49": dict(
        density="elements through the wall",
        setup=f"{MH}. Inner radius 3, outer 9, E = 1000, internal pressure 1, plane strain. "
              "Plane strain and type 8: a quarter of the section with n x n elements, symmetry "
              "on both cut planes, the axial displacement held; axisymmetric: a radial strip of "
              "n elements with the axial displacement held everywhere (the plane strain state). "
              "The pressure acts on the straight element sides along the bore. Reference: "
              "Lame's solution.",
        elements={
            "type 4 plane strain": "converges from the stiff side (12 % at 2 x 2, 0.24 % at "
                                   "16 x 16).",
            "type 4 axisymmetric": "converges from the flexible side: 5 % at 2, 0.1 % at 16 "
                                   "elements through the wall.",
            "type 4 plane strain, modes suppressed": "3.6 % stiff at 16 x 16 at nu = 0.49; see "
                                                     "nu = 0.4999.",
            "type 8, 8 nodes": "the same numbers as the bilinear quadrilateral to five digits.",
        }),
    "thick cylinder, nu = 0.4999": dict(
        density="elements through the wall",
        setup="As above with nu = 0.4999 (formulation limit 2).",
        elements={
            "type 4 plane strain": "unaffected by the near incompressibility: the same errors "
                                   "as at nu = 0.49.",
            "type 4 plane strain, modes suppressed": "volumetric locking: 99 % stiff at 2 x 2 and "
                                                     "still 78 % at 16 x 16. Do not use the "
                                                     "bilinear element for nearly "
                                                     "incompressible material.",
            "type 8, 8 nodes": "volumetric locking, identical to the bilinear quadrilateral.",
            "type 5 brick (incompatible modes)": "no locking: the same values as type 4 plane "
                                                 "strain with its modes, at either Poisson's "
                                                 "ratio (the bore load as nodal forces).",
            "type 8, 20 nodes": "locks on coarse meshes with its full 3 x 3 x 3 integration (92 % "
                                "stiff at 2 x 2, 8 % at 8 x 8), where at nu = 0.49 it was within "
                                "0.1 % at 8 x 8.",
        }),
    "square plate, simply supported": dict(
        density="elements per side of the quarter",
        setup=f"{MH}. Plate 2 x 2, thickness 0.0001, E = 1.7472E7, nu = 0.3 (D = 1.6E-6), "
              "quarter model n x n with symmetry on the two cut edges; in-plane translations and "
              "the rotation about the normal held (a flat plate has no stiffness for it). "
              "Simply supported: deflection held on the outer edges, pressure 1.0E-4.",
        elements={"type 6 plate/shell": "converges from the stiff side: 12 % at 2 x 2, 3 % at "
                                        "4 x 4, within 1 % from 8 x 8."}),
    "square plate, clamped": dict(
        density="elements per side of the quarter",
        setup="Clamped: deflection and both slopes held on the outer edges; a quarter of the "
              "central load 4.0E-4 on the centre node.",
        elements={"type 6 plate/shell": "11 % at 2 x 2, within 1 % from 8 x 8."}),
    "Scordelis-Lo roof": dict(
        density="elements per side of the quarter",
        setup=f"{MH}. Cylindrical shell R = 25, length 50, 80 degree arc, thickness 0.25, "
              "E = 4.32E8, nu = 0; quarter model n x n; the curved end on a rigid diaphragm (the "
              "two translations in its plane held), symmetry at mid-span and at the crown, "
              "straight edge free; self-weight 90 per unit area as a mass density of 360 with a "
              "downward acceleration of 1. The facets meeting at a node of the free edge are "
              "coplanar, so every node has a soft rotational spring (1.0 per radian, against a "
              "bending stiffness E t^3 / 12 of 5.6E5) about the shell normal; the 4 x 4 and "
              "16 x 16 results are the same to five digits without it (0.26275 and 0.29653), "
              "but the 8 x 8 model stops with a zero pivot without it.",
        elements={"type 6 plate/shell": "13 % stiff at 4 x 4, 5 % at 8 x 8, 1.9 % at 16 x 16 and "
                                        "1 % at 32 x 32. Flat facets with constant-strain "
                                        "membranes converge slowly on this membrane-dominated "
                                        "shell: it needs about 16 x 16 on a quarter for 2 %."}),
    "pinched hemisphere": dict(
        density="elements per side of the quarter",
        setup=f"{MH}. Hemisphere R = 10 with an 18 degree hole at the top, thickness 0.04, "
              "E = 6.825E7, nu = 0.3; quarter model n x n, symmetry on both cut planes, the "
              "vertical translation held at one node of the hole; unit outward load at "
              "(10, 0, 0), unit inward load at (0, 10, 0). Soft rotational springs (1.0E-3 per "
              "radian) about the normal, as for the roof.",
        elements={"type 6 plate/shell": "1.8 % stiff at 4 x 4 and only slowly better (1.5 % at "
                                        "16 x 16, 0.9 % at 32 x 32): within 2 % on every mesh "
                                        "run, but 1 % needs 32 x 32 on a quarter."}),
    "NAFEMS LE1": dict(
        density="elements per side",
        setup="NAFEMS TNSB (1990). Quarter of the region between the ellipses (2, 1) and "
              "(3.25, 2.75), thickness 0.1, E = 210 000, nu = 0.3, plane stress, outward pull 10 "
              "on the outer edge; the mesh lines run straight from the inner to the outer "
              "ellipse at equal steps of the ellipse parameter. The solids model half the "
              "thickness with the mid-plane held in z.",
        elements={
            "type 4 plane stress": "the element prints stresses at its centroid and side "
                                   "mid-points, not at D: the value is the stress along the "
                                   "inner side of the element at D, at its mid-point, half an "
                                   "element away from D, which comes closer as the mesh "
                                   "is refined. Within 2 % from 16 x 16 on (0.07 % at 16 x 16, "
                                   "0.55 % high at 32 x 32).",
            "type 5 brick (incompatible modes)": "the stress at the centre of the inner face of "
                                                 "the element at D (the element prints three "
                                                 "digits); within 1 % at 16 x 16.",
            "type 8, 8 nodes": "the stress at the corner node D itself, as the element evaluates "
                               "it there (no averaging): 1 % at 8 x 8, 2.3 % high at 16 x 16.",
            "type 8, 20 nodes": "at D itself: 1 % at 8 x 8, 0.2 % at 16 x 16.",
        }),
    "NAFEMS LE10": dict(
        density="elements per side in plan",
        setup="NAFEMS TNSB (1990). The LE1 region extruded to thickness 0.6, pressure 1 on the "
              "top face, symmetry on the two cut faces, the outer face held in x and y and its "
              "mid-plane line in z. Meshes n x n in plan with 2 layers up to n = 4, n / 2 layers "
              "above.",
        elements={
            "type 8, 20 nodes": "at D itself: 8 % at 2 x 2 x 2, within 1 % from 4 x 4 x 2 on.",
            "type 8, 8 nodes": "the value at the corner node D as the element evaluates it "
                               "passes the reference and stays 6 % high at 8 x 8 x 4 and "
                               "16 x 16 x 8: D lies on the edge where the pressure on the top "
                               "face meets the free inner face, the stress changes steeply "
                               "there, and a linear element's own corner value does not settle "
                               "on the meshes run. Use the 20-node element for stresses at an "
                               "edge.",
            "type 5 brick (incompatible modes)": "the element prints stresses at its centroid or "
                                                 "face centres only: the value is at the centre "
                                                 "of the top face of the element at D, half an "
                                                 "element from D in each direction, where the "
                                                 "stress is markedly lower; 10 % low at "
                                                 "16 x 16 x 8 and closing in as the element "
                                                 "shrinks. The top face was loaded by "
                                                 "consistent nodal forces.",
        }),
}
