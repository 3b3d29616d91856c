// Pipe group: piping systems of straight tangents and circular bends between
// two nodes, with temperature-dependent materials, internal pressure, thermal
// expansion and dead weight.
//
// Formation phase: reads and prints the control values, the material tables,
// the tube sections, the branch point nodes, the element load case
// multipliers and the element cards (tangents with generation, bends in the
// tangent-intersection or centre form); checks the piping geometry; sets the
// axes of every element, interpolates its material at the mean nodal
// temperature, forms its matrices (pipe_matrices.h) and writes the element
// records (ELSTOR) and the stress record (six values per station). Stress
// phase: prints the force and moment at the ends of every element, and at the
// centre of every bend, for the load cases of the current batch.
//
// The group's tables are read in pipe_input.cpp, the element axes set in
// pipe_geometry.cpp, the matrices formed in pipe_matrices.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/pipe_group.h"
#include "elements/types.h"

namespace elsa {

namespace {

using namespace piping;

// The values a tangent's local matrices depend on, kept for reuse by the next tangent.
struct Remembered {
    // False until a tangent has been formed; a bend or a singular tangent clears it, so the next
    // tangent is formed afresh.
    bool valid = false;
    // Material and section numbers; reuse needs both to be equal to the current element's.
    int mat = 0, sec = 0;
    // Length, mean temperature, reference temperature and pressure; their absolute differences,
    // summed with those of mat and sec, must not pass 1.0e-6 for reuse.
    double len = 0.0, tavg = 0.0, tref = 0.0, p = 0.0;
    // The first two entries of the x and y axis columns (p.t[0], p.t[1], p.t[3], p.t[4] in the
    // column-wise layout r + 3c), each compared relatively to 1.0e-6.
    double t11 = 0.0, t21 = 0.0, t12 = 0.0, t22 = 0.0;
};

// ---------------------------------------------------------------- intermediate printout

void print_matrices(Job& job, const piping::Matrices& m) {
    // The 6 x 6 matrices are held column by column (entry r + 6c); this copies them row by row so
    // the report shows one matrix row per line of six values.
    const auto rows6 = [&](const std::array<double, 36>& a, std::string_view fmt) {
        std::array<double, 36> byrow{};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) byrow[static_cast<std::size_t>(6 * r + c)] = a[static_cast<std::size_t>(r + 6 * c)];
        io::write(job.report, fmt, std::span<const double>(byrow));
    };
    io::write(job.report, "(/,/,/,' NODE FLEXIBILITY MATRIX',/,/,1X)");
    rows6(m.flex, "(1X,/,(6E20.8))");
    io::write(job.report, "(/,/,/,' NODE STIFFNESS MATRIX',/,/,1X)");
    rows6(m.kjj, "(1X,/,(6E20.8))");
    // Gathers an nrow x ncol block that starts at column col0 of a column-wise array with leading
    // dimension ld, row by row; with ld = 12 and col0 = 6 it gives the right half of a 12-column
    // matrix.
    const auto by_rows = [&](const double* a, int nrow, int ncol, int ld, int col0) {
        std::vector<double> v;
        for (int r = 0; r < nrow; ++r)
            for (int c = col0; c < col0 + ncol; ++c) v.push_back(a[r + ld * c]);
        return v;
    };
    io::write(job.report, "(/,/,/,' FREE NODE DISPLACEMENTS  (5 MEMBER LOADS)',/,/,1X)");
    io::write(job.report, "(1X,/,(5E20.8))", by_rows(m.d.data(), 6, 5, 6, 0));
    io::write(job.report, "(' LOCAL STIFFNESS MATRIX',/,/,1X)");
    // The 12 x 12 local stiffness is printed as two blocks of six columns: first 0..5, then 6..11.
    io::write(job.report, "(/,/,(/,6E15.6))", by_rows(m.s.data(), 12, 6, 12, 0));
    io::write(job.report, "(/,/,(/,6E15.6))", by_rows(m.s.data(), 12, 6, 12, 6));
    io::write(job.report, "(/,/,' FIXED END FORCES',/,/,1X)");
    io::write(job.report, "(5E20.8)", by_rows(m.fef.data(), 12, 5, 12, 0));
    io::write(job.report, "(/,/,' STRESS CORRECTIONS DUE TO FIXED END FORCES',/,/,1X)");
    // sc and sa have kMaxStr rows of storage, but only the first nstr rows are printed.
    io::write(job.report, "(5E20.8)", by_rows(m.sc.data(), m.nstr, 5, piping::kMaxStr, 0));
    io::write(job.report, "(/,/,' STRESS-DISPLACEMENT TRANSFORMATION',/,1X)");
    io::write(job.report, "(/,/,/,(6E20.8))", by_rows(m.sa.data(), m.nstr, 6, piping::kMaxStr, 0));
    io::write(job.report, "(/,/,/,(6E20.8))", by_rows(m.sa.data(), m.nstr, 6, piping::kMaxStr, 6));
}

// ---------------------------------------------------------------- viewer files

// The element as a cell of the viewer files: a tangent as a line, a bend as
// a polyline through points on its arc, one segment per 7.5 degrees of its
// central angle and at least two (a line when its geometry is in error).
void add_viewer_cell(Job& job, const Element& el, const Geometry& g, const Vec3& pi) {
    // Nothing is collected when the viewer output is off.
    if (!job.vtk.enabled()) return;
    if (!el.is_bend || !g.ok) {
        job.vtk.add_cell(el.n, std::array{el.i, el.j});
        return;
    }
    // pi / 24 radians is 7.5 degrees.
    constexpr double kSegmentAngle = 3.14159265358979323846 / 24.0;
    // The small subtraction keeps an exact multiple from gaining a segment: theta = pi / 2 gives
    // 12 segments, and a very small angle gives the minimum of 2.
    const int segments = std::max(2, static_cast<int>(std::ceil(g.theta / kSegmentAngle - 1.0e-9)));
    std::vector<double> fraction;
    // One fraction per interior point, segments - 1 of them, matching the points bend_arc returns
    // for the same count.
    for (int k = 1; k < segments; ++k) fraction.push_back(static_cast<double>(k) / segments);
    job.vtk.add_polyline(el.n, el.i, el.j, bend_arc(el, g, pi, segments), fraction);
}

// ---------------------------------------------------------------- elements

const char* const kHeader =
    "(' P I P E   E L E M E N T   I N P U T   D A T A',/,/,1X,'ELEMENT',2X,'ELEMENT',2(2X,'NODE'),3X,'MATL.',2X,"
    "'SECTION',4X,'REFERENCE',2X,'INTERNAL',3X,'D I R E C T I O N',3X,'C O S I N E S',7X,'NODE',2X,'INPUT',/,2X,"
    "'NUMBER',5X,'TYPE',4X,'-I',4X,'-J',2X,'NUMBER',3X,'NUMBER',2X,'TEMPERATURE',2X,'PRESSURE',7X,'A(YX)',7X,"
    "'A(YY)',7X,'A(YZ)',2X,'INCREMENT',4X,'TAG',/,51X,'(BEND',6X,'(THIRD',3X,'(X3-',8X,'(Y3-',8X,'(Z3-',7X,"
    "'(WALL',/,52X,'RADIUS)',4X,'POINT)',3(3X,'ORDINATE)'),2X,'FRACTION)',/,1X)";

// Forms the elements of the group one by one from their cards, carrying the error state, the page
// line count and the last tangent's values across elements.
class Group {
public:
    // A run already marked in error (MODEX = 1) starts in error, so no matrices are formed and
    // only the data-check records are written.
    Group(Job& job, Tables& t) : job_(job), t_(t), nodes_(job), in_error_(job.ctl.modex == 1) {}

