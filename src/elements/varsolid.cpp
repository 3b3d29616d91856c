// Eight-to-twenty-one-node solid element group: isoparametric hexahedra with
// their eight corners and any of the twelve midside nodes and the centre node.
//
// Formation phase: checks the group control card, reads and prints the
// orthotropic temperature-dependent materials, the material axis sets, the
// surface load sets, the stress output sets and the element load multipliers,
// then reads the element cards (with generation), and for every element forms
// the stiffness, the gravity, thermal and pressure load vectors and the lumped
// masses (ELSTOR) and the stress record: the six stresses at each requested
// point per unit nodal displacement, with the thermal initial stresses.
// Stress phase: prints the stresses at the element's points for the load
// cases of the current batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "elements/framework.h"
#include "elements/types.h"
#include "elements/varsolid_formulation.h"
#include "elements/records.h"
#include "linalg/dense.h"

namespace elsa {

namespace {

namespace vs = varsolid;

// Reads one group of 8-to-21-node solids. The order of calls is fixed: formation sizes the
// work-array sections from the control card into a Tables of raw pointers, then fills them with
// read_materials, read_axes, read_load_sets, read_output_sets and read_multipliers, and only then
// runs elements. elements reads and generates element cards and passes each to one ElementForm.
// That object holds the tables read-only, keeps in prev_ the integrals of the last element it
// formed for re-use, and stores every element through store_element. stresses later walks the
// stored records and prints six stresses per point. kNdim is the leading dimension of every
// element matrix here, sized for the largest node count.
constexpr int kNdim = vs::kMaxDof;  // leading dimension of the element matrices

std::string num(long long v) { return std::to_string(v); }

// Formats with the run's FORTRAN edit descriptor, then drops the leading blanks so the number sits
// inside a sentence of an error message.
std::string real(double v) {
    std::string s = io::format("(1PE12.4)", v);
    return s.substr(s.find_first_not_of(' '));
}

// Control values of the group after their defaults.
struct Control {
    // Filled from job.kgroup[1..9] in formation, where the zero defaults and range checks are
    // applied before any table is sized.
    int numel = 0, nummat = 0, maxtp = 0, naxset = 0, nldset = 0, maxnod = 0, nsoset = 0, ngrs = 0, ngt = 0;
    // Eight when MAXNOD is 8 (corner nodes only on the card), otherwise 21; it sets how many node
    // fields read_card reads and echo prints.
    int nnl = 21;  // node fields per element card set
};

// The group's tables, laid out from LFREE.
struct Tables {
    // Every pointer addresses a section handed out by GroupTables in formation; the Tables object
    // owns none of them.
    double* wden;   // weight densities (NUMMAT)
    double* mden;   // mass densities (NUMMAT)
    int* ntp;       // temperature points (NUMMAT)
    // Column-major over (point, property, material): property 1 is the temperature and properties
    // 2..13 are the twelve elastic and thermal constants, in the order of the printed table
    // header.
    double* matp;   // MATP(MAXTP, 13, NUMMAT)
    double* axset;  // F1, F2, F3 of each axis set (9 NAXSET)
    int* iface;     // face of each load set
    int* ltype;     // 1 distributed, 2 hydrostatic
    double* pload;  // 7 values per load set
    int* lpt;       // LPT(7, NSOSET)
    int* nopt;      // points of each output set
    std::array<double, 20> fmult{};  // X, Y, Z gravity, thermal, pressure rows x cases A..D
    // Copy of Control::maxtp; mat() needs it as the stride of the first index.
    int maxtp = 1;

