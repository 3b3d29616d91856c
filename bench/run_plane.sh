#!/bin/sh
# Whole-run benchmark: a plane stress plate deck near the nodal limit solved
# end to end by elsa, and the element formation rate of the formulation.
#   bench/run_plane.sh [NY NZ [NLCASE]]
# Default 101 x 99 nodes (9999 nodes, 9800 elements, 19 998 equations less the
# clamped column), three load cases (see make_plane.cpp).
# Prints the equation parameters, the time logs and the wall time of the run.
set -e
cd "$(dirname "$0")/.."
ny=${1:-101}; nz=${2:-99}; nl=${3:-3}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DELSA_BENCH=ON >/dev/null
cmake --build build -j 2 --target elsa make_plane bench_plane >/dev/null
work=$(mktemp -d)
build/make_plane "$ny" "$nz" "$nl" > "$work/plate.dat"
start=$(date +%s.%N)
top=$(pwd)
(cd "$work" && "$top/build/elsa" plate.dat plate.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/plate.out"
grep -A4 "S T A T I C   S O L U T I O N   T I M E   L O G" "$work/plate.out"
grep -A13 "O V E R A L L   T I M E   L O G" "$work/plate.out" | tail -12
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
rm -rf "$work"
build/bench_plane
