// The model and results of the problems of a run, gathered for the viewer
// files while the analysis runs (`elsa --vtk`): the nodes, one cell per
// element with its type, group and element numbers, the nodal vectors of every
// load case, mode shape or combined spectrum response, and the element
// stresses of the static load cases. At the end of each problem write()
// makes one .vtu file per load case or mode (the model alone when the problem
// has no results) and rewrites the run's .pvd collection that lists them all.
//
// Nothing is gathered until enable() is called, so a run without the option
// pays one test per call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vtk/vtu.h"

namespace elsa::vtk {

// What the nodal vectors of a step are.
enum class StepKind { load_case, mode, spectrum };

class Results {
public:
    // Files go to `base` + "_p<problem>_<step>.vtu" and `base` + ".pvd".
    void enable(std::string base);
    bool enabled() const { return enabled_; }

    // Forgets the results of the previous problem, and its model unless
    // `keep_model` (a restart analyses the model of the problem before it),
    // and counts the problem (the first is 1).
    void begin_problem(bool keep_model = false);
    int problem() const { return problem_; }
    // Nodal coordinates X, Y, Z of nodes 1..n.
    void set_nodes(std::span<const double> x, std::span<const double> y, std::span<const double> z);
    // Formation of the next element group (numbered from 1 in deck order) of
    // element type `type`, whose elements are cells of type `cell_type`
    // unless they say otherwise; `stress_names` name the stresses SIGMA(1..)
    // of its elements in the files.
    void begin_group(int type, int cell_type, std::span<const std::string_view> stress_names);
    // The next element of the group in hand: its number and its nodes
    // (1-based), as a cell of type `cell_type` (0: the group's type).
    void add_cell(int element, std::span<const int> nodes, int cell_type = 0);

    // Stress phase of group `group` (1-based, deck order).
    void stress_group(int group);
    // Stresses of the m-th element of that group (in formation order) for
    // load case `lcase`; values beyond the group's names are left out.
    void add_stresses(int m, int lcase, std::span<const double> sigma);

    // Six components (X, Y, Z translations and rotations) of node `node` in
    // vector `number` (from 1) of the given kind.
    void add_vector(StepKind kind, int number, int node, std::span<const double> d);
    // Frequency (cycles per unit time) and period of mode `number`.
    void set_mode(int number, double frequency, double period);

    // Writes the files of the problem in hand; returns the names written, empty
    // with `error` set when a file cannot be written.
    std::vector<std::string> write(std::string& error);

    // The grid of one step (the model alone when `step` is null); for tests.
    struct Step;
    Grid grid(const Step* step) const;

    struct Step {
        StepKind kind = StepKind::load_case;
        int number = 0;
        std::vector<double> nodal;                // 6 per node
        std::vector<std::vector<double>> stress;  // per stress name, one value per cell (NaN: none)
        bool has_mode = false;
        double frequency = 0.0, period = 0.0;
    };

private:
    struct Group {
        int type = 0;
        int cell_type = 0;
        std::vector<int> stress_column;  // stress name column of SIGMA(i)
        std::int64_t first_cell = 0;
        std::int64_t ncells = 0;
    };
    Step& step(StepKind kind, int number);

    bool enabled_ = false;
    int problem_ = 0;
    std::string base_;
    std::vector<double> xyz_;
    Grid cells_;  // connectivity, offsets, types
    std::vector<std::int32_t> cell_type_, cell_group_, cell_element_;
    std::vector<Group> groups_;
    std::vector<std::string> stress_names_;
    std::map<std::pair<int, int>, Step> steps_;
    int stress_group_ = 0;
    std::vector<CollectionEntry> collection_;
};

}  // namespace elsa::vtk