    double& mat(int i, int j, int m) const {  // point i, property j, material m (1-based)
        // Example with maxtp = 3: point 2, property 1 of material 2 is at 1 + 3 * (0 + 13 * 1) =
        // 40.
        return matp[(i - 1) + static_cast<std::ptrdiff_t>(maxtp) * ((j - 1) + 13 * (m - 1))];
    }
    // Row 0..2 is X, Y, Z gravity, row 3 thermal, row 4 pressure; c is case A..D as 0..3, so
    // mult(3, 2) is fmult[14], the thermal multiplier of case C.
    double mult(int row, int c) const { return fmult[static_cast<std::size_t>(4 * row + c)]; }
};

// One element: its card values after the defaults, or those of a generated element.
struct Elem {
    // Zero in a field means "take the default"; check_card replaces the zeros of a card read from
    // the deck.
    int n = 0, ndis = 0, nxyz = 0, mat = 0, iaxs = 0, isout = 0;
    double tref = 0.0;
    // kg is the node increment used to generate the elements that follow this one. kreuse = 1 asks
    // to take over the matrices of the element formed before.
    int kg = 0, ngrs = 0, ngt = 0, kreuse = 0;
    std::array<int, 4> lset{};
    // Node numbers in card order: corners 1..8, then positions 9..21. Fields beyond nnl stay zero.
    std::array<int, 21> nlist{};
};

void echo(Job& job, const Elem& e, int nnl) {
    // One line of card values, then the node list in rows of eight, eight and five, cut to nnl
    // fields.
    io::write(job.report, "(I8,4I7,I8,F10.1,I6,2I7,I8,2X,4I6)", e.n, e.ndis, e.nxyz, e.mat, e.iaxs, e.isout, e.tref,
              e.kg, e.ngrs, e.ngt, e.kreuse, std::span<const int>(e.lset));
    io::write(job.report, "(84X,8I6,/,84X,8I6,/,84X,5I6)",
              std::span<const int>(e.nlist.data(), static_cast<std::size_t>(nnl)));
}

// ------------------------------------------------------------------ tables

// Unit vector from p1 to p2; false when the points are not apart.
bool unitvc(double* v, const double* p1, const double* p2) {
    // Holds the squared length until the sqrt. The 1.0e-8 test is made on the length itself.
    double l = 0.0;
    for (int b = 0; b < 3; ++b) {
        v[b] = p2[b] - p1[b];
        l += v[b] * v[b];
    }
    l = std::sqrt(l);
    if (l <= 1.0e-8) return false;
    // v is left holding the unnormalised difference when the function returns false; callers stop
    // the run in that case.
    for (int b = 0; b < 3; ++b) v[b] /= l;
    return true;
}
// c = a x b normalised; false when a and b are parallel.
bool crossn(const double* a, const double* b, double* c) {
    // c must not alias a or b, because the components are written while a and b are still being
    // read.
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
    const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (l <= 1.0e-8) return false;
    for (int b2 = 0; b2 < 3; ++b2) c[b2] /= l;
    return true;
}

[[noreturn]] void table_stop(Job& job, std::string_view layout) {
    // Writes the message layout and ends the run; stop_run never returns, hence [[noreturn]].
    io::write(job.report, layout);
    stop_run(job);
}

void read_materials(Job& job, const Control& ct, Tables& t) {
    io::write(job.report, "(/,/,' MATERIAL PROPERTY TABLES             ')");
    io::ScratchUnit& u8 = job.unit(io::kUnitModel);
    // Materials must come numbered 1..NUMMAT in order; each card is followed by its NTP
    // temperature-point cards.
    for (int m = 1; m <= ct.nummat; ++m) {
        int mn = 0, ntp = 0;
        double wd = 0.0, md = 0.0;
        std::array<char, 36> id{};
        id.fill(' ');
        io::read(job.deck, "(2I5,2F10.0,6A6)", mn, ntp, wd, md, io::Chars{id.data(), 6, 6});
        // A blank temperature count means one point. The mass density defaults to the weight
        // density divided by 386.4.
        if (ntp == 0) ntp = 1;
        if (md == 0.0) md = wd / 386.4;
        io::write(job.report,
                  "(/,/,' MATERIAL NUMBER   = (',I3,')',/,' NUMBER OF',/,' TEMPERATURE POINTS = (',I3,')',/,"
                  "' WEIGHT DENSITY     = (',E12.4,')',/,' MASS  /DENSITY     = (',E12.4,')',/,"
                  "' IDENTIFICATION     = (',6A6,')',/,/,1X,'TEMPERATURE',9X,'E11',9X,'E22',9X,'E33',4X,'V12',4X,"
                  "'V13',4X,'V23',8X,'G12',8X,'G13',8X,'G23',3X,'ALPHA-1',3X,'ALPHA-2',3X,'ALPHA-3',/,1X)",
                  mn, ntp, wd, md, io::CText{id.data(), 6, 6});
        // The block shows the number as read, so that a card out of order is seen next to its message.
        if (mn != m) table_stop(job, "(' ERROR***   MATERIAL CARDS OUT OF ORDER.',/,1X)");
        // The check against MAXTP is needed because mat() indexes a table sized for MAXTP points
        // per material; a larger NTP would write into the next material.
        if (ntp > ct.maxtp) {
            io::write(job.report,
                      "(' ERROR***   NUMBER OF TEMPERATURE CARDS EXCEEDS USER',' MAXIMUM (',I4,').',/,1X)", ct.maxtp);
            stop_run(job);
        }
        if (ntp < 0)
            deck_error(job, "21-NODE SOLID MATERIAL " + num(m) + ": NUMBER OF TEMPERATURE POINTS " + num(ntp) +
                                " IS NEGATIVE");
        t.wden[m - 1] = wd;
        t.mden[m - 1] = md;
        t.ntp[m - 1] = ntp;
        std::vector<double> pts;
        // Each point is two cards: the temperature and six constants, then six more constants.
        for (int i = 1; i <= ntp; ++i) {
            std::array<double, 13> v{};
            io::read(job.deck, "(7F10.0,/,6F10.0)", std::span<double>(v));
            io::write(job.report, "(F12.2,3F12.1,3F7.3,3F11.1,3E10.3)", std::span<const double>(v));
            // Temperatures must rise strictly, an equal temperature is rejected too. form's
            // interpolation divides by t1 - t0 and assumes this order.
            if (i > 1 && !(v[0] > t.mat(i - 1, 1, m)))
                table_stop(job, "(' ERROR***   TEMPERATURES MUST BE INPUT IN ASCENDING',' ORDER.',/,1X)");
            for (int j = 1; j <= 13; ++j) t.mat(i, j, m) = v[static_cast<std::size_t>(j - 1)];
            pts.insert(pts.end(), v.begin(), v.end());
        }
        // In data-check mode the material and its points also go to the model unit.
        if (job.data_check()) {
            u8.write({m, ntp, wd, md});
            u8.write({std::span<const double>(pts)});
        }
    }
}

void read_axes(Job& job, const Control& ct, Tables& t) {
    if (ct.naxset <= 0) return;
    io::write(job.report,
              "(/,/,' M A T E R I A L  A X I S  O R I E N T A T I O N  ',3X,'T A B L E',/,/,"
              "'    SET   NODE   NODE   NODE',/,' NUMBER     NI     NJ     NK',/,1X)");
    const NodalView nodes(job);
    for (int n = 1; n <= ct.naxset; ++n) {
        std::array<int, 4> c{};
        io::read(job.deck, "(4I5)", std::span<int>(c));
        io::write(job.report, "(4I7)", std::span<const int>(c));
        if (c[0] != n) table_stop(job, "(' ERROR***   AXIS ORIENTATION CARD OUT OF ORDER.',/,1X)");
        for (int k = 1; k <= 3; ++k)
            if (c[static_cast<std::size_t>(k)] < 1 || c[static_cast<std::size_t>(k)] > nodes.nnode()) {
                io::write(job.report, "(' ERROR***   UNDEFINED NODE NUMBER = ',I5,/,1X)", c[static_cast<std::size_t>(k)]);
                stop_run(job);
            }
        const auto pi = nodes.xyz(c[1]), pj = nodes.xyz(c[2]), pk = nodes.xyz(c[3]);
        // F1 is stored at f[0..2], F2 at f[3..5] and F3 at f[6..8]. F3 is formed before F2 because
        // F2 is built from it.
        double* f = t.axset + 9 * static_cast<std::ptrdiff_t>(n - 1);
        double ik[3];
        if (!unitvc(f, pi.data(), pj.data())) table_stop(job, "(' ERROR***   VECTOR IJ HAS ZERO LENGTH.',/,1X)");
        if (!unitvc(ik, pi.data(), pk.data())) table_stop(job, "(' ERROR***   VECTOR IK HAS ZERO LENGTH.',/,1X)");
        // IK serves only to orient the plane; the cross product fails when K lies on the line IJ.
        if (!crossn(f, ik, f + 6)) table_stop(job, "(' ERROR***   IJ AND IK VECTORS ARE PARALLEL.',/,1X)");
        if (!crossn(f + 6, f, f + 3)) table_stop(job, "(' ERROR***   F3 AND F1 VECTORS ARE PARALLEL.',/,1X)");
        if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const int>(c)});
    }
}

