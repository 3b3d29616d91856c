// Three-dimensional beam group: two-node prismatic members with axial,
// shear-flexible bending and torsional stiffness.
//
// Formation phase: reads the materials, sections, self-weight multipliers,
// fixed-end force sets and the element cards (with generation); for every
// member forms the local stiffness, condenses out the released end forces,
// transforms to global axes, adds lumped masses and self-weight, ties ends
// to master nodes through rigid links, and writes the element records (ELSTOR)
// and the stress record (member end forces per unit displacement and per
// element load case). Stress phase: prints the end forces and moments of every
// member in local axes for the load cases of the current batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

namespace {

constexpr int kDof = 12;   // X, Y, Z translations and rotations of end I, then of end J
constexpr int kNstr = 12;  // R1, R2, R3, M1, M2, M3 at end I, then at end J
constexpr int kNdim = 24;  // leading dimension: rigid links add up to 12 columns

std::string num(long long v) { return std::to_string(v); }

// The property tables of the group, laid out from LFREE.
struct Tables {
    int nmat = 0, nsect = 0, nfef = 0;
    double* emod = nullptr;  // Young's modulus (NMAT)
    double* gmod = nullptr;  // Poisson's ratio as read, then the shear modulus (NMAT)
    double* dens = nullptr;  // mass density (NMAT)
    double* fef = nullptr;   // fixed-end forces (NFEF x 12), set by set
    double* sect = nullptr;  // A1, A2, A3, J1, I2, I3 (NSECT x 6), set by set
    double* wden = nullptr;  // weight density (NMAT)
    std::array<double, 12> bmb{};  // self-weight multipliers: rows X, Y, Z; columns cases A..D
};

// Values of the element being formed, from its card or generated.
struct Member {
    int ne = 0;
    int i = 0, j = 0, k = 0;
    int mat = 0, sec = 0;
    std::array<int, 4> lf{};  // fixed-end force set of element load cases A..D
    int icode = 0, jcode = 0;
    bool generated = false;
    int card_ne = 0;  // number on the element card read last
};

std::string member_name(const Member& mb) {
    return "BEAM ELEMENT " + num(mb.ne) + (mb.generated ? " (GENERATED)" : "");
}

// A stop the element defines itself: its message goes to the report and the run ends in order.
[[noreturn]] void stop_with(Job& job, std::string_view layout_text, int value) {
    io::write(job.report, layout_text, value);
    stop_run(job);
}

// Rejects element data that would index outside the nodal or property tables.
void check_member(Job& job, const Member& mb, const Tables& t) {
    const int nnode = job.nnode;
    const auto node = [&](const char* which, int n) {
        if (n < 1 || n > nnode)
            deck_error(job, member_name(mb) + ": NODE " + which + " = " + num(n) + " IS OUTSIDE 1 TO " + num(nnode));
    };
    node("I", mb.i);
    node("J", mb.j);
    node("K", mb.k);
    if (mb.mat < 1 || mb.mat > t.nmat)
        deck_error(job, member_name(mb) + ": MATERIAL " + num(mb.mat) + " IS OUTSIDE 1 TO " + num(t.nmat));
    if (mb.sec < 1 || mb.sec > t.nsect)
        deck_error(job, member_name(mb) + ": SECTION " + num(mb.sec) + " IS OUTSIDE 1 TO " + num(t.nsect));
    for (int c = 0; c < 4; ++c) {
        const int lf = mb.lf[static_cast<std::size_t>(c)];
        if (lf < 0 || lf > t.nfef)
            deck_error(job, member_name(mb) + ": FIXED END FORCE SET " + num(lf) + " OF LOAD CASE " +
                                std::string(1, static_cast<char>('A' + c)) + " IS OUTSIDE 0 TO " + num(t.nfef));
    }
}

using Mat = std::array<double, kNdim * kNdim>;  // column by column, leading dimension kNdim
double& at(Mat& m, int r, int c) { return m[static_cast<std::size_t>(r + c * kNdim)]; }

// Local stiffness of the shear-flexible prismatic member (upper and lower triangle).
void local_stiffness(Mat& sk, double e, double g, const double* s, double len) {
    const double a1 = s[0], a2 = s[1], a3 = s[2], j1 = s[3], i2 = s[4], i3 = s[5];
    const double l2 = len * len;
    // Shear parameter: 2 PSI = 12 E I / (G As L^2); 0 when the shear area is not given.
    const double psi3 = a2 != 0.0 ? 6.0 * e * i3 / (l2 * g * a2) : 0.0;
    const double psi2 = a3 != 0.0 ? 6.0 * e * i2 / (l2 * g * a3) : 0.0;
    const double b3 = (e * i3 / l2) / (2.0 * psi3 + 1.0);
    const double b2 = (e * i2 / l2) / (2.0 * psi2 + 1.0);

    sk.fill(0.0);
    at(sk, 0, 0) = e * a1 / len;
    at(sk, 3, 3) = g * j1 / len;
    at(sk, 1, 1) = 12.0 * b3 / len;
    at(sk, 2, 2) = 12.0 * b2 / len;
    at(sk, 4, 4) = (0.5 * psi2 + 1.0) * len * b2 * 4.0;
    at(sk, 5, 5) = (0.5 * psi3 + 1.0) * len * b3 * 4.0;
    at(sk, 1, 5) = 6.0 * b3;
    at(sk, 2, 4) = -6.0 * b2;
    for (int k = 0; k < 6; ++k) at(sk, k + 6, k + 6) = at(sk, k, k);
    for (int k = 0; k < 4; ++k) at(sk, k, k + 6) = -at(sk, k, k);
    at(sk, 5, 11) = (1.0 - psi3) * at(sk, 5, 5) / (psi3 + 2.0);
    at(sk, 4, 10) = (1.0 - psi2) * at(sk, 4, 4) / (psi2 + 2.0);
    at(sk, 1, 11) = at(sk, 1, 5);
    at(sk, 5, 7) = -at(sk, 1, 5);
    at(sk, 7, 11) = -at(sk, 1, 5);
    at(sk, 2, 10) = at(sk, 2, 4);
    at(sk, 4, 8) = -at(sk, 2, 4);
    at(sk, 8, 10) = -at(sk, 2, 4);
    for (int c = 0; c < kDof; ++c)
        for (int r = c + 1; r < kDof; ++r) at(sk, r, c) = at(sk, c, r);
}

// Static condensation of the released end forces from the local stiffness and
// the member load stresses. Returns false when a release meets a degree of
// freedom that earlier releases have left without stiffness (a mechanism).
bool release_ends(Mat& sk, std::array<double, kNstr * 4>& strld, int icode, int jcode, int& failed_dof) {
    if (icode + jcode == 0) return true;
    std::array<double, kDof> original{};
    for (int e = 0; e < kDof; ++e) original[static_cast<std::size_t>(e)] = at(sk, e, e);
    for (int end = 0; end < 2; ++end) {
        int code = end == 0 ? icode : jcode;
        int place = 100000;
        for (int d = 0; d < 6; ++d, place /= 10) {
            if (code < place) continue;
            code -= place;
            const int e = 6 * end + d;
            const double p = at(sk, e, e);
            // Condensation keeps the diagonal non-negative; what is left of it
            // after earlier releases is round-off when the member has become a
            // mechanism in this direction.
            if (!(p > 1.0e-9 * original[static_cast<std::size_t>(e)])) {
                failed_dof = e;
                return false;
            }
            std::array<double, kDof> col{};
            for (int i = 0; i < kDof; ++i) col[static_cast<std::size_t>(i)] = at(sk, i, e);
            for (int c = 0; c < 4; ++c) {
                double* ld = strld.data() + c * kNstr;
                const double le = ld[e];
                for (int i = 0; i < kDof; ++i) ld[i] -= col[static_cast<std::size_t>(i)] / p * le;
            }
            for (int jj = 0; jj < kDof; ++jj) {
                const double f = col[static_cast<std::size_t>(jj)] / p;  // SK(e, j) / p by symmetry
                if (f == 0.0) continue;
                for (int i = 0; i < kDof; ++i) at(sk, i, jj) -= col[static_cast<std::size_t>(i)] * f;
            }
        }
    }
    return true;
}

const char* const kLocalDof[6] = {"AXIAL FORCE", "SHEAR ALONG Y'", "SHEAR ALONG Z'", "TORSION",
                                  "BENDING ABOUT Y'", "BENDING ABOUT Z'"};

// Element matrices in execution mode: ESTIF, ELOAD, EMASS in global axes and
// STRMAT, STRLD in local axes, for the 12 degrees of freedom of the two ends.
struct Matrices {
    Mat estif{};
    std::array<double, kNdim * 4> eload{};
    std::array<double, kNdim> emass{};
    std::array<double, kNstr * kNdim> strmat{};  // (NSTR, NDOFE), leading dimension NSTR
    std::array<double, kNstr * 4> strld{};
};

void form_matrices(Job& job, const Member& mb, const Tables& t, const double (&rot)[3][3], double len,
                   Matrices& m) {
    const double e = t.emod[mb.mat - 1];
    const double g = t.gmod[mb.mat - 1];
    const double* s = t.sect + 6 * static_cast<std::ptrdiff_t>(mb.sec - 1);
    Mat sk;
    local_stiffness(sk, e, g, s, len);

    // Member load stresses: the fixed-end forces of the set of each element load case.
    for (int c = 0; c < 4; ++c) {
        const int lf = mb.lf[static_cast<std::size_t>(c)];
        if (lf < 1) continue;
        const double* f = t.fef + 12 * static_cast<std::ptrdiff_t>(lf - 1);
        for (int i = 0; i < kNstr; ++i) m.strld[static_cast<std::size_t>(i + c * kNstr)] = f[i];
    }

    int failed = 0;
    if (!release_ends(sk, m.strld, mb.icode, mb.jcode, failed))
        deck_error(job, member_name(mb) + ": THE END CODES " + num(mb.icode) + " AND " + num(mb.jcode) +
                            " LEAVE NO STIFFNESS TO RELEASE IN THE " + kLocalDof[failed % 6] + " OF END " +
                            (failed < 6 ? "I" : "J") + "; THE MEMBER WOULD BE A MECHANISM");

    // STRMAT = SK T, triplet by triplet: local end forces per unit global displacement.
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 3; ++q)
            for (int i = 0; i < kNstr; ++i) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += at(sk, i, 3 * b + r) * rot[r][q];
                m.strmat[static_cast<std::size_t>(i + (3 * b + q) * kNstr)] = sum;
            }
    // ESTIF = T' STRMAT; ELOAD = -T' STRLD.
    for (int a = 0; a < 4; ++a)
        for (int p = 0; p < 3; ++p) {
            for (int jj = 0; jj < kDof; ++jj) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += rot[r][p] * m.strmat[static_cast<std::size_t>(3 * a + r + jj * kNstr)];
                at(m.estif, 3 * a + p, jj) = sum;
            }
            for (int c = 0; c < 4; ++c) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += rot[r][p] * m.strld[static_cast<std::size_t>(3 * a + r + c * kNstr)];
                m.eload[static_cast<std::size_t>(3 * a + p + c * kNdim)] = -sum;
            }
        }

    // Lumped translational masses and half the member weight at each end.
    const double area = s[0];
    const double mass = t.dens[mb.mat - 1] * len * area / 2.0;
    const double w = t.wden[mb.mat - 1] * len * area / 2.0;
    for (int d = 0; d < 3; ++d) {
        m.emass[static_cast<std::size_t>(d)] = mass;
        m.emass[static_cast<std::size_t>(d + 6)] = mass;
        for (int c = 0; c < 4; ++c) {
            const double load = t.bmb[static_cast<std::size_t>(4 * d + c)] * w;
            m.eload[static_cast<std::size_t>(d + c * kNdim)] += load;
            m.eload[static_cast<std::size_t>(d + 6 + c * kNdim)] += load;
        }
    }
}

