// Three-dimensional beam group: two-node prismatic members with axial,
// shear-flexible bending and torsional stiffness.
//
// Formation phase: reads the materials, sections, self-weight multipliers,
// fixed-end force sets and the element cards (with generation); for every
// member forms the local stiffness, condenses out the released end forces,
// transforms to global axes, adds lumped masses and self-weight, ties ends
// to master nodes through rigid links, and writes the element records (ELSTOR)
// and the stress record (member end forces per unit displacement and per
// element load case). Stress phase: prints the end forces and moments of every
// member in local axes for the load cases of the current batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "elements/beam_formulation.h"
#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

namespace {

using beam::kDof;
using beam::kNstr;

std::string num(long long v) { return std::to_string(v); }

// The property tables of the group, laid out from LFREE.
struct Tables {
    int nmat = 0, nsect = 0, nfef = 0;
    Section<double> emod;  // Young's modulus (NMAT)
    Section<double> gmod;  // Poisson's ratio as read, then the shear modulus (NMAT)
    Section<double> dens;  // mass density (NMAT)
    Section<double> fef;   // fixed-end forces (NFEF x 12), set by set
    Section<double> sect;  // A1, A2, A3, J1, I2, I3 (NSECT x 6), set by set
    Section<double> wden;  // weight density (NMAT)
    std::array<double, 12> bmb{};  // self-weight multipliers: rows X, Y, Z; columns cases A..D
};

// Values of the element being formed, from its card or generated.
struct Member {
    int ne = 0;
    int i = 0, j = 0, k = 0;
    int mat = 0, sec = 0;
    std::array<int, 4> lf{};  // fixed-end force set of element load cases A..D
    int icode = 0, jcode = 0;
    bool generated = false;
    int card_ne = 0;  // number on the element card read last
};

std::string member_name(const Member& mb) {
    return "BEAM ELEMENT " + num(mb.ne) + (mb.generated ? " (GENERATED)" : "");
}

// A stop the element defines itself: its message goes to the report and the run ends in order.
[[noreturn]] void stop_with(Job& job, std::string_view layout_text, int value) {
    io::write(job.report, layout_text, value);
    stop_run(job);
}

// Rejects element data that would index outside the nodal or property tables.
void check_member(Job& job, const Member& mb, const Tables& t) {
    const int nnode = job.ctl.nnode;
    const std::string who = member_name(mb);
    check_range(job, who, "NODE I = {}", mb.i, 1, nnode);
    check_range(job, who, "NODE J = {}", mb.j, 1, nnode);
    check_range(job, who, "NODE K = {}", mb.k, 1, nnode);
    check_range(job, who, "MATERIAL {}", mb.mat, 1, t.nmat);
    check_range(job, who, "SECTION {}", mb.sec, 1, t.nsect);
    for (int c = 0; c < 4; ++c)
        check_range(job, who, "FIXED END FORCE SET {} OF LOAD CASE " + std::string(1, static_cast<char>('A' + c)),
                    mb.lf[static_cast<std::size_t>(c)], 0, t.nfef);
}

const char* const kLocalDof[6] = {"AXIAL FORCE", "SHEAR ALONG Y'", "SHEAR ALONG Z'", "TORSION",
                                  "BENDING ABOUT Y'", "BENDING ABOUT Z'"};

// Ties the ends whose degrees of freedom name a master node to that node as a
// rigid body: the slave translation is the master's translation plus the
// master's rotation times the offset from master to slave. Without matrices
// (a data check) only the equation numbers are set.
void rigid_links(Job& job, const Member& mb, std::array<int, beam::kMaxDof>& leq,
                 std::array<NodeDof, beam::kMaxDof>& at, int& ndofe, beam::Matrices* m) {
    const NodalView nodes(job);
    const int nnode = nodes.nnode();
    // For each translation, the two master rotations it picks up (ZZ, YY for X; ...).
    constexpr int kRot[3][2] = {{5, 4}, {3, 5}, {4, 3}};
    static const char* const kDofName[6] = {"X", "Y", "Z", "XX", "YY", "ZZ"};

    for (int end = 0; end < 2; ++end) {
        const int n = end == 0 ? mb.i : mb.j;
        for (int d = 0; d < 6; ++d) {
            const int k = 6 * end + d;
            const auto ks = static_cast<std::size_t>(k);
            if (leq[ks] >= 0) continue;
            const int master = -leq[ks];
            if (master > nnode)
                deck_error(job, member_name(mb) + ": NODE " + num(n) + " IS TIED IN " + kDofName[d] +
                                    " TO MASTER NODE " + num(master) + ", WHICH IS ABOVE NNODE = " + num(nnode));
            leq[ks] = nodes.eq(master, d + 1);
            at[ks] = {master, d + 1};
            if (d >= 3) continue;

            leq[static_cast<std::size_t>(ndofe)] = nodes.eq(master, kRot[d][0] + 1);
            leq[static_cast<std::size_t>(ndofe + 1)] = nodes.eq(master, kRot[d][1] + 1);
            at[static_cast<std::size_t>(ndofe)] = {master, kRot[d][0] + 1};
            at[static_cast<std::size_t>(ndofe + 1)] = {master, kRot[d][1] + 1};
            const std::array<double, 3> off{nodes.x(n) - nodes.x(master), nodes.y(n) - nodes.y(master),
                                            nodes.z(n) - nodes.z(master)};
            if (m != nullptr) beam::link_translation(*m, ndofe, k, d, off);
            ndofe += 2;
        }
    }
}

void form_member(Job& job, const Member& mb, const Tables& t) {
    io::write(job.report, "(4(2X,I5),6X,I5,5X,I5,4I5,2I6)", mb.ne, mb.i, mb.j, mb.k, mb.mat, mb.sec, mb.lf[0],
              mb.lf[1], mb.lf[2], mb.lf[3], mb.icode, mb.jcode);
    io::write(job.qel, "(3(2X,I5))", mb.ne, mb.i, mb.j);
    if (job.data_check())
        job.unit(io::kUnitModel).write({mb.ne, mb.i, mb.j, mb.k, mb.mat, mb.sec, mb.lf[0], mb.lf[1], mb.lf[2],
                                        mb.lf[3], mb.icode, mb.jcode});
    check_member(job, mb, t);

    const NodalView nodes(job);
    beam::Axes axes{};
    switch (beam::member_axes(nodes.xyz(mb.i), nodes.xyz(mb.j), nodes.xyz(mb.k), axes)) {
        case beam::AxesFault::zero_length:
            stop_with(job, "(' ELEMENT',I5,' HAS ZERO LENGTH. EXECUTION TERMINATED.')", mb.ne);
        case beam::AxesFault::k_on_axis:
            stop_with(job, "(' BEAM NO ',I5,'     K NODE ON BEAM X-AXIS','......EXECUTION TERMINATED')", mb.card_ne);
        case beam::AxesFault::none: break;
    }

    std::array<int, beam::kMaxDof> leq{};
    nodes.equations(mb.i, 1, 6, leq.data());
    nodes.equations(mb.j, 1, 6, leq.data() + 6);
    std::array<NodeDof, beam::kMaxDof> at{};
    NodalView::places(mb.i, 1, 6, at.data());
    NodalView::places(mb.j, 1, 6, at.data() + 6);
    int ndofe = kDof;

    beam::Matrices m;  // a data check writes no matrices
    if (!job.data_check()) {
        beam::MemberData d;
        d.e = t.emod[mb.mat - 1];
        d.g = t.gmod[mb.mat - 1];
        d.dens = t.dens[mb.mat - 1];
        d.wden = t.wden[mb.mat - 1];
        std::copy_n(t.sect.data() + 6 * static_cast<std::ptrdiff_t>(mb.sec - 1), 6, d.sect.begin());
        for (int c = 0; c < 4; ++c) {
            const int lf = mb.lf[static_cast<std::size_t>(c)];
            if (lf >= 1) d.fef[static_cast<std::size_t>(c)] = t.fef.data() + 12 * static_cast<std::ptrdiff_t>(lf - 1);
        }
        d.icode = mb.icode;
        d.jcode = mb.jcode;
        d.bmb = t.bmb;
        if (const auto failed = beam::form(d, axes, m))
            deck_error(job, member_name(mb) + ": THE END CODES " + num(mb.icode) + " AND " + num(mb.jcode) +
                                " LEAVE NO STIFFNESS TO RELEASE IN THE " + kLocalDof[*failed % 6] + " OF END " +
                                (*failed < 6 ? "I" : "J") + "; THE MEMBER WOULD BE A MECHANISM");
    }
    rigid_links(job, mb, leq, at, ndofe, job.data_check() ? nullptr : &m);
    const auto nd = static_cast<std::size_t>(ndofe);
    store_element(job, {std::span<const int>(leq.data(), nd), kNstr, m.estif.cview(), m.eload.cview(),
                        std::span<const double>(m.emass.data(), nd), m.strmat.cview(), m.strld.cview(), {},
                        std::span<const NodeDof>(at.data(), nd)});
    job.vtk.add_cell(mb.ne, std::array{mb.i, mb.j});
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    Tables t;
    t.nsect = job.kgroup[2];
    t.nfef = job.kgroup[3];
    t.nmat = job.kgroup[4];
    io::write(job.report,
              "(' 3 / D   B E A M   E L E M E N T S',/,/,/,'  NUMBER OF BEAMS                  =',I5,/,"
              "'  NUMBER OF GEOMETRIC PROPERTY SETS=',I5,/,'  NUMBER OF FIXED END FORCE SETS   =',I5,/,"
              "'  NUMBER OF MATERIALS              =',I5)",
              numel, t.nsect, t.nfef, t.nmat);
    const auto not_negative = [&](const char* name, int v) {
        if (v < 0) deck_error(job, std::string("BEAM GROUP: ") + name + " = " + num(v) + " IS NEGATIVE");
    };
    not_negative("NUMBER OF BEAMS", numel);
    not_negative("NUMBER OF GEOMETRIC PROPERTY SETS", t.nsect);
    not_negative("NUMBER OF FIXED END FORCE SETS", t.nfef);
    not_negative("NUMBER OF MATERIALS", t.nmat);
    if (numel > 0 && (t.nmat < 1 || t.nsect < 1))
        deck_error(job, "BEAM GROUP: " + num(numel) + " BEAMS NEED AT LEAST ONE MATERIAL AND ONE SECTION");

    GroupTables tables(job);
    t.emod = tables.reals(t.nmat);
    t.gmod = tables.reals(t.nmat);
    t.dens = tables.reals(t.nmat);
    t.fef = tables.reals(12 * static_cast<std::int64_t>(t.nfef));
    t.sect = tables.reals(6 * static_cast<std::int64_t>(t.nsect));
    t.wden = tables.reals(t.nmat);
    tables.check_and_clear();

    io::write(job.report,
              "(/,/,/,' MATERIAL PROPERTIES',/,/,5X,'MATERIAL',8X,'YOUNG*S',6X,'POISSON*S',11X,'MASS',9X,"
              "'WEIGHT',/,7X,'NUMBER',8X,'MODULUS',10X,'RATIO',2(8X,'DENSITY'),/,1X)");
    for (int n = 0; n < t.nmat; ++n) {
        int m = 0;
        double e = 0.0, nu = 0.0, den = 0.0, wd = 0.0;
        io::read(job.deck, "(I5,4F10.0)", m, e, nu, den, wd);
        io::write(job.report, "(8X,I5,E15.4,F15.4,2E15.4)", m, e, nu, den, wd);
        check_range(job, "BEAM MATERIAL CARD", "MATERIAL NUMBER {}", m, 1, t.nmat);
        t.emod[m - 1] = e;
        t.gmod[m - 1] = 0.5 * e / (1.0 + nu);
        t.dens[m - 1] = den;
        t.wden[m - 1] = wd;
    }

    io::write(job.report,
              "(/,/,/,' BEAM GEOMETRIC PROPERTIES',/,/,5X,'SECTION',3X,'AXIAL AREA',2(3X,'SHEAR AREA'),6X,"
              "'TORSION',2(6X,'INERTIA'),/,6X,'NUMBER',9X,'A(1)',9X,'A(2)',9X,'A(3)',9X,'J(1)',9X,'I(2)',9X,"
              "'I(3)',/,1X)");
    for (int n = 0; n < t.nsect; ++n) {
        int s = 0;
        std::array<double, 6> v{};
        io::read(job.deck, "(I5,6F10.0)", s, std::span<double>(v));
        io::write(job.report, "(7X,I5,6E13.4)", s, std::span<const double>(v));
        if (v[0] == 0.0 || v[3] == 0.0 || v[4] == 0.0 || v[5] == 0.0) {
            io::write(job.report, "(' ',/,' SECTION PROPERTIES OTHER THAN SHEAR AREAS MAY NOT BE SPECIF',"
                                  "'IED AS ZERO. EXECUTION TERMINATED.')");
            stop_run(job);
        }
        check_range(job, "BEAM SECTION CARD", "SECTION NUMBER {}", s, 1, t.nsect);
        std::copy(v.begin(), v.end(), t.sect.data() + 6 * static_cast<std::ptrdiff_t>(s - 1));
    }

    io::read(job.deck, "(4F10.0)", std::span<double>(t.bmb));
    io::write(job.report,
              "(/,/,/,' ELEMENT LOAD MULTIPLIERS',/,20X,'A',14X,'B',14X,'C',14X,'D',/,' X-DIR',4E15.6,/,"
              "' Y-DIR',4E15.6,/,' Z-DIR',4E15.6,/)",
              std::span<const double>(t.bmb));

    if (t.nfef > 0)
        io::write(job.report, "(' ',' ',30X,' FIXED END FORCES IN LOCAL COORDINATES  ',/,/,"
                              "' TYPE   NODE       FORCE X     FORCE Y     FORCE Z   ',"
                              "' MOMENT X    MOMENT Y    MOMENT Z  ')");
    for (int n = 0; n < t.nfef; ++n) {
        int f = 0;
        std::array<double, 12> v{};
        io::read(job.deck, "(I5,6F10.0,/,F15.0,5F10.0)", f, std::span<double>(v));
        io::write(job.report, "(' ',I3,6X,'I',3X,6F12.3,/,' ',9X,'J',3X,6F12.3,/)", f, std::span<const double>(v));
        check_range(job, "BEAM FIXED END FORCE CARD", "SET NUMBER {}", f, 1, t.nfef);
        std::copy(v.begin(), v.end(), t.fef.data() + 12 * static_cast<std::ptrdiff_t>(f - 1));
    }

    if (job.data_check()) {
        std::vector<double> mats;
        mats.reserve(3 * static_cast<std::size_t>(t.nmat));
        for (int m = 0; m < t.nmat; ++m) mats.insert(mats.end(), {t.emod[m], t.gmod[m], t.dens[m]});
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        u8.write({std::span<const double>(mats)});
        u8.write({std::span<const double>(t.sect.span())});
        u8.write({std::span<const double>(t.bmb)});
        if (t.nfef > 0) u8.write({std::span<const double>(t.fef.span())});
    }

    io::write(job.report,
              "(' 3/D BEAM ELEMENT DATA',/,/,/,3X,'BEAM',3(3X,'NODE'),3X,'MATERIAL',3X,'SECTION',3X,"
              "'ELEMENT END LOADS',3X,'END CODES',/,' NUMBER',5X,'-I',5X,'-J',5X,'-K',1X,2(4X,'NUMBER'),4X,'A',"
              "4X,'B',4X,'C',4X,'D',4X,'-I',4X,'-J',/,1X)");
    if (numel == 0) return;

    // Element loop: elements between two cards are generated from the earlier
    // card's end nodes and increment, with the other values of the element
    // formed before them.
    Member mb;
    int ne = 0, ci = 0, cj = 0, ck = 0, cmat = 0, csec = 0, cic = 0, cjc = 0, ckg = 0;
    std::array<int, 4> clf{};
    int prev_i = 0, prev_j = 0, prev_kg = 1, since_card = 0;
    int m = 0;
    for (;;) {
        io::read(job.deck, "(10I5,2I6,I8)", ne, ci, cj, ck, cmat, csec, std::span<int>(clf), cic, cjc, ckg);
        if (ckg == 0) ckg = 1;
        if (m == 0 && ne > 1)
            deck_error(job, "BEAM ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT " + num(ne) +
                                "; ELEMENTS BEFORE IT CANNOT BE GENERATED");
        if (ne > numel)
            deck_error(job, "BEAM ELEMENT CARD FOR ELEMENT " + num(ne) + ": ELEMENT NUMBER IS ABOVE NUMBER OF BEAMS = " +
                                num(numel));
        mb.card_ne = ne;
        int d = 0;
        do {
            ++m;
            d = ne - m;
            if (d < 0) stop_with(job, "(' ELEMENT CARD ERROR, ELEMENT NUMBER=',I6)", ne);
            mb.ne = m;
            if (d == 0) {
                mb.i = ci;
                mb.j = cj;
                mb.k = ck;
                mb.mat = cmat;
                mb.sec = csec;
                mb.lf = clf;
                mb.icode = cic;
                mb.jcode = cjc;
                mb.generated = false;
            } else {
                ++since_card;
                mb.i = prev_i + since_card * prev_kg;
                mb.j = prev_j + since_card * prev_kg;
                mb.generated = true;
            }
            form_member(job, mb, t);
            if (m == numel) return;
        } while (d > 0);
        prev_i = ci;
        prev_j = cj;
        prev_kg = ckg;
        since_card = 0;
    }
}

}  // namespace

void beam_formation(Job& job) { formation(job); }

void beam_stresses(Job& job) {
    print_stress_table(job,
                       "(/,' .....BEAM FORCES AND MOMENTS',/,/,' BEAM LOAD',5X,'AXIAL',2(7X,'SHEAR'),5X,'TORSION',"
                       "2(5X,'BENDING'),/,'  NO.  NO.',8X,'R1',10X,'R2',10X,'R3',10X,'M1',10X,'M2',10X,'M3')",
                       "(I5,I4,1P,E11.3,5E12.3,/,8X,6E12.3,/)", kNstr);
}

}  // namespace elsa
