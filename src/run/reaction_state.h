// What the support reactions of a static analysis are formed from
// (`elsa --reactions`), gathered while the model is read: the nodes with
// their equation numbers and coordinates, the elements that reach a held
// degree of freedom or are supports themselves (boundary springs), the
// resultant of the element loads, the nodal loads as given on the cards and
// the element load multipliers. The element records on scratch do not say
// which node a degree of freedom without an equation belongs to, and the
// solver overwrites them, so the few rows needed are kept here.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace elsa {

// The node (1-based) and direction (1..6: X, Y, Z, XX, YY, ZZ) of an element
// degree of freedom.
struct NodeDof {
    int node = 0;
    int dof = 0;
};

// The rows of an element's stiffness and loads at the degrees of freedom
// whose nodal forces enter the reactions.
struct ReactionElement {
    bool support = false;         // a boundary spring: its whole force is a reaction
    std::vector<int> leq;         // equation of every element degree of freedom
    std::vector<NodeDof> at;      // node and direction of the kept rows
    std::vector<double> k;        // kept rows of the stiffness, NDOFE values each
    std::vector<double> load;     // kept rows of the element loads, 4 values each (cases A..D)
};

// Adds the nodal force or moment `v` at node position `r` in direction `dof`
// (1..6) to the resultant `sum` about the origin: forces X, Y, Z, then
// moments XX, YY, ZZ (a force contributes r x F to the moments).
inline void add_about_origin(std::array<double, 6>& sum, const double* r, int dof, double v) {
    if (dof > 3) {
        sum[static_cast<std::size_t>(dof - 1)] += v;
        return;
    }
    double f[3] = {0.0, 0.0, 0.0};
    f[dof - 1] = v;
    sum[static_cast<std::size_t>(dof - 1)] += v;
    sum[3] += r[1] * f[2] - r[2] * f[1];
    sum[4] += r[2] * f[0] - r[0] * f[2];
    sum[5] += r[0] * f[1] - r[1] * f[0];
}

struct ReactionState {
    bool enabled = false;  // the option `--reactions`
    bool active = false;   // gathering for the problem in hand (a static analysis in execution mode)
    int nnode = 0;
    int nlcase = 0;
    std::vector<int> ideq;     // IDEQ, NNODE x 6, column by column
    std::vector<double> xyz;   // X, Y, Z of every node
    std::vector<char> spring;  // 1 for a node that carries a boundary spring
    std::vector<ReactionElement> elements;
    // Resultant about the origin (forces, then moments) of element load
    // cases A..D of all elements that are not supports, unit multipliers.
    std::array<std::array<double, 6>, 4> element_loads{};
    std::vector<double> nodal;   // nodal loads as given, 6 x NLCASE per node
    std::vector<double> elmult;  // ELMULT(4, NLCASE)

    // Starts the gathering for a problem whose nodes have just been read.
    void begin_problem(bool static_run, int nn, int nl, const int* eqs, const double* x, const double* y,
                       const double* z) {
        active = enabled && static_run;
        elements.clear();
        element_loads = {};
        nodal.clear();
        elmult.clear();
        ideq.clear();
        xyz.clear();
        spring.clear();
        nnode = nn;
        nlcase = nl;
        if (!active) return;
        const std::size_t n = static_cast<std::size_t>(nn);
        ideq.assign(eqs, eqs + 6 * n);
        xyz.resize(3 * n);
        for (std::size_t i = 0; i < n; ++i) {
            xyz[3 * i] = x[i];
            xyz[3 * i + 1] = y[i];
            xyz[3 * i + 2] = z[i];
        }
        spring.assign(n, 0);
        nodal.assign(6 * n * static_cast<std::size_t>(nl), 0.0);
    }
    int eq(int node, int dof) const {
        return ideq[static_cast<std::size_t>(dof - 1) * static_cast<std::size_t>(nnode) +
                    static_cast<std::size_t>(node - 1)];
    }
};

}  // namespace elsa