// Ties the ends whose degrees of freedom name a master node to that node as a
// rigid body: the slave translation is the master's translation plus the
// master's rotation times the offset from master to slave.
void rigid_links(Job& job, const Member& mb, std::array<int, kNdim>& leq, int& ndofe, Matrices* m) {
    const int nnode = job.nnode;
    const int* ideq = job.work.ints(Job::lideq);
    const auto eq = [&](int node, int dof) { return ideq[static_cast<std::ptrdiff_t>(dof) * nnode + node - 1]; };
    const double* xc = job.work.real(job.lxc);
    const double* yc = job.work.real(job.lyc);
    const double* zc = job.work.real(job.lzc);
    // For each translation, the two master rotations it picks up (ZZ, YY for X; ...).
    constexpr int kRot[3][2] = {{5, 4}, {3, 5}, {4, 3}};
    static const char* const kDofName[6] = {"X", "Y", "Z", "XX", "YY", "ZZ"};

    for (int end = 0; end < 2; ++end) {
        const int n = end == 0 ? mb.i : mb.j;
        for (int d = 0; d < 6; ++d) {
            const int k = 6 * end + d;
            const auto ks = static_cast<std::size_t>(k);
            if (leq[ks] >= 0) continue;
            const int master = -leq[ks];
            if (master > nnode)
                deck_error(job, member_name(mb) + ": NODE " + num(n) + " IS TIED IN " + kDofName[d] +
                                    " TO MASTER NODE " + num(master) + ", WHICH IS ABOVE NNODE = " + num(nnode));
            leq[ks] = eq(master, d);
            if (d >= 3) continue;

            const int n1 = ndofe;
            const int n2 = ndofe + 1;
            leq[static_cast<std::size_t>(n1)] = eq(master, kRot[d][0]);
            leq[static_cast<std::size_t>(n2)] = eq(master, kRot[d][1]);
            const double dx = xc[n - 1] - xc[master - 1];
            const double dy = yc[n - 1] - yc[master - 1];
            const double dz = zc[n - 1] - zc[master - 1];
            const double off[3] = {dx, dy, dz};
            const double f1 = -off[(d + 1) % 3];
            const double f2 = off[(d + 2) % 3];
            if (m != nullptr) {
                Mat& es = m->estif;
                const double kk = at(es, k, k);
                for (int i = 0; i < ndofe; ++i) {
                    at(es, i, n1) = at(es, i, k) * f1;
                    at(es, i, n2) = at(es, i, k) * f2;
                    at(es, n1, i) = at(es, k, i) * f1;
                    at(es, n2, i) = at(es, k, i) * f2;
                }
                at(es, n1, n1) = f1 * f1 * kk;
                at(es, n2, n2) = f2 * f2 * kk;
                at(es, n1, n2) = f1 * f2 * kk;
                at(es, n2, n1) = f1 * f2 * kk;
                m->emass[static_cast<std::size_t>(n1)] = f1 * f1 * m->emass[ks];
                m->emass[static_cast<std::size_t>(n2)] = f2 * f2 * m->emass[ks];
                // A load at the slave end acts on the master with its moment about the master.
                for (int c = 0; c < 4; ++c) {
                    double* ld = m->eload.data() + c * kNdim;
                    ld[n1] = f1 * ld[k];
                    ld[n2] = f2 * ld[k];
                }
                for (int i = 0; i < kNstr; ++i) {
                    const double v = m->strmat[static_cast<std::size_t>(i + k * kNstr)];
                    m->strmat[static_cast<std::size_t>(i + n1 * kNstr)] = v * f1;
                    m->strmat[static_cast<std::size_t>(i + n2 * kNstr)] = v * f2;
                }
            }
            ndofe += 2;
        }
    }
}

