// Pipe group internals shared by its input, geometry and element files: the
// group's tables in the work array, the element card, the element axes.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "elements/pipe_matrices.h"
#include "run/job.h"

namespace elsa::piping {

using Vec3 = std::array<double, 3>;

// Message with values, then an orderly stop of the run.
template <class... A>
[[noreturn]] void stop_with(Job& job, std::string_view layout, const A&... a) {
    io::write(job.report, layout, a...);
    stop_run(job);
}

// Group tables in the work array, laid out from LFREE.
struct Tables {
    int npipe = 0, nmat = 0, ntemp = 0, nsec = 0, nbr = 0, ntang = 0;
    double *temp = nullptr, *emod = nullptr, *pois = nullptr, *expn = nullptr;  // NTEMP x NMAT each
    double *od = nullptr, *wall = nullptr, *shape = nullptr, *weight = nullptr, *mass = nullptr, *area = nullptr,
           *inertia = nullptr;  // NSEC each
    int* branch = nullptr;      // NBR node numbers
    int* connect = nullptr;     // NTANG x NBR: +N (end I) or -N (end J) of the tangents at each branch node
    std::array<double, 20> pipfac{};  // PIPFAC(5, 4): rows gravity X, Y, Z, thermal, pressure; columns A..D

    std::size_t mt(int point, int m) const { return static_cast<std::size_t>(point - 1 + ntemp * (m - 1)); }
    double fac(int row, int c) const { return pipfac[static_cast<std::size_t>(row - 1 + 5 * c)]; }
};

// One element as read from its card (or generated).
struct Element {
    int n = 0;
    bool is_bend = false;
    int i = 0, j = 0, mat = 0, sec = 0;
    double tref = 0.0, p = 0.0;
    Vec3 ydir{};
    int inc = 0;
    bool from_card = true;
    // bend continuation
    double radius = 0.0;
    char code[2] = {' ', ' '};
    Vec3 p3{};
    double fraction = 0.0;
    // A C in either column of the code names the centre of curvature.
    bool centre_form() const { return code[0] == 'C' || code[1] == 'C'; }
};

// Reads and prints the material tables, the section table, the branch point
// nodes and the load case multipliers (in data-check mode each also goes to
// unit 8). Bad numbers stop the run with their messages.
void read_materials(Job& job, Tables& t);
void read_sections(Job& job, Tables& t);
void read_branches(Job& job, Tables& t);
void read_load_cases(Job& job, Tables& t);

// Young's modulus, Poisson's ratio and expansion coefficient of material m at
// the temperature tavg for element n, into p; stops the run when the table
// does not hold tavg.
void interpolate_material(Job& job, const Tables& t, int m, int n, double tavg, Props& p);

// Element axes: column c of t holds local axis c in global components.
struct Geometry {
    std::array<double, 9> t{};
    double len = 0.0, theta = 0.0;  // tangent length; bend central angle
    bool ok = true;
};

// Axes and length of a tangent; axes at node I and central angle of a bend.
// A geometry error is printed and leaves ok false.
Geometry tangent_axes(Job& job, const Element& el, const Vec3& pi, const Vec3& pj);
Geometry bend_axes(Job& job, const Element& el, const Vec3& pi, const Vec3& pj, double wall);

// Forces and moments of an element (NSTR = 12 for a tangent, 18 for a bend)
// in the order of the group's names in the viewer files: END-I, CENTER,
// END-J; a tangent has NaN at the centre.
std::array<double, 18> viewer_stations(std::span<const double> sigma);

// Points on the arc of a bend with sound geometry `g`, between its nodes
// (node I at pi): the `segments` - 1 inner points that split the central
// angle evenly, x, y, z each, in order from I to J.
std::vector<double> bend_arc(const Element& el, const Geometry& g, const Vec3& pi, int segments);

}  // namespace elsa::piping