void read_load_sets(Job& job, const Control& ct, Tables& t) {
    if (ct.nldset <= 0) return;
    io::write(job.report, "(/,/,' D I S T R I B U T E D  S U R F A C E  L O A D     ','T A B L E  ',/,1X)");
    // Each set is one card with number, face (1..6) and load type, then one card of seven values.
    for (int n = 1; n <= ct.nldset; ++n) {
        int sn = 0, face = 0, type = 0;
        io::read(job.deck, "(3I5)", sn, face, type);
        io::write(job.report,
                  "(/,/,7X,'LOAD SET NUMBER           =',I6,/,7X,'LOAD SURFACE ELEMENT FACE =',I6,/,7X,"
                  "'LOAD TYPE CODE            =',I6,/,1X)",
                  sn, face, type);
        if (sn != n) table_stop(job, "(' ERROR***   SET NUMBERS MUST BE IN ASCENDING ORDER',/,1X)");
        if (face < 1 || face > 6) table_stop(job, "(' ERROR***   INVALID SURFACE FACE NUMBER.',/,1X)");
        // A blank load type is taken as distributed (1).
        if (type == 0) type = 1;
        if (type < 1 || type > 2) table_stop(job, "(' ERROR***   INVALID LOAD TYPE.',/,1X)");
        double* p = t.pload + 7 * static_cast<std::ptrdiff_t>(n - 1);
        io::read(job.deck, "(7F10.0)", std::span<double>(p, 7));
        if (type == 1) {
            // A blank corner pressure P(2..4) takes P(1), so a single value gives a uniform
            // pressure on the face.
            for (int k = 1; k < 4; ++k)
                if (p[k] == 0.0) p[k] = p[0];
            io::write(job.report, "(' DISTRIBUTED',11X,'P(1)',11X,'P(2)',11X,'P(3)',11X,'P(4)',/,4X,'PRESSURE',4F15.3)",
                      std::span<const double>(p, 4));
        } else {
            // For hydrostatic sets all seven values are kept; vs::pressure interprets them from
            // the face and type stored beside them.
            io::write(job.report,
                      "(' HYDROSTATIC',10X,'GAMMA',11X,'X(S)',11X,'Y(S)',11X,'Z(S)',11X,'X(N)',11X,'Y(N)',11X,"
                      "'Z(N)',/,4X,'PRESSURE',7F15.3)",
                      std::span<const double>(p, 7));
        }
        // iface and ltype are indexed by set number - 1, the same index as pload / 7.
        t.iface[n - 1] = face;
        t.ltype[n - 1] = type;
        if (job.data_check()) job.unit(io::kUnitModel).write({face, type, std::span<const double>(p, 7)});
    }
}

void read_output_sets(Job& job, const Control& ct, Tables& t) {
    if (ct.nsoset > 0)
        io::write(job.report,
                  "(/,/,' S T R E S S  O U T P U T  R E Q U E S T  T A B L E',/,/,'    SET ',7(2X,'POINT'),/,"
                  "' NUMBER ',7(4X,'(',I1,')'),/,1X)",
                  1, 2, 3, 4, 5, 6, 7);
    for (int k = 1; k <= ct.nsoset; ++k) {
        // Seven point numbers per set. A zero ends the list, so "3 5 0 ..." gives a set of two
        // points.
        int* l = t.lpt + 7 * static_cast<std::ptrdiff_t>(k - 1);
        io::read(job.deck, "(7I5)", std::span<int>(l, 7));
        io::write(job.report, "(I8,7I7)", k, std::span<const int>(l, 7));
        int n = 0;
        for (; n < 7 && l[n] != 0; ++n) {
            // A point outside 1..kPoints puts the run in data-check mode and is not fatal. The
            // count includes the bad entry, and the entries after it are not examined.
            if (l[n] < 1 || l[n] > vs::kPoints) {
                io::write(job.report, "(' ERROR***   INVALID OUTPUT POINT NUMBER = ',I6,/,1X)", n + 1);
                job.ctl.modex = 1;
                ++n;
                break;
            }
        }
        // A set with no points gets the centre point alone.
        if (n == 0) {
            n = 1;
            l[0] = vs::kCentre;
        }
        // form uses nopt[k - 1] as the number of stress points, and with it the stress-record
        // length, of every element referring to set k.
        t.nopt[k - 1] = n;
    }
    // The whole LPT table goes to the model unit at once, after all sets are read.
    if (job.data_check() && ct.nsoset > 0)
        job.unit(io::kUnitModel).write({std::span<const int>(t.lpt, 7 * static_cast<std::size_t>(ct.nsoset))});
}

void read_multipliers(Job& job, Tables& t) {
    // The twenty multipliers fill fmult row by row, four cases per row, in the row order that
    // mult() assumes.
    io::read(job.deck, "(4F10.0)", std::span<double>(t.fmult));
    io::write(job.report,
              "(/,/,/,' E L E M E N T  L O A D  C A S E  ',3X,'M U L T I P L I E R S',/,/,31X,'CASE A',4X,"
              "'CASE B',4X,'CASE C',4X,'CASE D',/,1X)");
    io::write(job.report,
              "(' X-DIRECTION GRAVITY =     ',4F10.2,/,' Y-DIRECTION GRAVITY =     ',4F10.2,/,"
              "' Z-DIRECTION GRAVITY =     ',4F10.2,/,' THERMAL LOADING     =     ',4F10.2,/,"
              "' PRESSURE LOADING    =     ',4F10.2,/,/,1X)",
              std::span<const double>(t.fmult));
    if (job.data_check()) job.unit(io::kUnitModel).write({std::span<const double>(t.fmult)});
}

// ------------------------------------------------------------------ elements

// What an element keeps for the next one that re-uses its matrices.
struct Formed {
    // any becomes true after the first integration. Until then nothing can be re-used.
    bool any = false;
    int ndis = 0;
    bool ith = false, igr = false, mass = false;
    // siga and dtn are the thermal data of the element that was integrated. The thermal initial
    // stresses of a re-using element are built from these stored values.
    std::array<double, 6> siga{};
    std::array<double, vs::kMaxNodes> dtn{};
    vs::Integrals in;
};

// One instance lives for the whole group in elements, so prev_ carries over from element to
// element, generated ones included.
class ElementForm {
public:
    // Keeps references to the job, control values and tables; all three must outlive the object.
    ElementForm(Job& job, const Control& ct, const Tables& t) : job_(job), ct_(ct), t_(t) {}

