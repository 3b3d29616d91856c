// Two-dimensional element group (types 3 and 4): four-node quadrilaterals,
// or triangles when nodes K and L are one node.
//
// Type 4 works in the global Y-Z plane (Y the radius in axisymmetric
// analysis) as an axisymmetric, plane strain or plane stress element on the
// Y and Z translations of its nodes. Type 3 is a plane stress membrane whose
// nodes may lie anywhere in space; it works in local axes through its nodes
// and is turned to the X, Y and Z translations.
//
// Formation phase: reads the orthotropic, temperature-dependent materials,
// the element load multipliers and the element cards (with generation); for
// every element takes the material at its mean temperature, forms the
// stiffness with the incompatible modes condensed out, the temperature,
// pressure and gravity loads and the lumped masses, and writes the element
// records and the stress record (stresses at the centroid and the
// side mid-points per unit displacement and per element load case). Stress
// phase: prints the stresses with the principal stresses and their angle for
// the load cases of the current batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/plane_formulation.h"
#include "elements/types.h"

namespace elsa {

namespace {

using plane::ElementInput;
using plane::ElementMatrices;

std::string num(long long v) { return std::to_string(v); }

std::string real(double v) {
    std::string s = io::format("(1PE12.4)", v);
    return s.substr(s.find_first_not_of(' '));
}

// Group values after the replacements of the control card.
struct Group {
    int type = 4;
    int numel = 0, nummat = 1, ntmax = 1, ianal = 0, ibmode = 0;
    std::array<double, 20> mult{};  // TFAC, PFAC, GXF, GYF, GZF of case A, then B, C, D
    double tfac(int c) const { return mult[static_cast<std::size_t>(5 * c)]; }
    double pfac(int c) const { return mult[static_cast<std::size_t>(5 * c + 1)]; }
    double gravity(int c, int d) const { return mult[static_cast<std::size_t>(5 * c + 2 + d)]; }  // d: X, Y, Z
};

// Material tables laid out from LFREE.
struct Tables {
    int* ntemp = nullptr;
    double* wden = nullptr;
    double* mden = nullptr;
    double* beta = nullptr;
    double* ptab = nullptr;  // PTAB(NTMAX, 11, NUMMAT)
};

// One element card after its replacements.
struct Card {
    int n = 0, i = 0, j = 0, k = 0, l = 0, mat = 0, isopt = 0, kg = 0;
    double tref = 0.0, pres = 0.0, thick = 0.0;
};

std::string element_name(const Group& g, int element, bool generated) {
    return std::string(g.type == 3 ? "MEMBRANE ELEMENT " : "PLANE ELEMENT ") + num(element) +
           (generated ? " (GENERATED)" : "");
}

void read_materials(Job& job, const Group& g, Tables& t) {
    for (int n = 0; n < g.nummat; ++n) {
        int m = 0, nt = 0;
        double wden = 0.0, mden = 0.0, beta = 0.0;
        io::read(job.deck, "(2I5,3F10.0)", m, nt, wden, mden, beta);
        if (nt == 0) nt = 1;
        io::write(job.report,
                  "(/,/,/,' MATERIAL I.D. NUMBER   =',I5,/,' NUMBER OF TEMPERATURES =',I5,/,"
                  "' WEIGHT DENSITY         =',E14.4,/,' MASS   DENSITY         =',E14.4,/,"
                  "' BETA ANGLE             =',F9.3,/,/,' TEMPERATURE',8X,'E(N)',8X,'E(S)',8X,'E(T)',3X,"
                  "'NU(NS)',3X,'NU(NT)',3X,'NU(ST)',7X,'G(NS)',6X,'ALPHA(N)',6X,'ALPHA(S)',6X,'ALPHA(T)')",
                  m, nt, wden, mden, beta);
        const std::string who = "PLANE ELEMENT MATERIAL CARD " + num(n + 1);
        if (m < 1 || m > g.nummat)
            deck_error(job, who + ": MATERIAL NUMBER " + num(m) + " IS OUTSIDE 1 TO " + num(g.nummat));
        if (nt < 1 || nt > g.ntmax)
            deck_error(job, who + ": NUMBER OF TEMPERATURES " + num(nt) + " IS OUTSIDE 1 TO " + num(g.ntmax) +
                                " (MAXIMUM TEMPERATURES PER MATERIAL)");
        const auto mi = static_cast<std::size_t>(m - 1);
        t.ntemp[mi] = nt;
        t.wden[mi] = wden;
        t.mden[mi] = mden;
        t.beta[mi] = beta;
        double* tab = t.ptab + static_cast<std::ptrdiff_t>(11) * g.ntmax * (m - 1);
        std::vector<double> points;
        for (int p = 0; p < nt; ++p) {
            std::array<double, 11> v{};
            io::read(job.deck, "(8F10.0,/,3F10.0)", std::span<double>(v));
            io::write(job.report, "(F12.2,3E12.4,3F9.4,E12.4,3E14.4)", std::span<const double>(v));
            for (int k = 0; k < 11; ++k) tab[p + k * g.ntmax] = v[static_cast<std::size_t>(k)];
            points.insert(points.end(), v.begin(), v.end());
        }
        // Interpolation divides by the step between neighbouring points.
        for (int p = 1; p < nt; ++p)
            if (!(tab[p] > tab[p - 1]))
                deck_error(job, "PLANE ELEMENT MATERIAL " + num(m) + ": TEMPERATURE " + real(tab[p]) + " OF POINT " +
                                    num(p + 1) + " IS NOT ABOVE THAT OF POINT " + num(p));
        if (job.data_check()) {
            job.unit(io::kUnitModel).write({m, nt, wden, beta});
            job.unit(io::kUnitModel).write({std::span<const double>(points)});
        }
    }
}

// Properties at the element temperature must give a material law.
void check_properties(Job& job, const std::string& who, int mat, double tavg, const plane::Properties& p) {
    static const char* const kName[] = {"E(N)", "E(S)", "E(T)", "", "", "", "G(NS)"};
    for (int k : {0, 1, 2, 6})
        if (!(p[static_cast<std::size_t>(k)] > 0.0))
            deck_error(job, who + ": MATERIAL " + num(mat) + " AT TEMPERATURE " + real(tavg) + " HAS " + kName[k] +
                                " = " + real(p[static_cast<std::size_t>(k)]) + ", NOT POSITIVE");
}

class Former {
public:
    Former(Job& job, const Group& g, const Tables& t) : job_(job), g_(g), t_(t), nodal_(job) {}