void form_member(Job& job, const Member& mb, const Tables& t) {
    io::write(job.report, "(4(2X,I5),6X,I5,5X,I5,4I5,2I6)", mb.ne, mb.i, mb.j, mb.k, mb.mat, mb.sec, mb.lf[0],
              mb.lf[1], mb.lf[2], mb.lf[3], mb.icode, mb.jcode);
    io::write(job.qel, "(3(2X,I5))", mb.ne, mb.i, mb.j);
    if (job.data_check())
        job.unit(8).write({mb.ne, mb.i, mb.j, mb.k, mb.mat, mb.sec, mb.lf[0], mb.lf[1], mb.lf[2], mb.lf[3],
                           mb.icode, mb.jcode});
    check_member(job, mb, t);

    const double* xc = job.work.real(job.lxc);
    const double* yc = job.work.real(job.lyc);
    const double* zc = job.work.real(job.lzc);
    const auto p = [&](int n) { return std::array<double, 3>{xc[n - 1], yc[n - 1], zc[n - 1]}; };
    const auto pi = p(mb.i), pj = p(mb.j), pk = p(mb.k);
    double a[3], b[3];
    for (int q = 0; q < 3; ++q) {
        a[q] = pj[static_cast<std::size_t>(q)] - pi[static_cast<std::size_t>(q)];
        b[q] = pk[static_cast<std::size_t>(q)] - pi[static_cast<std::size_t>(q)];
    }
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(len > 0.0)) stop_with(job, "(' ELEMENT',I5,' HAS ZERO LENGTH. EXECUTION TERMINATED.')", mb.ne);

    // y' lies in the plane of I, J and K, square to x', on the side of K.
    const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double v[3];
    for (int q = 0; q < 3; ++q) v[q] = aa * b[q] - ab * a[q];
    const double vlen = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(vlen > 0.0))
        stop_with(job, "(' BEAM NO ',I5,'     K NODE ON BEAM X-AXIS','......EXECUTION TERMINATED')", mb.card_ne);

    std::array<int, kNdim> leq{};
    const int* ideq = job.work.ints(Job::lideq);
    for (int d = 0; d < 6; ++d) {
        leq[static_cast<std::size_t>(d)] = ideq[static_cast<std::ptrdiff_t>(d) * job.nnode + mb.i - 1];
        leq[static_cast<std::size_t>(d + 6)] = ideq[static_cast<std::ptrdiff_t>(d) * job.nnode + mb.j - 1];
    }
    int ndofe = kDof;
    int mbande = 0;

    if (job.data_check()) {
        rigid_links(job, mb, leq, ndofe, nullptr);
        static const Matrices kNone{};  // a data check writes no matrices
        elstor(job, mbande, leq.data(), kNone.emass.data(), kNone.estif.data(), kNone.eload.data(), ndofe, kNdim,
               kNstr);
        return;
    }

    double rot[3][3];
    for (int q = 0; q < 3; ++q) {
        rot[0][q] = a[q] / len;
        rot[1][q] = v[q] / vlen;
    }
    rot[2][0] = rot[0][1] * rot[1][2] - rot[0][2] * rot[1][1];
    rot[2][1] = rot[0][2] * rot[1][0] - rot[0][0] * rot[1][2];
    rot[2][2] = rot[0][0] * rot[1][1] - rot[0][1] * rot[1][0];

    Matrices m;
    form_matrices(job, mb, t, rot, len, m);
    rigid_links(job, mb, leq, ndofe, &m);
    elstor(job, mbande, leq.data(), m.emass.data(), m.estif.data(), m.eload.data(), ndofe, kNdim, kNstr);
    write_stress_record(job, ndofe, kNstr, leq.data(), m.strmat.data(), m.strld.data(), kNstr);
}