    // Checks and defaults of a card just read (echo and stop or data check).
    void check_card(Elem& e) {
        // Reports a fault that is not fatal: it echoes the card only when star is set, prints the
        // message, and switches the run to data-check mode so later cards are still checked.
        auto check = [&](bool star, std::string_view layout, auto... v) {
            if (star) echo(job_, e, ct_.nnl);
            io::write(job_.report, layout, v...);
            io::write(job_.report, "(12X,'PROCEED IN DATA CHECK ONLY MODE',/,1X)");
            job_.ctl.modex = 1;
        };
        // An NDIS of zero means "as many as the group maximum".
        if (e.ndis == 0) e.ndis = ct_.maxnod;
        if (e.ndis > ct_.maxnod) {
            echo(job_, e, ct_.nnl);
            io::write(job_.report,
                      "(' ERROR***   NUMBER OF DISPLACEMENT NODES (',I5,') IS',' LARGER THAN MAXIMUM ALLOWED (',I5,"
                      "').',/,1X)",
                      e.ndis, ct_.maxnod);
            stop_run(job_);
        }
        // Fewer than eight displacement nodes cannot describe the hexahedron's corners, so the run
        // stops here instead of going into data check.
        if (e.ndis < 8) {
            io::write(job_.report, "(' ERROR***   NUMBER OF DISPLACEMENT NODES (',I5,') MUST BE AT LEAST EIGHT.')",
                      e.ndis);
            stop_run(job_);
        }
        // A blank NXYZ means all displacement nodes also define the geometry.
        if (e.nxyz == 0) e.nxyz = e.ndis;
        if (e.nxyz > e.ndis)
            check(false,
                  "(' ERROR***   NUMBER OF COORDINATE NODES (',I5,') MUST',' BE .LE. NUMBER OF DISPLACEMENT NODES (',I5,"
                  "').')",
                  e.nxyz, e.ndis);
        else if (e.nxyz < 8)
            check(false, "(' ERROR***   NUMBER OF COORDINATE NODES (',I5,') MUST BE AT LEAST EIGHT.')", e.nxyz);
        // Out-of-range material, axis, output-set and load-set references only switch to data
        // check. form therefore guards every table lookup that uses them.
        if (e.mat < 1 || e.mat > ct_.nummat) check(true, "(' ERROR***   ILLEGAL MATERIAL NUMBER.')");
        // A negative axis set would index before the table: it is as illegal as one beyond it.
        if (e.iaxs > ct_.naxset || e.iaxs < 0) check(true, "(' ERROR***   ILLEGAL MATERIAL AXIS REFERENCE.')");
        if (e.isout < 0 || e.isout > ct_.nsoset) check(true, "(' ERROR***   ILLEGAL OUTPUT SET REFRENCE. ')");
        for (int c = 0; c < 4; ++c) {
            const int ls = e.lset[static_cast<std::size_t>(c)];
            if (ls < 0 || ls > ct_.nldset)
                check(true, "(' ERROR***   PRESSURE LOAD SET REFERENCE (',I5,') IS',' ILLEGAL.')", ls);
        }
        // Node increment defaults to 1, integration orders to the group's.
        if (e.kg == 0) e.kg = 1;
        if (e.ngrs == 0) e.ngrs = ct_.ngrs;
        if (e.ngt == 0) e.ngt = ct_.ngt;
        // An order outside the Gauss rules at hand cannot be integrated.
        if (e.ngrs < 1 || e.ngrs > 4 || e.ngt < 1 || e.ngt > 4) {
            echo(job_, e, ct_.nnl);
            io::write(job_.report, "(' ERROR***   ELEMENT INTEGRATION ORDER MUST BE GE.1 .AND. LE.4',/,1X)");
            stop_run(job_);
        }
        // Node checks come last, after NDIS has its default, because the count check compares
        // against it.
        check_nodes(e);
    }

    // Node numbers of a card, and of a generated element, must address nodal
    // points, and as many must be present as the element has displacement
    // nodes (a negative increment can bring a midside node down to none).
    // The element as a viewer cell: corners 5-8 (the face t = -1) then 1-4
    // above them, and when all twelve midside nodes are there the midsides
    // of the edges 5-6, 6-7, 7-8, 8-5, 1-2, 2-3, 3-4, 4-1, 5-1, 6-2, 7-3, 8-4
    // (a quadratic hexahedron); with only some of them the corners alone.
    void export_cell(const Elem& e) {
        // Cell slot k takes card position kOrder[k]. The four corners of the t = -1 face come
        // first, then the four above them; midsides of the edges 5-6..8-5 are card positions
        // 13..16, 1-2..4-1 are 9..12, and the vertical edges are 17..20.
        static constexpr int kOrder[20] = {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20};
        std::array<int, 20> n{};
        // Position 21, the centre node, is never exported. A quadratic cell needs nnl = 21 and all
        // of positions 9..20.
        bool all = ct_.nnl == 21;
        for (std::size_t k = 0; k < 20; ++k) {
            n[k] = e.nlist[static_cast<std::size_t>(kOrder[k] - 1)];
            if (k >= 8 && n[k] == 0) all = false;
        }
        if (all)
            job_.vtk.add_cell(e.n, n, vtk::kQuadraticHexahedron);
        else
            job_.vtk.add_cell(e.n, std::span<const int>(n.data(), 8), vtk::kHexahedron);
    }

    // Called for every card through check_card and separately for each generated element, whose
    // nodes are shifted by the increment.
    void check_nodes(const Elem& e) {
        for (int k = 0; k < ct_.nnl; ++k) {
            const int n = e.nlist[static_cast<std::size_t>(k)];
            // Corners must name a nodal point. Other positions may be zero for an absent node.
            const bool bad = k < 8 ? (n < 1 || n > job_.ctl.nnode) : (n < 0 || n > job_.ctl.nnode);
            if (!bad) continue;
            echo(job_, e, ct_.nnl);
            io::write(job_.report, "(' ERROR***   THE ',I2,'-TH ELEMENT NODE (',I5,') IS',' ILLEGAL.',/,1X)", k + 1, n);
            stop_run(job_);
        }
        if (ct_.nnl == 21) {
            int nz = 0;
            for (int k = 8; k < 21; ++k) nz += e.nlist[static_cast<std::size_t>(k)] != 0;
            // Example: NDIS = 20 needs exactly twelve non-zero entries among positions 9..21.
            if (nz + 8 != e.ndis) {
                io::write(job_.report,
                          "(' ERROR***   NUMBER OF NON-ZERO NODES (',I3,') READ',' DOES NOT EQUAL THE NUMBER OF "
                          "DISPLACEMENT NODES (',I3,').',/,1X)",
                          nz + 8, e.ndis);
                stop_run(job_);
            }
        }
    }

