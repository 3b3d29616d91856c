// Determinant search for a band that fits in core: the eigenvalues are the
// roots of p(μ) = det(K − μ·M), found in ascending order by a secant
// iteration on p deflated by the roots already found, with the Sturm count of
// every factorization telling how many roots lie below the shift. Each root
// is refined, and its eigenvector formed, by inverse iteration with
// Gram–Schmidt orthogonalization against the six most recent eigenvectors.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>

#include "eigen/solvers.h"
#include "io/layout.h"

namespace elsa::eigen {

namespace {

std::span<double> words(double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }
std::span<const double> cwords(const double* p, std::int64_t n) { return {p, static_cast<std::size_t>(n)}; }

constexpr double kDetScale = 9.3536104789177786765e49;  // 2^166
constexpr double kBig = 1.0e50;
constexpr double kTiny = 1.0e-50;
constexpr int kKeep = 6;      // eigenvectors kept in core for the orthogonalization
constexpr int kMaxIter = 60;  // secant and inverse iteration steps of one root

constexpr std::string_view kAbandoned =
    "(' ***ERROR   PRE-MATURE EXIT FROM *SECNTD*',/,12X,'ITERATION ABANDONED FOR ROOT NUMBER =',I4,/,12X,"
    "'NUMBER OF ITERATIONS PERFORMED      =',I4,/,1X)";
constexpr std::string_view kNoEigenvalues =
    "(' ***ERROR   SOLUTION STOP IN *SECNTD*',/,12X,'NO EIGENVALUES COMPUTED',/,1X)";
constexpr std::string_view kRow = "(' ',4X,I4,4X,I4,8X,3E22.14,F7.2,I6)";

// Thrown when the search ends without a single eigenpair to deliver; the
// driver then solves by subspace iteration.
struct NothingDelivered {};

// A point of the secant history: shift, scaled determinant, deflated
// determinant and the number of 1.0E50 rescalings of the latter.
struct Point {
    double r = 0.0;
    double det = 0.0;
    double fc = 0.0;
    int kfc = 0;
};

void rescale(Point& p) {
    if (std::fabs(p.fc) <= kTiny) {
        p.fc *= kBig;
        ++p.kfc;
    }
}

class Search {
public:
    Search(Job& job, Eigen& e, int neqn, int mhband, int nnc)
        : job_(job), e_(e), neqn_(neqn), mhband_(mhband), nnc_(nnc), nwa_(std::int64_t{mhband} * neqn) {}

    void run();

private:
    double* col(double* m, int j) { return m + std::int64_t{j} * neqn_; }

    void read_band(std::int64_t nwords) {
        io::ScratchUnit& u = job_.unit(e_.iustf);
        u.rewind();
        u.read({words(a_, nwords)});
    }
    // Forms K − shift·M and factorizes it; returns the scaled determinant and
    // sets nsch_. The shift may come back slightly lowered (retry rule).
    double factorize(double& shift);
    void solve(double* v);
    double dot(const double* x, const double* y) const {
        double s = 0.0;
        for (int i = 0; i < neqn_; ++i) s += x[i] * y[i];
        return s;
    }
    void mass(const double* x, double* y) const {
        for (int i = 0; i < neqn_; ++i) y[i] = xm_[i] * x[i];
    }
    // Factorizes at the point's shift and takes its determinant.
    void factor_point(Point& p) {
        p.det = factorize(p.r);
        p.fc = p.det;
        p.kfc = 0;
    }
    void lower_bound();
    bool secant();        // false: the search ends
    bool inverse();       // false: the search ends
    bool next_root();     // true: an inverse iteration for the next root follows at once
    void finish();
    void deliver(int nf);
    [[noreturn]] void stop(std::string_view msg) {
        io::write(job_.report, msg);
        stop_run(job_);
    }

    Job& job_;
    Eigen& e_;
    const int neqn_, mhband_, nnc_;
    const std::int64_t nwa_;

    double *a_ = nullptr, *xm_ = nullptr, *x_ = nullptr, *y_ = nullptr, *phi_ = nullptr, *mphi_ = nullptr;
    int* tops_ = nullptr;  // column tops of the factor
    std::unique_ptr<linalg::CoreBand> band_;
    std::vector<double> ev_, tim_, blo_, bup_;
    std::vector<int> nite_, ist_;

