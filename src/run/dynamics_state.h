// State of the dynamic analyses (forced response, response spectrum,
// step-by-step integration) shared between their phases. The step-by-step
// control card itself is read by the assembly (StepControl in the run state).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace elsa {

struct DynamicsState {
    // Forced response: 1 when dynamic nodal load records were written on unit 2.
    int nodal_load_flag = 0;
    // Ground motion: time-function and arrival numbers for X, Y, Z (0 = none).
    std::array<int, 3> ground_func{};
    std::array<int, 3> ground_arriv{1, 1, 1};
    std::vector<double> tarr;  // arrival times
    // Output interval of the histories (NPRINT times the time step).
    double out_delt = 0.0;

    // Response spectrum table of the problem in hand.
    static constexpr int kMaxSpectrumPoints = 90;
    std::vector<double> sper, sval;
    std::array<char, 72> sptitl{};
    double spscal = 1.0;
    bool spectrum_read = false;

    // Folder of the run's formatted output files (the station file goes there).
    std::string files_dir = ".";
    std::FILE* stations = nullptr;  // opened at the first station line
};

// What a restart of the step-by-step integration takes over from the
// preceding step-by-step problem of the run: the factor of the effective
// stiffness stays on unit 3, IDEQ on unit 8, the mass blocks on unit 9 and
// the element stress records on unit 1 (the history output keeps its work in
// memory so that none of them is overwritten).
struct StepRestart {
    bool saved = false;
    int nnode = 0;
};

}  // namespace elsa