    void form(const Card& card, int numel_no, const std::array<int, 4>& nodes, bool generated) {
        const std::string who = element_name(g_, numel_no, generated);
        io::write(job_.report, "(I8,5I6,F14.3,E11.3,I9,I6,F12.4)", numel_no, nodes[0], nodes[1], nodes[2], nodes[3],
                  card.mat, card.tref, card.pres, card.isopt, card.kg, card.thick);
        // Node numbers index IDEQ and the coordinates: checked in a data check too.
        static const char* const kNode[] = {"NODE I = {}", "NODE J = {}", "NODE K = {}", "NODE L = {}"};
        for (std::size_t a = 0; a < 4; ++a) check_range(job_, who, kNode[a], nodes[a], 1, nodal_.nnode());
        check_range(job_, who, "MATERIAL {}", card.mat, 1, g_.nummat);

        const bool membrane = g_.type == 3;
        const int ndofe = membrane ? 12 : 8;
        std::array<int, 12> leq{};
        const int first_dof = membrane ? 1 : 2;  // X, Y, Z or Y, Z translations
        for (int d = 0; d < ndofe / 4; ++d)
            for (std::size_t a = 0; a < 4; ++a)
                leq[static_cast<std::size_t>(4 * d) + a] = nodal_.eq(nodes[a], first_dof + d);
        std::array<NodeDof, 12> at{};
        for (int d = 0; d < ndofe / 4; ++d)
            for (std::size_t a = 0; a < 4; ++a) at[static_cast<std::size_t>(4 * d) + a] = {nodes[a], first_dof + d};
        const std::span<const int> eqs(leq.data(), static_cast<std::size_t>(ndofe));
        // A triangle repeats its third node as the fourth.
        if (nodes[2] == nodes[3])
            job_.vtk.add_cell(numel_no, std::span<const int>(nodes.data(), 3), vtk::kTriangle);
        else
            job_.vtk.add_cell(numel_no, nodes);

        if (job_.data_check()) {
            job_.unit(io::kUnitModel).write({numel_no, nodes[0], nodes[1], nodes[2], nodes[3], card.mat, card.tref,
                                             card.pres, card.isopt, card.thick});
            store_element(job_, {eqs, card.isopt, {}, {}, {}, {}, {}});
            return;
        }

        ElementInput in;
        double tavg = 0.0;
        for (std::size_t a = 0; a < 4; ++a) {
            in.tnod[a] = nodal_.t(nodes[a]);
            tavg += in.tnod[a];
        }
        tavg /= 4.0;
        const auto mi = static_cast<std::size_t>(card.mat - 1);
        const plane::TemperatureTable table{t_.ptab + static_cast<std::ptrdiff_t>(11) * g_.ntmax * (card.mat - 1),
                                            g_.ntmax, t_.ntemp[mi]};
        const plane::Properties prop = plane::properties_at(table, tavg);
        check_properties(job_, who, card.mat, tavg, prop);
        const plane::MaterialLaw law = plane::material_law(prop, t_.beta[mi], g_.ianal);
        if (!law.positive)
            deck_error(job_, who + ": MATERIAL " + num(card.mat) + " AT TEMPERATURE " + real(tavg) +
                                 " IS NOT STABLE: ITS ELASTIC CONSTANTS DO NOT GIVE A POSITIVE DEFINITE COMPLIANCE "
                                 "(CHECK THE POISSON RATIOS)");

        in.tref = card.tref;
        in.pres = card.pres;
        in.thick = card.thick;
        in.isopt = card.isopt;
        in.ianal = g_.ianal;
        in.modes = g_.ibmode == 0;
        in.triangle = nodes[2] == nodes[3];
        for (int c = 0; c < 4; ++c) {
            in.tfac[static_cast<std::size_t>(c)] = g_.tfac(c);
            in.pfac[static_cast<std::size_t>(c)] = g_.pfac(c);
        }

        ElementMatrices& m = membrane ? global_ : local_;
        if (membrane) {
            std::array<std::array<double, 3>, 4> x{};
            for (std::size_t a = 0; a < 4; ++a) x[a] = nodal_.xyz(nodes[a]);
            plane::MembraneAxes axes;
            if (!plane::membrane_axes(x, axes))
                deck_error(job_, who + ": NODES I, J AND L DO NOT SPAN A PLANE (TWO COINCIDE OR ALL LIE ON ONE LINE)");
            in.y = axes.y;
            in.z = axes.z;
            if (!plane::element_matrices(law, in, local_)) bad_geometry(who);
            plane::membrane_to_global(axes, local_, global_);
        } else {
            for (std::size_t a = 0; a < 4; ++a) {
                in.y[a] = nodal_.y(nodes[a]);
                in.z[a] = nodal_.z(nodes[a]);
                if (g_.ianal == plane::kAxisymmetric && in.y[a] < 0.0)
                    deck_error(job_, who + ": NODE " + num(nodes[a]) + " HAS THE NEGATIVE RADIUS Y = " + real(in.y[a]) +
                                         " IN AXISYMMETRIC ANALYSIS");
            }
            if (!plane::element_matrices(law, in, local_)) bad_geometry(who);
        }

        // Gravity and lumped masses from the volume shares.
        const int ndir = ndofe / 4;
        const int dir0 = membrane ? 0 : 1;
        const double wden = t_.wden[mi], mden = t_.mden[mi];
        std::array<double, 12> emass{};
        for (int d = 0; d < ndir; ++d)
            for (int a = 0; a < 4; ++a) {
                const double v = m.volsh[static_cast<std::size_t>(a)];
                for (int c = 0; c < 4; ++c) m.f(4 * d + a, c) += g_.gravity(c, dir0 + d) * v * wden;
                emass[static_cast<std::size_t>(4 * d + a)] = v * mden;
            }

        using linalg::ConstMatView;
        store_element(job_, {eqs, m.nstr, ConstMatView(m.k.data(), ndofe, ndofe, plane::kNdim),
                             ConstMatView(m.load.data(), ndofe, 4, plane::kNdim),
                             std::span<const double>(emass.data(), static_cast<std::size_t>(ndofe)),
                             ConstMatView(m.strmat.data(), m.nstr, ndofe, plane::kLdStr),
                             ConstMatView(m.strld.data(), m.nstr, 4, plane::kLdStr), {},
                             std::span<const NodeDof>(at.data(), static_cast<std::size_t>(ndofe))});
    }

private:
    [[noreturn]] void bad_geometry(const std::string& who) {
        deck_error(job_, who + ": ZERO OR NEGATIVE AREA; THE NODES I, J, K, L MUST RUN COUNTERCLOCKWISE AROUND "
                               "THE ELEMENT AND THE ELEMENT MUST NOT FOLD OVER");
    }