    // Exports the cell, forms the element and stores it. finish runs at the end on every path that
    // returns.
    void form(const Elem& e) {
        export_cell(e);
        const NodalView nodal(job_);
        // Element nodes in compressed order and the present positions 9..21.
        vs::Geometry g;
        g.ndis = e.ndis;
        // Clamped because an NXYZ outside 8..NDIS only puts the run in data check, and the element
        // is still formed far enough to store its equations.
        g.nxyz = std::clamp(e.nxyz, 8, e.ndis);
        std::array<int, vs::kMaxNodes> node{};
        for (int k = 0; k < 8; ++k) node[static_cast<std::size_t>(k)] = e.nlist[static_cast<std::size_t>(k)];
        int kk = 8;
        // Present nodes are packed after the corners. g.pos records their card positions so the
        // shape functions can tell which midside or centre node each packed node is.
        for (int p = 9; p <= 21 && ct_.nnl == 21; ++p) {
            const int n = e.nlist[static_cast<std::size_t>(p - 1)];
            if (n == 0) continue;
            g.pos[static_cast<std::size_t>(g.npos++)] = p;
            node[static_cast<std::size_t>(kk++)] = n;
        }
        const int ndofe = 3 * e.ndis;
        double tavg = 0.0;
        // The mean is taken over the coordinate nodes only, the first nxyz packed nodes.
        for (int k = 0; k < g.nxyz; ++k) tavg += nodal.t(node[static_cast<std::size_t>(k)]);
        tavg /= g.nxyz;

        // Material at the element's mean temperature (a faulty material
        // reference has already put the run in data check; it has no table).
        std::array<double, 12> prm{};
        const bool mat_ok = e.mat >= 1 && e.mat <= ct_.nummat;
        if (mat_ok) {
            const int ntp = t_.ntp[e.mat - 1];
            // The range check needs at least two points. With one point that point's constants
            // apply at any temperature.
            if (ntp >= 2 && (tavg < t_.mat(1, 1, e.mat) || tavg > t_.mat(ntp, 1, e.mat))) {
                io::write(job_.report,
                          "(' ERROR***   AVERAGE TEMPERATURE (',F10.2,') FOR',' ELEMENT (',I5,') OUT OF RANGE FOR "
                          "MATERIAL (',I3,').',/,1X)",
                          tavg, e.n, e.mat);
                stop_run(job_);
            }
            int i = 1;
            while (i < ntp && !(tavg <= t_.mat(i, 1, e.mat))) ++i;
            if (i == 1) {
                for (int j = 0; j < 12; ++j) prm[static_cast<std::size_t>(j)] = t_.mat(1, j + 2, e.mat);
            } else {
                const double t0 = t_.mat(i - 1, 1, e.mat), t1 = t_.mat(i, 1, e.mat);
                // Linear interpolation. Example: points at 100 and 200 with tavg = 150 give i = 2
                // and f = 0.5, so each constant is the mean of the two rows.
                const double f = (tavg - t0) / (t1 - t0);
                for (int j = 0; j < 12; ++j)
                    prm[static_cast<std::size_t>(j)] =
                        t_.mat(i - 1, j + 2, e.mat) + f * (t_.mat(i, j + 2, e.mat) - t_.mat(i - 1, j + 2, e.mat));
            }
        }

        std::array<int, kNdim> leq{};
        // Three translational equations per node, laid out node after node to match the element's
        // degree-of-freedom order.
        for (int k = 0; k < e.ndis; ++k) nodal.equations(node[static_cast<std::size_t>(k)], 1, 3, leq.data() + 3 * k);
        std::array<NodeDof, kNdim> dof_at{};
        for (int k = 0; k < e.ndis; ++k)
            NodalView::places(node[static_cast<std::size_t>(k)], 1, 3, dof_at.data() + 3 * k);
        const std::span<const int> leqs(leq.data(), static_cast<std::size_t>(ndofe));

        const bool dynamic = job_.ctl.ndyn >= 1;
        const bool set_ok = e.isout >= 1 && e.isout <= ct_.nsoset;  // a faulty one has put the run in data check
        // Dynamic runs always use seven points, point codes 21..27. Static runs use the output
        // set's points, or the centre alone when no valid set is named.
        const int npts = dynamic ? 7 : (set_ok ? t_.nopt[e.isout - 1] : 1);
        // Six stresses per point, so the stress record has 6 * npts rows.
        const int nstr = 6 * npts;

        if (job_.data_check()) {
            // A data check stores no matrices, only the equations.
            store_element(job_, {leqs, nstr, {}, {}, {}, {}, {}});
            finish(e);
            return;
        }

        for (int k = 0; k < e.ndis; ++k) g.x[static_cast<std::size_t>(k)] = nodal.xyz(node[static_cast<std::size_t>(k)]);
        try {
            // Without an axis set, a null pointer is passed to vs::material.
            const double* axes = e.iaxs >= 1 ? t_.axset + 9 * static_cast<std::ptrdiff_t>(e.iaxs - 1) : nullptr;
            // The material faults (zero modulus, unstable compliance) are raised here and reach
            // report_fault through the outer catch.
            const vs::Material m = vs::material(prm.data(), axes);

            // Only the matrices of an element with as many nodes can be taken over.
            const bool reuse = e.kreuse == 1 && prev_.any && prev_.ndis == e.ndis;
            if (e.kreuse == 1 && !reuse)
                io::write(job_.report,
                          "(' WARNING***   ELEMENT (',I5,') HAS NO PREVIOUS ELEMENT OF ITS NODES TO RE-USE; ITS ',"
                          "'MATRICES ARE FORMED.',/,1X)",
                          e.n);
            if (!reuse) {
                double sth = 0.0, sgr = 0.0;
                // Thermal and gravity integrals are formed only when some multiplier of their rows
                // is non-zero in some case. Static runs use them and dynamic runs use the masses
                // instead.
                for (int c = 0; c < 4; ++c) {
                    sth += std::fabs(t_.mult(3, c));
                    sgr += std::fabs(t_.mult(0, c)) + std::fabs(t_.mult(1, c)) + std::fabs(t_.mult(2, c));
                }
                prev_.ith = sth > 1.0e-6 && !dynamic;
                prev_.igr = sgr > 1.0e-6 && !dynamic;
                prev_.mass = dynamic;
                vs::IntegrationInput in;
                in.ngrs = e.ngrs;
                in.ngt = e.ngt;
                in.thermal = prev_.ith;
                in.gravity = prev_.igr;
                in.mass = prev_.mass;
                in.wdens = t_.wden[e.mat - 1];
                in.mdens = t_.mden[e.mat - 1];
                if (prev_.ith) {
                    // siga = D * alpha is the stress per unit temperature rise with the ends held.
                    // Its sign is set where it is applied.
                    for (int i = 0; i < 6; ++i) {
                        double s = 0.0;
                        for (int j = 0; j < 6; ++j) s += m.d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                                                         m.alpha[static_cast<std::size_t>(j)];
                        in.siga[static_cast<std::size_t>(i)] = s;
                    }
                    // Nodal temperature change from the element's stress-free temperature TREF.
                    for (int k = 0; k < e.ndis; ++k)
                        in.dtn[static_cast<std::size_t>(k)] = nodal.t(node[static_cast<std::size_t>(k)]) - e.tref;
                }
                prev_.siga = in.siga;
                prev_.dtn = in.dtn;
                // Fills prev_.in with the stiffness and the thermal, gravity and mass integrals
                // asked for in `in`. A zero or negative Jacobian is thrown from here.
                vs::integrate(g, m, in, prev_.in);
                prev_.any = true;
                prev_.ndis = e.ndis;
            }
            const vs::Integrals& r = prev_.in;

            // Element load cases A..D.
            std::array<double, kNdim * 4> eload{};
            for (int c = 0; c < 4; ++c) {
                // Case c occupies column c of a column-major matrix with leading dimension kNdim.
                double* ld = eload.data() + c * kNdim;
                if (prev_.ith)
                    for (int i = 0; i < ndofe; ++i) ld[i] = t_.mult(3, c) * r.fth[static_cast<std::size_t>(i)];
                if (prev_.igr)
                    for (int k = 0; k < e.ndis; ++k)
                        for (int d = 0; d < 3; ++d) ld[3 * k + d] += t_.mult(d, c) * r.gwt[static_cast<std::size_t>(k)];
                const int ls = e.lset[static_cast<std::size_t>(c)];
                // Pressure is applied only in static runs, when load sets exist, the case's
                // pressure multiplier is non-zero and the card names a set for that case.
                if (ct_.nldset >= 1 && !dynamic && t_.mult(4, c) != 0.0 && ls >= 1) {
                    std::array<double, kNdim> pv{};
                    try {
                        vs::pressure(g, t_.iface[ls - 1], t_.ltype[ls - 1], t_.pload + 7 * (ls - 1), pv.data());
                    } catch (const vs::Fault& f) {
                        // Only the hydrostatic fault is reported here, because this is where its
                        // load set is known. Every other fault goes on to the outer handler.
                        if (f.kind != vs::Fault::Hydrostatic) throw;
                        io::write(job_.report,
                                  "(' ERROR***   PRESSURE LOAD SET (',I3,') FOR ELEMENT (',I5,') HAS UNDEFINED "
                                  "HYDROSTATIC SURFACE NORMAL.',/,1X)",
                                  ls, e.n);
                        stop_run(job_);
                    }
                    for (int i = 0; i < ndofe; ++i) ld[i] += t_.mult(4, c) * pv[static_cast<std::size_t>(i)];
                }
            }

            // Stresses at the element's points per unit nodal displacement,
            // and the thermal initial stresses.
            std::array<double, 42 * kNdim> strmat{};
            std::array<double, 42 * 4> strld{};
            std::array<double, 6 * kNdim> b{};
            for (int p = 0; p < npts; ++p) {
                // In static runs the point code comes from the output set, and the centre point is
                // used without a valid set. The dynamic point codes are 21 onward.
                const int pt = dynamic ? 21 + p : (e.isout >= 1 ? t_.lpt[7 * (e.isout - 1) + p] : vs::kCentre);
                const vs::Point at = vs::point(pt);
                vs::Shape sh;
                vs::shape(g, at.r, at.s, at.t, sh);
                vs::Derivs gd{};
                vs::global_derivatives(g, sh, gd);
                vs::bmatrix(g, gd, b.data());
                // Row 6p + i, column q of the stress matrix is row i of D times column q of B,
                // stored column-major with leading dimension nstr.
                for (int q = 0; q < ndofe; ++q)
                    for (int i = 0; i < 6; ++i) {
                        double s = 0.0;
                        for (int mm = 0; mm < 6; ++mm)
                            s += m.d[static_cast<std::size_t>(i)][static_cast<std::size_t>(mm)] *
                                 b[static_cast<std::size_t>(mm + 6 * q)];
                        strmat[static_cast<std::size_t>(6 * p + i + q * nstr)] = s;
                    }
                if (prev_.ith && !dynamic) {
                    double tp = 0.0;
                    // Temperature change at the point, interpolated from the nodal changes with
                    // the shape functions.
                    for (int k = 0; k < e.ndis; ++k) tp += sh.h[static_cast<std::size_t>(k)] * prev_.dtn[static_cast<std::size_t>(k)];
                    for (int c = 0; c < 4; ++c)
                        for (int i = 0; i < 6; ++i)
                            strld[static_cast<std::size_t>(6 * p + i + c * nstr)] =
                                -t_.mult(3, c) * prev_.siga[static_cast<std::size_t>(i)] * tp;
                }
            }
            // The matrices are stored through views with their own leading dimensions: kNdim for
            // the stiffness and loads, nstr for the stress matrices.
            store_element(job_, {leqs, nstr, linalg::ConstMatView(r.k.data(), ndofe, ndofe, kNdim),
                                 linalg::ConstMatView(eload.data(), ndofe, 4, kNdim),
                                 std::span<const double>(r.emass.data(), static_cast<std::size_t>(ndofe)),
                                 linalg::ConstMatView(strmat.data(), nstr, ndofe, nstr),
                                 linalg::ConstMatView(strld.data(), nstr, 4, nstr), {},
                                 std::span<const NodeDof>(dof_at.data(), static_cast<std::size_t>(ndofe))});
        } catch (const vs::Fault& f) {
            // Every element fault ends the run. report_fault only chooses the message.
            report_fault(f, e, tavg);
        }
        finish(e);
    }

private:
    [[noreturn]] void report_fault(const vs::Fault& f, const Elem& e, double tavg) {
        switch (f.kind) {
            case vs::Fault::Jacobian:
                io::write(job_.report,
                          "(' ERROR***   NEGATIVE OR ZERO JACOBIAN DETERMINANT',' COMPUTED FOR ELEMENT (',I5,')',/,12X,"
                          "'R =',F10.5,/,12X,'S =',F10.5,/,12X,'T =',F10.5,/,1X)",
                          e.n, f.r, f.s, f.t);
                break;
            case vs::Fault::Modulus:
                io::write(job_.report,
                          "(' ERROR***   MODULUS E( ',2I1,') FOR MATERIAL (',I3,') IN ELEMENT (',I5,') IS ZERO.',/,1X)",
                          f.index, f.index, e.mat, e.n);
                break;
            case vs::Fault::FaceNormal:
                io::write(job_.report, "(' ERROR***   UNDEFINED NORMAL IN FACE (',I1,') FOR',' ELEMENT (',I5,').',/,1X)",
                          f.index, e.n);
                break;
            case vs::Fault::Hydrostatic:
                // Nothing is printed for this kind here.
                break;  // reported where the load set is known
            case vs::Fault::Compliance:
                // A material whose constants give no positive definite compliance is reported with
                // the interpolation temperature, so the offending table range can be found.
                deck_error(job_, "21-NODE SOLID ELEMENT " + num(e.n) + ": MATERIAL " + num(e.mat) +
                                     " AT TEMPERATURE " + real(tavg) +
                                     " IS NOT STABLE: ITS ELASTIC CONSTANTS DO NOT GIVE A POSITIVE DEFINITE "
                                     "COMPLIANCE (CHECK THE POISSON RATIOS AND SHEAR MODULI)");
        }
        stop_run(job_);
    }

