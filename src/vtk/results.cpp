/*
 * Gathers what the analysis phases pass in and turns it into viewer grids and files. Nodes and
 * polyline inner points share one coordinate list, nodes first, so the node count is the point
 * count minus the inner points. Cells are added group by group, and a stress finds its cell
 * through its group's first cell. Steps are kept by kind and number until write() makes one .vtu
 * per step and the run's .pvd, while history files are written as each output time arrives. The
 * first refused or failed file sets error_, which write() hands back and clears.
 */
#include "vtk/results.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace elsa::vtk {

namespace {

// Fills a stress column until values arrive, so cells of other groups, or elements without that
// stress, read as missing.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The spectrum tag carries no number because write() emits only one spectrum vector, the
// combination; every other kind falls to the default and is tagged lc with its number.
std::string step_tag(StepKind kind, int number) {
    switch (kind) {
        case StepKind::mode: return "mode" + std::to_string(number);
        case StepKind::spectrum: return "spectrum";
        default: return "lc" + std::to_string(number);
    }
}

// Collections list files by name alone: the .pvd and every .vtu share the base_ prefix and so sit
// in one directory.
std::string file_part(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Results::enable(std::string base) {
    enabled_ = true;
    base_ = std::move(base);
}

void Results::begin_problem(bool keep_model) {
    if (!enabled_) return;
    // Counted even when the model is kept, so each problem's files get their own _p number;
    // collection_ is not cleared, so the run's .pvd keeps listing earlier problems.
    ++problem_;
    steps_.clear();
    stress_group_ = 0;
    history_ = History{};
    // A kept model keeps nodes, inner points, cells and groups, so element positions and stress
    // columns still match.
    if (keep_model) return;
    xyz_.clear();
    inner_.clear();
    cells_ = Grid{};
    cell_type_.clear();
    cell_group_.clear();
    cell_element_.clear();
    groups_.clear();
    stress_names_.clear();
    steps_.clear();
    stress_group_ = 0;
}

void Results::set_nodes(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    if (!enabled_) return;
    // Inner points follow the nodes in xyz_; resizing drops them along with their records, so
    // nnode() becomes x.size(). y and z must be at least as long as x.
    inner_.clear();
    xyz_.resize(3 * x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        xyz_[3 * n] = x[n];
        xyz_[3 * n + 1] = y[n];
        xyz_[3 * n + 2] = z[n];
    }
}

void Results::begin_group(int type, int cell_type, std::span<const std::string_view> stress_names) {
    if (!enabled_) return;
    Group g;
    g.type = type;
    g.cell_type = cell_type;
    // Index of the group's first cell in the whole grid; add_stresses adds the element position m,
    // minus one, to it.
    g.first_cell = static_cast<std::int64_t>(cell_type_.size());
    // Names are shared across groups and a repeated name reuses its column. Example: stress_names_
    // {A, B} and a group naming {B, C} give stress_column {1, 2} and stress_names_ {A, B, C}.
    for (std::string_view name : stress_names) {
        auto it = std::find(stress_names_.begin(), stress_names_.end(), name);
        if (it == stress_names_.end()) it = stress_names_.insert(stress_names_.end(), std::string(name));
        g.stress_column.push_back(static_cast<int>(it - stress_names_.begin()));
    }
    groups_.push_back(std::move(g));
}

void Results::add_cell(int element, std::span<const int> nodes, int cell_type) {
    // A cell before any begin_group has no group to count into and is dropped.
    if (!enabled_ || groups_.empty()) return;
    Group& g = groups_.back();
    std::vector<std::int64_t> ids(nodes.begin(), nodes.end());
    // Node numbers arrive 1-based, while the grid's connectivity is 0-based.
    for (std::int64_t& id : ids) --id;
    cells_.add_cell(cell_type != 0 ? cell_type : g.cell_type, ids);
    // ELEMENT TYPE stores the group's element type, not the VTK cell code; GROUP stores the
    // 1-based group number, which equals groups_.size() once the group is in.
    cell_type_.push_back(g.type);
    cell_group_.push_back(static_cast<std::int32_t>(groups_.size()));
    cell_element_.push_back(element);
    // The position count that add_stresses checks m against.
    ++g.ncells;
}

void Results::add_polyline(int element, int i, int j, std::span<const double> inner,
                           std::span<const double> fraction) {
    if (!enabled_ || groups_.empty()) return;
    // Coordinates or fractions beyond the shorter of the two are ignored.
    const std::size_t n = std::min(inner.size() / 3, fraction.size());
    std::vector<int> ids;
    ids.push_back(i);
    for (std::size_t k = 0; k < n; ++k) {
        // Example: with 10 nodes and no inner points yet, the first inner point makes xyz_ 33
        // long, so it is numbered 11 below and becomes index 10 once add_cell subtracts one.
        xyz_.insert(xyz_.end(), inner.begin() + static_cast<std::ptrdiff_t>(3 * k),
                    inner.begin() + static_cast<std::ptrdiff_t>(3 * k + 3));
        // End nodes are stored 0-based because grid() indexes the nodal vectors with them.
        inner_.push_back({i - 1, j - 1, fraction[k]});
        // Point numbers as add_cell takes them: 1-based.
        ids.push_back(static_cast<int>(xyz_.size() / 3));
    }
    ids.push_back(j);
    // With no inner points the element is a plain two-point line from i to j.
    add_cell(element, ids, n == 0 ? kLine : kPolyLine);
}

// Not gated by enable(); add_stresses ignores any group outside 1..groups_.size().
void Results::stress_group(int group) { stress_group_ = group; }

Results::Step& Results::step(StepKind kind, int number) {
    // operator[] creates the step on first use. The map orders by kind, then number, which is the
    // order write() emits: load cases, modes, then spectrum.
    Step& s = steps_[{static_cast<int>(kind), number}];
    // An empty nodal vector marks a new step. It is sized to the node count of that moment, so
    // nodes must be set first, and add_vector's bounds check uses that size.
    if (s.nodal.empty()) {
        s.kind = kind;
        s.number = number;
        s.nodal.assign(nnode() * 6, 0.0);
    }
    return s;
}

void Results::add_stresses(int m, int lcase, std::span<const double> sigma, StepKind kind) {
    if (!enabled_ || stress_group_ < 1 || stress_group_ > static_cast<int>(groups_.size())) return;
    const Group& g = groups_[static_cast<std::size_t>(stress_group_ - 1)];
    if (m < 1 || m > g.ncells) return;
    Step& s = step(kind, lcase);
    // Later groups may have added names since the step was made.
    s.stress.resize(stress_names_.size());
    // Example: a group whose first cell is 40 puts element m = 3 in cell 42.
    const std::size_t cell = static_cast<std::size_t>(g.first_cell + m - 1);
    const std::size_t n = std::min(sigma.size(), g.stress_column.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(sigma[i])) continue;
        std::vector<double>& col = s.stress[static_cast<std::size_t>(g.stress_column[i])];
        // A column is NaN for every cell until its first value, sized to the cells known at that
        // moment.
        if (col.empty()) col.assign(cell_type_.size(), kNone);
        col[cell] = sigma[i];
    }
}

void Results::add_vector(StepKind kind, int number, int node, std::span<const double> d) {
    if (!enabled_) return;
    Step& s = step(kind, number);
    // node < 1 is rejected before at is used; d must hold at least six values.
    const std::size_t at = 6 * static_cast<std::size_t>(node - 1);
    if (node < 1 || at + 6 > s.nodal.size()) return;
    std::copy_n(d.begin(), 6, s.nodal.begin() + static_cast<std::ptrdiff_t>(at));
}

void Results::add_reaction(int lcase, int node, std::span<const double> r) {
    if (!enabled_) return;
    Step& s = step(StepKind::load_case, lcase);
    // Zero-filled to the nodal size on first use, so nodes without supports report zero reactions.
    if (s.reaction.empty()) s.reaction.assign(s.nodal.size(), 0.0);
    const std::size_t at = 6 * static_cast<std::size_t>(node - 1);
    if (node < 1 || at + 6 > s.reaction.size()) return;
    std::copy_n(r.begin(), 6, s.reaction.begin() + static_cast<std::ptrdiff_t>(at));
}

void Results::set_mode(int number, double frequency, double period) {
    if (!enabled_) return;
    Step& s = step(StepKind::mode, number);
    s.has_mode = true;
    s.frequency = frequency;
    s.period = period;
}

Grid Results::grid(const Step* st) const {
    // Every grid copies the shared model; only the per-step arrays differ between files.
    Grid g = cells_;
    g.points = xyz_;
    g.cell_ints = {{"ELEMENT TYPE", cell_type_}, {"GROUP", cell_group_}, {"ELEMENT", cell_element_}};
    if (st == nullptr) return g;
    const std::size_t nn = nnode(), np = xyz_.size() / 3;
    RealArray disp{"DISPLACEMENT", 3, std::vector<double>(3 * np)};
    RealArray rot{"ROTATION", 3, std::vector<double>(3 * np)};
    const auto at = [&](std::size_t n, std::size_t c) { return st->nodal[6 * n + c]; };
    // Points past the node count are inner points, interpolated from their two end nodes. Example:
    // s = 0.25 with UX 4 at a and 8 at b gives 0.75 × 4 + 0.25 × 8 = 5.
    for (std::size_t n = 0; n < np; ++n)
        for (std::size_t c = 0; c < 3; ++c) {
            double u = 0.0, r = 0.0;
            if (n < nn) {
                u = at(n, c);
                r = at(n, 3 + c);
            } else {
                const InnerPoint& p = inner_[n - nn];
                const auto a = static_cast<std::size_t>(p.a), b = static_cast<std::size_t>(p.b);
                u = (1.0 - p.s) * at(a, c) + p.s * at(b, c);
                r = (1.0 - p.s) * at(a, 3 + c) + p.s * at(b, 3 + c);
            }
            disp.values[3 * n + c] = u;
            rot.values[3 * n + c] = r;
        }
    g.point_reals = {std::move(disp), std::move(rot)};
    if (!st->reaction.empty()) {
        // Reactions act at the nodes only: the inner points of a bend carry none.
        RealArray force{"REACTION", 3, std::vector<double>(3 * np)};
        RealArray moment{"REACTION MOMENT", 3, std::vector<double>(3 * np)};
        for (std::size_t n = 0; n < nn; ++n)
            for (std::size_t c = 0; c < 3; ++c) {
                force.values[3 * n + c] = st->reaction[6 * n + c];
                moment.values[3 * n + c] = st->reaction[6 * n + 3 + c];
            }
        g.point_reals.push_back(std::move(force));
        g.point_reals.push_back(std::move(moment));
    }
    // Only stress columns that received a value in this step become cell arrays.
    for (std::size_t k = 0; k < st->stress.size(); ++k)
        if (!st->stress[k].empty()) g.cell_reals.push_back({stress_names_[k], 1, st->stress[k]});
    // The combination is the vector after the modal maxima, so number − 1 is the count of modes:
    // vector 6 means 5 modes. History steps get their time data from add_history.
    if (st->kind == StepKind::spectrum)
        g.field_ints.push_back({"MODES COMBINED", {st->number - 1}});
    else if (st->kind != StepKind::history)
        g.field_ints.push_back({st->kind == StepKind::load_case ? "LOAD CASE" : "MODE", {st->number}});
    if (st->has_mode) g.field_reals = {{"FREQUENCY", 1, {st->frequency}}, {"PERIOD", 1, {st->period}}};
    return g;
}

bool Results::refused(const std::string& path) {
    if (!forbidden_ || !forbidden_(path)) return false;
    // Only the first error is kept, as write() reports just one.
    if (error_.empty()) error_ = "the viewer file " + path + " would overwrite the input deck or the report; it is not written";
    return true;
}

bool Results::put_file(const std::string& path, const Grid& g) {
    if (refused(path)) return false;
    std::ofstream f(path, std::ios::binary);
    write_vtu(f, g);
    f.close();
    // Checked after close, so a failure to open, write or flush all land here.
    if (!f) {
        if (error_.empty()) error_ = "the viewer file " + path + " cannot be written";
        return false;
    }
    return true;
}

void Results::begin_history(std::span<const int> ideq, int nouts) {
    if (!enabled_) return;
    history_ = History{};
    history_.active = true;
    history_.ideq.assign(ideq.begin(), ideq.end());
    history_.nouts = std::max(nouts, 0);
    // Ceiling of nouts over kMaxHistoryFiles, at least 1. Example: 2500 output times give stride
    // 3, so outputs 3, 6, ..., 2499 are written: 833 files.
    history_.stride = std::max(1, (history_.nouts + kMaxHistoryFiles - 1) / kMaxHistoryFiles);
}

void Results::add_history(double time, std::span<const double> u) {
    // After any file error the history stops writing, so one failure is not repeated at every
    // output time.
    if (!enabled_ || !history_.active || !error_.empty()) return;
    // count runs over every output time; only multiples of the stride are written, and k names
    // both the file and OUTPUT TIME.
    const int k = ++history_.count;
    if (k % history_.stride != 0) return;
    Step st;
    st.kind = StepKind::history;
    st.number = k;
    const std::size_t nn = nnode();
    st.nodal.assign(6 * nn, 0.0);
    // Node n's direction d sits at ideq[d × nn + n]; a short ideq leaves every displacement zero,
    // and equation numbers outside u are skipped.
    if (history_.ideq.size() >= 6 * nn)
        for (std::size_t d = 0; d < 6; ++d)
            for (std::size_t n = 0; n < nn; ++n) {
                const int e = history_.ideq[d * nn + n];
                if (e >= 1 && static_cast<std::size_t>(e) <= u.size())
                    st.nodal[6 * n + d] = u[static_cast<std::size_t>(e - 1)];
            }
    Grid g = grid(&st);
    g.field_ints.insert(g.field_ints.begin(), IntArray{"PROBLEM", {problem_}});
    g.field_ints.push_back({"OUTPUT TIME", {k}});
    g.field_reals.push_back({"TIME", 1, {time}});
    const std::string path = base_ + "_p" + std::to_string(problem_) + "_history" + std::to_string(k) + ".vtu";
    if (!put_file(path, g)) return;
    if (history_.written++ == 0) history_.first = path;
    history_.last = path;
    // The history collection steps by time, unlike the run's collection.
    history_.entries.push_back({time, file_part(path)});
}

bool Results::write_history_collection(std::vector<std::string>& lines) {
    const History& h = history_;
    // A problem without a history has nothing to write, which counts as success.
    if (!h.active) return true;
    const std::string pvd = base_ + "_p" + std::to_string(problem_) + "_history.pvd";
    if (refused(pvd)) return false;
    std::ofstream f(pvd, std::ios::binary);
    write_pvd(f, h.entries);
    f.close();
    if (!f) {
        error_ = "the viewer file " + pvd + " cannot be written";
        return false;
    }
    std::string line = "VIEWER FILE: " + pvd + ", THE DISPLACEMENT HISTORY";
    // Example: 833 files give IN 833 FILES with the first and last paths; a single file names only
    // itself.
    if (h.written > 0)
        line += " IN " + std::to_string(h.written) + " FILES, " + h.first + (h.written > 1 ? " TO " + h.last : "");
    lines.push_back(line);
    if (h.stride > 1)
        lines.push_back("*** NOTE    THE VIEWER FILES HOLD ONE OUTPUT TIME IN " + std::to_string(h.stride) + ", " +
                        std::to_string(h.written) + " OF THE " + std::to_string(h.nouts) + " (AT MOST " +
                        std::to_string(kMaxHistoryFiles) + " FILES PER HISTORY)");
    return true;
}

std::vector<std::string> Results::write(std::string& error) {
    const int problem = problem_;
    std::vector<std::string> lines;
    if (!enabled_) return lines;
    const std::string stem = base_ + "_p" + std::to_string(problem);
    // Each written file joins the run-wide collection with step value 1, 2, 3, ... in write order,
    // so the .pvd pages through the files of every problem so far.
    auto put = [&](const std::string& path, const Step* st) {
        Grid g = grid(st);
        g.field_ints.insert(g.field_ints.begin(), IntArray{"PROBLEM", {problem}});
        if (!put_file(path, g)) return false;
        lines.push_back("VIEWER FILE: " + path);
        collection_.push_back({static_cast<double>(collection_.size() + 1), file_part(path)});
        return true;
    };
    // The spectrum vectors: the modal maxima are the mode shapes scaled, so
    // only their combination (the last vector) is written.
    int combination = 0;
    for (const auto& [key, st] : steps_)
        if (st.kind == StepKind::spectrum) combination = std::max(combination, st.number);
    bool any = false;
    for (const auto& [key, st] : steps_) {
        if (st.kind == StepKind::spectrum && st.number != combination) continue;
        any = true;
        // Stops at the first failed file, for which put_file has set error_.
        if (!put(stem + "_" + step_tag(st.kind, st.number) + ".vtu", &st)) break;
    }
    // A problem without steps still gets its model, as stem.vtu.
    if (!any && error_.empty()) put(stem + ".vtu", nullptr);
    // The history collection goes first, so its console lines come before the run .pvd line; the
    // run .pvd is rewritten whole with every entry so far.
    if (error_.empty() && write_history_collection(lines)) {
        const std::string pvd = base_ + ".pvd";
        if (!refused(pvd)) {
            std::ofstream f(pvd, std::ios::binary);
            write_pvd(f, collection_);
            f.close();
            if (!f) error_ = "the viewer file " + pvd + " cannot be written";
            else lines.push_back("VIEWER FILE: " + pvd);
        }
    }
    // Resetting makes a later call skip the finished history collection.
    history_ = History{};
    // On error the console lines are dropped and error_ is cleared, so the next problem starts
    // without it.
    if (!error_.empty()) {
        error = error_;
        error_.clear();
        return {};
    }
    return lines;
}

}  // namespace elsa::vtk
