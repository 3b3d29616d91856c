// Writes a deck of a plane stress cantilever plate meshed with NY x NZ nodes
// of four-node elements with incompatible modes: NY along the span (Y), NZ
// through the depth (Z), nodes numbered through the depth column after
// column so the half bandwidth stays about 2 (NZ + 2). The column Y = 0 is
// clamped; load case 1 pulls the free end along Y, load case 2 shears it
// along Z; a third case (with NLCASE 3) heats the plate by 100 through the
// element load multipliers.
//
// Node numbers have four columns on the nodal point card, so a deck holds at
// most 9999 nodes: 101 x 99 is 9999 nodes, 9800 elements and 19 800
// equations. Node cards and element cards use generation: two node cards and
// two element cards per column.
//
//   make_plane NY NZ [NLCASE] > plate.dat
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_plane NY NZ [NLCASE]\n");
        return 1;
    }
    const int ny = std::atoi(argv[1]), nz = std::atoi(argv[2]);
    const int nlcase = argc > 3 ? std::atoi(argv[3]) : 2;
    if (ny < 2 || nz < 2 || nlcase < 2 || nlcase > 3) {
        std::fprintf(stderr, "make_plane: NY and NZ must be at least 2, NLCASE 2 or 3\n");
        return 1;
    }
    const int nnode = ny * nz;
    if (nnode > 9999) {
        std::fprintf(stderr, "make_plane: %d nodes; a deck holds at most 9999\n", nnode);
        return 1;
    }
    const int numel = (ny - 1) * (nz - 1);
    const double len = 10.0, depth = 2.0;
    const double dy = len / (ny - 1);

    std::printf("PLANE STRESS PLATE %d X %d NODES\n", ny, nz);
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, nlcase, 0, 0, 0, 0, 0, 0);
    // Node (i, j) is number i nz + j + 1; X and the rotations are held everywhere.
    for (int i = 0; i < ny; ++i) {
        const int c = i == 0 ? 1 : 0;
        std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f%5d%10.3f\n", i * nz + 1, 1, c, c, 1, 1, 1, 0.0, i * dy,
                    0.0, 0, 120.0);
        std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f%5d%10.3f\n", i * nz + nz, 1, c, c, 1, 1, 1, 0.0, i * dy,
                    depth, 1, 120.0);
    }
    std::printf("%5d%5d%5d%5d%5d%5d\n", 4, numel, 1, 1, 2, 0);
    std::printf("%5d%5d%10.4f%10.4f%10.4f\n", 1, 1, 0.0, 7.85, 0.0);
    std::printf("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f%10.1f\n", 0.0, 2.0e5, 2.0e5, 2.0e5, 0.3, 0.3, 0.3, 2.0e5 / 2.6);
    std::printf("%10.3E%10.3E%10.3E\n", 1.2e-5, 1.2e-5, 1.2e-5);
    std::printf("%10.1f\n\n\n\n", 1.0);
    // Element (i, j) between columns i and i + 1 is number i (nz - 1) + j + 1.
    for (int i = 0; i + 1 < ny; ++i) {
        const int first = i * (nz - 1) + 1, last = first + nz - 2;
        const int n1 = i * nz + 1;
        std::printf("%5d%5d%5d%5d%5d%5d%10.3f%10.3f%5d%5d%10.4f\n", first, n1, n1 + nz, n1 + nz + 1, n1 + 1, 1, 20.0,
                    0.0, 20, 0, 0.1);
        if (last > first) {
            const int m1 = n1 + nz - 2;
            std::printf("%5d%5d%5d%5d%5d%5d%10.3f%10.3f%5d%5d%10.4f\n", last, m1, m1 + nz, m1 + nz + 1, m1 + 1, 1, 20.0,
                        0.0, 20, 1, 0.1);
        }
    }
    // End loads on the free column, in increasing node order.
    for (int j = 0; j < nz; ++j) {
        const int n = (ny - 1) * nz + j + 1;
        const double share = (j == 0 || j == nz - 1) ? 0.5 : 1.0;
        std::printf("%5d%5d%10.4f%10.4f%10.4f\n", n, 1, 0.0, 100.0 * share, 0.0);
        std::printf("%5d%5d%10.4f%10.4f%10.4f\n", n, 2, 0.0, 0.0, 10.0 * share);
    }
    std::printf("\n");
    std::printf("%10.1f\n%10.1f\n", 0.0, 0.0);
    if (nlcase == 3) std::printf("%10.1f\n", 1.0);
    std::printf("%5d\n", 0);
    return 0;
}
