#!/bin/sh
# Whole-run benchmark: a space-truss lattice deck solved end to end by elsa.
#   bench/run_lattice.sh [NX NY NZ [NLCASE [ROT [FRAME]]]]
# Default 9 9 103 with free rotations: 49 572 equations (see make_lattice.cpp).
# FRAME=1 makes a rigid-jointed beam frame: 9 9 123 2 0 1 gives 59 292 equations.
# Prints the equation parameters and the wall and processor time of the run.
set -e
cd "$(dirname "$0")/.."
nx=${1:-9}; ny=${2:-9}; nz=${3:-103}; nl=${4:-2}; rot=${5:-1}; frame=${6:-0}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_lattice >/dev/null
work=$(mktemp -d)
build/make_lattice "$nx" "$ny" "$nz" "$nl" 0 "$rot" "$frame" > "$work/lattice.dat"
start=$(date +%s.%N)
top=$(pwd)
(cd "$work" && "$top/build/elsa" lattice.dat lattice.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/lattice.out"
grep -A4 "S T A T I C   S O L U T I O N   T I M E   L O G" "$work/lattice.out"
grep -A13 "O V E R A L L   T I M E   L O G" "$work/lattice.out" | tail -2
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
rm -rf "$work"
