#include "vtk/results.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace elsa::vtk {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::string step_tag(StepKind kind, int number) {
    switch (kind) {
        case StepKind::mode: return "mode" + std::to_string(number);
        case StepKind::spectrum: return "spectrum" + std::to_string(number);
        default: return "lc" + std::to_string(number);
    }
}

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
    ++problem_;
    steps_.clear();
    stress_group_ = 0;
    if (keep_model) return;
    xyz_.clear();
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
    g.first_cell = static_cast<std::int64_t>(cell_type_.size());
    for (std::string_view name : stress_names) {
        auto it = std::find(stress_names_.begin(), stress_names_.end(), name);
        if (it == stress_names_.end()) it = stress_names_.insert(stress_names_.end(), std::string(name));
        g.stress_column.push_back(static_cast<int>(it - stress_names_.begin()));
    }
    groups_.push_back(std::move(g));
}

void Results::add_cell(int element, std::span<const int> nodes, int cell_type) {
    if (!enabled_ || groups_.empty()) return;
    Group& g = groups_.back();
    std::vector<std::int64_t> ids(nodes.begin(), nodes.end());
    for (std::int64_t& id : ids) --id;
    cells_.add_cell(cell_type != 0 ? cell_type : g.cell_type, ids);
    cell_type_.push_back(g.type);
    cell_group_.push_back(static_cast<std::int32_t>(groups_.size()));
    cell_element_.push_back(element);
    ++g.ncells;
}

void Results::stress_group(int group) { stress_group_ = group; }

Results::Step& Results::step(StepKind kind, int number) {
    Step& s = steps_[{static_cast<int>(kind), number}];
    if (s.nodal.empty()) {
        s.kind = kind;
        s.number = number;
        s.nodal.assign(xyz_.size() * 2, 0.0);
    }
    return s;
}

void Results::add_stresses(int m, int lcase, std::span<const double> sigma) {
    if (!enabled_ || stress_group_ < 1 || stress_group_ > static_cast<int>(groups_.size())) return;
    const Group& g = groups_[static_cast<std::size_t>(stress_group_ - 1)];
    if (m < 1 || m > g.ncells) return;
    Step& s = step(StepKind::load_case, lcase);
    s.stress.resize(stress_names_.size());
    const std::size_t cell = static_cast<std::size_t>(g.first_cell + m - 1);
    const std::size_t n = std::min(sigma.size(), g.stress_column.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double>& col = s.stress[static_cast<std::size_t>(g.stress_column[i])];
        if (col.empty()) col.assign(cell_type_.size(), kNone);
        col[cell] = sigma[i];
    }
}

void Results::add_vector(StepKind kind, int number, int node, std::span<const double> d) {
    if (!enabled_) return;
    Step& s = step(kind, number);
    const std::size_t at = 6 * static_cast<std::size_t>(node - 1);
    if (node < 1 || at + 6 > s.nodal.size()) return;
    std::copy_n(d.begin(), 6, s.nodal.begin() + static_cast<std::ptrdiff_t>(at));
}

void Results::set_mode(int number, double frequency, double period) {
    if (!enabled_) return;
    Step& s = step(StepKind::mode, number);
    s.has_mode = true;
    s.frequency = frequency;
    s.period = period;
}

Grid Results::grid(const Step* st) const {
    Grid g = cells_;
    g.points = xyz_;
    g.cell_ints = {{"ELEMENT TYPE", cell_type_}, {"GROUP", cell_group_}, {"ELEMENT", cell_element_}};
    if (st == nullptr) return g;
    const std::size_t nn = xyz_.size() / 3;
    RealArray disp{"DISPLACEMENT", 3, std::vector<double>(3 * nn)};
    RealArray rot{"ROTATION", 3, std::vector<double>(3 * nn)};
    for (std::size_t n = 0; n < nn; ++n)
        for (std::size_t c = 0; c < 3; ++c) {
            disp.values[3 * n + c] = st->nodal[6 * n + c];
            rot.values[3 * n + c] = st->nodal[6 * n + 3 + c];
        }
    g.point_reals = {std::move(disp), std::move(rot)};
    for (std::size_t k = 0; k < st->stress.size(); ++k)
        if (!st->stress[k].empty()) g.cell_reals.push_back({stress_names_[k], 1, st->stress[k]});
    const char* what = st->kind == StepKind::load_case ? "LOAD CASE" : st->kind == StepKind::mode ? "MODE" : "RESPONSE";
    g.field_ints.push_back({what, {st->number}});
    if (st->has_mode) g.field_reals = {{"FREQUENCY", 1, {st->frequency}}, {"PERIOD", 1, {st->period}}};
    return g;
}

std::vector<std::string> Results::write(std::string& error) {
    const int problem = problem_;
    std::vector<std::string> written;
    if (!enabled_) return written;
    const std::string stem = base_ + "_p" + std::to_string(problem);
    auto put = [&](const std::string& path, const Step* st) {
        std::ofstream f(path, std::ios::binary);
        Grid g = grid(st);
        g.field_ints.insert(g.field_ints.begin(), IntArray{"PROBLEM", {problem}});
        write_vtu(f, g);
        f.close();
        if (!f) {
            error = "the viewer file " + path + " cannot be written";
            return false;
        }
        written.push_back(path);
        collection_.push_back({static_cast<double>(collection_.size() + 1), file_part(path)});
        return true;
    };
    if (steps_.empty()) {
        if (!put(stem + ".vtu", nullptr)) return {};
    } else {
        for (const auto& [key, st] : steps_)
            if (!put(stem + "_" + step_tag(st.kind, st.number) + ".vtu", &st)) return {};
    }
    const std::string pvd = base_ + ".pvd";
    std::ofstream f(pvd, std::ios::binary);
    write_pvd(f, collection_);
    f.close();
    if (!f) {
        error = "the viewer file " + pvd + " cannot be written";
        return {};
    }
    written.push_back(pvd);
    return written;
}

}  // namespace elsa::vtk
