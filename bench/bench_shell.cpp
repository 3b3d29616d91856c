// Formation rate of the thin plate/shell element: condensed stiffness,
// masses, pressure vector and stress matrix, and one thermal load vector, for
// the elements of a generated shell mesh (a quarter cylinder of NX x NY
// quadrilaterals, each slightly warped, and the same count of triangles).
//
//   bench_shell [NX NY]      (defaults 200 x 200: 40 000 quadrilaterals)
//
// Prints elements per second of processor time (the machine may be shared)
// for quadrilaterals and for triangles, each measured twice.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "elements/shell_matrices.h"

namespace {

using elsa::shellmat::Element;
using elsa::shellmat::Vec3;

Vec3 point(int i, int j, int nx, int ny) {
    const double pi = std::acos(-1.0);
    const double t = 0.5 * pi * i / nx, r = 10.0 + 0.01 * ((i * 7 + j * 3) % 5);
    return {r * std::cos(t), r * std::sin(t), 20.0 * j / ny};
}

double run(int nx, int ny, int corners, double& checksum) {
    Element::Input in;
    in.h = 0.1;
    in.d = {{{12000, 3600, 0}, {3600, 12000, 0}, {0, 0, 4200}}};
    in.alpha = {1e-5, 1e-5, 0};
    Element el;
    double emass[24], pv[24], sm[6 * 24], r[24];
    const std::clock_t c0 = std::clock();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            in.nnel = corners;
            in.p[0] = point(i, j, nx, ny);
            in.p[1] = point(i + 1, j, nx, ny);
            in.p[2] = point(i + 1, j + 1, nx, ny);
            in.p[3] = point(i, j + 1, nx, ny);
            if (!el.form(in)) {
                std::fprintf(stderr, "degenerate element %d %d\n", i, j);
                std::exit(1);
            }
            el.masses(7.85, emass, pv, sm);
            el.thermal_load(10.0, 1.0, r);
            checksum += el.k(0, 0) + sm[0] + r[0];
        }
    return static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
    const int nx = argc > 2 ? std::atoi(argv[1]) : 200;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 200;
    double checksum = 0.0;
    for (int corners : {4, 3})
        for (int rep = 0; rep < 2; ++rep) {
            const double s = run(nx, ny, corners, checksum);
            std::printf("%-14s %7d elements in %7.3f s of processor time: %9.0f elements per second\n",
                        corners == 4 ? "quadrilaterals" : "triangles", nx * ny, s, nx * ny / s);
        }
    std::printf("checksum %.6e\n", checksum);
    return 0;
}
