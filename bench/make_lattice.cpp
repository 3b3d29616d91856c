// Writes a deck of a regular space-truss lattice: NX x NY x NZ nodes on a
// cubic grid, bars along every grid edge and one diagonal in every grid face,
// so that every cell is a triangulated (hence rigid) box. The base layer is
// fixed. Nodes are numbered layer after layer along the long Z direction, so
// the half bandwidth stays about 3 (NX NY + NX + 1).
//
// Node numbers have four columns on the nodal point card, so a deck holds at
// most 9999 nodes: about 30 000 translational equations. With ROT = 1 the
// rotations stay free as well; trusses give them no stiffness and the assembly
// holds each with a large diagonal, but they are equations all the same, which
// gives a deck of about 50 000 equations (9 x 9 x 103) with twice the band.
//
// With FRAME = 1 the deck is a rigid-jointed space frame instead: beams along
// every grid edge, six equations at every free node (about 60 000 for
// 9 x 9 x 123), no diagonals.
//
// With NFREQ > 0 the deck asks for the NFREQ lowest natural frequencies and
// mode shapes instead (one load case, a unit nodal mass in X, Y and Z at
// every free node besides the bar masses, a blank eigen control card).
//
// With SHUFFLE > 0 the node numbers are shuffled (a fixed pseudo-random
// permutation seeded by SHUFFLE), as a mesh generator might leave them: the
// model is the same, the band of the node order is close to the whole
// number of equations (what --renumber is for).
//
//   make_lattice NX NY NZ [NLCASE] [NEQBIN] [ROT] [FRAME] [NFREQ] [SHUFFLE] > lattice.dat
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_lattice NX NY NZ [NLCASE] [NEQBIN] [ROT] [FRAME] [NFREQ] [SHUFFLE]\n");
        return 1;
    }
    const int nx = std::atoi(argv[1]), ny = std::atoi(argv[2]), nz = std::atoi(argv[3]);
    const int nlcase = argc > 4 ? std::atoi(argv[4]) : 2;
    const int neqbin = argc > 5 ? std::atoi(argv[5]) : 0;
    const int rot = argc > 6 ? std::atoi(argv[6]) : 0;
    const bool frame = argc > 7 && std::atoi(argv[7]) != 0;
    const int nfreq = argc > 8 ? std::atoi(argv[8]) : 0;
    const int shuffle = argc > 9 ? std::atoi(argv[9]) : 0;
    if (nx < 2 || ny < 2 || nz < 2 || nlcase < 1) {
        std::fprintf(stderr, "make_lattice: NX, NY, NZ must be at least 2 and NLCASE at least 1\n");
        return 1;
    }
    const double a = 1.0;  // grid spacing
    const int nnode = nx * ny * nz;
    if (nnode > 9999) {
        std::fprintf(stderr, "make_lattice: %d nodes; a deck holds at most 9999\n", nnode);
        return 1;
    }
    // Node number of grid point n (from 1): itself, or its shuffled number
    // (Fisher-Yates with a 64-bit linear congruential generator, the same on
    // every machine).
    std::vector<int> number(static_cast<std::size_t>(nnode) + 1);
    for (int n = 0; n <= nnode; ++n) number[static_cast<std::size_t>(n)] = n;
    if (shuffle > 0) {
        std::uint64_t state = static_cast<std::uint64_t>(shuffle);
        for (int n = nnode; n > 1; --n) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const int m = 1 + static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
            std::swap(number[static_cast<std::size_t>(n)], number[static_cast<std::size_t>(m)]);
        }
    }
    auto id = [&](int i, int j, int k) { return number[static_cast<std::size_t>(1 + i + nx * (j + ny * k))]; };
    // Grid points (i, j, k) in increasing node number: the cards of a deck
    // come in node order.
    struct Point {
        int n, i, j, k;
    };
    std::vector<Point> points;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) points.push_back({id(i, j, k), i, j, k});
    std::sort(points.begin(), points.end(), [](const Point& p, const Point& q) { return p.n < q.n; });

    struct Bar {
        int i, j, k;  // k: orientation node of a beam
    };
    std::vector<Bar> bars;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int n = id(i, j, k);
                // A beam's orientation node lies off its axis: the node above
                // (or below) for horizontal members, the neighbour in X for columns.
                const int up = id(i, j, k + 1 < nz ? k + 1 : k - 1);
                if (i + 1 < nx) bars.push_back({n, id(i + 1, j, k), up});
                if (j + 1 < ny) bars.push_back({n, id(i, j + 1, k), up});
                if (k + 1 < nz) bars.push_back({n, id(i, j, k + 1), id(i + 1 < nx ? i + 1 : i - 1, j, k)});
                if (frame) continue;
                if (j + 1 < ny && k + 1 < nz) bars.push_back({n, id(i, j + 1, k + 1), 0});  // face normal to X
                if (i + 1 < nx && k + 1 < nz) bars.push_back({n, id(i + 1, j, k + 1), 0});  // face normal to Y
                if (i + 1 < nx && j + 1 < ny) bars.push_back({n, id(i + 1, j + 1, k), 0});  // face normal to Z
            }

    std::printf("%s %d X %d X %d\n", frame ? "SPACE FRAME" : "SPACE TRUSS LATTICE", nx, ny, nz);
    const int ncases = nfreq > 0 ? 1 : nlcase;
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, ncases, nfreq, nfreq > 0 ? 1 : 0, 0, 0, neqbin, 0);
    for (const Point& p : points) {
        const int fixed = p.k == 0 ? 1 : 0;
        const int r = ((rot || frame) && p.k > 0) ? 0 : 1;
        std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.3f%10.3f%10.3f\n", p.n, fixed, fixed, fixed, r, r, r, p.i * a, p.j * a,
                    p.k * a);
    }
    if (frame) {
        // Steel tube members: E, Poisson's ratio, densities; one section.
        std::printf("%5d%5d%5d%5d%5d\n", 2, static_cast<int>(bars.size()), 1, 0, 1);
        std::printf("%5d%10.3E%10.3f%10.3f%10.3f\n", 1, 2.0e8, 0.3, 7.85, 78.5);
        std::printf("%5d%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E\n", 1, 1.0e-2, 5.0e-3, 5.0e-3, 2.0e-4, 1.0e-4, 1.0e-4);
    } else {
        std::printf("%5d%5d%5d\n", 1, static_cast<int>(bars.size()), 1);
        std::printf("%5d%10.3E%10.3E%10.3E%10.3E%10.3E\n", 1, 2.0e8, 1.2e-5, 7.85, 1.0e-3, 78.5);
    }
    std::printf("%10.1f%10.1f%10.1f%10.1f\n", 0.0, 0.0, 0.0, 0.0);
    std::printf("%10.1f%10.1f%10.1f%10.1f\n", 0.0, 0.0, 0.0, 0.0);
    std::printf("%10.1f%10.1f%10.1f%10.1f\n", -1.0, 0.0, 0.0, 0.0);  // self-weight along -Z in case A
    if (!frame) std::printf("%10.1f%10.1f%10.1f%10.1f\n", 0.0, 0.0, 0.0, 0.0);
    for (std::size_t m = 0; m < bars.size(); ++m) {
        if (frame)
            std::printf("%5d%5d%5d%5d%5d%5d\n", static_cast<int>(m + 1), bars[m].i, bars[m].j, bars[m].k, 1, 1);
        else
            std::printf("%5d%5d%5d%5d%10.1f%5d\n", static_cast<int>(m + 1), bars[m].i, bars[m].j, 1, 0.0, 0);
    }
    if (nfreq > 0) {
        // Unit masses at the free nodes, in node order; one multiplier card;
        // the eigen control card with its defaults.
        for (const Point& p : points)
            if (p.k >= 1) std::printf("%5d%5d%10.3f%10.3f%10.3f\n", p.n, 0, 1.0, 1.0, 1.0);
        std::printf("\n%10.1f\n\n", 1.0);
        return 0;
    }
    // Lateral loads on the top layer: X in load case 1, Y in load case 2, ...
    for (const Point& p : points)
        if (p.k == nz - 1)
            for (int l = 1; l <= nlcase; ++l)
                std::printf("%5d%5d%10.3f%10.3f%10.3f\n", p.n, l, l % 2 == 1 ? 1.0 : 0.0, l % 2 == 0 ? 1.0 : 0.0,
                            -0.5 * l);
    std::printf("\n");
    for (int l = 1; l <= nlcase; ++l) std::printf("%10.1f\n", l == 1 ? 1.0 : 0.0);
    return 0;
}
