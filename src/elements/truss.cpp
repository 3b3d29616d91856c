// Truss element group: two-node pin-jointed bars carrying axial force only.
//
// Formation phase: reads the member types, the element load multipliers and the
// member cards (with generation), and for every member writes the 6 x 6
// stiffness in global translations, the self-weight and temperature load
// vectors and the lumped masses (ELSTOR) and the stress record (axial stress
// and force per unit displacement). Stress phase: prints stress and force of
// every member for the load cases of the current batch.
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/truss_formulation.h"
#include "elements/types.h"

namespace elsa {

namespace {

using truss::kNdofe;
using truss::kNstr;

std::string num(long long v) { return std::to_string(v); }

// Current values of the member being formed (from its card or generated).
struct Member {
    int m = 0;
    int i = 0;
    int j = 0;
    int mt = 0;
    double tref = 0.0;
    int kg = 1;
    bool generated = false;
};

// The five property tables of the group, NUMTYP words each, laid out from LFREE.
struct Tables {
    Section<double> e, alpha, den, area, wt;

    truss::MemberType type(int k) const { return {e[k - 1], alpha[k - 1], den[k - 1], area[k - 1], wt[k - 1]}; }
};

std::string member_name(const Member& mb) {
    return "TRUSS MEMBER " + num(mb.m) + (mb.generated ? " (GENERATED)" : "");
}

void form_member(Job& job, const Member& mb, const Tables& t, const truss::LoadMultipliers& bm) {
    const NodalView nodes(job);
    const int nnode = nodes.nnode();
    const std::string who = member_name(mb);
    check_range(job, who, "NODE I = {}", mb.i, 1, nnode);
    check_range(job, who, "NODE J = {}", mb.j, 1, nnode);
    check_range(job, who, "MEMBER TYPE {}", mb.mt, 1, job.kgroup[2]);

    // Equations of the three translations of each end.
    std::array<int, kNdofe> leq{};
    nodes.equations(mb.i, 1, 3, leq.data());
    nodes.equations(mb.j, 1, 3, leq.data() + 3);
    std::array<NodeDof, kNdofe> at{};
    NodalView::places(mb.i, 1, 3, at.data());
    NodalView::places(mb.j, 1, 3, at.data() + 3);

    truss::Matrices m;
    if (!job.data_check() &&
        !truss::form(nodes.xyz(mb.i), nodes.xyz(mb.j), nodes.t(mb.i), nodes.t(mb.j), mb.tref, t.type(mb.mt), bm, m))
        deck_error(job, who + " HAS ZERO LENGTH: NODES " + num(mb.i) + " AND " + num(mb.j) + " COINCIDE");
    const int mbande = store_element(job, {leq, kNstr, m.estif.cview(), m.eload.cview(), m.emass, m.strmat.cview(),
                                           m.strld.cview(), {}, at});
    if (job.data_check()) job.unit(io::kUnitModel).write({mb.m, mb.i, mb.j, mb.mt, mb.tref});
    job.vtk.add_cell(mb.m, std::array{mb.i, mb.j});

    io::write(job.report, "(4I6,F10.2,I7)", mb.m, mb.i, mb.j, mb.mt, mb.tref, mbande);
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    const int numtyp = job.kgroup[2];
    io::write(job.report, "(/,/,/,' NUMBER OF TRUSS MEMBERS=',I5,/,' NUMBER OF DIFF. MEMBERS=',I5)", numel,
              numtyp);
    if (numel < 0) deck_error(job, "TRUSS GROUP: NUMEL = " + num(numel) + " IS NEGATIVE");
    if (numtyp < 0) deck_error(job, "TRUSS GROUP: NUMTYP = " + num(numtyp) + " IS NEGATIVE");
    if (numtyp < 1 && numel > 0)
        deck_error(job, "TRUSS GROUP: NUMEL = " + num(numel) + " BUT NUMTYP = 0; MEMBERS NEED A MEMBER TYPE");

    // Property tables from LFREE.
    GroupTables tables(job);
    Tables t{tables.reals(numtyp), tables.reals(numtyp), tables.reals(numtyp), tables.reals(numtyp),
             tables.reals(numtyp)};
    tables.check_and_clear();

    io::write(job.report, "(/,/,/,1X,'TYPE',14X,'E',10X,'ALPHA',12X,'DEN',11X,'AREA',11X,' WT ')");
    for (int n = 0; n < numtyp; ++n) {
        int k = 0;
        double e = 0.0, alpha = 0.0, den = 0.0, area = 0.0, wt = 0.0;
        io::read(job.deck, "(I5,5F10.0)", k, e, alpha, den, area, wt);
        io::write(job.report, "(I5,5E15.7)", k, e, alpha, den, area, wt);
        check_range(job, "TRUSS MEMBER TYPE CARD", "TYPE NUMBER {}", k, 1, numtyp);
        t.e[k - 1] = e;
        t.alpha[k - 1] = alpha;
        t.den[k - 1] = den;
        t.area[k - 1] = area;
        t.wt[k - 1] = wt;
    }

    // Multipliers of self-weight in X, Y, Z and of the temperature load, for
    // element load cases A to D.
    truss::LoadMultipliers bm{};
    io::read(job.deck, "(4F10.0)", std::span<double>(bm));
    io::write(job.report,
              "(/,/,/,' ELEMENT LOAD MULTIPLIERS',/,20X,'A',14X,'B',14X,'C',14X,'D',/,' X-DIR',4E15.6,/,"
              "' Y-DIR',4E15.6,/,' Z-DIR',4E15.6,/,'  TEMP',4E15.6)",
              std::span<const double>(bm));

    if (job.data_check()) {
        std::vector<double> props;
        props.reserve(5 * static_cast<std::size_t>(numtyp));
        for (int k = 0; k < numtyp; ++k) props.insert(props.end(), {t.e[k], t.alpha[k], t.den[k], t.area[k], t.wt[k]});
        job.unit(io::kUnitModel).write({std::span<const double>(props)});
        job.unit(io::kUnitModel).write({std::span<const double>(bm)});
    }

    io::write(job.report, "(/,/,/,'     N     I     J  TYPE      TEMP   BAND ')");
    if (numel == 0) return;

    // Member loop: members between two cards are generated from the earlier
    // card, its node increment, type and reference temperature.
    int n = 0, ci = 0, cj = 0, cmt = 0, ckg = 0;
    double ctref = 0.0;
    bool first = true;
    auto read_card = [&] {
        io::read(job.deck, "(4I5,1F10.0,I5)", n, ci, cj, cmt, ctref, ckg);
        if (first && n > 1)
            deck_error(job, "TRUSS MEMBER CARDS: THE FIRST CARD IS FOR MEMBER " + num(n) +
                                "; MEMBERS BEFORE IT CANNOT BE GENERATED");
        if (n > numel)
            deck_error(job, "TRUSS MEMBER CARD FOR MEMBER " + num(n) + ": MEMBER NUMBER IS ABOVE NUMEL = " +
                                num(numel));
        first = false;
    };
    Member mb;
    auto take_card = [&] {
        mb.i = ci;
        mb.j = cj;
        mb.mt = cmt;
        mb.tref = ctref;
        mb.kg = ckg == 0 ? 1 : ckg;
    };

    read_card();
    take_card();
    mb.m = 1;
    for (;;) {
        if (mb.m == n) take_card();
        mb.generated = mb.m != n;
        form_member(job, mb, t, bm);
        if (mb.m == numel) break;
        ++mb.m;
        mb.i += mb.kg;
        mb.j += mb.kg;
        if (n < mb.m) read_card();
    }
}

}  // namespace

void truss_formation(Job& job) { formation(job); }

void truss_stresses(Job& job) {
    print_stress_table(job, "(/,/,'   TRUSS MEMBER ACTIONS',/,/,'  MEMBER    LOAD         STRESS          FORCE')",
                       "(2I8,F15.5,F15.3)", kNstr);
}

}  // namespace elsa