    Job& job_;
    const Group& g_;
    const Tables& t_;
    const NodalView nodal_;
    ElementMatrices local_, global_;
};

void read_card(Job& job, const Group& g, Card& c) {
    io::read(job.deck, "(6I5,2F10.0,2I5,F10.0)", c.n, c.i, c.j, c.k, c.l, c.mat, c.tref, c.pres, c.isopt, c.kg,
             c.thick);
    if (c.kg == 0) c.kg = 1;
    if (g.ianal == plane::kPlaneStrain) c.thick = 1.0;
    if (c.isopt == 0) c.isopt = 4;
    if (c.isopt < 4) c.isopt = 1;
    if (c.k == c.l && c.isopt == 20) c.isopt = 16;
}

void check_card(Job& job, const Group& g, const Card& c, bool first) {
    const std::string who = "PLANE ELEMENT CARD FOR ELEMENT " + num(c.n);
    if (first && c.n != 1)
        deck_error(job, who + ": THE FIRST ELEMENT CARD MUST BE FOR ELEMENT 1; ELEMENTS BEFORE IT CANNOT BE GENERATED");
    if (c.isopt != 1 && (c.isopt % 4 != 0 || c.isopt > 20))
        deck_error(job, who + ": STRESS OPTION " + num(c.isopt) + " IS NOT 1, 4, 8, 12, 16 OR 20");
    if (g.ianal == plane::kPlaneStress && !(c.thick > 0.0))
        deck_error(job, who + ": THICKNESS " + real(c.thick) + " IS NOT POSITIVE");
}

void formation(Job& job) {
    Group g;
    g.type = job.kgroup[0];
    if (g.type == 3) job.kgroup[4] = plane::kPlaneStress;
    g.numel = job.kgroup[1];
    g.ianal = job.kgroup[4];
    g.ibmode = job.kgroup[5];
    switch (g.ianal) {
        case plane::kAxisymmetric: io::write(job.report, "(' AXISYMMETRIC ANALYSIS')"); break;
        case plane::kPlaneStrain: io::write(job.report, "(' PLANE STRAIN ANALYSIS')"); break;
        case plane::kPlaneStress: io::write(job.report, "(' PLANE STRESS ANALYSIS')"); break;
        default: break;
    }
    if (g.type == 3) io::write(job.report, "(' MEMBRANE ELEMENTS')");
    if (g.ibmode != 0) io::write(job.report, "(' INCOMPATIBLE MODES SUPPRESSED')");

    if (job.kgroup[2] == 0) job.kgroup[2] = 1;
    if (job.kgroup[3] == 0) job.kgroup[3] = 1;
    g.nummat = job.kgroup[2];
    g.ntmax = job.kgroup[3];
    const std::string who = "PLANE ELEMENT GROUP: ";
    if (g.ianal < 0 || g.ianal > 2)
        deck_error(job, who + "ANALYSIS CODE " + num(g.ianal) + " IS NOT 0 (AXISYMMETRIC), 1 (PLANE STRAIN) OR 2 "
                              "(PLANE STRESS)");
    // The card loop ends only when the count reaches NUMEL.
    if (g.numel < 1) deck_error(job, who + "NUMBER OF ELEMENTS " + num(g.numel) + " MUST BE 1 OR MORE");
    if (g.nummat < 1) deck_error(job, who + "NUMBER OF MATERIALS " + num(g.nummat) + " IS NEGATIVE");
    if (g.ntmax < 1) deck_error(job, who + "MAXIMUM TEMPERATURES " + num(g.ntmax) + " IS NEGATIVE");

    // Material tables, then the element's stress matrix and a scratch table
    // (20 x 12 words each), which the storage check counts though this routine
    // keeps its element matrices on the stack.
    GroupTables tables(job);
    Tables t;
    t.ntemp = tables.ints(g.nummat).data();
    t.wden = tables.reals(g.nummat).data();
    t.mden = tables.reals(g.nummat).data();
    t.beta = tables.reals(g.nummat).data();
    t.ptab = tables.reals(11 * static_cast<std::int64_t>(g.ntmax) * g.nummat).data();
    tables.reals(480);
    tables.check_and_clear();

    io::write(job.report,
              "(/,/,' NUMBER OF ELEMENTS   =',I6,/,' NUMBER OF MATERIALS  =',I6,/,' MAXIMUM TEMPERATURES  ',/,"
              "' PER MATERIAL         =',I6,/,' ANALYSIS CODE        =',I6,/,' CODE FOR INCLUSION    ',/,"
              "' OF BENDING MODES     =',I6,/,'   EQ.0, INCLUDE       ',/,'   GT.0, SUPPRESS      ',/,/,/,/,1X)",
              g.numel, g.nummat, g.ntmax, g.ianal, g.ibmode);
    read_materials(job, g, t);

    for (int c = 0; c < 4; ++c)
        io::read(job.deck, "(5F10.0)", std::span<double>(g.mult.data() + 5 * c, 5));
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const double>(g.mult)});
    io::write(job.report,
              "(/,/,/,' ELEMENT LOAD MULTIPLIERS',/,/,' LOAD CASE',4X,'TEMPERATURE',3X,'PRESSURE',3X,'X-GRAVITY',"
              "3X,'Y-GRAVITY',3X,'Z-GRAVITY',/,/,5X,'A',F19.3,F11.3,3F12.3,/,5X,'B',F19.3,F11.3,3F12.3,/,5X,'C',"
              "F19.3,F11.3,3F12.3,/,5X,'D',F19.3,F11.3,3F12.3)",
              std::span<const double>(g.mult));
    io::write(job.report,
              "(' ELEMENT',26X,'MATL',5X,'REFERENCE',3X,'I-J FACE',3X,'STRESS',/,2X,'NUMBER',5X,'I',5X,'J',5X,'K',"
              "5X,'L',2X,'TYPE',3X,'TEMPERATURE',3X,'PRESSURE',3X,'OPTION',4X,'KG',3X,'THICKNESS',/,1X)");

