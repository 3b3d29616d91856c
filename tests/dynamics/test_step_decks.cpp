// Step-by-step integration decks end to end through the real binary: a chain
// of masses on truss springs, against a plain theta-method integration of the
// same damped system written here (textbook form with K + a0 M + a1 C), the
// one-equation first-step formula and closed-form responses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "run/job.h"
#include "support.h"

namespace {

using elsa::test::lines_of;
using elsa::test::run_elsa;
using elsa::test::TempDir;

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

constexpr double kSpring = 1000.0;  // EA/L of every chain member

// n masses on the X axis joined by truss springs, node 1 fixed; `tail`
// follows the element load multiplier card (step control card onwards).
std::string chain(const std::vector<double>& mass, int neqbin, int n10sv, const std::string& tail, int ndyn = 4) {
    const int n = static_cast<int>(mass.size());
    std::string d = "STEP CHAIN\n" + fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", n + 1, 1, 1, 0, ndyn, 0, 0, neqbin, n10sv);
    for (int i = 1; i <= n + 1; ++i)
        d += fmt("%5d%5d    1    1    1    1    1%10.1f        0.        0.    0\n", i, i == 1 ? 1 : 0, i - 1.0);
    d += fmt("    1%5d    1\n    1     1000.        0.        0.        1.        0.\n", n);
    for (int r = 0; r < 4; ++r) d += "        0.        0.        0.        0.\n";
    d += "    1    1    2    1        0.    1\n" + fmt("%5d%5d%5d    1        0.    1\n", n, n, n + 1);
    for (int i = 2; i <= n + 1; ++i) d += fmt("%5d    0%10.4f\n", i, mass[static_cast<std::size_t>(i - 2)]);
    d += "\n        0.\n" + tail;
    return d;
}

std::string control(int nfunc, int ngrnd, int narriv, int nsteps, int nprint, double delt, double alpha, double beta) {
    return fmt("%5d%5d%5d%5d%5d%10.6f%10.6f%10.6f\n", nfunc, ngrnd, narriv, nsteps, nprint, delt, alpha, beta);
}

// Requests: displacement table of the X translations of the given nodes, no stress request.
std::string disp_requests(const std::vector<int>& nodes, int koutyp = 1) {
    std::string d = fmt("%5d    0\n", koutyp);
    for (int nd : nodes) d += fmt("%5d    1\n", nd);
    return d + "\n\n\n";
}

// Rows of the first displacement history table: time and up to eight values.
std::vector<std::vector<double>> history(const std::string& report, int set = 1) {
    std::vector<std::vector<double>> rows;
    const auto lines = lines_of(report);
    std::size_t i = 0;
    int seen = 0;
    for (; i < lines.size(); ++i)
        if (lines[i].find("T I M E   H I S T O R Y") != std::string::npos && ++seen == set) break;
    for (; i < lines.size(); ++i)
        if (lines[i].find("TIME  ") != std::string::npos) break;
    for (++i; i < lines.size() && lines[i].size() < 26; ++i) {
    }
    for (; i < lines.size() && lines[i].size() >= 26; ++i) {
        std::vector<double> r{std::stod(lines[i].substr(0, 12))};
        for (std::size_t p = 14; p + 12 <= lines[i].size(); p += 12) r.push_back(std::stod(lines[i].substr(p, 12)));
        rows.push_back(r);
    }
    return rows;
}

// A piecewise-linear time function sampled for step s as the load stage
// does: the interval is the one holding the time s DELT (summed step by step,
// which decides which side of a point on the grid a sample falls), the value is taken
// THETA DELT - DELT further on (extrapolated past the interval's end), and
// nothing after the last point.
struct Fn {
    std::vector<double> t, v;
    double at(int s, double dt, int arrival_steps = 0) const {
        double time = 0.0;  // accumulated step by step, as the loads are formed
        for (int k = 0; k < s; ++k) time += dt;
        const double tl = time - arrival_steps * dt;
        if (s < arrival_steps || tl > t.back()) return 0.0;
        std::size_t p = 1;
        while (p + 1 < t.size() && t[p] < tl) ++p;
        return v[p - 1] + (tl + 0.4 * dt - t[p - 1]) * (v[p] - v[p - 1]) / (t[p] - t[p - 1]);
    }
};

// Plain theta-method integration (THETA = 1.4) of M a + C v + K u = R(t)
// for the chain, C = alpha M + beta K, from rest with zero acceleration:
// K̂ û = R(t + τ) + M(a0 u + a2 v + 2 a) + C(a1 u + 2 v + τ/2 a).
std::vector<std::vector<double>> theta_chain(const std::vector<double>& m, double alpha, double beta, double dt, int nsteps,
                                             const std::function<double(int, int)>& load) {
    const std::size_t n = m.size();
    std::vector<double> k(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        k[i * n + i] += kSpring;
        if (i + 1 < n) {
            k[i * n + i] += kSpring;
            k[i * n + i + 1] -= kSpring;
            k[(i + 1) * n + i] -= kSpring;
        }
    }
    const double th = 1.4, tau = th * dt, a0 = 6 / (tau * tau), a1 = 3 / tau, a2 = 2 * a1, a3 = tau / 2;
    auto cmul = [&](const std::vector<double>& x, std::size_t i) {  // (C x)_i
        double s = alpha * m[i] * x[i];
        for (std::size_t j = 0; j < n; ++j) s += beta * k[i * n + j] * x[j];
        return s;
    };
    std::vector<double> u(n, 0.0), v(n, 0.0), a(n, 0.0);
    std::vector<std::vector<double>> out;
    for (int s = 1; s <= nsteps; ++s) {
        std::vector<double> kh(n * n), r(n), w1(n), w2(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                kh[i * n + j] = k[i * n + j] * (1 + a1 * beta) + (i == j ? (a0 + a1 * alpha) * m[i] : 0.0);
            w1[i] = a1 * u[i] + 2 * v[i] + a3 * a[i];
        }
        for (std::size_t i = 0; i < n; ++i)
            r[i] = load(static_cast<int>(i), s) + m[i] * (a0 * u[i] + a2 * v[i] + 2 * a[i]) + cmul(w1, i);
        // Gaussian elimination (the matrix is positive definite).
        for (std::size_t c = 0; c < n; ++c)
            for (std::size_t i = c + 1; i < n; ++i) {
                const double f = kh[i * n + c] / kh[c * n + c];
                for (std::size_t j = c; j < n; ++j) kh[i * n + j] -= f * kh[c * n + j];
                r[i] -= f * r[c];
            }
        for (std::size_t c = n; c-- > 0;) {
            double s2 = r[c];
            for (std::size_t j = c + 1; j < n; ++j) s2 -= kh[c * n + j] * w2[j];
            w2[c] = s2 / kh[c * n + c];
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double an = a0 / th * (w2[i] - u[i]) - a2 / th * v[i] + (1 - 3 / th) * a[i];
            u[i] += dt * v[i] + dt * dt / 6 * (an + 2 * a[i]);
            v[i] += dt / 2 * (an + a[i]);
            a[i] = an;
        }
        out.push_back(u);
    }
    return out;
}

// Compares a printed table with expected rows (4 significant digits printed).
void expect_table(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want, int nprint,
                  double dt) {
    ASSERT_EQ(got.size(), want.size() / static_cast<std::size_t>(nprint));
    for (std::size_t k = 0; k < got.size(); ++k) {
        const std::vector<double>& w = want[(k + 1) * static_cast<std::size_t>(nprint) - 1];
        ASSERT_EQ(got[k].size(), w.size() + 1);
        EXPECT_NEAR(got[k][0], static_cast<double>(k + 1) * nprint * dt, 1e-5);
        for (std::size_t j = 0; j < w.size(); ++j)
            EXPECT_NEAR(got[k][j + 1], w[j], 6e-4 * std::fabs(w[j]) + 1e-12) << "output " << k << " dof " << j;
    }
}

TEST(StepDecks, OneEquationFirstStepFormula) {
    // k = 1000, m = 2, constant P = 100 from time 0, no damping:
    // ACC = P CMASS / (THETA (k + CMASS m)), U = DELT²/6 ACC.
    struct Case {
        double m, p, dt;
    };
    const Case cases[] = {{2.0, 100.0, 0.01}, {0.5, -40.0, 0.002}, {10.0, 7.0, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        const double tau = 1.4 * c.dt, cm = 6 / (tau * tau);
        const double acc = c.p * cm / (1.4 * (kSpring + cm * c.m));
        const std::string tail = control(1, 0, 0, 1, 1, c.dt, 0, 0) + fmt("    2    1    1    0%10.3f\n\n", c.p) +
                                 "        0.\n    2        1.CONSTANT\n    0.    1.  10.    1.\n" + disp_requests({2});
        TempDir dir;
        const auto r = run_elsa(dir, chain({c.m}, 0, 0, tail));
        ASSERT_EQ(r.status, 0) << r.console;
        const auto h = history(r.report);
        ASSERT_EQ(h.size(), 1u);
        EXPECT_NEAR(h[0][1], c.dt * c.dt / 6 * acc, 6e-4 * std::fabs(c.dt * c.dt / 6 * acc));
    }
}

TEST(StepDecks, ChainAgainstPlainThetaMethod) {
    // Ramp and piecewise loads on one and two masses, with and without
    // mass- and stiffness-proportional damping, NPRINT 1 and 3.
    struct Case {
        const char* name;
        std::vector<double> m;
        double alpha, beta, dt;
        int nsteps, nprint;
    };
    const Case cases[] = {
        {"one mass undamped", {2.0}, 0.0, 0.0, 0.01, 30, 1},
        {"one mass damped", {2.0}, 0.5, 0.002, 0.01, 30, 3},
        {"two masses undamped", {1.0, 3.0}, 0.0, 0.0, 0.005, 40, 1},
        {"two masses damped", {1.0, 3.0}, 1.5, 0.001, 0.005, 40, 2},
    };
    // Function 1: 0 at 0, 50 at 0.1025, 50 at 1.0 (ramp, then hold); function
    // 2: a triangle pulse 0 -> 30 at 0.0525 -> 0 at 0.1025 (kinks off the grid).
    const Fn f1{{0.0, 0.1025, 1.0}, {0.0, 50.0, 50.0}};
    const Fn f2{{0.0, 0.0525, 0.1025}, {0.0, 30.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.m.size());
        std::string loads = fmt("%5d    1    1    0%10.3f\n", n + 1, 1.0);
        if (n > 1) loads += "    2    1    2    0     2.000\n";
        const std::string tail = control(2, 0, 0, c.nsteps, c.nprint, c.dt, c.alpha, c.beta) + loads + "\n        0.\n" +
                                 "    3        1.RAMP\n    0.    0.0.1025   50.    1.   50.\n" +
                                 "    3        1.PULSE\n    0.    0.0.0525   30.0.1025    0.\n" +
                                 disp_requests(n > 1 ? std::vector<int>{2, 3} : std::vector<int>{2});
        TempDir dir;
        const auto r = run_elsa(dir, chain(c.m, 0, 0, tail));
        ASSERT_EQ(r.status, 0) << r.console;
        const auto want = theta_chain(c.m, c.alpha, c.beta, c.dt, c.nsteps, [&](int i, int step) {
            double s = i == n - 1 ? f1.at(step, c.dt) : 0.0;
            if (n > 1 && i == 0) s += 2.0 * f2.at(step, c.dt);
            return s;
        });
        expect_table(history(r.report), want, c.nprint, c.dt);
    }
}

}  // namespace

namespace {

std::string one_fn_tail(const std::string& ctl, const std::string& loads, const std::string& fn, const std::string& req) {
    return ctl + loads + "\n" + fn + req;
}

TEST(StepDecks, SmallStepMatchesClosedForm) {
    // One mass m = 1 on k = 1000 (ω = 31.62, T = 0.199) under a ramp R = 100 t,
    // which starts with zero acceleration as the integration does:
    // u = (100/k)(t - sin ωt / ω). DELT = T/400 over half a second.
    const double w = std::sqrt(kSpring), dt = 0.0005;
    const std::string tail = one_fn_tail(control(1, 0, 0, 1000, 50, dt, 0, 0), "    2    1    1    0    100.00\n",
                                         "        0.\n    2        1.RAMP\n    0.    0.   10.   10.\n", disp_requests({2}));
    TempDir dir;
    const auto r = run_elsa(dir, chain({1.0}, 0, 0, tail));
    ASSERT_EQ(r.status, 0) << r.console;
    const auto h = history(r.report);
    ASSERT_EQ(h.size(), 20u);
    for (const auto& row : h) {
        const double t = row[0], u = 0.1 * (t - std::sin(w * t) / w);
        EXPECT_NEAR(row[1], u, 2e-3 * 0.1 * t) << t;
    }
}

TEST(StepDecks, ManyBlocksGiveTheOneBlockHistory) {
    // Eight masses; NEQBIN = 2 forces four blocks. Same printed history.
    const std::vector<double> m{1, 2, 1, 3, 1, 2, 1, 1};
    const std::string tail = one_fn_tail(control(1, 0, 0, 40, 2, 0.004, 0.3, 0.0005), "    9    1    1    0     10.00\n",
                                         "        0.\n    3        1.PULSE\n    0.    0. 0.021    5. 0.041    0.\n",
                                         disp_requests({2, 5, 9}));
    TempDir d1, d4;
    const auto one = run_elsa(d1, chain(m, 0, 0, tail));
    const auto four = run_elsa(d4, chain(m, 2, 0, tail));
    ASSERT_EQ(one.status, 0) << one.console;
    ASSERT_EQ(four.status, 0) << four.console;
    EXPECT_NE(four.report.find("TOTAL NUMBER OF EQUATION BLOCKS =    4"), std::string::npos);
    const auto h1 = history(one.report), h4 = history(four.report);
    ASSERT_EQ(h1.size(), 20u);
    EXPECT_EQ(h1, h4);
    const auto want = theta_chain(m, 0.3, 0.0005, 0.004, 40, [&](int i, int s) {
        return i == 7 ? 10.0 * Fn{{0.0, 0.021, 0.041}, {0.0, 5.0, 0.0}}.at(s, 0.004) : 0.0;
    });
    std::vector<std::vector<double>> cols;
    for (const auto& u : want) cols.push_back({u[0], u[3], u[7]});
    expect_table(h1, cols, 2, 0.004);
}

}  // namespace

namespace {

const char* kConstFn = "        0.\n    2        1.CONSTANT\n    0.    1.  10.    1.\n";

TEST(StepDecks, GroundMotionArrivalAndStressHistory) {
    struct Case {
        const char* name;
        std::string tail;
        std::function<double(int, int)> load;
        bool stress;
    };
    const double dt = 0.005;
    const std::vector<double> m{1.0, 3.0};
    const Fn pulse{{0.0, 0.0125, 0.0325}, {0.0, 4.0, 0.0}};
    const Case cases[] = {
        // Ground acceleration in X by function 1: loads -m a(t) on both masses.
        {"ground motion in X",
         control(1, 1, 0, 30, 1, dt, 0.2, 0.0) + "\n    1    0    0\n        0.\n    3        1.PULSE\n    0.    0.0.0125    4.0.0325    0.\n" +
             disp_requests({2, 3}),
         [&](int i, int s) { return -m[static_cast<std::size_t>(i)] * pulse.at(s, dt); }, false},
        // Arrival at 2.5 DELT: arrival step 4, nothing in steps 1 and 2.
        {"arrival at 2.5 DELT",
         control(1, 0, 1, 30, 1, dt, 0.0, 0.0) + "    3    1    1    1     10.00\n\n    0.0125\n    3        1.PULSE\n    0.    0.0.0125    4.0.0325    0.\n" +
             disp_requests({2, 3}),
         [&](int i, int s) { return i == 1 ? 10.0 * pulse.at(s, dt, 3) : 0.0; }, false},
        // Stress of member 1 (P/A with A = 1 and EA/L = 1000): 1000 u2.
        {"member stress",
         control(1, 0, 0, 30, 1, dt, 0.0, 0.001) + "    3    1    1    0     10.00\n\n        0.\n    3        1.PULSE\n    0.    0.0.0125    4.0.0325    0.\n" +
             "    1    0\n    2    1\n    3    1\n\n    1    0\n    1    1\n\n",
         [&](int i, int s) { return i == 1 ? 10.0 * pulse.at(s, dt) : 0.0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, chain(m, 0, 0, c.tail));
        ASSERT_EQ(r.status, 0) << r.console;
        const double beta = c.stress ? 0.001 : 0.0, alpha = c.stress ? 0.0 : (c.name[0] == 'g' ? 0.2 : 0.0);
        const auto want = theta_chain(m, alpha, beta, dt, 30, c.load);
        expect_table(history(r.report), want, 1, dt);
        if (c.stress) {
            std::vector<std::vector<double>> s;
            for (const auto& u : want) s.push_back({1000.0 * u[0]});
            expect_table(history(r.report, 2), s, 1, dt);
        }
    }
}

TEST(StepDecks, RestartTakesOverTheFactor) {
    // A second problem with NDYN = -4 under a new load runs on the model,
    // step and damping of the first.
    const double dt = 0.005;
    const std::vector<double> m{1.0, 3.0};
    const std::string first = chain(m, 0, 0, control(1, 0, 0, 20, 1, dt, 0.1, 0.0) + "    3    1    1    0     10.00\n\n" + kConstFn +
                                                 disp_requests({3}));
    const std::string second = "RESTART\n    3    1    1    0   -4    0    0    0    0\n    2    1    1    0     25.00\n\n" +
                               std::string(kConstFn) + disp_requests({2, 3});
    TempDir dir;
    const auto r = run_elsa(dir, first + second);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto want = theta_chain(m, 0.1, 0.0, dt, 20, [](int i, int s) { return i == 0 ? 25.0 * (1.0 + 0.0 * s) : 0.0; });
    expect_table(history(r.report, 2), want, 1, dt);

    TempDir alone;
    const auto bad = run_elsa(alone, second);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.report.find("RESTART WITH NDYN = -4 NEEDS THE FACTORED EFFECTIVE STIFFNESS"), std::string::npos);
}

TEST(StepDecks, FaultyDecksStopWithTheirMessage) {
    const std::string fn = kConstFn, req = disp_requests({2});
    const std::string ctl = control(1, 0, 0, 5, 1, 0.01, 0, 0);
    struct Case {
        const char* name;
        std::string tail;
        const char* message;
        int status;
    };
    const Case cases[] = {
        {"no function", control(0, 0, 0, 5, 1, 0.01, 0, 0) + "    2    1    1    0     10.00\n\n" + fn + req, "NO DYNAMIC FUNCTIONS", elsa::kExitStopped},
        {"zero time step", control(1, 0, 0, 5, 1, 0.0, 0, 0) + "    2    1    1    0     10.00\n\n" + fn + req, "ZERO TIME STEP", elsa::kExitStopped},
        {"node out of range", ctl + "    7    1    1    0     10.00\n\n" + fn + req, "NODE (    7) OUT OF RANGE", elsa::kExitStopped},
        {"component", ctl + "    2    7    1    0     10.00\n\n" + fn + req, "COMPONENT (    7) IS ILLEGAL", elsa::kExitStopped},
        {"function reference", ctl + "    2    1    3    0     10.00\n\n" + fn + req, "FUNCTION REFERENCE (    3) IS BAD", elsa::kExitStopped},
        {"constrained", ctl + "    1    1    1    0     10.00\n\n" + fn + req, "LOAD APPLIED TO A CONSTRAINED DOF", elsa::kExitStopped},
        {"arrival number", ctl + "    2    1    1    4     10.00\n\n" + fn + req, "ARRIVAL TIME NUMBER (    4) IS BAD", elsa::kExitStopped},
        {"not at time zero", ctl + "    2    1    1    0     10.00\n\n        0.\n    2        1.\n   0.1    1.  10.    1.\n" + req,
         "DOES NOT BEGIN AT TIME ZERO", elsa::kExitStopped},
        {"times out of order", ctl + "    2    1    1    0     10.00\n\n        0.\n    3        1.\n    0.    1.   0.5    1.   0.2    1.\n" + req,
         "ZERO OR NEGATIVE TIME DIFFERENCE BETWEEN POINTS (  2) AND (  3)", elsa::kExitStopped},
        {"single point", ctl + "    2    1    1    0     10.00\n\n        0.\n    1        1.\n    0.    1.\n" + req,
         "HAS FEWER THAN TWO POINTS", elsa::kExitStopped},
        {"request node", ctl + "    2    1    1    0     10.00\n\n" + fn + "    1    0\n    9    1\n\n\n\n", "NODE (    9) IS TOO LARGE", elsa::kExitStopped},
        {"no force", ctl + "\n" + fn + req, "NO FORCES APPLIED TO THE STRUCTURE", elsa::kExitStopped},
        {"no request", ctl + "    2    1    1    0     10.00\n\n" + fn + "    1    0\n\n\n\n", "NO OUTPUT REQUESTS", 0},
        {"negative print interval", control(1, 0, 0, 5, -2, 0.01, 0, 0) + "    2    1    1    0     10.00\n\n" + fn + req,
         "STEP-BY-STEP SOLUTION: THE OUTPUT PRINT INTERVAL NPRINT (-2) MUST BE AT LEAST 1 (0 MEANS 1)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = run_elsa(dir, chain({1.0}, 0, 0, c.tail));
        EXPECT_EQ(r.status, c.status) << r.console;
        EXPECT_NE(r.report.find(c.message), std::string::npos) << r.report.substr(r.report.size() > 1500 ? r.report.size() - 1500 : 0);
        EXPECT_EQ(r.report.find("D I S P L A C E M E N T   T I M E   H I S T O R Y"), std::string::npos);
    }
}

}  // namespace

namespace {

TEST(StepDecks, ExampleChainShock) {
    // Four unit masses, a triangular pulse of 100 at the tip, ALPHA = 0.5,
    // BETA = 0.0002, DELT = 0.002, output every fourth step: the maximum
    // stress of member 1 is 1000 times the largest |u2| at the output times.
    TempDir dir;
    const auto r = run_elsa(dir, elsa::test::read_file(std::string(ELSA_SOURCE_DIR) + "/examples/chain_shock.dat"));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.report.find("N O R M A L I Z E D   D I S P L A C E M E N T   H I S T O R Y   P L O T"), std::string::npos);
    const Fn tri{{0.0, 0.05, 0.1}, {0.0, 1.0, 0.0}};
    const auto want = theta_chain({1, 1, 1, 1}, 0.5, 0.0002, 0.002, 200, [&](int i, int s) { return i == 3 ? 100.0 * tri.at(s, 0.002) : 0.0; });
    double umax = 0.0, tmax = 0.0;
    for (std::size_t k = 3; k < want.size(); k += 4)
        if (std::fabs(want[k][0]) > umax) {
            umax = std::fabs(want[k][0]);
            tmax = static_cast<double>(k + 1) * 0.002;
        }
    const std::size_t at = r.report.find("S T R E S S   C O M P O N E N T   M A X I M A");
    ASSERT_NE(at, std::string::npos);
    const auto lines = lines_of(r.report.substr(at));
    const std::string& row = lines[8];
    EXPECT_EQ(row.substr(0, 23), "       1              1");
    EXPECT_NEAR(std::stod(row.substr(23, 14)), 1000.0 * umax, 1e-3 * 1000.0 * umax);
    EXPECT_NEAR(std::stod(row.substr(37, 14)), tmax, 1e-9);
    EXPECT_EQ(row.substr(row.size() - 2), "NA");
}

}  // namespace
