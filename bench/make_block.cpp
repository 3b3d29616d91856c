// Writes a deck of a rectangular block of eight-node solid elements: NX x NY
// x NZ unit bricks, the base layer of nodes fixed, self-weight along -Z in
// load case 1 and a uniform pressure on the top face in load case 2. Nodes
// are numbered across a layer and layer after layer along Z, so the half
// bandwidth is about 3 ((NX + 1)(NY + 1) + NX + 2). Each row of elements
// along X comes from one card and its generated elements.
//
// Node numbers have four columns on the nodal point card, so a deck holds at
// most 9999 nodes. IN on the element cards: 2 forms every element, -2 forms
// the first of each row and lets the generated ones reuse its matrices.
//
//   make_block NX NY NZ [IN] > block.dat
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_block NX NY NZ [IN]\n");
        return 1;
    }
    const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]), nz = std::atoi(argv[3]);
    const int in = argc > 4 ? std::atoi(argv[4]) : 2;
    const int nnode = (nx + 1) * (ny + 1) * (nz + 1);
    const int numel = nx * ny * nz;
    if (nx < 1 || ny < 1 || nz < 1 || nnode > 9999) {
        std::fprintf(stderr, "make_block: %d nodes; a deck holds 8 to 9999\n", nnode);
        return 1;
    }
    auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };

    std::printf("SOLID BLOCK %d X %d X %d\n", nx, ny, nz);
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, 2, 0, 0, 0, 0, 0, 0);
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int f = k == 0 ? 1 : 0;
                std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.3f%10.3f%10.3f\n", id(i, j, k), f, f, f, 1, 1, 1, 1.0 * i,
                            1.0 * j, 1.0 * k);
            }
    // Concrete-like material, pressure 10 on face 5 (the top, t = +1).
    std::printf("%5d%5d%5d%5d\n", 5, numel, 1, 1);
    std::printf("%5d%10.3E%10.3f%10.3E%10.3E\n", 1, 3.0e7, 0.2, 24.0, 1.0e-5);
    std::printf("%5d%5d%10.2f%10.2f%5d\n", 1, 1, 10.0, 0.0, 5);
    std::printf("%10.2f\n", 9.81);
    std::printf("%10.2f%10.2f%10.2f%10.2f\n", 0.0, 1.0, 0.0, 0.0);
    std::printf("\n\n\n");
    std::printf("%10.2f%10.2f%10.2f%10.2f\n", -1.0, 0.0, 0.0, 0.0);
    // One card for the first element of every row, and one for the last
    // element: generation fills the elements between two cards.
    auto element = [&](int i, int j, int k) {
        const int e = 1 + i + nx * (j + ny * k);
        const int top = k == nz - 1 ? 1 : 0;
        std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%2d%2d%2d%2d%1d%1d%10.2f\n", e, id(i + 1, j, k),
                    id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                    id(i, j + 1, k + 1), id(i, j, k + 1), in, 1, 1, 0, top, 0, 0, 0, 0, 0.0);
    };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) element(0, j, k);
    if (nx > 1) element(nx - 1, ny - 1, nz - 1);
    std::printf("\n");
    std::printf("%10.1f\n%20.1f\n", 1.0, 1.0);
    return 0;
}
