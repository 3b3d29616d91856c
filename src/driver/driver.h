// The run driver: files of the run, greeting, the problem loop.
#pragma once

#include <string>

#include "run/job.h"

namespace elsa {

// Writes the greeting with the block letters on the console.
void greet(Job& job);
// Writes the block letters; `trailing` record ends after the last row.
void block_letters(io::OutUnit& u, bool console);

// Opens the scratch units in `dir`, the report heading is written by run_problems.
// Runs every problem of the deck already attached to job.deck; returns the
// exit status. Scratch files are deleted at the normal end.
int run_job(Job& job, const std::string& scratch_dir = ".");

// Restart of a forced response (NDYN = -2) or spectrum analysis (NDYN = -3):
// takes back the eigen header (and for -2 the periods into TPER) from unit 2 and
// reads unit 7 up to the end of its mode shapes. Refused with a message when no
// preceding problem of the run left modes there.
void take_back_modes(Job& job);

// One problem loop (title and control cards to the overall time log).
// Returns false when the deck is exhausted or NNODE is 0.
bool run_problem(Job& job);

}  // namespace elsa
