// Thin plate/shell group: flat triangles and quadrilaterals that carry membrane
// forces and plate bending, six freedoms at each corner node in global axes.
//
// Formation phase: reads the material pairs, the multipliers of the five load
// kinds (pressure, thermal, X, Y, Z acceleration) in the element load cases A
// to D and the element cards (with generation); for every element forms the
// condensed stiffness, masses, pressure, acceleration and thermal loads and
// the stress matrix, and writes the element records (ELSTOR) and the stress
// record. Stress phase: prints membrane stresses and bending moments in
// element axes for the load cases of the current batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/shell_matrices.h"
#include "elements/types.h"

namespace elsa {

namespace {

constexpr int kNdim = 24;         // leading dimension of the element matrices
constexpr int kNstr = shellmat::kNstr;
constexpr int kMatWords = 12;     // words per material row
constexpr int kStopDegenerate = 100;

std::string num(long long v) { return std::to_string(v); }

// The element being formed, from its card or generated from the one before.
struct Plate {
    int ne = 0;
    std::array<int, 5> node{};  // I, J, K, L, O
    int mat_punched = 0;        // as on the card (0 when blank)
    int kg = 1;
    int nnel = 3;
    double h = 0.0, p = 0.0, dt = 0.0, g = 0.0;
    bool generated = false;

