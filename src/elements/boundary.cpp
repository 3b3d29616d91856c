// Boundary element group: one-node springs that tie a nodal point to the
// ground along a direction given by other nodal points.
//
// A spring acts on the translation of its node along the direction, on the
// rotation about it, or on both, with one rate. A stiff spring (1.0E10 unless
// a rate is given) loaded with rate x specified value imposes a displacement
// or rotation; a soft one is an elastic support.
//
// Formation phase: reads the element load case multipliers and the element
// cards (with generation of series), and for every element writes the 6 x 6
// stiffness in the node's translations and rotations and the four load
// vectors of the specified values (ELSTOR), and the stress record giving the
// spring force and moment per unit displacement. Stress phase: prints the
// force and moment of every spring for the load cases of the current batch.
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

namespace {

constexpr int kNdofe = 6;  // X, Y, Z translations and X, Y, Z rotations of node N
constexpr int kNstr = 2;   // spring force, spring moment
constexpr int kNdim = 24;  // leading dimension of the element matrices
constexpr double kDefaultRate = 1.0e10;

constexpr std::string_view kCardLayout = "(8I5,3F10.0)";
constexpr std::string_view kLineLayout = "(1X,2(2X,I5),2X,4(4X,I5),2(2X,I5),7X,I5,2E15.4,E13.4)";

std::string num(long long v) { return std::to_string(v); }

// One element card as read (SPRATE already defaulted).
struct Card {
    int n = 0, ni = 0, nj = 0, nk = 0, nl = 0, kd = 0, kr = 0, kn = 0;
    double dspec = 0.0, rspec = 0.0, sprate = 0.0;
};

// Element matrices of the group. They are cleared once for the group; each
// card taken sets the translation and rotation blocks, and generated elements
// reuse the matrices of the card they come from.
struct Matrices {
    std::array<double, kNdim * kNdim> estif{};
    std::array<double, kNdim * 4> eload{};
    std::array<double, kNdofe> emass{};
    std::array<double, kNstr * kNdofe> strmat{};
    std::array<double, kNstr * 4> strld{};

