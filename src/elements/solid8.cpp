// Eight-node solid element group (type 5): hexahedra with three translations
// per node and nine condensed incompatible modes.
//
// Formation phase: reads the materials, the distributed face load sets, the
// load factors and the element cards (with generation); for every element
// forms (or reuses) the condensed stiffness and the stress matrices at one or
// two stress points, builds the four element load vectors from face
// pressures, gravity and temperature and the lumped masses, and writes the
// element records and the stress record. The stress record carries the
// element's two stress point codes as its tail (two integers after STRLD);
// readers that want only the standard part skip them.
// Stress phase: prints the six stresses and three principal values of every
// stress point for the load cases of the current batch.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/solid8_formulation.h"
#include "elements/types.h"

namespace elsa {

namespace {

using solid8::kDof;
using solid8::kMaxStr;
using solid8::kNodes;

std::string num(long long v) { return std::to_string(v); }

// Group tables laid out from LFREE.
struct Tables {
    int nummat = 0, nldset = 0;
    double* e = nullptr;
    double* nu = nullptr;
    double* rho = nullptr;
    double* alpha = nullptr;
    int* ktype = nullptr;
    double* pr = nullptr;
    double* yref = nullptr;
    int* face = nullptr;
};

// Load factors of the group: GRAV, then per element load case A..D the
// pressure, thermal and X, Y, Z gravity factors.
struct Factors {
    double grav = 0.0;
    std::array<double, 20> f{};  // PFAC(4), TFAC(4), GXF(4), GYF(4), GZF(4)
    double pfac(int c) const { return f[static_cast<std::size_t>(c)]; }
    double tfac(int c) const { return f[static_cast<std::size_t>(4 + c)]; }
    double gfac(int d, int c) const { return f[static_cast<std::size_t>(8 + 4 * d + c)]; }
};

// One element card as read.
struct Card {
    int n = 0;
    std::array<int, kNodes> nodes{};
    int in = 0, mat = 0, kg = 0;
    std::array<int, 4> lset{};
    std::array<int, 2> isp{};
    double tref = 0.0;
};

// The element being formed, from its card or generated.
struct Brick {
    int n = 0;
    std::array<int, kNodes> nodes{};
    int order = 0;  // abs(IN)
    int mat = 1;
    std::array<int, 4> lset{};
    std::array<int, 2> isp{};
    double tref = 0.0;
    bool generated = false;
};

// Matrices kept from the last element formed, for the elements that reuse them.
struct Reuse {
    bool any = false;
    int order = 0;
    std::array<int, 2> isp{};  // stress points the matrices were formed for
    solid8::Element el;  // formed with unit weight density: wt is the integral of N_k
};

std::string brick_name(const Brick& b) {
    return "8-NODE SOLID ELEMENT " + num(b.n) + (b.generated ? " (GENERATED)" : "");
}

[[noreturn]] void stop_with(Job& job, std::string_view layout_text, int value) {
    io::write(job.report, layout_text, value);
    stop_run(job);
}

// Rejects element data that would index outside the nodal or group tables.
void check_brick(Job& job, const Brick& b, const Tables& t, bool reuse_possible) {
    const std::string who = brick_name(b);
    for (int k = 0; k < kNodes; ++k)
        check_range(job, who, "NODE " + num(k + 1) + " = {}", b.nodes[static_cast<std::size_t>(k)], 1, job.ctl.nnode);
    check_range(job, who, "MATERIAL {}", b.mat, 1, t.nummat);
    for (int c = 0; c < 4; ++c)
        check_range(job, who, "LOAD SET {} OF ELEMENT LOAD CASE " + std::string(1, static_cast<char>('A' + c)),
                    b.lset[static_cast<std::size_t>(c)], 0, t.nldset);
    for (int p = 0; p < 2; ++p)
        check_range(job, who, "STRESS POINT CODE {}", b.isp[static_cast<std::size_t>(p)], 0, 6,
                    " (0 THE CENTROID, 1 TO 6 A FACE CENTRE)");
    check_range(job, who, "INTEGRATION ORDER {}", b.order, 0, 4, " (0 REUSES THE MATRICES FORMED LAST)");
    // At a single point the nine incompatible modes have no stiffness of
    // their own and cannot be condensed out, and the compatible part alone
    // has hourglass modes: the element needs at least 2 x 2 x 2 points.
    if (b.order == 1)
        deck_error(job, who + ": INTEGRATION ORDER 1 LEAVES THE ELEMENT WITHOUT STIFFNESS IN ITS INCOMPATIBLE "
                              "AND HOURGLASS MODES; USE 2 TO 4 (0 REUSES THE MATRICES FORMED LAST)");
    if (!reuse_possible)
        deck_error(job, who + ": INTEGRATION ORDER 0 REUSES THE MATRICES OF AN EARLIER ELEMENT, "
                              "BUT NONE HAS BEEN FORMED IN THIS GROUP");
}

[[noreturn]] void bad_shape(Job& job, const Brick& b, const solid8::BadPoint& bad) {
    char where[96];
    std::snprintf(where, sizeof where, "(R, S, T) = (%.4f, %.4f, %.4f)", bad.xi[0], bad.xi[1], bad.xi[2]);
    char det[32];
    std::snprintf(det, sizeof det, "%.4E", bad.det);
    deck_error(job, brick_name(b) + ": THE JACOBIAN DETERMINANT IS " + det + " AT " +
                        (bad.stress_point ? "THE STRESS POINT " : "") + where +
                        "; THE ELEMENT IS INSIDE OUT OR COLLAPSED (NODES 1-4 MUST RUN ANTICLOCKWISE "
                        "SEEN FROM THE FACE OF NODES 5-8)");
}

void form_brick(Job& job, const Brick& b, const Tables& t, const Factors& fac, int& counter, Reuse& last) {
    check_brick(job, b, t, counter > 0 || last.any);

    const NodalView nodes(job);
    std::array<int, kDof> leq{};
    std::array<NodeDof, kDof> at{};
    solid8::Geometry geo;
    double tavg = 0.0;
    for (int k = 0; k < kNodes; ++k) {
        const auto ks = static_cast<std::size_t>(k);
        const int nd = b.nodes[ks];
        nodes.equations(nd, 1, 3, leq.data() + 3 * k);
        NodalView::places(nd, 1, 3, at.data() + 3 * k);
        geo.x[ks] = nodes.x(nd);
        geo.y[ks] = nodes.y(nd);
        geo.z[ks] = nodes.z(nd);
        tavg += nodes.t(nd);
    }
    tavg *= 0.125;

    int mbande = 0;
    if (job.data_check()) {
        // The shape is checked even without matrices: an inside-out element is a data error.
        if (counter > 0) {
            --counter;
            last.any = true;
            last.order = b.order;
            last.isp = b.isp;
        }
        solid8::BadPoint bad;
        if (!solid8::check_jacobian(geo, last.order, bad)) bad_shape(job, b, bad);
        mbande = store_element(job, {leq, last.isp[1] != 0 ? 12 : 6, {}, {}, {}, {}, {}});
        job.unit(io::kUnitModel)
            .write({b.n, std::span<const int>(b.nodes), b.order, b.mat, std::span<const int>(b.lset), b.tref, b.isp[0],
                    b.isp[1]});
    } else {
        const int m = b.mat - 1;
        const double e = t.e[m], nu = t.nu[m], rho = t.rho[m];
        const double c0 = e / ((1.0 - 2.0 * nu) * (1.0 + nu));
        const double sig0 = (1.0 + nu) * t.alpha[m] * (tavg - b.tref) * c0;

        solid8::BadPoint bad;
        if (counter > 0) {
            --counter;
            if (!solid8::form_element(geo, e, nu, 1.0, b.order, b.isp[0], b.isp[1], last.el, bad))
                bad_shape(job, b, bad);
            last.any = true;
            last.order = b.order;
            last.isp = b.isp;
        } else if (!solid8::check_jacobian(geo, last.order, bad)) {
            bad_shape(job, b, bad);
        }
        const solid8::Element& el = last.el;

        // Element load cases: face pressure times its factor, gravity on the
        // nodal weight shares, and the nodal forces of the restrained
        // thermal stress.
        std::array<double, kDof * 4> eload{};
        std::array<double, kMaxStr * 4> strld{};
        for (int c = 0; c < 4; ++c) {
            double* ld = eload.data() + c * kDof;
            const int ls = b.lset[static_cast<std::size_t>(c)];
            if (ls >= 1) {
                const auto f = solid8::face_load(geo, t.face[ls - 1], t.ktype[ls - 1], t.pr[ls - 1], t.yref[ls - 1]);
                for (int i = 0; i < kDof; ++i) ld[i] = f[static_cast<std::size_t>(i)] * fac.pfac(c);
            }
            for (int k = 0; k < kNodes; ++k) {
                const double w = rho * el.wt[static_cast<std::size_t>(k)];
                for (int d = 0; d < 3; ++d) ld[3 * k + d] += fac.gfac(d, c) * w;
            }
            const double th = fac.tfac(c) * sig0;
            for (int i = 0; i < kDof; ++i) ld[i] += th * el.gt[static_cast<std::size_t>(i)];
            for (int i = 0; i < el.nstr; ++i)
                strld[static_cast<std::size_t>(i + c * kMaxStr)] = th * el.thermal[static_cast<std::size_t>(i)];
        }
        std::array<double, kDof> emass{};
        emass.fill(rho * el.vol * 0.125 / fac.grav);

        // The stress record keeps the codes of the points its stress matrices
        // belong to (a reusing element prints its stresses at the points of
        // the element that formed them).
        mbande = store_element(job, {leq, el.nstr, linalg::ConstMatView(el.k.data(), kDof, kDof),
                                     linalg::ConstMatView(eload.data(), kDof, 4), emass,
                                     linalg::ConstMatView(el.strmat.data(), kMaxStr, kDof),
                                     linalg::ConstMatView(strld.data(), kMaxStr, 4), last.isp, at});
    }

    // Nodes 1-4 run anticlockwise round the face t = -1 and 5-8 lie above them,
    // as in the viewer's hexahedron.
    job.vtk.add_cell(b.n, b.nodes);
    const std::string_view tag = b.generated ? std::string_view(" ") : std::string_view("*");
    io::write(job.report, "(I6,1X,8I5,I9,I12,8X,A1,3X,4I5,F9.1,5X,2I3,I8)", b.n, std::span<const int>(b.nodes),
              b.order, b.mat, tag, std::span<const int>(b.lset), b.tref, b.isp[0], b.isp[1], mbande);
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    Tables t;
    t.nummat = job.kgroup[2];
    t.nldset = job.kgroup[3];
    io::write(job.report,
              "(' ......8 - NODE SOLID ELEMENTS ',/,/,/,'  NUMBER OF ELEMENTS....',I5,/,/,"
              "'  NUMBER OF MATERIALS...',I5,/,/,'  NUMBER OF LOAD TYPES..',I5,/,/,/)",
              numel, t.nummat, t.nldset);
    const auto not_negative = [&](const char* name, int v) {
        if (v < 0) deck_error(job, std::string("8-NODE SOLID GROUP: ") + name + " = " + num(v) + " IS NEGATIVE");
    };
    not_negative("NUMBER OF ELEMENTS", numel);
    not_negative("NUMBER OF MATERIALS", t.nummat);
    not_negative("NUMBER OF LOAD TYPES", t.nldset);
    if (numel > 0 && t.nummat < 1)
        deck_error(job, "8-NODE SOLID GROUP: " + num(numel) + " ELEMENTS NEED AT LEAST ONE MATERIAL");

    // Tables from LFREE, then room for the stiffness before condensation
    // (33 x 33) and the strain rows of the stress points (12 x 33); the
    // group stops when the word after them lies beyond MTOT.
    GroupTables tables(job);
    t.e = tables.reals(t.nummat).data();
    t.nu = tables.reals(t.nummat).data();
    t.rho = tables.reals(t.nummat).data();
    t.alpha = tables.reals(t.nummat).data();
    t.ktype = tables.ints(t.nldset).data();
    t.pr = tables.reals(t.nldset).data();
    t.yref = tables.reals(t.nldset).data();
    t.face = tables.ints(t.nldset).data();
    tables.reals(1089 + 396);
    tables.check_and_clear();

    io::write(job.report, "(' MATERIAL',10X,'E',12X,'NU',10X,'RHO',11X,'ALPHA-T',/,'  NUMBER',/)");
    for (int i = 0; i < t.nummat; ++i) {
        int n = 0;
        double e = 0.0, nu = 0.0, rho = 0.0, alpha = 0.0;
        io::read(job.deck, "(I5,4F10.0)", n, e, nu, rho, alpha);
        io::write(job.report, "(1X,I5,4E15.4)", n, e, nu, rho, alpha);
        if (n < 1 || n > t.nummat)
            deck_error(job, "8-NODE SOLID MATERIAL CARD: MATERIAL NUMBER " + num(n) + " IS OUTSIDE 1 TO " +
                                num(t.nummat));
        if (!(e > 0.0) || !(nu > -1.0 && nu < 0.5))
            deck_error(job, "8-NODE SOLID MATERIAL " + num(n) +
                                ": E MUST BE POSITIVE AND NU BETWEEN -1 AND 0.5 (BOTH EXCLUDED)");
        t.e[n - 1] = e;
        t.nu[n - 1] = nu;
        t.rho[n - 1] = rho;
        t.alpha[n - 1] = alpha;
    }

    if (t.nldset >= 1)
        io::write(job.report, "(/,/,/,/,/,' ELEMENT DISTRIBUTED LOADS',/,/,"
                              "' NUMBER    KTYPE      PR          YREF          FACE')");
    for (int i = 0; i < t.nldset; ++i) {
        int n = 0, ktype = 0, face = 0;
        double pr = 0.0, yref = 0.0;
        io::read(job.deck, "(2I5,2F10.2,I5)", n, ktype, pr, yref, face);
        io::write(job.report, "(I5,I9,2F13.3,I12)", n, ktype, pr, yref, face);
        if (n < 1 || n > t.nldset)
            deck_error(job, "8-NODE SOLID DISTRIBUTED LOAD CARD: SET NUMBER " + num(n) + " IS OUTSIDE 1 TO " +
                                num(t.nldset));
        if (face < 1 || face > 6)
            deck_error(job, "8-NODE SOLID DISTRIBUTED LOAD SET " + num(n) + ": FACE " + num(face) +
                                " IS OUTSIDE 1 TO 6");
        t.ktype[n - 1] = ktype;
        t.pr[n - 1] = pr;
        t.yref[n - 1] = yref;
        t.face[n - 1] = face;
    }

    Factors fac;
    io::read(job.deck, "(F10.2,/,(4F10.2))", fac.grav, std::span<double>(fac.f));
    io::write(job.report,
              "(/,/,/,/,/,' .....ACCELERATION DUE TO GRAVITY =',F10.2,/,/,/,/,"
              "' LOAD FACTORS FOR 4 ELEMENT LOAD CASES',/,/,46X,'ELEMENT LOAD CASE',/,36X,'A',9X,'B',9X,'C',9X,"
              "'D',/,' PRESSURE LOAD FACTORS . .    ',4F10.3,/,' THERMAL  LOAD FACTORS . .    ',4F10.3,/,/,"
              "' PERCENT GRAVITY IN +X DIRN.  ',4F10.3,/,' PERCENT GRAVITY IN +Y DIRN.  ',4F10.3,/,"
              "' PERCENT GRAVITY IN +Z DIRN.  ',4F10.3,/)",
              fac.grav, std::span<const double>(fac.f));

    if (job.data_check()) {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        std::vector<double> mats;
        mats.reserve(4 * static_cast<std::size_t>(t.nummat));
        for (int m = 0; m < t.nummat; ++m) mats.insert(mats.end(), {t.e[m], t.nu[m], t.rho[m], t.alpha[m]});
        u8.write({std::span<const double>(mats)});
        if (t.nldset >= 1) {
            // KTYPE, PR, YREF, FACE of each set, set by set.
            std::vector<io::WItem> items;
            for (int s = 0; s < t.nldset; ++s) {
                items.emplace_back(t.ktype[s]);
                items.emplace_back(t.pr[s]);
                items.emplace_back(t.yref[s]);
                items.emplace_back(t.face[s]);
            }
            u8.write_items(items);
        }
        u8.write({fac.grav, std::span<const double>(fac.f)});
    }
    if (fac.grav == 0.0) fac.grav = 1.0e10;

    io::write(job.report,
              "(' ....8 NODE SOLID ELEMENT DATA',/,/,/,' ELEMENT',10X,'CONNECTED NODES',17X,"
              "'INTEGRATION  MATERIAL  INPUT',7X,'ELEMENT LOADS',5X,'ELEMENT',5X,'STRESS',/,'  NUMBER',3X,"
              "'1    2    3    4    5    6    7    8',6X,'ORDER',7X,'NO.',6X,'TAG',7X,'1    2    3    4',4X,"
              "'TEMP.',6X,'POINTS',5X,'BAND',/)");
    if (numel == 0) return;

    // Element loop: an element card numbered above the next element first
    // generates the elements between from the element before, adding the
    // previous card's node increment KG to its node numbers.
    Card card, prev;
    Brick b;
    Reuse last;
    int counter = 0;
    int formed = 0;
    for (;;) {
        io::read(job.deck, "(12I5,4I2,2I1,F10.2)", card.n, std::span<int>(card.nodes), card.in, card.mat, card.kg,
                 std::span<int>(card.lset), std::span<int>(card.isp), card.tref);
        if (card.kg == 0) card.kg = 1;
        if (card.mat == 0) card.mat = 1;
        if (formed == 0 && card.n > 1)
            deck_error(job, "8-NODE SOLID ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT " + num(card.n) +
                                "; ELEMENTS BEFORE IT CANNOT BE GENERATED");
        if (card.n > numel)
            deck_error(job, "8-NODE SOLID ELEMENT CARD FOR ELEMENT " + num(card.n) +
                                ": ELEMENT NUMBER IS ABOVE THE NUMBER OF ELEMENTS = " + num(numel));
        for (;;) {
            ++formed;
            if (card.n < formed) stop_with(job, "(' ELEMENT CARD ERROR, ELEMENT NUMBER=',I6)", card.n);
            b.n = formed;
            if (card.n > formed) {
                // Generated from the element before with the previous card's values.
                for (auto& nd : b.nodes) nd += prev.kg;
                b.order = std::abs(prev.in);
                b.mat = prev.mat;
                b.tref = prev.tref;
                b.isp = prev.isp;
                for (std::size_t c = 0; c < 4; ++c) b.lset[c] = prev.lset[c] > 0 ? prev.lset[c] : 0;
                b.generated = true;
                form_brick(job, b, t, fac, counter, last);
                if (formed == numel) return;
                continue;
            }
            b.nodes = card.nodes;
            b.order = std::abs(card.in);
            b.mat = card.mat;
            b.tref = card.tref;
            b.isp = card.isp;
            for (std::size_t c = 0; c < 4; ++c) b.lset[c] = std::abs(card.lset[c]);
            b.generated = false;
            counter = card.in > 0 ? 99999 : card.in < 0 ? 1 : 0;
            form_brick(job, b, t, fac, counter, last);
            if (formed == numel) return;
            break;
        }
        prev = card;
    }
}

void stresses(Job& job) {
    io::write(job.report,
              "(' .....8-NODE SOLID ELEMENT STRESSES ',/,/,' ELEMENT  LOAD NO.  FACE',5X,"
              "' SIG-XX      SIG-YY      SIG-ZZ      SIG-XY      SIG-YZ      SIG-ZX      SIG-MAX     SIG-MIN    "
              "S2/ANGLE')");
    const bool tape = job.ctl.n10sv == 1;
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    std::array<int, 2> isp{};  // stress point codes of the element in hand
    visit_stresses(
        job, job.kgroup[1],
        [&](int, const StressRecord& rec) {
            isp = {rec.ntail > 0 ? rec.tail[0] : 0, rec.ntail > 1 ? rec.tail[1] : 0};
            if (tape) u10.write({rec.nstr});
            io::write(job.report, "(/)");
        },
        [&](int m, int lcase, std::span<const double> sigma) {
            job.vtk.add_stresses(m, lcase, sigma);
            for (std::size_t p = 0; 6 * p < sigma.size(); ++p) {
                const double* s = sigma.data() + 6 * p;
                const auto pv = isp[p] == 0 ? solid8::principal_centroid(s) : solid8::principal_face(s);
                std::array<double, 9> line{};
                for (std::size_t i = 0; i < 6; ++i) line[i] = s[i];
                for (std::size_t i = 0; i < 3; ++i) line[6 + i] = pv[i];
                const std::span<const double> v(line);
                if (p == 0) {
                    io::write(job.report, "(I6,I9,I8,2X,1P,9E12.2)", m, lcase, isp[0], v);
                    if (tape) u10.write({m, lcase, isp[0], v});
                } else {
                    io::write(job.report, "(15X,I8,2X,1P,9E12.2)", isp[1], v);
                    if (tape) u10.write({isp[1], v});
                }
            }
        });
}

}  // namespace

void solid8_formation(Job& job) { formation(job); }

void solid8_stresses(Job& job) { stresses(job); }

}  // namespace elsa