    int mat() const { return mat_punched == 0 ? 1 : mat_punched; }
    int ncorn() const { return std::min(nnel, 4); }
};

std::string plate_name(const Plate& e) { return "SHELL ELEMENT " + num(e.ne) + (e.generated ? " (GENERATED)" : ""); }

// Load kinds of the multiplier table CASFAC(r, c): pressure, thermal, X, Y, Z acceleration.
struct Multipliers {
    std::array<double, 20> v{};  // CASFAC(r, c) at r + 5 c (0-based), case by case
    double operator()(int r, int c) const { return v[static_cast<std::size_t>(r + 5 * c)]; }
};

// The in-plane material matrix C(XX) C(XY) C(XG) / C(YY) C(YG) / G(XY)
// (words 6 to 11 of a material row) must be positive definite, or some
// strain would store no energy: elimination without pivoting, every pivot
// keeping a part of its diagonal that round-off cannot explain.
bool stable_material(const std::array<double, kMatWords>& v) {
    double a[3][3] = {{v[6], v[7], v[8]}, {v[7], v[9], v[10]}, {v[8], v[10], v[11]}};
    const double diag[3] = {v[6], v[9], v[11]};
    for (int p = 0; p < 3; ++p) {
        if (!(diag[p] > 0.0) || !(a[p][p] > 1.0e-12 * diag[p])) return false;
        for (int i = p + 1; i < 3; ++i) {
            const double f = a[i][p] / a[p][p];
            for (int j = p; j < 3; ++j) a[i][j] -= f * a[p][j];
        }
    }
    return true;
}

void check_plate(Job& job, const Plate& e, int nnode, int nummat) {
    static const char* const kField[5] = {"NODE I = {}", "NODE J = {}", "NODE K = {}", "NODE L = {}", "NODE O = {}"};
    const std::string who = plate_name(e);
    // I, J, K; L for a quadrilateral; O when given.
    for (int n = 0; n < e.nnel; ++n) check_range(job, who, kField[n], e.node[static_cast<std::size_t>(n)], 1, nnode);
    check_range(job, who, "MATERIAL {}", e.mat(), 1, nummat);
    if (!(e.h > 0.0)) {
        std::string h = io::format("(1P,E12.4)", e.h);
        h.erase(0, h.find_first_not_of(' '));
        deck_error(job, who + ": THICKNESS " + h + " IS NOT POSITIVE");
    }
}

void form_plate(Job& job, const Plate& e, const double* mattab, int nummat, const Multipliers& cf) {
    io::write(job.report, "(6I8,I10,F11.4,F10.1,F13.2,F12.3)", e.ne, std::span<const int>(e.node), e.mat_punched, e.h,
              e.p, e.dt, e.g);
    if (job.data_check()) {
        const std::array<int, 7> ints = {e.ne, e.node[0], e.node[1], e.node[2], e.node[3], e.node[4], e.mat_punched};
        const std::array<double, 4> reals = {e.h, e.p, e.dt, e.g};
        job.unit(io::kUnitModel).write({std::span<const int>(ints), std::span<const double>(reals)});
    }
    const NodalView nodes(job);
    check_plate(job, e, nodes.nnode(), nummat);

    const int ncorn = e.ncorn();
    const int ndofe = 6 * ncorn;
    std::array<int, kNdim> leq{};
    for (int n = 0; n < ncorn; ++n) nodes.equations(e.node[static_cast<std::size_t>(n)], 1, 6, leq.data() + 6 * n);
    std::array<NodeDof, kNdim> at{};
    for (int n = 0; n < ncorn; ++n) NodalView::places(e.node[static_cast<std::size_t>(n)], 1, 6, at.data() + 6 * n);
    const std::span<const int> eqs(leq.data(), static_cast<std::size_t>(ndofe));
    job.vtk.add_cell(e.ne, std::span<const int>(e.node.data(), static_cast<std::size_t>(ncorn)),
                     ncorn == 3 ? vtk::kTriangle : vtk::kQuad);

    if (job.data_check()) {
        store_element(job, {eqs, kNstr, {}, {}, {}, {}, {}});
        return;
    }

    const double* row = mattab + static_cast<std::ptrdiff_t>(kMatWords) * (e.mat() - 1);
    shellmat::Element::Input in;
    in.nnel = e.nnel;
    for (int n = 0; n < e.nnel; ++n) in.p[static_cast<std::size_t>(n)] = nodes.xyz(e.node[static_cast<std::size_t>(n)]);
    in.h = e.h;
    in.d = {{{row[6], row[7], row[8]}, {row[7], row[9], row[10]}, {row[8], row[10], row[11]}}};
    in.alpha = {row[3], row[4], row[5]};

    shellmat::Element el;
    if (!el.form(in)) {
        const std::string msg = plate_name(e) + ": SUB-TRIANGLE " + num(el.bad_triangle()) +
                                " IS DEGENERATE (TWICE ITS AREA BELOW 1.0E-8, OR NO DEFINED PLANE)";
        io::write(job.report, "(/,' *** ERROR.  ',A)", std::string_view(msg));
        io::write(job.console, "(1X,'*** ERROR.  ',A)", std::string_view(msg));
        stop_code(job, kStopDegenerate);
    }

    std::array<double, kNdim * kNdim> estif{};
    for (int j = 0; j < ndofe; ++j)
        for (int i = 0; i < ndofe; ++i) estif[static_cast<std::size_t>(i + kNdim * j)] = el.k(i, j);
    std::array<double, kNdim * 4> eload{};
    std::array<double, kNstr * 4> strld{};
    std::array<double, kNdim> emass{}, pv{};
    std::array<double, kNstr * kNdim> strmat{};
    el.masses(row[2], emass.data(), pv.data(), strmat.data());

    for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int r = 0; r < 5; ++r) sum += std::fabs(cf(r, c));
        if (sum < 1.0e-8) continue;
        double* ld = eload.data() + kNdim * c;
        for (int n = 0; n < ncorn; ++n)
            for (int k = 0; k < 3; ++k) {
                const int i = 6 * n + k;
                ld[i] = cf(2 + k, c) * emass[static_cast<std::size_t>(i)] + cf(0, c) * pv[static_cast<std::size_t>(i)] * e.p;
            }
        const double dtc = cf(1, c) * e.dt, gc = cf(1, c) * e.g;
        if (std::fabs(dtc) + std::fabs(gc) < 1.0e-8) continue;
        std::array<double, kNdim> r{};
        el.thermal_load(dtc, gc, r.data());
        for (int i = 0; i < ndofe; ++i) ld[i] += r[static_cast<std::size_t>(i)];
        shellmat::Element::restrained_stresses(in.d, in.alpha, e.h, dtc, gc, strld.data() + kNstr * c);
    }