    // The card is echoed after forming, so messages from forming appear before the element's echo
    // line.
    void finish(const Elem& e) {
        echo(job_, e, ct_.nnl);
        if (job_.data_check()) {
            // In data check the element's card values, and nnl with the node list, go to the model
            // unit.
            job_.unit(io::kUnitModel).write({e.n, e.ndis, e.nxyz, e.mat, e.iaxs, e.isout, e.tref, e.ngrs, e.ngt, e.kreuse,
                                std::span<const int>(e.lset), ct_.nnl,
                                std::span<const int>(e.nlist.data(), static_cast<std::size_t>(ct_.nnl))});
        }
    }

    Job& job_;
    const Control& ct_;
    const Tables& t_;
    // Carried across calls to form and replaced whenever an element is integrated.
    Formed prev_;
};

void read_card(Job& job, const Control& ct, Elem& e) {
    io::read(job.deck, "(6I5,F10.0,4I5,4I2)", e.n, e.ndis, e.nxyz, e.mat, e.iaxs, e.isout, e.tref, e.kg, e.ngrs,
             e.ngt, e.kreuse, std::span<int>(e.lset));
    // Cleared so that the fields not read (positions 9..21 when nnl = 8) are zero for the checks
    // and for generation.
    e.nlist.fill(0);
    // Reads nnl node fields, sixteen to a card.
    io::read(job.deck, "(16I5)", std::span<int>(e.nlist.data(), static_cast<std::size_t>(ct.nnl)));
}