    void run();

private:
    void echo(const Element& el);
    void form(const Element& el);
    void connect_branches(const Element& el);

    Job& job_;
    Tables& t_;
    const NodalView nodes_;
    bool in_error_;
    // Lines on the current report page; 0 means no heading has been written yet.
    int lines_ = 0;
    Remembered prev_;
    // Kept across elements, so a reused tangent can work from the local matrices the previous
    // tangent left here.
    piping::Matrices m_;
    // Lumped masses passed to store_element; zeroed whenever the element is only checked.
    std::array<double, piping::kDof> emass_{};
};

void Group::echo(const Element& el) {
    // A new page heading once the lines written pass 56; a bend takes three lines.
    if (lines_ == 0 || lines_ > 56) {
        io::write(job_.report, kHeader);
        // The heading itself counts as seven lines.
        lines_ = 7;
    }
    lines_ += el.is_bend ? 3 : 1;
    if (el.is_bend) {
        io::write(job_.report, "(3X,I5,2X,A6,A1,2I6,3X,I5,4X,I5,F11.2,F12.2,52X,2A1)", el.n,
                  std::string_view("BEND  "), std::string_view(" "), el.i, el.j, el.mat, el.sec, el.tref, el.p,
                  std::string_view("I"), std::string_view("C"));
        io::write(job_.report,
                  "(48X,'(',F9.3,')',4X,'(',A2,')',2X,3('(',F10.3,')'),1X,'(',F8.4,')',/,1X)", el.radius,
                  io::CText{el.code, 2}, el.p3[0], el.p3[1], el.p3[2], el.fraction);
    } else {
        // Card-read tangents are tagged I; generated ones get a blank tag and print an increment
        // of 0.
        const std::string_view tag = el.from_card ? "I" : " ";
        io::write(job_.report, "(3X,I5,2X,A6,A1,2I6,3X,I5,4X,I5,F11.2,F12.2,3F12.4,I6,10X,2A1)", el.n,
                  std::string_view("TANGEN"), std::string_view("T"), el.i, el.j, el.mat, el.sec, el.tref, el.p,
                  el.ydir[0], el.ydir[1], el.ydir[2], el.from_card ? el.inc : 0, tag, tag);
    }
}

void Group::connect_branches(const Element& el) {
    // Bends are never entered in the connection table.
    if (t_.nbr <= 0 || el.is_bend) return;
    for (int end = 0; end < 2; ++end) {
        const int node = end == 0 ? el.i : el.j;
        // Only the first occurrence of the node in the branch list is used.
        const int* hit = std::find(t_.branch, t_.branch + t_.nbr, node);
        if (hit == t_.branch + t_.nbr) continue;
        int* slots = t_.connect + static_cast<std::ptrdiff_t>(t_.ntang) * (hit - t_.branch);
        // The first zero slot is free; the slots start at zero because check_and_clear clears the
        // tables.
        int* empty = std::find(slots, slots + t_.ntang, 0);
        if (empty == slots + t_.ntang) {
            io::write(job_.report,
                      "(' ERROR***  MORE THAN (',I4,') TANGENT ELEMENTS ARE',' COMMON TO BRANCH NODE (',I4,').',/,1X)",
                      t_.ntang, node);
            // A full row is reported and marks the group in error, but the other end is still
            // tried.
            in_error_ = true;
            continue;
        }
        *empty = end == 0 ? el.n : -el.n;
    }
}

void Group::form(const Element& el) {
    // The card is echoed before any check, so an error message follows the line it concerns.
    echo(el);
    Job& job = job_;
    const int nnode = nodes_.nnode();
    // A node outside 1..NNODE stops the run at once, unlike the geometry errors, which only mark
    // the group in error.
    const auto node_ok = [&](int n) {
        if (n < 1 || n > nnode)
            stop_with(job, "(' ERROR***  NODE (',I4,') OF ELEMENT (',I4,') IS',' ILLEGAL.',/,1X)", n, el.n);
    };
    node_ok(el.i);
    node_ok(el.j);
    if (el.mat < 1 || el.mat > t_.nmat)
        stop_with(job,
                  "(' ERROR***  MATERIAL NUMBER (',I4,') GIVEN FOR ELEMENT',' NUMBER (',I4,') IS ILLEGAL.',/,1X)",
                  el.mat, el.n);
    if (el.sec < 1 || el.sec > t_.nsec)
        stop_with(job,
                  "(' ERROR***  SECTION PROPERTY NUMBER (',I4,') GIVEN FOR',' ELEMENT NUMBER (',I4,') IS ILLEGAL.',"
                  "/,1X)",
                  el.sec, el.n);
    if (el.is_bend && el.radius <= 1.0e-8)
        stop_with(job, "(' ERROR***  ZERO RADIUS GIVEN FOR BEND ELEMENT (',I4,').',/,1X)", el.n);
    // Branch connections are recorded before the geometry, so they are kept even for an element
    // whose geometry fails.
    connect_branches(el);

    const Vec3 pi = nodes_.xyz(el.i);
    const Vec3 pj = nodes_.xyz(el.j);
    const auto s = static_cast<std::size_t>(el.sec - 1);
    // The wall thickness of the element's section sets the bend tolerance.
    const Geometry g = el.is_bend ? bend_axes(job, el, pi, pj, t_.wall[s]) : tangent_axes(job, el, pi, pj);
    // A failed geometry does not stop the run: later elements are still read and checked, but no
    // more matrices are formed.
    if (!g.ok) in_error_ = true;
    add_viewer_cell(job, el, g, pi);

    piping::Props p;
    // The material is interpolated at the mean of the two nodal temperatures.
    const double tavg = (nodes_.t(el.i) + nodes_.t(el.j)) / 2.0;
    interpolate_material(job, t_, el.mat, el.n, tavg, p);
    p.length = g.len;
    p.radius = el.radius;
    p.theta = g.theta;
    p.area = t_.area[s];
    p.inertia = t_.inertia[s];
    p.wall = t_.wall[s];
    p.od = t_.od[s];
    p.mass = t_.mass[s];
    p.shape = t_.shape[s];
    p.pressure = el.p;
    // KGROUP(8) > 0 asks to neglect axial deformation in bends.
    p.no_bend_axial = job.kgroup[7] > 0;
    p.t = g.t;
    // Written as !(e >= 1.0e-8) so a NaN modulus also stops; only tangents are checked here.
    if (!el.is_bend && !(p.e >= 1.0e-8))
        stop_with(job, "(' ERROR***  YOUNG*S MODULUS (',E12.4,') OF ELEMENT (',I4,') IS NOT POSITIVE.',/,1X)", p.e,
                  el.n);
    if (el.is_bend) {
        const piping::Kappa k = piping::flexibility_factor(p.wall, p.radius, p.od, p.e, p.pressure);
        // A nonzero code from the flexibility factor ends the run with that return code.
        if (k.stop_code != 0) {
            // The code goes to the report as well as to the console.
            io::write(job.report, "(/,' *** STOP.  RETURN CODE',I4,': THE DATA OF PIPE BEND',I5,"
                                  "' LEAVE NO DEFINED FLEXIBILITY FACTOR')",
                      k.stop_code, el.n);
            stop_code(job, k.stop_code);
        }
        p.kappa = k.kappa;
    }
    // KGROUP(11) > 0 prints the element properties, axes and material.
    if (job.kgroup[10] > 0) {
        if (el.is_bend)
            io::write(job.report,
                      "(/,/,' SHEAR   =',E13.4,/,' NODE J  =',I4,/,' ELEMENT =',I4,/,' KAPPA   =',E13.4,/,"
                      "' THETA   =',E13.4,/,' RADIUS  =',E13.4,/,' PRESSURE=',E13.4,/,' AREA    =',E13.4,/,"
                      "' INERTIA =',E13.4,/,' WALL    =',E13.4,/,' O.D.    =',E13.4,/,' MASS    =',E13.4,/,/)",
                      p.shape, el.j, el.n, p.kappa, p.theta, p.radius, p.pressure, p.area, p.inertia, p.wall, p.od,
                      p.mass);
        else
            io::write(job.report,
                      "(/,/,' SHEAR   =',E13.4,/,' NODE J  =',I4,/,' ELEMENT =',I4,/,' LENGTH  =',E13.4,/,"
                      "' PRESSURE=',E13.4,/,' AREA    =',E13.4,/,' INERTIA =',E13.4,/,' WALL    =',E13.4,/,"
                      "' O.D.    =',E13.4,/,' MASS    =',E13.4,/,/)",
                      p.shape, el.j, el.n, p.length, p.pressure, p.area, p.inertia, p.wall, p.od, p.mass);
        std::array<double, 9> byrow{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) byrow[static_cast<std::size_t>(3 * r + c)] = p.t[static_cast<std::size_t>(r + 3 * c)];
        io::write(job.report, "(/,/,' DIRECTION COSINES',/,/,(3F15.8))", std::span<const double>(byrow));
        io::write(job.report,
                  "(/,/,' T(AVERAGE)  =',E13.4,/,' YOUNG*S MOD =',E13.4,/,' POISSON*S   =',E13.4,/,"
                  "' THERMAL EXP =',E13.4,/,/)",
                  tavg, p.e, p.nu, p.alpha);
    }

    // Equation numbers of the six degrees of freedom of node I, then of node J, in the order of
    // the 12 element degrees of freedom.
    std::array<int, piping::kDof> leq{};
    nodes_.equations(el.i, 1, 6, leq.data());
    nodes_.equations(el.j, 1, 6, leq.data() + 6);
    std::array<NodeDof, piping::kDof> at{};
    NodalView::places(el.i, 1, 6, at.data());
    NodalView::places(el.j, 1, 6, at.data() + 6);
    // A bend has three stations (I, centre, J) of six values each, a tangent two.
    const int nstr = el.is_bend ? 18 : 12;
    piping::Records rec;
    // Matrices are formed only in execution mode and while the group is free of errors.
    if (!job.data_check() && !in_error_) {
        bool formed = true;
        if (el.is_bend) {
            // A bend overwrites m_, so the next tangent cannot reuse it.
            prev_.valid = false;
            formed = piping::bend(p, m_);
            if (formed && job.kgroup[8] > 0) print_matrices(job, m_);
        } else {
            // Relative to the current value a: with a = 0.5, b = 0.5000004 the difference 4e-7 is
            // within 5e-7; with a = 0 only an exact match passes.
            const auto close = [](double a, double b) { return std::fabs(a - b) <= 1.0e-6 * std::fabs(a); };
            const double diff = std::fabs(p.length - prev_.len) + std::fabs(tavg - prev_.tavg) +
                                std::fabs(el.tref - prev_.tref) + std::fabs(el.p - prev_.p) +
                                std::abs(el.mat - prev_.mat) + std::abs(el.sec - prev_.sec);
            const bool reuse = prev_.valid && el.mat == prev_.mat && el.sec == prev_.sec && diff <= 1.0e-6 &&
                               close(p.t[0], prev_.t11) && close(p.t[1], prev_.t21) && close(p.t[3], prev_.t12) &&
                               close(p.t[4], prev_.t22);
            if (reuse) {
                // On reuse only tangent_stations is called on the matrices kept in m_.
                piping::tangent_stations(p, m_);
            } else {
                formed = piping::tangent(p, m_);
                if (formed && job.kgroup[9] > 0) print_matrices(job, m_);
                // prev_.valid takes the result of the formation, so a singular tangent is never
                // reused.
                prev_ = {formed, el.mat, el.sec, p.length, tavg, el.tref, el.p, p.t[0], p.t[1], p.t[3], p.t[4]};
            }
        }
        // A singular flexibility matrix marks the group in error; the element still goes to
        // store_element below with the zeroed records.
        if (!formed) {
            io::write(job.report,
                      "(' *** ERROR.   ROW (',I2,') OF THE FLEXIBILITY MATRIX',' AT NODE (',I4,') FOR PIPE ELEMENT ("
                      "',I4,') IS SINGULAR.',/,1X)",
                      m_.singular_row, el.j, el.n);
            in_error_ = true;
            prev_.valid = false;
        } else {
            // One row of kLoads factors for each of the element load cases A..D.
            std::array<std::array<double, piping::kLoads>, 4> q{};
            const double dt = tavg - el.tref;
            for (int c = 0; c < 4; ++c) {
                auto& qc = q[static_cast<std::size_t>(c)];
                for (int l = 0; l < 3; ++l) {
                    double v = 0.0;
                    // Component along local axis l of the gravity factors of load case c: column l
                    // of p.t is that axis in global terms; with local x along global X and fac(1,
                    // c) = 2, qc[0] = 2 * weight.
                    for (int gdir = 0; gdir < 3; ++gdir)
                        v += p.t[static_cast<std::size_t>(gdir + 3 * l)] * t_.fac(gdir + 1, c);
                    qc[static_cast<std::size_t>(l)] = t_.weight[s] * v;
                }
                // Thermal factor times the temperature rise; tavg = 150 and tref = 70 give dt =
                // 80.
                qc[3] = t_.fac(4, c) * dt;
                qc[4] = t_.fac(5, c);
            }
            piping::global_records(p, m_, q, rec);
            std::copy(m_.emass.begin(), m_.emass.end(), emass_.begin());
        }
    }
    // In a data check or in error the input and geometry of the element go to the model unit
    // instead of matrices.
    if (job.data_check() || in_error_) {
        io::ScratchUnit& u8 = job.unit(io::kUnitModel);
        u8.write({el.n, el.is_bend ? 2 : 1, el.i, el.j, el.mat, el.sec, el.tref, el.p});
        if (el.is_bend)
            u8.write({el.radius, el.centre_form() ? 2 : 1, el.p3[0], el.p3[1], el.p3[2], el.fraction});
        u8.write({el.is_bend ? g.theta : g.len, std::span<const double>(g.t), p.e, p.nu, p.alpha});
        // Clears anything a partial formation left, so zero matrices are stored.
        rec = piping::Records{};
        emass_.fill(0.0);
    }
    // Called in every mode, so the equation numbers and the half bandwidth always enter the model.
    store_element(job, {leq, nstr, linalg::ConstMatView(rec.estif.data(), kDof, kDof),
                        linalg::ConstMatView(rec.eload.data(), kDof, 4), emass_,
                        linalg::ConstMatView(rec.strmat.data(), nstr, kDof),
                        linalg::ConstMatView(rec.strld.data(), nstr, 4), {}, at});
}

// Reads element cards until the last element number reaches NPIPE; every card is either a bend
// (type B, two cards) or a tangent.
void Group::run() {
    Job& job = job_;
    int last = 0;                // number of the last element formed
    bool tangent_card = false;  // the card read before is a tangent card: generation may start from it
    Element card;                // that tangent card
    for (;;) {
        Element el;
        char type = ' ';
        io::read(job.deck, "(I4,A1,4I5,5F10.0,I5)", el.n, io::Chars{&type, 1}, el.i, el.j, el.mat, el.sec, el.tref,
                 el.p, el.ydir[0], el.ydir[1], el.ydir[2], el.inc);
        el.is_bend = type == 'B';
        if (el.is_bend) {
            io::read(job.deck, "(F10.0,3X,A2,4F10.0)", el.radius, io::Chars{el.code, 2}, el.p3[0], el.p3[1],
                     el.p3[2], el.fraction);
            // A blank or tiny wall fraction becomes 0.1.
            if (el.fraction < 1.0e-8) el.fraction = 0.1;
            el.ydir = {};
            el.inc = 0;
            // Bends are never generated: each must follow the previous element exactly.
            if (el.n != last + 1)
                stop_with(job,
                          "(' ERROR***  BEND ELEMENT (',I4,') IS OUT OF SEQUENCE.',/,11X,'EXPECT TO READ ELEMENT "
                          "NUMBER (',I4,')',/,1X)",
                          el.n, last + 1);
            form(el);
            last = el.n;
            // A bend ends the chain, so a gap after it cannot be generated.
            tangent_card = false;
        } else {
            // A zero node increment is taken as 1.
            if (el.inc == 0) el.inc = 1;
            if (el.n <= last) stop_with(job, "(' ERROR***  ELEMENT NUMBER (',I4,') IS OUT OF SEQUENCE.',/,1X)", el.n);
            if (el.n > t_.npipe)
                stop_with(job,
                          "(' ERROR***  ELEMENT NUMBER (',I4,') EXCEEDS THE NUMBER OF PIPE',' ELEMENTS (',I4,').',"
                          "/,1X)",
                          el.n, t_.npipe);
            // Missing numbers can only be generated from a tangent card read just before.
            if (el.n > last + 1 && !tangent_card)
                stop_with(job,
                          "(' ERROR***  ELEMENTS (',I4,') TO (',I4,') CANNOT BE GENERATED:',"
                          "' NO TANGENT CARD PRECEDES THEM.',/,1X)",
                          last + 1, el.n - 1);
            // Copies the previous tangent card with both nodes moved by k increments: card 5 with
            // nodes 10, 11 and inc 1, then card 8, gives element 6 on nodes 11, 12 and element 7
            // on nodes 12, 13.
            for (int k = 1; last + 1 < el.n; ++k) {
                Element gen = card;
                gen.n = ++last;
                gen.i = card.i + k * card.inc;
                gen.j = card.j + k * card.inc;
                gen.from_card = false;
                form(gen);
            }
            form(el);
            last = el.n;
            card = el;
            tangent_card = true;
        }
        // Tangent numbers above NPIPE stop the run, and a bend is always last + 1 while last <
        // NPIPE, so last reaches NPIPE exactly.
        if (last >= t_.npipe) break;
    }

    if (t_.nbr > 0) {
        io::write(job.report,
                  "(' B R A N C H   P O I N T   D A T A',/,/,' BRANCH',4X,'NODE',/,'  POINT',2X,'NUMBER',3X,"
                  "'C O N N E C T I O N S',' . . .',/,1X)");
        for (int b = 0; b < t_.nbr; ++b) {
            std::vector<io::OutItem> items{b + 1, t_.branch[b]};
            const int* slots = t_.connect + static_cast<std::ptrdiff_t>(t_.ntang) * b;
            for (int k = 0; k < t_.ntang; ++k) {
                items.emplace_back(slots[k]);
                // The sign of the slot tells the end: 0 is an empty slot, positive end I, negative
                // end J.
                items.emplace_back(std::string_view(slots[k] == 0 ? " NONE" : slots[k] > 0 ? " AT I" : " AT J"));
            }
            io::write_items(job.report, io::layout("(I7,I8,8(3X,I6,A5))"), items.data(), items.size());
        }
    }
    // Passes the group's error on to the run, so the later phases skip execution.
    if (in_error_) job.ctl.modex = 1;
}

void formation(Job& job) {
    io::write(job.report,
              "(' P I P E   E L E M E N T   I N P U T   D A T A',/,/,/,' C O N T R O L   I N F O R M A T I O N',/,"
              "/,1X)");
    const auto& kg = job.kgroup;
    // Prints the first seven control values, then the reason, and stops the run.
    const auto control_error = [&](std::string_view what) {
        io::write(job.report,
                  "(' ERROR DETECTED WHILE PROCESSING MASTER ELEMENT CONTROL CARD...',/,/,16X,'(',7I5,')',/,1X)",
                  std::span<const int>(kg.data(), 7));
        io::write(job.report, what);
        stop_run(job);
    };
    if (kg[1] < 1) control_error("(16X,'NO PIPE ELEMENTS SPECIFIED',/,1X)");
    if (kg[2] < 1) control_error("(16X,'NO MATERIALS REQUESTED',/,1X)");
    if (kg[4] < 1) control_error("(16X,'NO SECTION PROPERTIES REQUESTED',/,1X)");

    Tables t;
    t.npipe = kg[1];
    t.nmat = kg[2];
    // At least one temperature point per material.
    t.ntemp = std::max(kg[3], 1);
    t.nsec = kg[4];
    t.nbr = std::max(kg[5], 0);
    // Values below 3 become 4: KGROUP(7) = 2 gives 4, 5 stays 5.
    t.ntang = kg[6] < 3 ? 4 : kg[6];
    const int flag = kg[7] > 0 ? 1 : 0;

    // Material tables, section tables, branch nodes and their connections.
    GroupTables tables(job);
    // Each of the four material tables holds NTEMP values for each of the NMAT materials.
    const std::int64_t tm = static_cast<std::int64_t>(t.ntemp) * t.nmat;
    double** mats[4] = {&t.temp, &t.emod, &t.pois, &t.expn};
    for (double** c : mats) *c = tables.reals(tm).data();
    double** secs[7] = {&t.od, &t.wall, &t.shape, &t.weight, &t.mass, &t.area, &t.inertia};
    for (double** c : secs) *c = tables.reals(t.nsec).data();
    t.branch = tables.ints(t.nbr).data();
    t.connect = tables.ints(static_cast<std::int64_t>(t.ntang) * t.nbr).data();
    // Made only after every table is taken, as GroupTables requires.
    tables.check_and_clear();

    io::write(job.report,
              "(7X,'NUMBER OF PIPE ELEMENTS         =',I6,/,/,7X,'NUMBER OF MATERIAL SETS         =',I6,/,/,7X,"
              "'MAXIMUM NUMBER OF MATERIAL',/,7X,'TEMPERATURE INPUT POINTS        =',I6,/,/,7X,"
              "'NUMBER OF SECTION PROPERTY SETS =',I6,/,/,7X,'NUMBER OF BRANCH POINT NODES    =',I6,/,/,7X,"
              "'MAXIMUM NUMBER OF TANGENTS',/,7X,'COMMON TO A BRANCH POINT        =',I6,/,/,1X)",
              t.npipe, t.nmat, t.ntemp, t.nsec, t.nbr, t.ntang);
    io::write(job.report,
              "(7X,'FLAG FOR NEGLECTING AXIAL',/,7X,'DEFORMATIONS IN BEND ELEMENTS   =',I6,/,7X,'(EQ.1, NEGLECT)',/,"
              "/,1X)",
              flag);

    // The tables are read before the elements, which index them by material and section.
    read_materials(job, t);
    read_sections(job, t);
    read_branches(job, t);
    read_load_cases(job, t);
    Group(job, t).run();
}

void stresses(Job& job) {
    const char* const heading =
        "(' P I P E   F O R C E S   A N D   M O M E N T S',/,/,' ELEMENT',2X,'ELEMENT',3X,'LOAD',2X,'STATION',8X,"
        "'AXIAL',7X,'Y-AXIS',7X,'Z-AXIS',4X,'TORSIONAL',7X,'Y-AXIS',7X,'Z-AXIS',/,2X,'NUMBER',5X,'TYPE',3X,'CASE',"
        "17X,'FORCE',2(8X,'SHEAR'),3(7X,'MOMENT'),/,1X)";
    io::write(job.report, heading);
    // The heading takes five lines; a new page starts once more than 55 are used.
    int count = 5;
    int nstr = 0;
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    visit_stresses(
        job, job.kgroup[1],
        [&](int, const StressRecord& rec) {
            // The element's NSTR, saved before its load cases are visited, selects the bend or
            // tangent layout below.
            nstr = rec.nstr;
            // With N10SV = 1, unit 10 gets NSTR ahead of each element's load case records.
            if (job.ctl.n10sv == 1) u10.write({nstr});
        },
        [&](int e, int lcase, std::span<const double> sigma) {
            if (count > 55) {
                io::write(job.report, heading);
                count = 5;
            }
            // 18 values mean a bend with a centre station.
            if (nstr == 18) {
                io::write(job.report,
                          "(4X,I4,5X,'BEND',4X,I3,4X,'END-I',3F13.3,3F13.2,/,27X,'CENTER',3F13.3,3F13.2,/,28X,"
                          "'END-J',3F13.3,3F13.2,/,1X)",
                          e, lcase, sigma);
                count += 4;
            } else {
                io::write(job.report,
                          "(4X,I4,2X,'TANGENT',4X,I3,4X,'END-I',3F13.3,3F13.2,/,28X,'END-J',3F13.3,3F13.2,/,1X)", e,
                          lcase, sigma);
                count += 3;
            }
            if (job.ctl.n10sv == 1) u10.write({e, lcase, sigma});
            if (job.vtk.enabled()) job.vtk.add_stresses(e, lcase, viewer_stations(sigma));
        });
}

}  // namespace

namespace piping {

std::array<double, 18> viewer_stations(std::span<const double> sigma) {
    std::array<double, 18> s;
    s.fill(std::numeric_limits<double>::quiet_NaN());
    if (sigma.size() >= 18) {
        std::copy_n(sigma.begin(), 18, s.begin());
    } else {
        std::copy_n(sigma.begin(), std::min<std::size_t>(sigma.size(), 6), s.begin());
        if (sigma.size() >= 12) std::copy_n(sigma.begin() + 6, 6, s.begin() + 12);
    }
    return s;
}

}  // namespace piping

void pipe_formation(Job& job) { formation(job); }

void pipe_stresses(Job& job) { stresses(job); }

// The same 18 slots as a vector.
std::vector<double> pipe_viewer_stresses(std::span<const double> sigma) {
    const std::array<double, 18> v = piping::viewer_stations(sigma);
    return {v.begin(), v.end()};
}

}  // namespace elsa
