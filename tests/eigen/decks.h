// Decks shared by the eigen tests.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <string>

namespace elsa::test {

inline std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
inline std::string fmt(const char* f, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

inline std::string control(int nnode, int nfreq, int ndyn, int modex, int nad, int neqbin) {
    return fmt("%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", nnode, 1, 1, nfreq, ndyn, modex, nad, neqbin, 0);
}

// The nodal points and the truss group of a chain of n springs
// k = EA/L = 1000 on the X axis (node 1 fixed, only X free at every node).
// With `wide`, one more member joins node 2 to the last node (L = n - 1), so
// that NEQN = MHBAND = n.
inline std::string chain_model(int n, bool wide) {
    std::string d;
    for (int i = 1; i <= n + 1; ++i)
        d += fmt("%5d%5d    1    1    1    1    1%10.1f        0.        0.    0\n", i, i == 1 ? 1 : 0, i - 1.0);
    d += fmt("    1%5d    1\n    1     1000.        0.        0.        1.        0.\n", wide ? n + 1 : n);
    for (int r = 0; r < 4; ++r) d += "        0.        0.        0.        0.\n";
    d += "    1    1    2    1        0.    1\n" + fmt("%5d%5d%5d    1        0.    1\n", n, n, n + 1);
    if (wide) d += fmt("%5d%5d%5d    1        0.    0\n", n + 1, 2, n + 1);
    return d;
}

// Unit masses on the free nodes 2..n+1 of a chain.
inline std::string chain_masses(int n) {
    std::string d;
    for (int i = 2; i <= n + 1; ++i) d += fmt("%5d    0        1.\n", i);
    return d;
}

// n unit masses on the X axis joined by truss springs k = EA/L = 1000,
// node 1 fixed: λj = 4k/m sin²((2j−1)π / (2(2n+1))).
inline std::string chain(int n, int nfreq, int neqbin, const std::string& eigen_card, int nad = 0, int ndyn = 1,
                         int modex = 0) {
    return "SPRING-MASS CHAIN\n" + control(n + 1, nfreq, ndyn, modex, nad, neqbin) + chain_model(n, false) +
           chain_masses(n) + "\n        0.\n" + eigen_card + "\n";
}

inline double chain_lambda(int n, int j) {
    const double s = std::sin((2 * j - 1) * std::numbers::pi / (2.0 * (2 * n + 1)));
    return 4000.0 * s * s;
}

}  // namespace elsa::test