void elements(Job& job, const Control& ct, const Tables& t) {
    io::write(job.report,
              "(' 3 / D   8   T O   2 1   N O D E   S O L I D   E L E',' M E N T   D A T A',/,/,' ELEMENT',"
              "2(2X,'NODES'),2(2X,'MATL.'),2X,'STRESS',4X,'STRESS',2X,'NODE',2(2X,'GAUSS'),6X,'K-',5X,'LSA',3X,"
              "'LSB',3X,'LSC',3X,'LSD',/,'  NUMBER',' -NDIS-',' -NXYZ-',2X,'TABLE',3X,'AXES',2X,'OUTPUT',6X,'FREE',"
              "2X,'INC.',2(3X,'PTS.'),2X,'MATRIX',2X,4(2X,'-OR-'),/,26X,'NO.',4X,'SET',5X,'SET',5X,'TEMP.',2X,"
              "'-KG-',2X,'-R,S-',4X,'-T-',2X,'RE-USE',2X,8(2X,'N-',I2))",
              1, 2, 3, 4, 5, 6, 7, 8);
    // The second and third heading rows name node positions 9..21 only when the cards carry them.
    if (ct.nnl == 21)
        io::write(job.report, "(84X,8(2X,'N-',I2),/,84X,5(2X,'N-',I2))", 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                  20, 21);

    ElementForm form(job, ct, t);
    Elem card;
    read_card(job, ct, card);
    // Generation needs an element to start from, so the first card must be element 1.
    if (card.n != 1) {
        io::write(job.report,
                  "(' ERROR***   ENCOUNTERED ELEMENT (',I5,'), BUT EXPECT',' TO READ ELEMENT ONE.',/,1X)", card.n);
        stop_run(job);
    }
    form.check_card(card);
    Elem last;
    int l = 0;
    for (;;) {
        // l counts the elements formed so far. A card numbered at or below l is out of sequence.
        if (card.n < l + 1) {
            io::write(job.report, "(' ERROR***   ELEMENT NUMBER (',I5,') IS OUT OF',' SEQUENCE.',/,1X)", card.n);
            stop_run(job);
        }
        if (card.n > l + 1) {
            // Generated from the element formed last: every node present moves on by its increment.
            Elem gen = last;
            gen.n = l + 1;
            for (int& n : gen.nlist)
                if (n > 0) n += last.kg;
            // A generated element skips check_card, because its other fields were checked on the
            // card it comes from.
            form.check_nodes(gen);
            form.form(gen);
            last = gen;
        } else {
            form.form(card);
            last = card;
        }
        ++l;
        // Stops at NUMEL without reading further. A card numbered beyond NUMEL only drives
        // generation up to NUMEL.
        if (l == ct.numel) return;
        // A new card is read only after the pending card has itself been formed; while generating,
        // the same card is held for the next pass.
        if (last.n == card.n) {
            read_card(job, ct, card);
            form.check_card(card);
        }
    }
}