void formation(Job& job) {
    const int numel = job.kgroup[1];
    Tables t;
    t.nsect = job.kgroup[2];
    t.nfef = job.kgroup[3];
    t.nmat = job.kgroup[4];
    io::write(job.report,
              "(' 3 / D   B E A M   E L E M E N T S',/,/,/,'  NUMBER OF BEAMS                  =',I5,/,"
              "'  NUMBER OF GEOMETRIC PROPERTY SETS=',I5,/,'  NUMBER OF FIXED END FORCE SETS   =',I5,/,"
              "'  NUMBER OF MATERIALS              =',I5)",
              numel, t.nsect, t.nfef, t.nmat);
    const auto not_negative = [&](const char* name, int v) {
        if (v < 0) deck_error(job, std::string("BEAM GROUP: ") + name + " = " + num(v) + " IS NEGATIVE");
    };
    not_negative("NUMBER OF BEAMS", numel);
    not_negative("NUMBER OF GEOMETRIC PROPERTY SETS", t.nsect);
    not_negative("NUMBER OF FIXED END FORCE SETS", t.nfef);
    not_negative("NUMBER OF MATERIALS", t.nmat);
    if (numel > 0 && (t.nmat < 1 || t.nsect < 1))
        deck_error(job, "BEAM GROUP: " + num(numel) + " BEAMS NEED AT LEAST ONE MATERIAL AND ONE SECTION");

    const std::int64_t words = 4 * static_cast<std::int64_t>(t.nmat) + 12 * static_cast<std::int64_t>(t.nfef) +
                               6 * static_cast<std::int64_t>(t.nsect);
    if (job.lfree + words - job.mtot > 0) memchk(job, job.lfree + words - job.mtot);
    job.work.clear(job.lfree, words);
    t.emod = job.work.real(job.lfree);
    t.gmod = t.emod + t.nmat;
    t.dens = t.gmod + t.nmat;
    t.fef = t.dens + t.nmat;
    t.sect = t.fef + 12 * static_cast<std::ptrdiff_t>(t.nfef);
    t.wden = t.sect + 6 * static_cast<std::ptrdiff_t>(t.nsect);

    io::write(job.report,
              "(/,/,/,' MATERIAL PROPERTIES',/,/,5X,'MATERIAL',8X,'YOUNG*S',6X,'POISSON*S',11X,'MASS',9X,"
              "'WEIGHT',/,7X,'NUMBER',8X,'MODULUS',10X,'RATIO',2(8X,'DENSITY'),/,1X)");
    for (int n = 0; n < t.nmat; ++n) {
        int m = 0;
        double e = 0.0, nu = 0.0, den = 0.0, wd = 0.0;
        io::read(job.deck, "(I5,4F10.0)", m, e, nu, den, wd);
        io::write(job.report, "(8X,I5,E15.4,F15.4,2E15.4)", m, e, nu, den, wd);
        if (m < 1 || m > t.nmat)
            deck_error(job, "BEAM MATERIAL CARD: MATERIAL NUMBER " + num(m) + " IS OUTSIDE 1 TO " + num(t.nmat));
        t.emod[m - 1] = e;
        t.gmod[m - 1] = 0.5 * e / (1.0 + nu);
        t.dens[m - 1] = den;
        t.wden[m - 1] = wd;
    }

    io::write(job.report,
              "(/,/,/,' BEAM GEOMETRIC PROPERTIES',/,/,5X,'SECTION',3X,'AXIAL AREA',2(3X,'SHEAR AREA'),6X,"
              "'TORSION',2(6X,'INERTIA'),/,6X,'NUMBER',9X,'A(1)',9X,'A(2)',9X,'A(3)',9X,'J(1)',9X,'I(2)',9X,"
              "'I(3)',/,1X)");
    for (int n = 0; n < t.nsect; ++n) {
        int s = 0;
        std::array<double, 6> v{};
        io::read(job.deck, "(I5,6F10.0)", s, std::span<double>(v));
        io::write(job.report, "(7X,I5,6E13.4)", s, std::span<const double>(v));
        if (v[0] == 0.0 || v[3] == 0.0 || v[4] == 0.0 || v[5] == 0.0) {
            io::write(job.report, "(' ',/,' SECTION PROPERTIES OTHER THAN SHEAR AREAS MAY NOT BE SPECIF',"
                                  "'IED AS ZERO. EXECUTION TERMINATED.')");
            stop_run(job);
        }
        if (s < 1 || s > t.nsect)
            deck_error(job, "BEAM SECTION CARD: SECTION NUMBER " + num(s) + " IS OUTSIDE 1 TO " + num(t.nsect));
        std::copy(v.begin(), v.end(), t.sect + 6 * static_cast<std::ptrdiff_t>(s - 1));
    }

    io::read(job.deck, "(4F10.0)", std::span<double>(t.bmb));
    io::write(job.report,
              "(/,/,/,' ELEMENT LOAD MULTIPLIERS',/,20X,'A',14X,'B',14X,'C',14X,'D',/,' X-DIR',4E15.6,/,"
              "' Y-DIR',4E15.6,/,' Z-DIR',4E15.6,/)",
              std::span<const double>(t.bmb));

    if (t.nfef > 0)
        io::write(job.report, "(' ',' ',30X,' FIXED END FORCES IN LOCAL COORDINATES  ',/,/,"
                              "' TYPE   NODE       FORCE X     FORCE Y     FORCE Z   ',"
                              "' MOMENT X    MOMENT Y    MOMENT Z  ')");
    for (int n = 0; n < t.nfef; ++n) {
        int f = 0;
        std::array<double, 12> v{};
        io::read(job.deck, "(I5,6F10.0,/,F15.0,5F10.0)", f, std::span<double>(v));
        io::write(job.report, "(' ',I3,6X,'I',3X,6F12.3,/,' ',9X,'J',3X,6F12.3,/)", f, std::span<const double>(v));
        if (f < 1 || f > t.nfef)
            deck_error(job, "BEAM FIXED END FORCE CARD: SET NUMBER " + num(f) + " IS OUTSIDE 1 TO " + num(t.nfef));
        std::copy(v.begin(), v.end(), t.fef + 12 * static_cast<std::ptrdiff_t>(f - 1));
    }

    if (job.data_check()) {
        std::vector<double> mats;
        mats.reserve(3 * static_cast<std::size_t>(t.nmat));
        for (int m = 0; m < t.nmat; ++m) mats.insert(mats.end(), {t.emod[m], t.gmod[m], t.dens[m]});
        io::ScratchUnit& u8 = job.unit(8);
        u8.write({std::span<const double>(mats)});
        u8.write({std::span<const double>(t.sect, 6 * static_cast<std::size_t>(t.nsect))});
        u8.write({std::span<const double>(t.bmb)});
        if (t.nfef > 0) u8.write({std::span<const double>(t.fef, 12 * static_cast<std::size_t>(t.nfef))});
    }

    io::write(job.report,
              "(' 3/D BEAM ELEMENT DATA',/,/,/,3X,'BEAM',3(3X,'NODE'),3X,'MATERIAL',3X,'SECTION',3X,"
              "'ELEMENT END LOADS',3X,'END CODES',/,' NUMBER',5X,'-I',5X,'-J',5X,'-K',1X,2(4X,'NUMBER'),4X,'A',"
              "4X,'B',4X,'C',4X,'D',4X,'-I',4X,'-J',/,1X)");
    if (numel == 0) return;

    // Element loop: elements between two cards are generated from the earlier
    // card's end nodes and increment, with the other values of the element
    // formed before them.
    Member mb;
    int ne = 0, ci = 0, cj = 0, ck = 0, cmat = 0, csec = 0, cic = 0, cjc = 0, ckg = 0;
    std::array<int, 4> clf{};
    int prev_i = 0, prev_j = 0, prev_kg = 1, since_card = 0;
    int m = 0;
    for (;;) {
        io::read(job.deck, "(10I5,2I6,I8)", ne, ci, cj, ck, cmat, csec, std::span<int>(clf), cic, cjc, ckg);
        if (ckg == 0) ckg = 1;
        if (m == 0 && ne > 1)
            deck_error(job, "BEAM ELEMENT CARDS: THE FIRST CARD IS FOR ELEMENT " + num(ne) +
                                "; ELEMENTS BEFORE IT CANNOT BE GENERATED");
        if (ne > numel)
            deck_error(job, "BEAM ELEMENT CARD FOR ELEMENT " + num(ne) + ": ELEMENT NUMBER IS ABOVE NUMBER OF BEAMS = " +
                                num(numel));
        mb.card_ne = ne;
        int d = 0;
        do {
            ++m;
            d = ne - m;
            if (d < 0) stop_with(job, "(' ELEMENT CARD ERROR, ELEMENT NUMBER=',I6)", ne);
            mb.ne = m;
            if (d == 0) {
                mb.i = ci;
                mb.j = cj;
                mb.k = ck;
                mb.mat = cmat;
                mb.sec = csec;
                mb.lf = clf;
                mb.icode = cic;
                mb.jcode = cjc;
                mb.generated = false;
            } else {
                ++since_card;
                mb.i = prev_i + since_card * prev_kg;
                mb.j = prev_j + since_card * prev_kg;
                mb.generated = true;
            }
            form_member(job, mb, t);
            if (m == numel) return;
        } while (d > 0);
        prev_i = ci;
        prev_j = cj;
        prev_kg = ckg;
        since_card = 0;
    }
}

void stresses(Job& job) {
    print_stress_table(job,
                       "(/,' .....BEAM FORCES AND MOMENTS',/,/,' BEAM LOAD',5X,'AXIAL',2(7X,'SHEAR'),5X,'TORSION',"
                       "2(5X,'BENDING'),/,'  NO.  NO.',8X,'R1',10X,'R2',10X,'R3',10X,'M1',10X,'M2',10X,'M3')",
                       "(I5,I4,1P,E11.3,5E12.3,/,8X,6E12.3,/)", kNstr);
}

}  // namespace

void beam(Job& job) {
    if (job.kgroup[0] == 0)
        stresses(job);
    else
        formation(job);
}

}  // namespace elsa
