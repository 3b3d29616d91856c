// Writes the deck of a generated piping network for the whole-run benchmark:
// a header along X with U units. Unit i has its header node on the run, a
// riser along +Z from it (a tee: the header node is a branch point), a
// 90-degree bend toward +X and a tangent to an anchor; the two header ends are
// anchored too. Units are numbered one after the other (header node, riser
// top, bend end, anchor), so the half bandwidth stays at five nodes. Load
// case 1 is the weight, case 2 the operating state (weight, heat-up of 330
// over the stress-free temperature, internal pressure).
//
// Node numbers have four columns on the nodal point card and element numbers
// four on the pipe element card: U = 2499 gives 9996 nodes, 9995 elements and
// about 45 000 equations.
//
//   make_piping [U] [NEQBIN] > piping.dat
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int units = argc > 1 ? std::atoi(argv[1]) : 2499;
    const int neqbin = argc > 2 ? std::atoi(argv[2]) : 0;
    if (units < 2 || 4 * units > 9999) {
        std::fprintf(stderr, "make_piping: U must lie between 2 and 2499\n");
        return 1;
    }
    const double span = 60.0, rise = 40.0, radius = 12.0, run = 50.0;
    const int nnode = 4 * units;
    std::printf("PIPING NETWORK OF %d UNITS\n", units);
    std::printf("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, 2, 0, 0, 0, 0, neqbin, 0);
    auto node = [](int n, int fixed, double x, double y, double z) {
        std::printf(" %4d %4d%5d%5d%5d%5d%5d%10.3f%10.3f%10.3f%5d%10.1f\n", n, fixed, fixed, fixed, fixed, fixed,
                    fixed, x, y, z, 0, 400.0);
    };
    for (int i = 1; i <= units; ++i) {
        const int h = 4 * (i - 1) + 1;
        const double x = span * i;
        node(h, i == 1 || i == units ? 1 : 0, x, 0.0, 0.0);
        node(h + 1, 0, x, 0.0, rise);
        node(h + 2, 0, x + radius, 0.0, rise + radius);
        node(h + 3, 1, x + radius + run, 0.0, rise + radius);
    }
    const int npipe = 4 * units - 1;
    std::printf("%5d%5d%5d%5d%5d%5d%5d\n", 12, npipe, 1, 2, 1, units, 3);
    std::printf("%5d%5d%s\n", 1, 2, "CARBON STEEL");
    std::printf("%10.1f%10.3E%10.3f%10.3E\n", 70.0, 2.79e7, 0.3, 6.07e-6);
    std::printf("%10.1f%10.3E%10.3f%10.3E\n", 700.0, 2.48e7, 0.3, 7.6e-6);
    std::printf("%5d%10.3f%10.4f%10s%10.3f%10s%s\n", 1, 6.625, 0.280, "", 1.6, "", "6 IN. SCH 40");
    for (int i = 1; i <= units; i += 10) {
        for (int k = i; k < i + 10 && k <= units; ++k) std::printf("%5d", 4 * (k - 1) + 1);
        std::printf("\n");
    }
    std::printf("\n\n%10.1f\n", -1.0);  // weight along -Z in case A
    std::printf("%10.1f%10.1f\n%10.1f%10.1f%10.1f\n", 0.0, 1.0, 0.0, 0.0, 1.0);  // heat-up B, pressure C
    int e = 0;
    auto tangent = [&](int i, int j) {
        std::printf("%4d %5d%5d%5d%5d%10.1f%10.1f\n", ++e, i, j, 1, 1, 70.0, 600.0);
    };
    for (int i = 1; i <= units; ++i) {
        const int h = 4 * (i - 1) + 1;
        const double x = span * i;
        if (i > 1) tangent(h - 4, h);
        tangent(h, h + 1);
        std::printf("%4dB%5d%5d%5d%5d%10.1f%10.1f\n", ++e, h + 1, h + 2, 1, 1, 70.0, 600.0);
        std::printf("%10.3f   %2s%10.3f%10.3f%10.3f\n", radius, " C", x + radius, 0.0, rise);
        tangent(h + 2, h + 3);
    }
    std::printf("\n");  // no nodal loads
    std::printf("%10.1f\n%10.1f%10.1f%10.1f\n", 1.0, 1.0, 1.0, 1.0);
    return 0;
}
