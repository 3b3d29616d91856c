// Nodal loads and masses: cards in increasing node order, sorted into equation
// order and written one record per equation block on unit 3. The equations
// need not follow the node order (a renumbered model): every block is filled
// before the blocks are written.
#include <algorithm>
#include <string>
#include <vector>

#include "model/model.h"

namespace elsa {

void loads(Job& job, const int* ideq, double* rblk, double* rnode, double* xmblk, int nnode, int neqblk,
           int nlcase) {
    const bool exec = job.ctl.modex == 0;
    const std::size_t nb = static_cast<std::size_t>(neqblk);
    const std::size_t nl = static_cast<std::size_t>(nlcase);
    io::ScratchUnit& u3 = job.unit(io::kUnitLoads);
    u3.rewind();
    const std::size_t nrec = static_cast<std::size_t>(std::max(job.eq.neqn, 0)) / std::max<std::size_t>(nb, 1) + 1;
    std::vector<double> all_r, all_m;
    if (exec) {
        all_r.assign(nrec * nb * nl, 0.0);
        all_m.assign(nrec * nb, 0.0);
    }
    io::write(job.report,
              "(' N O D A L   L O A D S   (S T A T I C)   O R   ','M A S S E S   (D Y N A M I C)',/,/,/,3X,'NODE',"
              "3X,'LOAD',2(9X,'X-AXIS',9X,'Y-AXIS',9X,'Z-AXIS'),/,' NUMBER',3X,'CASE',3(10X,'FORCE'),3(9X,'MOMENT'),/,"
              "1X)");
    auto write_blocks = [&] {
        for (std::size_t b = 0; b < nrec; ++b) {
            std::copy_n(all_r.begin() + static_cast<std::ptrdiff_t>(b * nb * nl), nb * nl, rblk);
            std::copy_n(all_m.begin() + static_cast<std::ptrdiff_t>(b * nb), nb, xmblk);
            u3.write({std::span<const double>(rblk, nb * nl), std::span<const double>(xmblk, nb)});
        }
    };

    int n = 0, l = 0;
    double v[6] = {};
    int prev = 0;  // node of the last card applied
    auto next_card = [&] {
        io::read(job.deck, "(2I5,7F10.4)", n, l, std::span<double>(v, 6));
        if (n == 0) return;
        io::write(job.report, "(2(3X,I4),6E15.5)", n, l, std::span<const double>(v, 6));
        const auto where = [&] { return " ON THE NODAL LOAD CARD AT LINE " + std::to_string(job.deck.line_number()); };
        if (n < 0 || n > nnode)
            deck_error(job, "NODE NUMBER " + std::to_string(n) + where() + " IS OUTSIDE 1 TO " + std::to_string(nnode));
        if (n < prev)
            deck_error(job, "NODE " + std::to_string(n) + where() + " FOLLOWS NODE " + std::to_string(prev) +
                                ": NODAL LOAD CARDS MUST BE IN INCREASING NODE ORDER");
        if (l > nlcase)
            deck_error(job, "LOAD CASE " + std::to_string(l) + where() + " IS ABOVE THE NUMBER OF LOAD CASES (" +
                                std::to_string(nlcase) + ")");
        prev = n;
    };

    // A load or mass on a degree of freedom without an equation (fixed, or
    // tied to a master node) has no effect; the console says so for the first
    // few, then counts the rest.
    static constexpr const char* kDirection[6] = {"X FORCE", "Y FORCE", "Z FORCE", "X MOMENT", "Y MOMENT", "Z MOMENT"};
    constexpr int kNotes = 5;
    int lost = 0;
    std::vector<long> line_of(nl + 1, 0);  // card line of the node's mass (0) and of each load case
    auto note_lost = [&](int node, int k, int lcase, double value) {
        if (value == 0.0 || ++lost > kNotes) return;
        const std::string what = lcase < 1 ? "the mass" : "the load of load case " + std::to_string(lcase);
        io::write(job.console, "(1X,'elsa: note: ',A,' on node ',A,', ',A,' (card at line ',A,') is on a fixed "
                               "degree of freedom (no equation) and has no effect')",
                  std::string_view(what), std::string_view(std::to_string(node)), std::string_view(kDirection[k]),
                  std::string_view(std::to_string(line_of[static_cast<std::size_t>(std::max(lcase, 0))])));
    };

    double mnode[6];
    for (int c = 1; c <= nnode; ++c) {
        std::fill(mnode, mnode + 6, 0.0);
        std::fill(rnode, rnode + 6 * nl, 0.0);
        if (c == 1) next_card();
        while (n == c) {
            if (l < 1)
                std::copy(v, v + 6, mnode);
            else
                std::copy(v, v + 6, rnode + 6 * static_cast<std::size_t>(l - 1));
            // The support reactions take the loads as given, on held degrees of freedom too.
            if (job.reactions.active && l >= 1)
                std::copy(v, v + 6,
                          job.reactions.nodal.begin() +
                              static_cast<std::ptrdiff_t>(6 * ((c - 1) * nl + static_cast<std::size_t>(l - 1))));
            line_of[static_cast<std::size_t>(std::max(l, 0))] = job.deck.line_number();
            next_card();
        }
        if (!exec) continue;
        for (int k = 0; k < 6; ++k) {
            const int ii = ideq[static_cast<std::size_t>(k) * nnode + (c - 1)];
            if (ii <= 0) {
                note_lost(c, k, 0, mnode[k]);
                for (std::size_t lc = 0; lc < nl; ++lc) note_lost(c, k, static_cast<int>(lc) + 1, rnode[lc * 6 + k]);
                continue;
            }
            const std::size_t q = static_cast<std::size_t>(ii - 1);
            const std::size_t b = q / nb, r = q % nb;
            for (std::size_t lc = 0; lc < nl; ++lc) all_r[b * nb * nl + lc * nb + r] = rnode[lc * 6 + k];
            all_m[b * nb + r] = mnode[k];
        }
    }
    // Every node is processed now, so the card left pending is the blank end card.
    if (exec) write_blocks();
    if (lost > kNotes)
        io::write(job.console, "(1X,'elsa: note: ',A,' more loads or masses on fixed degrees of freedom')",
                  std::string_view(std::to_string(lost - kNotes)));
}

}  // namespace elsa
