#!/bin/sh
# Whole-run benchmark of a shell mesh: a quarter cylinder of NX x NY plate/shell
# quadrilaterals under internal pressure, solved end to end by elsa.
#   bench/run_shell.sh [NX NY [NLCASE]]
# Default 100 x 98: 9 999 nodes, the most a deck holds (see make_shell.cpp).
# Prints the equation parameters and the wall and processor time of the run.
set -e
cd "$(dirname "$0")/.."
nx=${1:-100}; ny=${2:-98}; nl=${3:-1}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_shell >/dev/null
work=$(mktemp -d)
build/make_shell "$nx" "$ny" "$nl" > "$work/shell.dat"
start=$(date +%s.%N)
top=$(pwd)
(cd "$work" && "$top/build/elsa" shell.dat shell.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/shell.out"
grep -A4 "S T A T I C   S O L U T I O N   T I M E   L O G" "$work/shell.out"
grep -A13 "O V E R A L L   T I M E   L O G" "$work/shell.out" | tail -13
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
rm -rf "$work"
