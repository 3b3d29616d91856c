// Formation rate of the twenty-node solid: stiffness (with the thermal and
// weight integrals) of a distorted brick at the Gauss orders 2, 3 and 4, for
// an isotropic and an orthotropic material on rotated axes, plus the stress
// matrices at the centre and the six face centres.
//
//   bench_solid_formation [ELEMENTS]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "elements/varsolid_formulation.h"

namespace vs = elsa::varsolid;

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    vs::Geometry g;
    g.ndis = g.nxyz = 20;
    g.npos = 12;
    for (int m = 0; m < 12; ++m) g.pos[static_cast<std::size_t>(m)] = 9 + m;
    for (int k = 0; k < 20; ++k) {
        const vs::Point p = vs::point(k + 1);
        g.x[static_cast<std::size_t>(k)] = {1.0 + p.r + 0.05 * p.s * p.t, 0.8 * p.s + 0.03 * p.r, 0.6 * p.t - 0.02 * p.r * p.s};
    }
    const double iso[12] = {2e5, 2e5, 2e5, 0.3, 0.3, 0.3, 2e5 / 2.6, 2e5 / 2.6, 2e5 / 2.6, 1e-5, 1e-5, 1e-5};
    const double ortho[12] = {1.4e5, 1e4, 1e4, 0.3, 0.3, 0.4, 5e3, 5e3, 3.5e3, 1e-6, 3e-5, 3e-5};
    const double c = std::cos(0.4), s = std::sin(0.4);
    const double axes[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    double sink = 0.0;
    for (int mat = 0; mat < 2; ++mat) {
        const vs::Material m = mat == 0 ? vs::material(iso, nullptr) : vs::material(ortho, axes);
        for (int order = 2; order <= 4; ++order) {
            vs::IntegrationInput in;
            in.ngrs = in.ngt = order;
            in.thermal = in.gravity = true;
            in.wdens = 7.85e-5;
            for (int k = 0; k < 20; ++k) in.dtn[static_cast<std::size_t>(k)] = 10.0;
            vs::Integrals out;
            const auto t0 = std::chrono::steady_clock::now();
            for (int e = 0; e < count; ++e) {
                vs::integrate(g, m, in, out);
                sink += out.k[static_cast<std::size_t>(e % 60)];
            }
            const auto t1 = std::chrono::steady_clock::now();
            const double sec = std::chrono::duration<double>(t1 - t0).count();
            std::printf("%-12s order %d: %8.0f elements/s (%.2f us each)\n", mat == 0 ? "isotropic" : "orthotropic",
                        order, count / sec, 1e6 * sec / count);
        }
    }
    // Stress matrices at the seven points of a dynamic analysis.
    const vs::Material m = vs::material(iso, nullptr);
    double b[6 * 60];
    const auto t0 = std::chrono::steady_clock::now();
    for (int e = 0; e < count; ++e)
        for (int p = 21; p <= 27; ++p) {
            const vs::Point at = vs::point(p);
            vs::Shape sh;
            vs::shape(g, at.r, at.s, at.t, sh);
            vs::Derivs gd{};
            vs::global_derivatives(g, sh, gd);
            vs::bmatrix(g, gd, b);
            sink += b[e % 360] * m.d[0][0];
        }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("strain-displacement matrices at 7 points: %.2f us per element\n",
                1e6 * std::chrono::duration<double>(t1 - t0).count() / count);
    return sink == 12345.678 ? 1 : 0;
}
