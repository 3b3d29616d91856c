// A small structure whose modes are known in closed form, laid on the scratch
// units as a modal analysis leaves them (IDEQ on unit 8, masses on unit 9,
// the eigen header on unit 2, frequencies and mode shapes on unit 7, group and
// stress records on unit 1), so that forced response and spectrum decks with
// a restart code run on it through the problem loop.
#pragma once

#include <string>
#include <vector>

#include "driver/driver.h"
#include "support.h"

namespace elsa::test {

// One spring element: its stress record gives NSTR stresses from the
// displacements of the listed equations.
struct SpringRecord {
    std::vector<int> leq;
    std::vector<double> strmat;  // (NSTR, NDOFE) by columns
    int nstr;
};

struct ModalModel {
    int nnode = 1;
    std::vector<int> ideq;        // (NNODE, 6) by columns
    std::vector<double> mass;     // by equation
    std::vector<double> omega;    // circular frequencies, ascending
    std::vector<double> phi;      // (NEQN, NFREQ) by columns, mass-normalised
    int neqblk = 0;               // 0: one block
    int element_type = 7;
    int kgroup13 = 0, kgroup14 = 0;  // station file request and label of a pipe group
    std::vector<SpringRecord> elements;
};

struct ModalRun {
    int status = 0;
    std::string report;
    std::string qel;
    std::string stations;
};

// Lays the model on fresh scratch units and runs the problems of `deck`
// (title and control cards included) through the problem loop.
ModalRun run_on_modes(const ModalModel& m, const std::string& deck);

// The rows of the history table of output set `set` (1 = first) in the
// problem's `nth` table: time and values.
std::vector<std::vector<double>> history_rows(const std::string& report, int nth = 1);

// Two unit masses along X, springs of 1 from the ground to mass 1 and from
// mass 1 to mass 2: omega^2 = (3 -+ sqrt 5) / 2 (omega = 0.618034, 1.618034),
// one equation per block.
ModalModel two_dof();

}  // namespace elsa::test
