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
#include "elements/types.h"

namespace elsa {

namespace {

constexpr int kNdofe = 6;  // X, Y, Z translations of node I, then of node J
constexpr int kNstr = 2;   // axial stress, axial force (tension positive)
constexpr int kNdim = 24;  // leading dimension of the element matrices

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
    double* e;
    double* alpha;
    double* den;
    double* area;
    double* wt;
};

std::string member_name(const Member& mb) {
    return "TRUSS MEMBER " + num(mb.m) + (mb.generated ? " (GENERATED)" : "");
}

void form_member(Job& job, const Member& mb, const Tables& t, const double* bm) {
    const int nnode = job.nnode;
    const int numtyp = job.kgroup[2];
    if (mb.i < 1 || mb.i > nnode)
        deck_error(job, member_name(mb) + ": NODE I = " + num(mb.i) + " IS OUTSIDE 1 TO " + num(nnode));
    if (mb.j < 1 || mb.j > nnode)
        deck_error(job, member_name(mb) + ": NODE J = " + num(mb.j) + " IS OUTSIDE 1 TO " + num(nnode));
    if (mb.mt < 1 || mb.mt > numtyp)
        deck_error(job, member_name(mb) + ": MEMBER TYPE " + num(mb.mt) + " IS OUTSIDE 1 TO " + num(numtyp));

    // Equations of the three translations of each end.
    const int* ideq = job.work.ints(Job::lideq);
    std::array<int, kNdofe> leq{};
    for (int k = 0; k < 3; ++k) {
        leq[static_cast<std::size_t>(k)] = ideq[k * nnode + mb.i - 1];
        leq[static_cast<std::size_t>(k + 3)] = ideq[k * nnode + mb.j - 1];
    }

    std::array<double, kNdim * kNdim> estif{};
    std::array<double, kNdim * 4> eload{};
    std::array<double, kNdofe> emass{};
    std::array<double, kNstr * kNdofe> strmat{};
    std::array<double, kNstr * 4> strld{};
    int mbande = 0;

    if (job.data_check()) {
        elstor(job, mbande, leq.data(), emass.data(), estif.data(), eload.data(), kNdofe, kNdim, kNstr);
        job.unit(8).write({mb.m, mb.i, mb.j, mb.mt, mb.tref});
    } else {
        const double* xc = job.work.real(job.lsec[2]);
        const double* yc = job.work.real(job.lsec[3]);
        const double* zc = job.work.real(job.lsec[4]);
        const double* tc = job.work.real(job.lsec[5]);
        const int a = mb.i - 1;
        const int b = mb.j - 1;
        const double dx = xc[a] - xc[b];
        const double dy = yc[a] - yc[b];
        const double dz = zc[a] - zc[b];
        const double l2 = dz * dz + dx * dx + dy * dy;
        if (l2 == 0.0)
            deck_error(job, member_name(mb) + " HAS ZERO LENGTH: NODES " + num(mb.i) + " AND " + num(mb.j) +
                                " COINCIDE");
        const double len = std::sqrt(l2);

        const int p = mb.mt - 1;
        const double e = t.e[p];
        const double area = t.area[p];
        const double ael = area * e * len;

        // Direction cosines over the length, with the signs of the two ends:
        // V . u is the axial strain of the member.
        std::array<double, kNdofe> v{dx / l2, dy / l2, dz / l2, 0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < 3; ++k) v[k + 3] = -v[k];

        // Stiffness AE/L times the products of the direction cosines.
        for (int r = 0; r < kNdofe; ++r) {
            const double s = v[static_cast<std::size_t>(r)] * ael;
            for (int c = r; c < kNdofe; ++c) {
                estif[static_cast<std::size_t>(r + c * kNdim)] = v[static_cast<std::size_t>(c)] * s;
                estif[static_cast<std::size_t>(c + r * kNdim)] = estif[static_cast<std::size_t>(r + c * kNdim)];
            }
        }

        // Stress E/L and force AE/L times the elongation.
        for (int q = 0; q < kNdofe; ++q) {
            const auto k = static_cast<std::size_t>(q * kNstr);
            strmat[k] = e * v[static_cast<std::size_t>(q)];
            strmat[k + 1] = strmat[k] * area;
        }

        // Half the member weight goes to each end.
        const double w2 = t.wt[p] * area * len / 2.0;

        // Restrained force of the temperature change: a rise pushes the ends
        // apart and leaves a compressive force in the fixed-ended member.
        const double dt = 0.5 * (tc[a] + tc[b]) - mb.tref;
        const double pt = -(area * t.alpha[p] * e * dt);
        const double px = pt * dx / len;
        const double py = pt * dy / len;
        const double pz = pt * dz / len;

        for (int c = 0; c < 4; ++c) {
            const double bx = bm[c];
            const double by = bm[4 + c];
            const double bz = bm[8 + c];
            const double bt = bm[12 + c];
            const auto s = static_cast<std::size_t>(c * kNstr);
            strld[s + 1] = bt * pt;
            strld[s] = strld[s + 1] / area;
            double* ld = eload.data() + c * kNdim;
            ld[0] = bx * w2 - bt * px;
            ld[1] = by * w2 - bt * py;
            ld[2] = bz * w2 - bt * pz;
            ld[3] = bx * w2 + bt * px;
            ld[4] = by * w2 + bt * py;
            ld[5] = bt * pz + bz * w2;
        }

        emass.fill(area * t.den[p] * len / 2.0);

        elstor(job, mbande, leq.data(), emass.data(), estif.data(), eload.data(), kNdofe, kNdim, kNstr);
        write_stress_record(job, kNdofe, kNstr, leq.data(), strmat.data(), strld.data(), kNstr);
    }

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
    const std::int64_t need = job.lfree + 5 * static_cast<std::int64_t>(numtyp);
    if (need - job.mtot > 0) memchk(job, need - job.mtot);
    job.work.clear(job.lfree, 5 * static_cast<std::int64_t>(numtyp));
    Tables t{};
    t.e = job.work.real(job.lfree);
    t.alpha = t.e + numtyp;
    t.den = t.alpha + numtyp;
    t.area = t.den + numtyp;
    t.wt = t.area + numtyp;

    io::write(job.report, "(/,/,/,1X,'TYPE',14X,'E',10X,'ALPHA',12X,'DEN',11X,'AREA',11X,' WT ')");
    for (int n = 0; n < numtyp; ++n) {
        int k = 0;
        double e = 0.0, alpha = 0.0, den = 0.0, area = 0.0, wt = 0.0;
        io::read(job.deck, "(I5,5F10.0)", k, e, alpha, den, area, wt);
        io::write(job.report, "(I5,5E15.7)", k, e, alpha, den, area, wt);
        if (k < 1 || k > numtyp)
            deck_error(job, "TRUSS MEMBER TYPE CARD: TYPE NUMBER " + num(k) + " IS OUTSIDE 1 TO " + num(numtyp));
        t.e[k - 1] = e;
        t.alpha[k - 1] = alpha;
        t.den[k - 1] = den;
        t.area[k - 1] = area;
        t.wt[k - 1] = wt;
    }

    // Multipliers of self-weight in X, Y, Z and of the temperature load, for
    // element load cases A to D.
    std::array<double, 16> bm{};
    io::read(job.deck, "(4F10.0)", std::span<double>(bm));
    io::write(job.report,
              "(/,/,/,' ELEMENT LOAD MULTIPLIERS',/,20X,'A',14X,'B',14X,'C',14X,'D',/,' X-DIR',4E15.6,/,"
              "' Y-DIR',4E15.6,/,' Z-DIR',4E15.6,/,'  TEMP',4E15.6)",
              std::span<const double>(bm));

    if (job.data_check()) {
        std::vector<double> props;
        props.reserve(5 * static_cast<std::size_t>(numtyp));
        for (int k = 0; k < numtyp; ++k) props.insert(props.end(), {t.e[k], t.alpha[k], t.den[k], t.area[k], t.wt[k]});
        job.unit(8).write({std::span<const double>(props)});
        job.unit(8).write({std::span<const double>(bm)});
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
        form_member(job, mb, t, bm.data());
        if (mb.m == numel) break;
        ++mb.m;
        mb.i += mb.kg;
        mb.j += mb.kg;
        if (n < mb.m) read_card();
    }
}

void stresses(Job& job) {
    print_stress_table(job, "(/,/,'   TRUSS MEMBER ACTIONS',/,/,'  MEMBER    LOAD         STRESS          FORCE')",
                       "(2I8,F15.5,F15.3)", kNstr);
}

}  // namespace

void truss(Job& job) {
    if (job.kgroup[0] == 0)
        stresses(job);
    else
        formation(job);
}

}  // namespace elsa
