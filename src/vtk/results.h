// The model and results of the problems of a run, gathered for the viewer
// files while the analysis runs (`elsa --vtk`): the nodes, one cell per
// element with its type, group and element numbers, the nodal vectors of every
// load case, mode shape or combined spectrum response, and the element
// stresses of the static load cases and of the spectrum combination. At the
// end of each problem write()
// makes one .vtu file per load case or mode (the model alone when the problem
// has no results) and rewrites the run's .pvd collection that lists them all.
//
// A curved element (a pipe bend) is a polyline through points of its own
// between its two nodes; those points carry the nodal vectors of the two
// nodes interpolated linearly along the polyline.
//
// The displacement histories of a dynamic analysis (forced response,
// step-by-step integration) are written while the analysis runs, one file per
// output time as it comes, with their own .pvd collection whose step values are
// the times; at most kMaxHistoryFiles files per history (every k-th output time
// beyond that, with a note on the console).
//
// Nothing is gathered until enable() is called, so a run without the option
// pays one test per call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vtk/vtu.h"

namespace elsa::vtk {

// What the nodal vectors of a step are (a history step: the displacements at
// one output time of a dynamic analysis).
enum class StepKind { load_case, mode, spectrum, history };

// Upper bound on the files of one displacement history.
inline constexpr int kMaxHistoryFiles = 1000;

class Results {
public:
    // Files go to `base` + "_p<problem>_<step>.vtu" and `base` + ".pvd".
    void enable(std::string base);
    bool enabled() const { return enabled_; }
    // A file for which `forbidden` says yes (the input deck, the report) is
    // never written: the write ends with an error instead.
    void guard(std::function<bool(const std::string&)> forbidden) { forbidden_ = std::move(forbidden); }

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
    // The next element of the group in hand as a polyline from node `i`
    // through the points `inner` (x, y, z each) to node `j`; `fraction` gives
    // the place of each inner point between i (0) and j (1).
    void add_polyline(int element, int i, int j, std::span<const double> inner, std::span<const double> fraction);

    // Stress phase of group `group` (1-based, deck order).
    void stress_group(int group);
    // Stresses of the m-th element of that group (in formation order) for
    // load case `lcase` (or for vector `lcase` of the given kind, e.g. the
    // combined stresses of a spectrum analysis); values beyond the group's
    // names, and NaN (a stress the element does not have), are left out.
    void add_stresses(int m, int lcase, std::span<const double> sigma, StepKind kind = StepKind::load_case);

    // Six components (X, Y, Z translations and rotations) of node `node` in
    // vector `number` (from 1) of the given kind. Of the spectrum vectors
    // (the modal maxima, then their combination) only the last one, the
    // combination, is written.
    void add_vector(StepKind kind, int number, int node, std::span<const double> d);
    // Support reactions (forces X, Y, Z, moments XX, YY, ZZ) at node `node`
    // in static load case `lcase`; a load case with reactions gets the point
    // data REACTION and REACTION MOMENT (zero at the other points).
    void add_reaction(int lcase, int node, std::span<const double> r);
    // Frequency (cycles per unit time) and period of mode `number`.
    void set_mode(int number, double frequency, double period);

    // Displacement history of the problem in hand: `ideq` holds the equation
    // number of every node and direction (NNODE x 6, column by column; 0 or
    // less: no equation), `nouts` the number of output times to come.
    void begin_history(std::span<const int> ideq, int nouts);
    // The displacements of all equations (equation e at u[e - 1]) at the next
    // output time, `time` from the start of the motion. Written at once.
    void add_history(double time, std::span<const double> u);

    // Writes the files of the problem in hand; returns the lines for the
    // console (the files written, the history collections with their files,
    // notes), empty with `error` set when a file cannot be written.
    std::vector<std::string> write(std::string& error);

    // The grid of one step (the model alone when `step` is null); for tests.
    struct Step;
    Grid grid(const Step* step) const;

    struct Step {
        StepKind kind = StepKind::load_case;
        int number = 0;
        std::vector<double> nodal;                // 6 per node
        std::vector<double> reaction;             // 6 per node, or none
        std::vector<std::vector<double>> stress;  // per stress name, one value per cell (NaN: none)
        bool has_mode = false;
        double frequency = 0.0, period = 0.0;
    };

private:
    // An inner point of a polyline: the nodes it lies between (0-based) and
    // its place between them.
    struct InnerPoint {
        std::int64_t a = 0, b = 0;
        double s = 0.0;
    };
    struct History {
        bool active = false;
        std::vector<int> ideq;
        int nouts = 0, stride = 1, count = 0, written = 0;
        std::vector<CollectionEntry> entries;
        std::string first, last;
    };
    std::size_t nnode() const { return xyz_.size() / 3 - inner_.size(); }
    bool put_file(const std::string& path, const Grid& g);
    bool write_history_collection(std::vector<std::string>& lines);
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
    std::vector<double> xyz_;  // nodes, then the inner points of polylines
    std::vector<InnerPoint> inner_;
    Grid cells_;  // connectivity, offsets, types
    std::vector<std::int32_t> cell_type_, cell_group_, cell_element_;
    std::vector<Group> groups_;
    std::vector<std::string> stress_names_;
    std::map<std::pair<int, int>, Step> steps_;
    int stress_group_ = 0;
    std::vector<CollectionEntry> collection_;
    History history_;
    std::string error_;                 // first file that could not be written
    std::function<bool(const std::string&)> forbidden_;
    // Sets the error when `path` is a file the run must not write.
    bool refused(const std::string& path);
};

}  // namespace elsa::vtk