void formation(Job& job) {
    io::write(job.report,
              "(' 21 - N O D E  S O L I D  E L E M E N T  I N P U T   ','D A T A   ',/,/,"
              "' CONTROL INFORMATION                  ',/,1X)");
    Control ct;
    auto& kg = job.kgroup;
    // kgroup[1..9] hold NUMEL, NUMMAT, MAXTP, NAXSET, NLDSET, MAXNOD, NSOSET and the two
    // integration orders.
    ct.numel = kg[1];
    ct.nummat = kg[2];
    ct.maxtp = kg[3];
    ct.naxset = kg[4];
    ct.nldset = kg[5];
    ct.maxnod = kg[6];
    ct.nsoset = kg[7];
    ct.ngrs = kg[8];
    ct.ngt = kg[9];
    auto control_stop = [&](std::string_view layout) {
        // Every control error prints the first ten control values before its own message.
        io::write(job.report, "(' ERROR DETECTED WHILE PROCESSING MASTER ELEMENT ','CONTROL CARD',/,/,16X,'(',10I5,')',/,1X)",
                  std::span<const int>(kg.data(), 10));
        io::write(job.report, layout);
        stop_run(job);
    };
    if (ct.numel < 1) control_stop("(' NO 3/D SOLID ELEMENTS SPECIFIED',/,1X)");
    if (ct.nummat < 1) control_stop("(' NO MATERIALS REQUESTED',/,1X)");
    if (ct.maxtp == 0) ct.maxtp = 1;
    if (ct.maxnod == 0) ct.maxnod = 21;
    if (ct.maxnod < 8 || ct.maxnod > 21) control_stop("(' MAXIMUM NUMBER OF NODES MUST BE GE.8 .AND. LE.21',/,1X)");
    if (ct.ngrs == 0) ct.ngrs = 2;
    if (ct.ngrs < 2 || ct.ngrs > 4) control_stop("(' INTEGRATION ORDER MUST BE GE.2 .AND. LE.4',/,1X)");
    if (ct.ngt == 0) ct.ngt = 2;
    if (ct.ngt < 2 || ct.ngt > 4) control_stop("(' INTEGRATION ORDER MUST BE GE.2 .AND. LE.4',/,1X)");
    // Table counts size the work-array sections; a negative one has no meaning.
    if (ct.maxtp < 0 || ct.naxset < 0 || ct.nldset < 0 || ct.nsoset < 0)
        control_stop("(' TABLE COUNTS MAY NOT BE NEGATIVE',/,1X)");
    // Only MAXNOD = 8 gives corner-only cards; any larger maximum uses all 21 fields.
    ct.nnl = ct.maxnod == 8 ? 8 : 21;

    // Sections from LFREE: densities, temperature tables, axis, load and
    // output sets, then the element stiffness (63 x 3 MAXNOD); the word after
    // them must fit.
    using W = std::int64_t;
    // 64-bit sizes keep the products of the counts from overflowing int before the fit check.
    const W nm = ct.nummat;
    Tables t;
    t.maxtp = ct.maxtp;
    GroupTables tables(job);
    // Sections are handed out in this order. Each pointer stays valid for the group because the
    // readers and elements fill and use them later.
    t.wden = tables.reals(nm).data();
    t.mden = tables.reals(nm).data();
    t.ntp = tables.ints(nm).data();
    t.matp = tables.reals(13 * static_cast<W>(ct.maxtp) * nm).data();
    t.axset = tables.reals(9 * static_cast<W>(ct.naxset)).data();
    t.iface = tables.ints(ct.nldset).data();
    t.ltype = tables.ints(ct.nldset).data();
    t.pload = tables.reals(7 * static_cast<W>(ct.nldset)).data();
    t.lpt = tables.ints(7 * static_cast<W>(ct.nsoset)).data();
    t.nopt = tables.ints(ct.nsoset).data();
    // Reserved for the element stiffness, 63 x 3 MAXNOD words; the section is not bound to a
    // pointer.
    tables.reals(189 * static_cast<W>(ct.maxnod));  // element stiffness
    tables.check_and_clear();

    io::write(job.report,
              "(7X,'NUMBER OF 21-NODE ELEMENTS       =',I6,/,/,7X,'NUMBER OF MATERIAL SETS          =',I6,/,/,7X,"
              "'MAXIMUM NUMBER OF MATERIAL',/,7X,'TEMPERATURE INPUT POINTS         =',I6,/,/,7X,'NUMBER OF MATERIAL',/,"
              "7X,'AXIS ORIENTATION SETS            =',I6,/,/,7X,'NUMBER OF DISTRIBUTED LOAD SETS  =',I6,/,/,7X,"
              "'MAXIMUM NUMBER OF ELEMENT NODES  =',I6,/,/,7X,'NUMBER OF STRESS OUTPUT SETS     =',I6,/,/,7X,"
              "'R,S COORDINATE INTEGRATION ORDER =',I6,/,/,7X,'T COORDINATE INTEGRATION ORDER   =',I6,/,/,1X)",
              ct.numel, ct.nummat, ct.maxtp, ct.naxset, ct.nldset, ct.maxnod, ct.nsoset, ct.ngrs, ct.ngt);
    // The readers must run in the card order of the deck. elements then needs every table filled.
    read_materials(job, ct, t);
    read_axes(job, ct, t);
    read_load_sets(job, ct, t);
    read_output_sets(job, ct, t);
    read_multipliers(job, t);
    elements(job, ct, t);
}

void stresses(Job& job) {
    io::write(job.report,
              "(' 21 - N O D E  S O L I D  E L E M E N T  S T R E S S  ',/,/,' ELEMENT  LOAD LOCATION',9X,'SIG-XX',"
              "9X,'SIG-YY',9X,'SIG-ZZ',9X,'SIG-XY',9X,'SIG-YZ',9X,'SIG-ZX',/,/,1X)");
    io::ScratchUnit& u10 = job.unit(io::kUnitTape10);
    // The first callback runs once per element record and the second once per load case of the
    // batch.
    visit_stresses(
        job, job.kgroup[1],
        [&](int, const StressRecord& rec) {
            // With tape-10 saving on, each element's stress count is written before its stresses.
            if (job.ctl.n10sv == 1) u10.write({rec.nstr});
            io::write(job.report, "(/)");
        },
        [&](int m, int lcase, std::span<const double> sigma) {
            job.vtk.add_stresses(m, lcase, sigma);
            // One line per stress point, numbered by its place in the element's list.
            for (int p = 1; p <= static_cast<int>(sigma.size()) / 6; ++p) {
                const std::span<const double> s = sigma.subspan(static_cast<std::size_t>(6 * (p - 1)), 6);
                // Element and load case are printed only on the first line of each case.
                if (p == 1)
                    io::write(job.report, "(I8,I6,I9,6E15.6)", m, lcase, p, s);
                else
                    io::write(job.report, "(14X,I9,6E15.6)", p, s);
                // Each point's six stresses also go to tape 10, with element, case and point.
                if (job.ctl.n10sv == 1) u10.write({m, lcase, p, s});
            }
            io::write(job.report, "(/)");
        });
}

}  // namespace

// Entry points taken by the element-type registry; both forward to this file's own routines.
void solid21_formation(Job& job) { formation(job); }
void solid21_stresses(Job& job) { stresses(job); }

}  // namespace elsa