    Point ra_, rc_, rb_, rnew_;
    int nr_ = 1;        // root being sought (1-based)
    int nsch_ = 0;      // Sturm count of the last factorization
    int isc_ = 1000;    // common determinant scale exponent (1000: not yet set)
    double eta_ = 2.0;
    int njump_ = 0;
    bool jflag_ = false;
    double factored_at_ = 0.0;  // shift of the factors in A
    bool factored_ = false;
    double b_ = 1.0;            // most recent xᵀ·M·x
    double est_ = 0.0;          // most recent eigenvalue estimate
    double t0_ = 0.0, tlast_ = 0.0;
};

double Search::factorize(double& shift) {
    for (int attempt = 1;; ++attempt) {
        read_band(nwa_);
        // The pivots and multipliers of K - shift·M are those of Gaussian
        // elimination without pivoting; a zero pivot before the last row, or
        // a multiplier of 1.0E7 or more, calls for a slightly lower shift.
        const linalg::PivotLog log = band_->factor(a_, tops_, shift, xm_);
        bool ok = true;
        if (nwa_ != neqn_)
            ok = (log.zero_row < 0 || log.zero_row == neqn_ - 1) && band_->multipliers_below(a_, tops_, 1.0e7);
        if (ok) break;
        if (attempt + 1 > 3) {
            io::write(job_.report,
                      "(' ***ERROR   SOLUTION STOP IN *BANDET*',/,12X,'(',I3,') TRIANGULAR FACTORIZATIONS ATTEMPTED',/,"
                      "12X,'CURRENT SHIFT = ',E20.14,/,1X)",
                      3, shift);
            stop_run(job_);
        }
        shift *= 1.0 - 1.0e-10;
    }
    if (a_[neqn_ - 1] == 0.0) {
        double mean = 0.0;
        for (int i = 0; i < neqn_ - 1; ++i) mean += std::fabs(a_[i]);
        if (neqn_ > 1) mean /= neqn_ - 1;
        a_[neqn_ - 1] = -1.0e-16 * mean;
    }
    const linalg::Determinant d = band_->determinant(a_, kDetScale);
    double det = d.mantissa;
    const int s = d.scale;
    nsch_ = d.negatives;
    if (isc_ >= 1000)
        isc_ = s;
    else if (s < isc_)
        det /= kDetScale;
    else if (s > isc_)
        det *= kDetScale;
    factored_at_ = shift;
    factored_ = true;
    return det;
}

void Search::solve(double* v) {
    band_->solve(a_, tops_, v);
}

void Search::lower_bound() {
    const bool print = e_.kprt == 1;
    if (print)
        io::write(job_.report, "(' INVERSE ITERATION GIVES FOLLOWING APPROXIMATION TO',' LOWEST EIGENVALUE',1X)");
    std::copy(xm_, xm_ + neqn_, y_);
    double q0 = 0.0, rq = 0.0, r = 0.0, s = 1.0;
    for (int it = 0; it < 10; ++it) {
        std::copy(y_, y_ + neqn_, x_);
        solve(x_);
        const double a = dot(x_, y_);
        mass(x_, y_);
        b_ = dot(x_, y_);
        rq = a / b_;
        if (print) io::write(job_.report, "(' ',6E20.12)", rq);
        s = std::sqrt(b_);
        r = std::fabs(rq - q0) / rq;
        if (r < 1.0e-5) break;
        for (int i = 0; i < neqn_; ++i) y_[i] /= s;
        q0 = rq;
    }
    for (int i = 0; i < neqn_; ++i) x_[i] /= s;
    est_ = rq;
    rb_.r = (1.0 - std::min(100.0 * r, 0.1)) * rq;
    for (int reductions = 0;; ++reductions) {
        factor_point(rb_);
        if (print) io::write(job_.report, "(' RB =',E20.12,' NSCH =',I4)", rb_.r, nsch_);
        if (nsch_ == 0) return;
        if (reductions == 5) {
            io::write(job_.report,
                      "(' ***ERROR   SOLUTION STOP IN *SECANTD*',/,12X,'(',I3,') FACTORIZATIONS PERFORMED IN AN ATTEMPT "
                      "TO FIND',' LOWER BOUND ON FIRST EIGENVALUE',/,12X,'CHECK THE MODEL.',/,1X)",
                      5);
            stop_run(job_);
        }
        rb_.r /= nsch_ + 1;
    }
}

// Secant steps for root nr_ until it is reached or jumped over; false when
// the search ends.
bool Search::secant() {
    const bool print = e_.kprt == 1;
    eta_ = 2.0;
    if (print) {
        io::write(job_.report,
                  "(' ',4X,'ROOT',4X,'NITE',18X,'RC',15X,'DET (A-RC*B)',15X,'FC',13X,'ETA',4X,'ISC')");
        io::write(job_.report, kRow, nr_, -1, rc_.r, rc_.det, rc_.fc, eta_, isc_);
        io::write(job_.report, kRow, nr_, 0, rb_.r, rb_.det, rb_.fc, eta_, isc_);
    }
    int& nite = nite_[static_cast<std::size_t>(nr_)];
    nite = 0;
    for (;;) {
        if (job_.ctl.nfreq <= nsch_ || e_.eigcut < rb_.r) return false;
        if (rb_.kfc < rc_.kfc) {
            rb_.fc *= kBig;
            ++rb_.kfc;
        } else if (rb_.kfc > rc_.kfc) {
            rc_.fc *= kBig;
            ++rc_.kfc;
        }
        const double d = rb_.fc - rc_.fc;
        if (d == 0.0) {
            io::write(job_.report, "(' THE DEFLATED POLYNOMIAL HAS NO MORE ROOTS')");
            return false;
        }
        rnew_.r = rb_.r - eta_ * (rb_.r - rc_.r) * rb_.fc / d;
        if (std::fabs(rnew_.r - rb_.r) <= 1.0e-5 * rnew_.r) {
            if (print) io::write(job_.report, "(' (RC-RB) IS SMALLER THAN TOL ')");
            ev_[static_cast<std::size_t>(nr_)] = rb_.r;
            return true;
        }
        factor_point(rnew_);
        ++nite;
        for (int j = 1; j < nr_; ++j) {
            rescale(rnew_);
            rnew_.fc /= rnew_.r - ev_[static_cast<std::size_t>(j)];
        }
        if (print) io::write(job_.report, kRow, nr_, nite, rnew_.r, rnew_.det, rnew_.fc, eta_, isc_);
        int below = 0;
        for (int j = 1; j < nr_; ++j) below += ev_[static_cast<std::size_t>(j)] < rnew_.r ? 1 : 0;
        njump_ = nsch_ - below;
        if (njump_ != 0) {
            if (print) io::write(job_.report, "(' WE JUMPED OVER ',I4,' UNKNOWN ROOT(S)')", njump_);
            ev_[static_cast<std::size_t>(nr_)] = rnew_.r;
            if (njump_ > 1) jflag_ = true;
            return true;
        }
        ra_ = rc_;
        rc_ = rb_;
        const double old = rb_.r;
        rb_ = rnew_;
        rb_.r = old;
        if (std::fabs(rb_.r - rnew_.r) < 1.0e-4 * rnew_.r) eta_ *= 2.0;
        rb_.r = rnew_.r;
        if (nite > kMaxIter) {
            io::write(job_.report, kAbandoned, nr_, nite);
            return false;
        }
    }
}

// Inverse iteration at the shift μ = EV(nr_); false when the search ends.
bool Search::inverse() {
    const bool print = e_.kprt == 1;
    if (nr_ > nnc_) {
        io::write(job_.report,
                  "(' ***ERROR   PRE-MATURE EXIT FROM *SECNTD*',' CAUSED BY EITHER OF THE FOLLOWING',/,12X,'(1) BAD "
                  "MODEL DATA, OR',/,12X,'(2) ROOT CLUSTER (I.E., NEAR EQUAL OR REPEATED EIGEN','VALUES) ENCOUNTERED "
                  "AT CURRENT SHIFT',/,16X,'CAUSING STORAGE OVER-FLOW',1X)");
        return false;
    }
    const std::size_t r = static_cast<std::size_t>(nr_);
    const int nor = std::min(nr_ - 1, kKeep);
    const double t1 = timer();
    if (print) io::write(job_.report, "(' ',34X,'ROOT',18X,'RQ',18X,'NOR=',I2)", nor);
    double mu = ev_[r];
    // The iteration needs the factors at its own shift: after a step back or
    // within a jump group the last factorization may belong to another one.
    if (!factored_ || factored_at_ != mu) {
        const int keep = nsch_;
        Point p;
        p.r = mu;
        factor_point(p);
        mu = p.r;
        ev_[r] = mu;
        nsch_ = keep;
    }
    if (nr_ >= 2) {
        std::fill(x_, x_ + neqn_, 1.0);
        if (nr_ < nnc_) x_[ist_[r + 1] - 1] = -1.0;
    }
    mass(x_, y_);
    int& nite = nite_[r];
    bool converged = false;
    for (;;) {
        if (!converged) {
            const double p = est_;
            const double s = std::sqrt(b_);
            for (int i = 0; i < neqn_; ++i) y_[i] /= s;
            for (int c = 0; c < nor; ++c) {
                const double f = dot(col(phi_, c), y_);
                const double* mp = col(mphi_, c);
                for (int i = 0; i < neqn_; ++i) y_[i] -= f * mp[i];
            }
            if (nite > kMaxIter) {
                io::write(job_.report, kAbandoned, nr_, nite);
                return false;
            }
            ++nite;
            std::copy(y_, y_ + neqn_, x_);
            solve(x_);
            const double a = dot(x_, y_);
            mass(x_, y_);
            b_ = dot(x_, y_);
            const double rq = a / b_;
            est_ = mu + rq;
            if (print) io::write(job_.report, "(' ',4X,I4,4X,I4,8X,2E22.14)", nr_, nite, est_, rq);
            if (std::fabs(est_ - p) > 1.0e-12 * est_) continue;
            converged = true;
            // One more solve, without normalization or orthogonalization.
            ++nite;
            std::copy(y_, y_ + neqn_, x_);
            solve(x_);
        }
        break;
    }
    const double bprev = b_;
    const double a = dot(x_, y_);
    mass(x_, y_);
    b_ = dot(x_, y_);
    const double rq = a / b_;
    ev_[r] = mu + rq;
    est_ = ev_[r];
    const double beta = std::sqrt(bprev / b_);
    blo_[r] = ev_[r] - beta;
    bup_[r] = ev_[r] + beta;
    const double s = std::sqrt(b_);
    for (int i = 0; i < neqn_; ++i) {
        x_[i] /= s;
        y_[i] /= s;
    }
    if (nr_ > kKeep) {
        job_.unit(e_.iuvc).write({words(phi_, neqn_)});
        std::copy(phi_ + neqn_, phi_ + std::int64_t{kKeep} * neqn_, phi_);
        std::copy(mphi_ + neqn_, mphi_ + std::int64_t{kKeep} * neqn_, mphi_);
    }
    const int slot = std::min(nr_, kKeep) - 1;
    std::copy(x_, x_ + neqn_, col(phi_, slot));
    std::copy(y_, y_ + neqn_, col(mphi_, slot));
    const double t2 = timer();
    if (print) io::write(job_.report, "(' TIME FOR INV ITERN ',F6.3)", t2 - t1);
    tim_[r] = t2 - tlast_;
    tlast_ = t2;
    return true;
}

bool Search::next_root() {
    const double ev = ev_[static_cast<std::size_t>(nr_)];
    const double tau = 1.0e-10 * ev;
    auto step_back = [&] {
        if (rc_.r <= 0.0) {
            rc_.r = rb_.r / 2.0;
            factor_point(rc_);
        }
        rb_ = rc_;
        rc_ = ra_;
    };
    auto deflate = [&](Point& p) {
        p.fc /= p.r - ev;
        rescale(p);
    };
    if (njump_ >= 1 && !jflag_ && ev > rnew_.r) jflag_ = true;
    if (njump_ <= 0) {
        if (std::fabs(ev - rb_.r) <= tau) step_back();
    } else if (!jflag_) {
        if (std::fabs(rnew_.r - ev) >= tau) {
            if (std::fabs(ev - rb_.r) >= tau) rc_ = rb_;
            rb_ = rnew_;
        } else if (std::fabs(ev - rb_.r) <= tau) {
            step_back();
        }
    } else {
        if (std::fabs(ev - rb_.r) <= tau) {
            rb_ = rc_;
            rc_ = ra_;
        }
        deflate(rc_);
        deflate(rb_);
        deflate(ra_);
        if (ev <= rnew_.r) --njump_;
        ++nr_;
        if (nr_ <= nnc_ + 1) {
            nite_[static_cast<std::size_t>(nr_)] = 0;
            ev_[static_cast<std::size_t>(nr_)] = rnew_.r;
        }
        if (njump_ > 0) return true;
        jflag_ = false;
        return false;
    }
    deflate(rc_);
    deflate(rb_);
    ++nr_;
    return false;
}

void Search::run() {
    const std::size_t nncs = static_cast<std::size_t>(nnc_) + 2;
    ev_.assign(nncs, 0.0);
    tim_.assign(nncs, 0.0);
    blo_.assign(nncs, 0.0);
    bup_.assign(nncs, 0.0);
    nite_.assign(nncs, 0);
    ist_.assign(nncs, neqn_);

    const std::int64_t n = neqn_;
    // The arrays of the search: the band, masses, iteration vector, column
    // tops of the factor, work vector, the kept eigenvectors and their mass
    // products; the five short per-root lists are held apart.
    WorkLayout lay(job_.work);
    a_ = lay.reals(std::max(mhband_, nnc_) * n).data();
    xm_ = lay.reals(n).data();
    x_ = lay.reals(n).data();
    tops_ = lay.ints(linalg::CoreBand::tops_words(neqn_, mhband_)).data();
    y_ = lay.reals(n).data();
    phi_ = lay.reals(kKeep * n).data();
    mphi_ = lay.reals(kKeep * n).data();
    // The heap holds the factorizer's column window (the band in core is one
    // block), one band column for the solutions and the per-root lists; they
    // count as surely as the band does.
    const std::int64_t heap = linalg::CoreBand::heap_words(neqn_, mhband_) + 6 * (std::int64_t{nnc_} + 2);
    check_storage(job_, lay.last() + heap);
    band_ = std::make_unique<linalg::CoreBand>(neqn_, mhband_);

    job_.unit(e_.iuvc).rewind();
    io::ScratchUnit& mas = job_.unit(e_.iumas);
    mas.rewind();
    mas.read({words(xm_, n)});
    read_band(n);
    for (int i = 0; i < neqn_; ++i) {
        if (!(a_[i] > 0.0)) {
            io::write(job_.report,
                      "(' ***ERROR    NEG OR ZERO DIAGONAL ELEMENT A(',I4,') = ',E11.4,'BEFORE DECOMPOSITION ')", i + 1,
                      a_[i]);
            stop_run(job_);
        }
        x_[i] = xm_[i] / a_[i];
    }
    // Start equations of the inverse iterations: the largest ratios of mass
    // to stiffness, ties to the higher equation.
    for (int kk = 3; kk <= nnc_; ++kk) {
        int best = neqn_ - 1;
        for (int i = 0; i < neqn_; ++i)
            if (x_[i] >= x_[best]) best = i;
        ist_[static_cast<std::size_t>(kk)] = best + 1;
        x_[best] = 0.0;
    }

    if (neqn_ == 1) {
        if (!(xm_[0] > 0.0)) stop(kNoEigenvalues);
        ev_[1] = a_[0] / xm_[0];
        phi_[0] = 1.0 / std::sqrt(xm_[0]);
        nsch_ = 1;
        deliver(1);
        return;
    }

    t0_ = tlast_ = timer();
    rc_ = Point{};
    factor_point(rc_);
    ra_ = rc_;
    if (!(a_[neqn_ - 1] > job_.eq.rigtol))
        stop("(' ***ERROR   SOLUTION TERMINATED IN *SECNTD*',/,12X,'RIGID BODY MODE(S) FOUND.',/,1X)");

    lower_bound();
    // Root loop: secant steps, then the inverse iteration; within a jump
    // group the next root goes straight to its inverse iteration.
    for (bool accept = false;;) {
        if (!accept && !secant()) break;
        if (!inverse()) break;
        accept = next_root();
    }
    finish();
}

void Search::finish() {
    const int nf = nr_ - 1;
    if (nf < 1) throw NothingDelivered{};
    if (e_.kprt != 0) {
        io::write(job_.report, "(' NO OF ITERATIONS FOR EACH EIGENVALUE ARE ',/)");
        io::write(job_.report, "(' ',6I20)", std::span<const int>(nite_.data() + 1, static_cast<std::size_t>(nf)));
        io::write(job_.report, "(' TIME USED FOR EACH EIGENVALUE',/)");
        io::write(job_.report, "(' ',6F20.2)", cwords(tim_.data() + 1, nf));
        io::write(job_.report, "(' FOLLOWING ARE ERROR BOUNDS ON EIGENVALUES ')");
        io::write(job_.report, "(' ',6E20.12)", cwords(blo_.data() + 1, nf));
        io::write(job_.report, "(' ',6E20.12)", cwords(bup_.data() + 1, nf));
    }
    // Eigenvectors into A in the order found: the older ones from the vector
    // unit, the newest six from PHI6.
    const int old = std::max(nf - kKeep, 0);
    io::ScratchUnit& u = job_.unit(e_.iuvc);
    u.rewind();
    for (int j = 0; j < old; ++j) u.read({words(col(a_, j), neqn_)});
    for (int j = old; j < nf; ++j) std::copy(col(phi_, j - old), col(phi_, j - old) + neqn_, col(a_, j));
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int j = 1; j < nf; ++j) {
            if (!(ev_[static_cast<std::size_t>(j + 1)] < ev_[static_cast<std::size_t>(j)])) continue;
            std::swap(ev_[static_cast<std::size_t>(j)], ev_[static_cast<std::size_t>(j + 1)]);
            std::swap_ranges(col(a_, j - 1), col(a_, j - 1) + neqn_, col(a_, j));
            swapped = true;
        }
    }
    deliver(nf);
}

