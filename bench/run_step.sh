#!/bin/sh
# Step-by-step benchmark: NSTEPS steps of the space-truss lattice (a unit
# nodal mass at every free node) under a tip load, with three dozen
# displacement requests, end to end.
#   bench/run_step.sh [NX NY NZ [NEQBIN [NSTEPS]]]
# Default 9 9 115: 27 702 equations, half bandwidth 273, one block.
# Prints the wall time of the run, the equation parameters, the time log of
# the step-by-step analysis, the time per step and the bytes of factor read
# per second (one forward and one backward pass over the factor per step).
set -e
cd "$(dirname "$0")/.."
nx=${1:-9}; ny=${2:-9}; nz=${3:-115}; neqbin=${4:-0}; nsteps=${5:-500}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DELSA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_lattice >/dev/null
work=$(mktemp -d)
build/make_lattice "$nx" "$ny" "$nz" 1 "$neqbin" 0 0 1 | sed '$d' |
    awk 'NR == 2 { $0 = substr($0, 1, 20) "    4" substr($0, 26) } { print }' > "$work/step.dat"
last=$((nx * ny * nz))
{
    printf '%5d%5d%5d%5d%5d%10s%10s%10s\n' 1 0 0 "$nsteps" 10 0.001 0.0 0.0
    printf '%5d%5d%5d%5d%10s\n\n' "$last" 1 1 0 100.
    printf '        0.\n    2        1.STEP\n    0.    1.  100.    1.\n'
    printf '    1    0\n'
    i=0
    while [ $i -lt 36 ]; do printf '%5d    1    2    3\n' $((last - i * 7)); i=$((i + 1)); done
    printf '\n\n\n'
} >> "$work/step.dat"
top=$(pwd)
start=$(date +%s.%N)
(cd "$work" && "$top/build/elsa" step.dat step.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
out="$work/step.out"
grep -A7 "1/2 EQUATION BANDWIDTH" "$out" | head -4
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
grep -A9 "(PARTICULAR SOLUTION)" "$out" | tail -8
neqn=$(grep "TOTAL NUMBER OF EQUATIONS       =" "$out" | sed "s/.*=//")
mh=$(grep "1/2 EQUATION BANDWIDTH" "$out" | sed "s/.*=//")
integ=$(grep "STEP-BY-STEP INTEGRATION    =" "$out" | sed "s/.*=//")
echo "$neqn $mh $integ $nsteps" | awk '{ b = $1 * $2 * 8; t = $3 / $4;
    printf "time per step: %.4f s; factor %.1f MB, read twice per step: %.2f GB/s\n", t, b / 1e6, 2 * b / t / 1e9 }'
rm -rf "$work"
