// Nodal point input: cards with generation between them, cylindrical input,
// the printed tables, and the equation numbering from the boundary codes.
#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"

namespace elsa {

namespace {

constexpr const char* kHeading =
    "(' NODE',3X,'BOUNDARY CONDITION CODES',11X,'NODAL POINT COORDINATES',/,' NUMBER',2X,'X',4X,'Y',4X,'Z',3X,'XX',"
    "3X,'YY',3X,'ZZ',12X,'X',12X,'Y',12X,'Z',12X,'T')";

}  // namespace

int nodinp(Job& job, int* ideq, double* xc, double* yc, double* zc, double* tc, int nnode,
           std::span<const int> node_order) {
    // IDEQ(N, k) is stored column by column: all X entries, then Y, ...
    auto code = [&](int n, int k) -> int& { return ideq[static_cast<std::size_t>(k) * nnode + (n - 1)]; };

    io::write(job.report, "(/,/,' NODAL POINT INPUT DATA')");
    io::write(job.report, kHeading);

    std::vector<char> given(static_cast<std::size_t>(nnode) + 1, 0);
    // Card line of every node given by a card: a node given twice takes the
    // last card, which the console points out (the first few, then a count).
    std::vector<long> card_line(static_cast<std::size_t>(nnode) + 1, 0);
    constexpr int kNotes = 5;
    int twice = 0;
    char option = ' ';
    int last = 0;  // node of the previous card
    for (;;) {
        char cyl[4] = {' ', ' ', ' ', ' '};
        char popt[4] = {' ', ' ', ' ', ' '};
        int n = 0, ninc = 0;
        int c[6] = {};
        double x = 0.0, y = 0.0, z = 0.0, t = 0.0;
        io::read(job.deck, "(2(A1,I4),5I5,3F10.0,I5,F10.0)", io::Chars{cyl, 4}, n, io::Chars{popt, 4}, c[0],
                 std::span<int>(c + 1, 5), x, y, z, ninc, t);
        io::write(job.report, "(1X,A1,I4,A1,I3,5I5,3F13.3,I5,F13.3)", io::CText{cyl, 4}, n, io::CText{popt, 4},
                  c[0], std::span<const int>(c + 1, 5), x, y, z, ninc, t);
        if (n < 1 || n > nnode)
            deck_error(job, "NODE NUMBER " + std::to_string(n) + " ON THE NODAL POINT CARD AT LINE " +
                                std::to_string(job.deck.line_number()) + " IS OUTSIDE 1 TO " + std::to_string(nnode));
        if (n == 1) option = popt[0];
        const std::size_t un = static_cast<std::size_t>(n);
        if (given[un] && ++twice <= kNotes) {
            const std::string before = card_line[un] != 0 ? "the card at line " + std::to_string(card_line[un])
                                                           : "a generation";
            io::write(job.console,
                      "(1X,'elsa: note: node ',A,' is given twice, by ',A,' and by the card at line ',A,"
                      "'; the last card holds')",
                      std::string_view(std::to_string(n)), std::string_view(before),
                      std::string_view(std::to_string(job.deck.line_number())));
        }
        card_line[un] = job.deck.line_number();

        for (int k = 0; k < 6; ++k) code(n, k) = c[k];
        if (cyl[0] == 'C') {
            const double a = z * (std::atan(1.0) / 45.0);
            zc[n - 1] = x * std::cos(a);
            xc[n - 1] = x * std::sin(a);
        } else {
            xc[n - 1] = x;
            zc[n - 1] = z;
        }
        yc[n - 1] = y;
        tc[n - 1] = t;
        given[static_cast<std::size_t>(n)] = 1;

        if (last != 0) {
            // Negative codes carry forward to the next card's node where it gives 0.
            for (int k = 0; k < 6; ++k)
                if (code(n, k) == 0 && code(last, k) < 0) code(n, k) = code(last, k);
            if (ninc != 0) {
                const int num = (n - last) / ninc;
                if (num - 1 >= 1) {
                    const double dx = (xc[n - 1] - xc[last - 1]) / num;
                    const double dy = (yc[n - 1] - yc[last - 1]) / num;
                    const double dz = (zc[n - 1] - zc[last - 1]) / num;
                    const double dt = (tc[n - 1] - tc[last - 1]) / num;
                    int kn = last;
                    for (int g = 1; g <= num - 1; ++g) {
                        const int kk = kn;
                        kn += ninc;
                        xc[kn - 1] = xc[kk - 1] + dx;
                        yc[kn - 1] = yc[kk - 1] + dy;
                        zc[kn - 1] = zc[kk - 1] + dz;
                        tc[kn - 1] = tc[kk - 1] + dt;
                        for (int k = 0; k < 6; ++k) {
                            code(kn, k) = code(kk, k);
                            // Master-node codes move on with the nodes.
                            if (code(kn, k) > 1) code(kn, k) = code(kk, k) + ninc;
                        }
                        given[static_cast<std::size_t>(kn)] = 1;
                    }
                }
            }
        }
        last = n;
        if (n == nnode) break;
    }

    if (twice > kNotes)
        io::write(job.console, "(1X,'elsa: note: ',A,' more nodes given twice')",
                  std::string_view(std::to_string(twice - kNotes)));

    // A node that no card and no generation reaches stays at the origin with
    // free degrees of freedom; that is almost always a gap in the deck. The
    // warning goes to the console: the report's node tables stay as they are.
    int missing = 0, first_missing = 0;
    for (int n = 1; n <= nnode; ++n)
        if (!given[static_cast<std::size_t>(n)] && missing++ == 0) first_missing = n;
    if (missing > 0)
        io::write(job.console,
                  "(1X,'** WARNING.',I6,' NODAL POINT(S) GIVEN BY NO CARD AND NO GENERATION, THE FIRST IS NODE',I6,"
                  "/,1X,'            (TAKEN AT THE ORIGIN WITH ZERO CODES AND TEMPERATURE)')",
                  missing, first_missing);

    const bool print_generated = option != 'A' && option != 'C';
    const bool print_equations = option != 'B' && option != 'C';
    if (print_generated) {
        io::write(job.report, "(/,/,' GENERATED NODAL DATA')");
        io::write(job.report, kHeading);
        for (int n = 1; n <= nnode; ++n) {
            io::write(job.report, "(I5,6I5,4F13.3)", n, code(n, 0), code(n, 1), code(n, 2), code(n, 3), code(n, 4),
                      code(n, 5), xc[n - 1], yc[n - 1], zc[n - 1], tc[n - 1]);
            io::write(job.qel, "(I5,3F13.3)", n, xc[n - 1], yc[n - 1], zc[n - 1]);
        }
    }

    // Equations node by node (in node number order unless an order is
    // given), X, Y, Z, XX, YY, ZZ within a node.
    int neqn = 0;
    const bool ordered = node_order.size() == static_cast<std::size_t>(nnode);
    for (int i = 1; i <= nnode; ++i) {
        const int n = ordered ? node_order[static_cast<std::size_t>(i - 1)] : i;
        for (int k = 0; k < 6; ++k) {
            const int a = std::abs(code(n, k));
            if (a == 0)
                code(n, k) = ++neqn;
            else if (a == 1)
                code(n, k) = 0;
            else
                code(n, k) = -a;
        }
    }

    if (print_equations) {
        std::vector<int> table(static_cast<std::size_t>(nnode) * 7);
        for (int n = 1; n <= nnode; ++n) {
            int* row = &table[static_cast<std::size_t>(n - 1) * 7];
            row[0] = n;
            for (int k = 0; k < 6; ++k) row[k + 1] = code(n, k);
        }
        io::write(job.report, "(/,/,' EQUATION NUMBERS',/,'    N    X    Y    Z   XX   YY   ZZ',/,(7I5))", table);
    }

    const std::size_t nn = static_cast<std::size_t>(nnode);
    const std::span<const int> ideq_all(ideq, nn * 6);
    if (job.ctl.modex == 0) {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        u8.rewind();
        u8.write({ideq_all});
    } else {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        std::vector<int> by_node(nn * 6);
        for (int n = 1; n <= nnode; ++n)
            for (int k = 0; k < 6; ++k) by_node[static_cast<std::size_t>(n - 1) * 6 + k] = code(n, k);
        u8.write({std::span<const int>(by_node)});
        u8.write({std::span<const double>(xc, nn)});
        u8.write({std::span<const double>(yc, nn)});
        u8.write({std::span<const double>(zc, nn)});
        u8.write({std::span<const double>(tc, nn)});
        u8.endfile();
        io::ScratchUnit& u2 = job.unit(io::kUnitElements);
        u2.rewind();
        u2.write({ideq_all});
    }
    return neqn;
}

}  // namespace elsa
