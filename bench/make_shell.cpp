// Writes a deck of a shell mesh for the whole-run benchmark: a quarter of a
// long cylinder (radius 10, length 40, thickness 0.1) of NX x NY quadrilaterals
// under internal pressure, with its two straight edges on symmetry planes and
// one end held. Nodes are numbered around the cylinder first, so the half
// bandwidth is about 6 (NX + 2).
//
// Node numbers have four columns on the nodal point card, so a deck holds at
// most 9999 nodes: 100 x 98 quadrilaterals give 101 x 99 = 9999 nodes and
// about 59 000 equations.
//
//   make_shell NX NY [NLCASE] > shell.dat
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_shell NX NY [NLCASE]\n");
        return 1;
    }
    const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]);
    const int nlcase = argc > 3 ? std::atoi(argv[3]) : 1;
    const int nnode = (nx + 1) * (ny + 1);
    if (nx < 1 || ny < 1 || nnode > 9999 || nlcase < 1) {
        std::fprintf(stderr, "make_shell: need NX, NY >= 1, at most 9999 nodes and NLCASE >= 1\n");
        return 1;
    }
    const double pi = std::acos(-1.0), r = 10.0, len = 40.0;
    std::printf("QUARTER CYLINDER OF %d X %d SHELL ELEMENTS UNDER INTERNAL PRESSURE\n", nx, ny);
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, nlcase, 0, 0, 0, 0, 0, 0);
    int id = 0;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double t = 0.5 * pi * i / nx;
            int c[6] = {0, 0, j == 0 ? 1 : 0, 0, 0, 0};
            if (i == 0) c[1] = 1, c[3] = 1, c[5] = 1;   // plane y = 0
            if (i == nx) c[0] = 1, c[4] = 1, c[5] = 1;  // plane x = 0
            std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f\n", ++id, c[0], c[1], c[2], c[3], c[4], c[5],
                        r * std::cos(t), r * std::sin(t), len * j / ny);
        }
    std::printf("%5d%5d%5d\n", 6, nx * ny, 1);
    std::printf("%10d%10.1f%10.1f%10.2f%10.6f%10.6f%10.1f\n", 1, 0.0, 0.0, 7.85, 1.2e-5, 1.2e-5, 0.0);
    std::printf("%10.1f%10.1f%10.1f%10.1f%10.1f%10.1f\n", 230769.2, 69230.8, 0.0, 230769.2, 0.0, 80769.2);
    std::printf("%10.1f\n\n\n\n\n", 1.0);
    int e = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int n1 = j * (nx + 1) + i + 1;
            std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%10.3f%10.3f\n", ++e, n1, n1 + 1, n1 + nx + 2, n1 + nx + 1, 0, 1, 0,
                        0.1, 0.01);
        }
    std::printf("\n");
    for (int l = 0; l < nlcase; ++l) std::printf("%10.1f\n", 1.0);
    return 0;
}
