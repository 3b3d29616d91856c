/*
 * Writes a modal solution known in closed form onto fresh scratch units, then runs a deck through
 * the problem loop and returns what it printed. run_on_modes builds the units and catches the
 * run's stop status, history_rows pulls numeric history tables out of a captured report, and
 * two_dof supplies a two-mass model for them.
 */
#include "modal_model.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "elements/records.h"
#include "run/eigen_header.h"

namespace elsa::test {

ModalRun run_on_modes(const ModalModel& m, const std::string& deck) {
    TempDir dir;
    Job job(200000);
    job.units.open_all(dir.str());
    job.report.capture(true);
    job.qel.capture(true);
    job.dyn.files_dir = dir.str();
    const int neqn = static_cast<int>(m.mass.size());
    const int nfreq = static_cast<int>(m.omega.size());
    const int neqblk = m.neqblk > 0 ? m.neqblk : neqn;
    // Ceiling division: neqn 5 with neqblk 2 gives 4 / 2 + 1 = 3 blocks, the last holding one
    // equation and a zero pad.
    const int nblks = (neqn - 1) / neqblk + 1;
    job.unit(8).write({std::span<const int>(m.ideq)});
    std::vector<double> blk;
    for (int b = 0; b < nblks; ++b) {
        blk.assign(static_cast<std::size_t>(neqblk), 0.0);
        for (int i = 0; i < neqblk && b * neqblk + i < neqn; ++i)
            blk[static_cast<std::size_t>(i)] = m.mass[static_cast<std::size_t>(b * neqblk + i)];
        job.unit(9).write({std::span<const double>(blk)});
    }
    EigenHeader head;
    head.neqn = neqn;
    head.nblks = nblks;
    head.neqblk = neqblk;
    head.mhband = 1;
    head.nfreq = nfreq;
    // Periods are T = 2 pi / omega; omega 0.618034 gives about 10.166.
    for (double w : m.omega) head.tper.push_back(2.0 * M_PI / w);
    head.write(job.unit(2));
    job.unit(7).write({std::span<const double>(m.omega)});
    // Mode-shape blocks go out from the last block to the first, each cut as (NEQBLK, NFREQ) by
    // columns from phi's (NEQN, NFREQ) columns.
    for (int b = nblks - 1; b >= 0; --b) {
        blk.assign(static_cast<std::size_t>(neqblk) * static_cast<std::size_t>(nfreq), 0.0);
        for (int f = 0; f < nfreq; ++f)
            for (int i = 0; i < neqblk && b * neqblk + i < neqn; ++i)
                blk[static_cast<std::size_t>(i + f * neqblk)] = m.phi[static_cast<std::size_t>(b * neqblk + i + f * neqn)];
        job.unit(7).write({std::span<const double>(blk)});
    }
    if (!m.elements.empty()) {
        // Entries after the first two start at zero; only the type, the count and the last two
        // words are set.
        int kg[14] = {m.element_type, static_cast<int>(m.elements.size())};
        kg[12] = m.kgroup13;
        kg[13] = m.kgroup14;
        job.unit(1).write({std::span<const int>(kg, 14)});
        for (const SpringRecord& e : m.elements) {
            const int ndofe = static_cast<int>(e.leq.size());
            // The stress loads are zero, so the stresses come from the displacements alone.
            std::vector<double> strld(static_cast<std::size_t>(e.nstr) * 4, 0.0);
            StressRecord::write(job.unit(1), e.leq, linalg::ConstMatView(e.strmat.data(), e.nstr, ndofe),
                                linalg::ConstMatView(strld.data(), e.nstr, 4));
        }
    }
    job.eigen.modes_saved = true;
    job.eq.neqn = neqn;
    job.deck = io::InUnit::from_text(deck);
    ModalRun r;
    try {
        try {
            while (run_problem(job)) {
            }
        } catch (const io::DeckEnd&) {
            deck_error(job, "DECK ENDS");
        }
    } catch (const RunStop& s) {
        r.status = s.status;
    }
    // The stations file is closed before it is read, so its buffered output reaches the disk.
    if (job.dyn.stations) {
        std::fclose(job.dyn.stations);
        job.dyn.stations = nullptr;
    }
    if (std::filesystem::exists(dir / "stations.txt")) r.stations = read_file(dir / "stations.txt");
    r.report = job.report.captured();
    r.qel = job.qel.captured();
    job.units.close_all();
    return r;
}

std::vector<std::vector<double>> history_rows(const std::string& report, int nth) {
    std::vector<std::vector<double>> rows;
    const auto lines = lines_of(report);
    int seen = 0;
    std::size_t i = 0;
    for (; i < lines.size(); ++i)
        if (lines[i].find("        TIME  ") == 0 && ++seen == nth) break;
    for (++i; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        if (s.find("MAXIMUM ABSOLUTE") != std::string::npos) break;
        // Blank and short label lines are skipped; the time takes columns 0 to 11, then each value
        // a 12-column field from column 14.
        if (s.size() < 26) continue;
        std::vector<double> row{std::stod(s.substr(0, 12))};
        for (std::size_t p = 14; p + 12 <= s.size(); p += 12) row.push_back(std::stod(s.substr(p, 12)));
        rows.push_back(row);
    }
    return rows;
}

ModalModel two_dof() {
    ModalModel m;
    m.nnode = 2;
    m.ideq = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.mass = {1.0, 1.0};
    // Eigenvalues of K = [[2, -1], [-1, 1]] with unit masses: 0.381966 and 2.618034.
    const double l1 = (3.0 - std::sqrt(5.0)) / 2.0, l2 = (3.0 + std::sqrt(5.0)) / 2.0;
    m.omega = {std::sqrt(l1), std::sqrt(l2)};
    for (double l : {l1, l2}) {
        // From the first row, x2 = (2 - l) x1; for l1 this is (1, 1.618034) over 1.902113, giving
        // (0.525731, 0.850651).
        const double n = std::sqrt(1.0 + (2.0 - l) * (2.0 - l));
        m.phi.push_back(1.0 / n);
        m.phi.push_back((2.0 - l) / n);
    }
    m.neqblk = 1;
    // Spring 1 gives stress u1, spring 2 gives u2 - u1; the second stress of each is zero.
    m.elements = {{{1}, {1.0, 0.0}, 2}, {{1, 2}, {-1.0, 0.0, 1.0, 0.0}, 2}};
    return m;
}

}  // namespace elsa::test