    store_element(job, {eqs, kNstr, linalg::ConstMatView(estif.data(), ndofe, ndofe, kNdim),
                        linalg::ConstMatView(eload.data(), ndofe, 4, kNdim),
                        std::span<const double>(emass.data(), static_cast<std::size_t>(ndofe)),
                        linalg::ConstMatView(strmat.data(), kNstr, ndofe, kNstr),
                        linalg::ConstMatView(strld.data(), kNstr, 4, kNstr), {},
                        std::span<const NodeDof>(at.data(), static_cast<std::size_t>(ndofe))});
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    const int nummat = job.kgroup[2];
    if (numel < 0) deck_error(job, "SHELL GROUP: NUMBER OF ELEMENTS = " + num(numel) + " IS NEGATIVE");
    if (nummat < 0 || (numel > 0 && nummat < 1))
        deck_error(job, "SHELL GROUP: NUMBER OF MATERIALS = " + num(nummat) + "; THE ELEMENTS NEED AT LEAST ONE");

    // Material table from LFREE; the check compares the word after it with MTOT
    // before anything of the group is printed.
    GroupTables tables(job);
    const Section<double> table = tables.reals(static_cast<std::int64_t>(kMatWords) * nummat);
    tables.check_and_clear();
    double* mattab = table.data();

    io::write(job.report,
              "(' T H I N   P L A T E / S H E L L   E L E M E N T S',/,/,' ELEMENT TYPE        =',I5,/,"
              "' NUMBER OF ELEMENTS  =',I5,/,' NUMBER OF MATERIALS =',I5,/,/,/,/,1X)",
              6, numel, nummat);

    io::write(job.report,
              "(' MATERIAL PROPERTY TABLE',/,/,' MATERIAL',8X,'MASS',4X,'THERMAL',2X,'EXPANSION',2X,"
              "'COEFFICIENTS',14X,'/ /',2X,'E L A S T I C',4X,'C O N S T A N T S',2X,'/ /',/,3X,'NUMBER',5X,"
              "'DENSITY',4X,'ALPHA(X)',4X,'ALPHA(Y)',4X,'ALPHA(Z)',7X,'C(XX)',7X,'C(XY)',7X,'C(XG)',7X,'C(YY)',"
              "7X,'C(YG)',7X,'G(XY)',/,1X)");
    for (int n = 0; n < nummat; ++n) {
        int m = 0;
        std::array<double, kMatWords> v{};
        io::read(job.deck, "(I10,6F10.0,/,6F10.0)", m, std::span<double>(v));
        io::write(job.report, "(I9,1P,10E12.3)", m, std::span<const double>(v.data() + 2, 10));
        check_range(job, "SHELL MATERIAL CARD", "MATERIAL NUMBER {}", m, 1, nummat);
        if (!stable_material(v))
            deck_error(job, "SHELL MATERIAL " + num(m) +
                                " IS NOT STABLE: ITS ELASTIC CONSTANTS DO NOT GIVE A POSITIVE DEFINITE MATERIAL MATRIX "
                                "(CHECK C(XX), C(YY), G(XY) AND THE COUPLING TERMS)");
        std::copy(v.begin(), v.end(), mattab + static_cast<std::ptrdiff_t>(kMatWords) * (m - 1));
    }
    if (job.data_check()) job.unit(io::kUnitModel).write({table.span()});

