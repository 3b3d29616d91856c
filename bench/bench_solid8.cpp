// Formation rate of the eight-node solid: condensed stiffness and stress
// matrices of a distorted brick with 2 x 2 x 2 and 3 x 3 x 3 Gauss points and
// two stress points, and the face pressure load, in elements per second.
//
//   bench_solid8 [N]      (N elements per measurement, default 200 000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "elements/solid8_formulation.h"

namespace {

using elsa::solid8::Geometry;

Geometry brick(int n) {
    // A unit cube with its corners moved by up to 0.1, different for every n.
    static const double c[8][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}};
    Geometry g;
    for (std::size_t k = 0; k < 8; ++k) {
        const double d = 0.1 * (((n * 7 + static_cast<int>(k) * 13) % 17) / 17.0 - 0.5);
        g.x[k] = c[k][0] + d;
        g.y[k] = c[k][1] - 0.5 * d;
        g.z[k] = c[k][2] + 0.3 * d;
    }
    return g;
}

template <class F>
double rate(int n, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f(i);
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    return n / dt.count();
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
    double sink = 0.0;
    for (int order : {2, 3}) {
        for (int pass = 0; pass < 2; ++pass) {
            const double r = rate(n, [&](int i) {
                elsa::solid8::Element el;
                elsa::solid8::BadPoint bad;
                elsa::solid8::form_element(brick(i), 3.0e7, 0.2, 24.0, order, 0, 5, el, bad);
                sink += el.k[static_cast<std::size_t>(i % 576)];
            });
            std::printf("form_element, order %d: %10.0f elements/s\n", order, r);
        }
    }
    const double r = rate(n, [&](int i) { sink += elsa::solid8::face_load(brick(i), 1 + i % 6, 2, 10.0, 0.5)[3]; });
    std::printf("face_load (16 points):  %10.0f faces/s\n", r);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
