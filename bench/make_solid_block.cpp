// Writes a deck of a block of twenty-node solids: NX x NY x NZ bricks of
// unit size, long along X, clamped at X = 0 and loaded on the end face X = NX
// by a uniform pressure (load case 1) and by its self-weight (load case 2).
// Nodes are numbered section by section along X, so that the half bandwidth
// stays about three sections of nodes; the elements of each row along X are
// generated from the first and the last card.
//
// Node numbers have four columns on the nodal point card: 54 x 6 x 6 gives
// 9961 nodes and 29 484 equations, about the largest such deck.
//
//   make_solid_block NX NY NZ [ORDER] > block.dat
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_solid_block NX NY NZ [ORDER]\n");
        return 1;
    }
    const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]), nz = std::atoi(argv[3]);
    const int order = argc > 4 ? std::atoi(argv[4]) : 3;
    if (nx < 1 || ny < 1 || nz < 1 || order < 2 || order > 4) {
        std::fprintf(stderr, "make_solid_block: NX, NY, NZ must be at least 1 and ORDER 2 to 4\n");
        return 1;
    }
    const int gx = 2 * nx + 1, gy = 2 * ny + 1, gz = 2 * nz + 1;
    std::vector<int> id(static_cast<std::size_t>(gx) * gy * gz, 0);
    auto at = [&](int i, int j, int k) -> int& { return id[static_cast<std::size_t>(i + gx * (j + gy * k))]; };
    int nnode = 0;
    for (int i = 0; i < gx; ++i)
        for (int k = 0; k < gz; ++k)
            for (int j = 0; j < gy; ++j)
                if ((i % 2) + (j % 2) + (k % 2) <= 1) at(i, j, k) = ++nnode;
    if (nnode > 9999) {
        std::fprintf(stderr, "make_solid_block: %d nodes; a deck holds at most 9999\n", nnode);
        return 1;
    }

    std::printf("BLOCK OF %d X %d X %d TWENTY-NODE SOLIDS\n", nx, ny, nz);
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, 2, 0, 0, 0, 0, 0, 0);
    std::vector<int> rows;
    for (int i = 0; i < gx; ++i)
        for (int k = 0; k < gz; ++k)
            for (int j = 0; j < gy; ++j) {
                if (at(i, j, k) == 0) continue;
                const int c = i == 0 ? 1 : 0;
                std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.3f%10.3f%10.3f\n", at(i, j, k), c, c, c, 1, 1, 1, 0.5 * i,
                            0.5 * j, 0.5 * k);
            }
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", 8, nx * ny * nz, 1, 0, 0, 1, 20, 0, order, order);
    std::printf("%5d%5d%10.4f%10.4fSTEEL-LIKE\n", 1, 1, 7.85e-5, 0.0);
    std::printf("%10.1f%10.1f%10.1f%10.1f%10.4f%10.4f%10.4f\n", 20.0, 2.0e5, 2.0e5, 2.0e5, 0.3, 0.3, 0.3);
    std::printf("%10.1f%10.1f%10.1f\n", 2.0e5 / 2.6, 2.0e5 / 2.6, 2.0e5 / 2.6);
    std::printf("%5d%5d%5d\n%10.1f\n", 1, 1, 1, 10.0);  // face r = +1: the end X = NX
    std::printf("\n\n%10.1f%10.1f\n\n%10.1f\n", 0.0, -1.0, 1.0);
    static const int pos[20][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},
                                   {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},
                                   {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1}, {0, -1, -1},
                                   {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};
    auto element = [&](int n, int ex, int ey, int ez, int kg, int lset) {
        std::printf("%5d%5d%5d%5d%5d%5d%10.1f%5d%5d%5d%5d%2d%2d%2d%2d\n", n, 20, 0, 1, 0, 0, 20.0, kg, 0, 0, 0, lset,
                    0, 0, 0);
        for (int p = 0; p < 20; ++p) {
            std::printf("%5d", at(2 * ex + 1 + pos[p][0], 2 * ey + 1 + pos[p][1], 2 * ez + 1 + pos[p][2]));
            if (p == 15) std::printf("\n");
        }
        std::printf("%5d\n", 0);
    };
    const int kg = nx > 1 ? at(2, 0, 0) - at(0, 0, 0) : 1;
    for (int ez = 0; ez < nz; ++ez)
        for (int ey = 0; ey < ny; ++ey) {
            const int first = 1 + nx * (ey + ny * ez);
            element(first, 0, ey, ez, kg, nx == 1 ? 1 : 0);
            if (nx > 1) element(first + nx - 1, nx - 1, ey, ez, 1, 1);
        }
    std::printf("\n%10.1f\n%10.1f%10.1f\n", 1.0, 0.0, 1.0);
    return 0;
}