// Final step: the count delivered, the physical error bounds, unit 7.
void Search::deliver(int nf) {
    io::write(job_.report, "(/,/,/,' WE SOLVED FOR THE FOLLOWING EIGENVALUES')");
    const int nfreq = std::min(nsch_, nf);
    // A search that ends below its first root has nothing to deliver.
    if (nfreq < 1) throw NothingDelivered{};
    job_.ctl.nfreq = nfreq;
    io::write(job_.report, "(' ',6E20.12)", cwords(ev_.data() + 1, nfreq));
    if (neqn_ == 1) col(a_, 0)[0] = phi_[0];

    io::ScratchUnit& u = job_.unit(e_.iuvc);
    u.rewind();
    for (int j = 0; j < nfreq; ++j) u.write({words(col(a_, j), neqn_)});
    read_band(nwa_);
    u.rewind();
    for (int j = 0; j < nfreq; ++j) {
        u.read({words(x_, neqn_)});
        // y = K x over the symmetric band.
        for (int i = 0; i < neqn_; ++i) {
            double s = a_[i] * x_[i];
            for (int d = 1; d < mhband_; ++d) {
                if (i + d < neqn_) s += a_[i + std::int64_t{d} * neqn_] * x_[i + d];
                if (i - d >= 0) s += a_[(i - d) + std::int64_t{d} * neqn_] * x_[i - d];
            }
            y_[i] = s;
        }
        double s1 = 0.0, s2 = 0.0;
        const double lam = ev_[static_cast<std::size_t>(j + 1)];
        for (int i = 0; i < neqn_; ++i) {
            s1 += y_[i] * y_[i];
            const double res = y_[i] - lam * xm_[i] * x_[i];
            s2 += res * res;
        }
        blo_[static_cast<std::size_t>(j + 1)] = std::sqrt(s2) / std::sqrt(s1);
    }
    u.rewind();
    for (int j = 0; j < nfreq; ++j) u.read({words(col(a_, j), neqn_)});
    io::write(job_.report, "(/,/,/,' THE FOLLOWING ARE PHYSICAL ERROR BOUNDS',' ON THE EIGENPAIRS  ')");
    io::write(job_.report, "(' ',6E20.12)", cwords(blo_.data() + 1, nfreq));

    std::vector<double> omega(static_cast<std::size_t>(nfreq));
    e_.tper.assign(static_cast<std::size_t>(nfreq), 0.0);
    for (int j = 0; j < nfreq; ++j) {
        omega[static_cast<std::size_t>(j)] = std::sqrt(ev_[static_cast<std::size_t>(j + 1)]);
        e_.tper[static_cast<std::size_t>(j)] = kTwoPi / omega[static_cast<std::size_t>(j)];
    }
    e_.tolv.assign(static_cast<std::size_t>(nfreq), 0.0);
    io::ScratchUnit& out = job_.unit(io::kUnitModes);
    out.rewind();
    out.write({std::span<const double>(omega)});
    out.write({words(a_, std::int64_t{nfreq} * neqn_)});
}

}  // namespace

bool secntd(Job& job, Eigen& e, int neqn, int mhband) {
    Search search(job, e, neqn, mhband, job.ctl.nfreq + 3);
    try {
        search.run();
    } catch (const NothingDelivered&) {
        return false;
    }
    return true;
}

}  // namespace elsa::eigen