    double& k(int i, int j) { return estif[static_cast<std::size_t>(i + j * kNdim)]; }
    double& s(int i, int q) { return strmat[static_cast<std::size_t>(i + q * kNstr)]; }
    double& f(int i, int c) { return eload[static_cast<std::size_t>(i + c * kNdim)]; }
};

std::string element_name(int element, bool generated) {
    return "BOUNDARY ELEMENT " + num(element) + (generated ? " (GENERATED)" : "");
}

void check_node(Job& job, const std::string& who, const char* field, int node, int lowest, const char* note = "") {
    if (node < lowest || node > job.nnode)
        deck_error(job, who + ": NODE " + field + " = " + num(node) + " IS OUTSIDE " + num(lowest) + " TO " +
                            num(job.nnode) + note);
}

// Node numbers of a card about to be taken; they index IDEQ and the
// coordinates, so they are checked in data-check mode too.
void check_card_nodes(Job& job, const Card& c, int element) {
    const std::string who = element_name(element, false);
    check_node(job, who, "N", c.n, 1);
    check_node(job, who, "NI", c.ni, 1);
    check_node(job, who, "NJ", c.nj, 0);
    if (c.nj != 0) {
        check_node(job, who, "NK", c.nk, 1, " (NJ IS NOT 0)");
        check_node(job, who, "NL", c.nl, 1, " (NJ IS NOT 0)");
    }
}

// Direction cosines of the constraint direction: the normal to the lines
// NI-NJ and NK-NL (right-hand rule from the first to the second), or the line
// from N towards NI when NJ is 0.
std::array<double, 3> direction(Job& job, const Card& c) {
    const double* xc = job.work.real(job.lsec[2]);
    const double* yc = job.work.real(job.lsec[3]);
    const double* zc = job.work.real(job.lsec[4]);
    auto p = [&](int n) { return std::array<double, 3>{xc[n - 1], yc[n - 1], zc[n - 1]}; };

    std::array<double, 3> d{};
    if (c.nj != 0) {
        const auto pi = p(c.ni), pj = p(c.nj), pk = p(c.nk), pl = p(c.nl);
        const std::array<double, 3> a{pj[0] - pi[0], pj[1] - pi[1], pj[2] - pi[2]};
        const std::array<double, 3> b{pl[0] - pk[0], pl[1] - pk[1], pl[2] - pk[2]};
        d = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    } else {
        const auto pn = p(c.n), pi = p(c.ni);
        d = {pi[0] - pn[0], pi[1] - pn[1], pi[2] - pn[2]};
    }
    const double len = std::sqrt(d[1] * d[1] + d[2] * d[2] + d[0] * d[0]);
    if (!(len > 1.0e-6)) {
        io::write(job.report, "(' *** ERROR   ZERO ELEMENT LENGTH',/,1X)");
        stop_run(job);
    }
    return {d[0] / len, d[1] / len, d[2] / len};
}

// Spring stiffness k C C^T on the translations (KD not 0) and on the
// rotations (KR not 0), uncoupled; force and moment k C . u; loads of the
// specified displacement and rotation k x value along C, scaled by the element
// load case multipliers.
void form_matrices(Matrices& m, const Card& c, const std::array<double, 3>& dc, const std::array<double, 4>& cmult) {
    const double k = c.sprate;
    std::array<double, kNdofe> fspec{};
    for (int block = 0; block < 2; ++block) {
        const bool active = block == 0 ? c.kd != 0 : c.kr != 0;
        const double spec = block == 0 ? c.dspec : c.rspec;
        const int o = 3 * block;
        for (int i = 0; i < 3; ++i) {
            const double ci = dc[static_cast<std::size_t>(i)];
            for (int j = i; j < 3; ++j) {
                m.k(o + i, o + j) = active ? k * ci * dc[static_cast<std::size_t>(j)] : 0.0;
                m.k(o + j, o + i) = m.k(o + i, o + j);
            }
            m.s(block, o + i) = active ? k * ci : 0.0;
            fspec[static_cast<std::size_t>(o + i)] = active ? (k * spec) * ci : 0.0;
        }
    }
    for (int c4 = 0; c4 < 4; ++c4)
        for (int i = 0; i < kNdofe; ++i)
            m.f(i, c4) = cmult[static_cast<std::size_t>(c4)] * fspec[static_cast<std::size_t>(i)];
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    io::write(job.report,
              "(' B O U N D A R Y   E L E M E N T S',/,/,/,' ELEMENT TYPE       =     7',/,"
              "' NUMBER OF ELEMENTS =',I6,/,/,/,1X)",
              numel);
    // The card loop ends only when the count reaches NUMEL.
    if (numel < 1) deck_error(job, "BOUNDARY ELEMENT GROUP: NUMEL = " + num(numel) + " MUST BE 1 OR MORE");

    std::array<double, 4> cmult{};
    io::read(job.deck, "(4F10.0)", std::span<double>(cmult));
    if (job.data_check()) job.unit(8).write({std::span<const double>(cmult)});
    io::write(job.report,
              "(' ELEMENT LOAD CASE MULTIPLIERS',/,/,8X,'CASE(A)',8X,'CASE(B)',8X,'CASE(C)',8X,'CASE(D)',/,"
              "4F15.4,/,/,/,1X)",
              std::span<const double>(cmult));
    io::write(job.report,
              "(' ELEMENT   NODE   NODES DEFINING CONSTRAINT DIRECTION',3X,'CODE   CODE  GENERATION      "
              "SPECIFIED',6X,'SPECIFIED       SPRING',/,'  NUMBER    (N)       (NI)     (NJ)     (NK)     (NL)',3X,"
              "'  KD     KR   CODE (KN)   DISPLACEMENT',6X,' ROTATION         RATE',/,1X)");

    Matrices m;
    const int* ideq = job.work.ints(job.lsec[1]);
    const int nnode = job.nnode;

    Card cur;          // values of the element being formed
    int count = 0;     // elements formed so far; the last one's number
    int knl = 0;       // node increment of the card taken last; 1 or more: a series follows
    int kn_read = 0;   // KN of the card read last, shown in the KN column
    int limit = 0;     // N of the card that ends the series under way
    bool series = false;

    auto form = [&](bool generated) {
        ++count;
        if (generated) {
            const std::string who = element_name(count, true);
            check_node(job, who, "N", cur.n, 1);
            check_node(job, who, "NI", cur.ni, 1);
        }
        io::write(job.report, kLineLayout, count, cur.n, cur.ni, cur.nj, cur.nk, cur.nl, cur.kd, cur.kr, kn_read,
                  cur.dspec, cur.rspec, cur.sprate);
        if (job.data_check())
            job.unit(8).write({count, cur.n, cur.ni, cur.nj, cur.nk, cur.nl, cur.kd, cur.kr, cur.dspec, cur.rspec,
                               cur.sprate});
        std::array<int, kNdofe> leq{};
        for (int d = 0; d < kNdofe; ++d) leq[static_cast<std::size_t>(d)] = ideq[d * nnode + cur.n - 1];
        int mbande = 0;
        elstor(job, mbande, leq.data(), m.emass.data(), m.estif.data(), m.eload.data(), kNdofe, kNdim, kNstr);
        if (!job.data_check())
            write_stress_record(job, kNdofe, kNstr, leq.data(), m.strmat.data(), m.strld.data(), kNstr);
    };

    for (;;) {
        Card card;
        io::read(job.deck, kCardLayout, card.n, card.ni, card.nj, card.nk, card.nl, card.kd, card.kr, card.kn,
                 card.dspec, card.rspec, card.sprate);
        if (card.sprate == 0.0) card.sprate = kDefaultRate;
        kn_read = card.kn;

        bool generated = false;
        if (knl >= 1) {
            // This card only closes the series: its N is the last node to reach.
            limit = card.n;
            series = true;
            generated = true;
        } else {
            check_card_nodes(job, card, count + 1);
            knl = card.kn;
            cur = card;
            if (!job.data_check()) form_matrices(m, cur, direction(job, cur), cmult);
        }

        for (;;) {
            if (generated) {
                // The next element of the series keeps the direction and the
                // matrices of the card it comes from; only its nodes advance.
                cur.n += knl;
                cur.ni += knl;
            }
            form(generated);
            if (count == numel) return;
            if (series && cur.n < limit) {
                generated = true;
                continue;
            }
            if (series) {
                // The series is complete; the next card is a new element
                // whatever KN its ending card had.
                series = false;
                knl = 0;
            }
            break;
        }
    }
}

void stresses(Job& job) {
    print_stress_table(job,
                       "(' B O U N D A R Y   E L E M E N T   F O R C E S /',' M O M E N T S',/,/,' ELEMENT',3X,"
                       "'LOAD',14X,'FORCE',9X,'MOMENT',/,'  NUMBER',3X,'CASE',/,/,1X)",
                       "(I8,I7,4X,2E15.5)", kNstr);
}

}  // namespace

void boundary(Job& job) {
    if (job.kgroup[0] == 0)
        stresses(job);
    else
        formation(job);
}

}  // namespace elsa
