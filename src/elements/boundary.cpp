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

#include "elements/boundary_formulation.h"
#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

namespace {

using boundary::kNdofe;
using boundary::kNstr;
constexpr double kDefaultRate = 1.0e10;

constexpr std::string_view kCardLayout = "(8I5,3F10.0)";
constexpr std::string_view kLineLayout = "(1X,2(2X,I5),2X,4(4X,I5),2(2X,I5),7X,I5,2E15.4,E13.4)";

std::string num(long long v) { return std::to_string(v); }

// One element card as read (SPRATE already defaulted).
struct Card {
    int n = 0, ni = 0, nj = 0, nk = 0, nl = 0, kd = 0, kr = 0, kn = 0;
    double dspec = 0.0, rspec = 0.0, sprate = 0.0;
};

std::string element_name(int element, bool generated) {
    return "BOUNDARY ELEMENT " + num(element) + (generated ? " (GENERATED)" : "");
}

void check_node(Job& job, const std::string& who, const char* field, int node, int lowest, const char* note = "") {
    check_range(job, who, std::string("NODE ") + field + " = {}", node, lowest, job.ctl.nnode, note);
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

// Direction cosines of the constraint direction of a card; a direction of no
// length stops the run.
boundary::Point direction(Job& job, const Card& c) {
    const NodalView nodes(job);
    const bool four = c.nj != 0;
    const boundary::Point none{};
    const auto dc = boundary::direction(four ? none : nodes.xyz(c.n), nodes.xyz(c.ni), four ? nodes.xyz(c.nj) : none,
                                        four ? nodes.xyz(c.nk) : none, four ? nodes.xyz(c.nl) : none, four);
    if (!dc) {
        io::write(job.report, "(' *** ERROR   ZERO ELEMENT LENGTH',/,1X)");
        stop_run(job);
    }
    return *dc;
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
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const double>(cmult)});
    io::write(job.report,
              "(' ELEMENT LOAD CASE MULTIPLIERS',/,/,8X,'CASE(A)',8X,'CASE(B)',8X,'CASE(C)',8X,'CASE(D)',/,"
              "4F15.4,/,/,/,1X)",
              std::span<const double>(cmult));
    io::write(job.report,
              "(' ELEMENT   NODE   NODES DEFINING CONSTRAINT DIRECTION',3X,'CODE   CODE  GENERATION      "
              "SPECIFIED',6X,'SPECIFIED       SPRING',/,'  NUMBER    (N)       (NI)     (NJ)     (NK)     (NL)',3X,"
              "'  KD     KR   CODE (KN)   DISPLACEMENT',6X,' ROTATION         RATE',/,1X)");

    // The element matrices are cleared once for the group; each card taken
    // sets the translation and rotation blocks, and generated elements reuse
    // the matrices of the card they come from.
    boundary::Matrices m;
    const NodalView nodes(job);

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
            job.unit(io::kUnitModel).write({count, cur.n, cur.ni, cur.nj, cur.nk, cur.nl, cur.kd, cur.kr, cur.dspec, cur.rspec,
                               cur.sprate});
        std::array<int, kNdofe> leq{};
        nodes.equations(cur.n, 1, kNdofe, leq.data());
        std::array<NodeDof, kNdofe> at{};
        NodalView::places(cur.n, 1, kNdofe, at.data());
        store_element(job, {leq, kNstr, m.estif.cview(), m.eload.cview(), m.emass, m.strmat.cview(), m.strld.cview(),
                            {}, at});
        job.vtk.add_cell(count, std::array{cur.n});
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
            if (!job.data_check())
                boundary::form({cur.kd, cur.kr, cur.dspec, cur.rspec, cur.sprate}, direction(job, cur), cmult, m);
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

}  // namespace

void boundary_formation(Job& job) { formation(job); }

void boundary_stresses(Job& job) {
    print_stress_table(job,
                       "(' B O U N D A R Y   E L E M E N T   F O R C E S /',' M O M E N T S',/,/,' ELEMENT',3X,"
                       "'LOAD',14X,'FORCE',9X,'MOMENT',/,'  NUMBER',3X,'CASE',/,/,1X)",
                       "(I8,I7,4X,2E15.5)", kNstr);
}

}  // namespace elsa
