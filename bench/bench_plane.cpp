// Element formation rate of the two-dimensional elements: forms the matrices
// of every element of an NY x NZ grid of mildly distorted quadrilaterals
// (material law at the element temperature, stiffness with the incompatible
// modes condensed out, thermal and pressure loads, volume shares, stresses at
// the centroid and the four mid-sides) and reports elements per second for
// plane stress, axisymmetric and membrane elements (the membrane adds its
// local axes and the turn to twelve global degrees of freedom). Every
// measurement is taken twice, in processor time (the machine may be shared)
// and in wall time.
//
//   bench_plane [NY NZ]      (default 300 x 300: 89 401 elements)
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "elements/plane_formulation.h"

namespace {

using namespace elsa::plane;

double checksum = 0.0;  // keeps the work from being optimised away

struct Rate {
    double cpu, wall;  // elements per second of processor time and of wall time
};

Rate run(int ny, int nz, int ianal, bool membrane) {
    const Properties prop{2.0e5, 1.5e5, 1.8e5, 0.3, 0.25, 0.28, 7.0e4, 1e-5, 1.2e-5, 1.1e-5};
    ElementInput in;
    in.ianal = ianal;
    in.isopt = 20;
    in.thick = 0.1;
    in.tref = 20.0;
    in.pres = 5.0;
    in.tfac = {1.0, 0.0, 0.0, 0.0};
    in.pfac = {0.0, 1.0, 0.0, 0.0};
    ElementMatrices loc, glob;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    long n = 0;
    for (int i = 0; i + 1 < ny; ++i)
        for (int j = 0; j + 1 < nz; ++j) {
            auto y = [&](int a, int b) { return 1.0 + a + 0.1 * std::sin(0.7 * (a + b)); };
            auto z = [&](int a, int b) { return b + 0.1 * std::cos(0.9 * (a - b)); };
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            for (int a = 0; a < 4; ++a) {
                in.y[static_cast<std::size_t>(a)] = y(ci[a], cj[a]);
                in.z[static_cast<std::size_t>(a)] = z(ci[a], cj[a]);
                in.tnod[static_cast<std::size_t>(a)] = 100.0 + ci[a];
            }
            const double tavg = 100.0 + i + 0.5;
            const MaterialLaw law = material_law(prop, 30.0 + 0.001 * tavg, ianal);
            if (membrane) {
                const std::array<std::array<double, 3>, 4> x{{{in.y[0], in.z[0], 0.3 * in.y[0]},
                                                              {in.y[1], in.z[1], 0.3 * in.y[1]},
                                                              {in.y[2], in.z[2], 0.3 * in.y[2]},
                                                              {in.y[3], in.z[3], 0.3 * in.y[3]}}};
                MembraneAxes ax;
                membrane_axes(x, ax);
                in.y = ax.y;
                in.z = ax.z;
                element_matrices(law, in, loc);
                membrane_to_global(ax, loc, glob);
                checksum += glob.kk(0, 0);
            } else {
                element_matrices(law, in, loc);
                checksum += loc.kk(0, 0);
            }
            ++n;
        }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {static_cast<double>(n) / cpu, static_cast<double>(n) / wall};
}

}  // namespace

int main(int argc, char** argv) {
    const int ny = argc > 2 ? std::atoi(argv[1]) : 300;
    const int nz = argc > 2 ? std::atoi(argv[2]) : 300;
    std::printf("%d x %d grid: %d elements per pass\n", ny, nz, (ny - 1) * (nz - 1));
    const struct {
        const char* name;
        int ianal;
        bool membrane;
    } kinds[] = {{"plane stress", kPlaneStress, false}, {"axisymmetric", kAxisymmetric, false},
                 {"membrane", kPlaneStress, true}};
    for (const auto& k : kinds)
        for (int pass = 0; pass < 2; ++pass) {
            const Rate r = run(ny, nz, k.ianal, k.membrane);
            std::printf("%-13s pass %d: %10.0f elements per processor second, %10.0f per wall second\n", k.name,
                        pass + 1, r.cpu, r.wall);
        }
    std::printf("(checksum %.6e)\n", checksum);
    return 0;
}
