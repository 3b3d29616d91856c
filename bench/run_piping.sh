#!/bin/sh
# Whole-run benchmark: a generated piping network solved end to end by elsa.
#   bench/run_piping.sh [U [NEQBIN]]
# Default U = 2499: 9996 nodes, 9995 pipe elements (see make_piping.cpp).
# Prints the equation parameters and the wall and processor time of the run.
set -e
cd "$(dirname "$0")/.."
units=${1:-2499}; neqbin=${2:-0}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DELSA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_piping >/dev/null
work=$(mktemp -d)
build/make_piping "$units" "$neqbin" > "$work/piping.dat"
start=$(date +%s.%N)
top=$(pwd)
(cd "$work" && "$top/build/elsa" piping.dat piping.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/piping.out"
grep -A4 "S T A T I C   S O L U T I O N   T I M E   L O G" "$work/piping.out"
grep -A13 "O V E R A L L   T I M E   L O G" "$work/piping.out" | tail -12
echo "report lines: $(wc -l < "$work/piping.out")"
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
rm -rf "$work"