    // Element loop: the elements between two cards are generated with the
    // later card's data and increment from the nodes of the element before.
    Former former(job, g, t);
    int count = 0;
    std::array<int, 4> nodes{};
    for (bool first = true;; first = false) {
        Card c;
        read_card(job, g, c);
        check_card(job, g, c, first);
        do {
            ++count;
            const bool generated = count != c.n;
            if (generated)
                for (int& n : nodes) n += c.kg;
            else
                nodes = {c.i, c.j, c.k, c.l};
            former.form(c, count, nodes, generated);
            if (count == g.numel) return;
        } while (count != c.n);
    }
}

void stresses(Job& job) {
    static constexpr std::array<std::string_view, 5> kLoc{"CEN", "L-I", "J-K", "I-J", "K-L"};
    const bool tape10 = job.ctl.n10sv == 1;
    io::write(job.report,
              "(' T W O - D I M E N S I O N A L   F I N I T E   E L E M',' E N T S',/,/,/,8X,"
              "'1.  CENTROID STRESSES REFERENCED',' TO LOCAL Y-Z COORDINATES.',/,8X,'2.  MID-SIDE',"
              "' STRESSES ARE NORMAL AND PARALLEL TO ELEMENT EDGES.',/,/,1X)");
    visit_stresses(
        job, job.kgroup[1],
        [&](int n, const StressRecord& rec) {
            if (tape10) job.unit(io::kUnitTape10).write({rec.nstr});
            if (rec.nstr == 1) return;  // stress option 1: no stresses wanted
            io::write(job.report,
                      "(' ELEMENT (',I5,')',/,/,2X,'LOAD',2X,'LOC',12X,'S11',12X,'S22',12X,'S33',12X,'S12',10X,"
                      "'S-MAX',10X,'S-MIN',5X,'ANGLE',/,1X)",
                      n);
        },
        [&](int n, int lcase, std::span<const double> sigma) {
            const int nstr = static_cast<int>(sigma.size());
            if (nstr == 1) return;
            job.vtk.add_stresses(n, lcase, sigma);
            const int nloc = std::min((nstr + 3) / 4, 5);
            for (int l = 0; l < nloc; ++l) {
                const double* s = sigma.data() + 4 * l;
                const plane::Principal p = plane::principal(s[0], s[1], s[3]);
                if (tape10) job.unit(io::kUnitTape10).write({n, lcase, s[0], s[1], s[2], s[3], p.smax, p.smin, p.angle});
                io::write(job.report, "(I6,2X,A3,6E15.5,F10.2)", lcase, kLoc[static_cast<std::size_t>(l)], s[0], s[1],
                          s[2], s[3], p.smax, p.smin, p.angle);
            }
            io::write(job.report, "(' ')");
        });
}

}  // namespace

void plane_formation(Job& job) { formation(job); }

void plane_stresses(Job& job) { stresses(job); }

}  // namespace elsa