    Multipliers cf;
    for (int r = 0; r < 5; ++r) {
        std::array<double, 4> v{};
        io::read(job.deck, "(4F10.0)", std::span<double>(v));
        for (int c = 0; c < 4; ++c) cf.v[static_cast<std::size_t>(r + 5 * c)] = v[static_cast<std::size_t>(c)];
    }
    io::write(job.report,
              "(' ELEMENT LOAD CASE MULTIPLIERS',/,/,' ELEMENT LOAD',4X,'PRESSURE',5X,'THERMAL',13X,'X-',13X,'Y-',"
              "13X,'Z-',/,'  CASE NUMBER',17X,'EFFECTS',3(3X,'ACCELERATION'),/,1X)");
    {
        std::vector<io::OutItem> items;
        for (int c = 0; c < 4; ++c) {
            items.emplace_back(c + 1);
            for (int r = 0; r < 5; ++r) items.emplace_back(cf(r, c));
        }
        io::write_items(job.report, io::layout("(6X,I1,6X,2F12.3,3F15.3)"), items.data(), items.size());
    }
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const double>(cf.v)});

    io::write(job.report,
              "(' THIN  PLATE/SHELL  ELEMENT DATA',/,/,' ELEMENT',42X,'MATERIAL',4X,'AVERAGE',4X,'NORMAL',2X,"
              "'TEMPERATURE',5X,'THERMAL',/,'  NUMBER',2X,'NODE-I',2X,'NODE-J',2X,'NODE-K',2X,'NODE-L',2X,"
              "'NODE-O',4X,'NUMBER',2X,'THICKNESS',2X,'PRESSURE',3X,'DIFFERENCE',4X,'GRADIENT',/,1X)");
    if (numel == 0) return;

    // Element loop: the elements between two cards are generated from the
    // element before them by raising its node numbers by its increment; they
    // keep its material, thickness, pressure and thermal values.
    Plate cur;
    int ne = 0;
    for (;;) {
        int n = 0, mat = 0, kg = 0;
        std::array<int, 5> nodes{};
        std::array<double, 4> vals{};
        io::read(job.deck, "(8I5,4F10.0)", n, std::span<int>(nodes), mat, kg, std::span<double>(vals));
        if (ne == 0 && n != 1)
            deck_error(job, "SHELL ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT " + num(n) +
                                "; IT MUST BE ELEMENT 1 (ELEMENTS BEFORE IT CANNOT BE GENERATED)");
        if (n > numel)
            deck_error(job, "SHELL ELEMENT CARD FOR ELEMENT " + num(n) + ": ELEMENT NUMBER IS ABOVE NUMBER OF ELEMENTS = " +
                                num(numel));
        if (n <= ne) {
            io::write(job.report, "(' CARD FOR ELEMENT (',I5,') IS IN ERROR.',/,1X)", n);
            stop_run(job);
        }
        while (ne < n) {
            ++ne;
            if (ne == n) {
                cur.ne = n;
                cur.node = nodes;
                cur.mat_punched = mat;
                cur.kg = kg == 0 ? 1 : kg;
                cur.nnel = nodes[3] == 0 ? 3 : (nodes[4] == 0 ? 4 : 5);
                cur.h = vals[0];
                cur.p = vals[1];
                cur.dt = vals[2];
                cur.g = vals[3];
                cur.generated = false;
            } else {
                cur.ne = ne;
                for (int k = 0; k < cur.nnel; ++k) cur.node[static_cast<std::size_t>(k)] += cur.kg;
                cur.generated = true;
            }
            form_plate(job, cur, mattab, nummat, cf);
        }
        if (ne == numel) return;
    }
}

void stresses(Job& job) {
    print_stress_table(job,
                       "('  SHELL ELEMENT STRESSES',/,/,'             ELEMENT      LOAD     MEMBRANE STRESS "
                       "COMPONENTS          BENDING MOMENT COMPONENTS      ',/,'              NUMBER      CASE      "
                       "SXX         SYY         SXY         MXX         MYY         MXY   ',/,/)",
                       "(10X,2I10,6E12.4)", kNstr);
}

}  // namespace

void shell_formation(Job& job) { formation(job); }

void shell_stresses(Job& job) { stresses(job); }

}  // namespace elsa
