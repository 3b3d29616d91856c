#!/bin/sh
# Forced-response benchmark: the space-truss lattice with a unit nodal mass at
# every free node, its NFREQ lowest modes by subspace iteration, then a step
# load at the top corner integrated over NSTEPS steps with 24 displacement
# and 16 member-force histories, end to end.
#   bench/run_forced.sh [NX NY NZ [NEQBIN [NFREQ [NSTEPS]]]]
# Default 9 9 115: 27 702 equations, 10 modes, 2 000 steps.
# Prints the wall time of the run and the overall and forced-response time logs.
set -e
cd "$(dirname "$0")/.."
nx=${1:-9}; ny=${2:-9}; nz=${3:-115}; neqbin=${4:-5000}; nfreq=${5:-10}; nsteps=${6:-2000}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DELSA_BENCH=ON >/dev/null
cmake --build build -j 2 --target elsa make_lattice >/dev/null
work=$(mktemp -d)
nn=$((nx * ny * nz))
# The modal deck with the analysis code 2 (columns 21-25 of the control card).
build/make_lattice "$nx" "$ny" "$nz" 1 "$neqbin" 0 0 "$nfreq" |
    sed '2s/^\(.\{20\}\).\{5\}/\1    2/' > "$work/forced.dat"
{
    printf '    1    0    1%5d   10     0.001      0.02\n' "$nsteps"
    printf '%5d    1    1    1     100.0\n\n' "$nn"
    printf '       0.0\n'
    printf '    2       1.0STEP\n   0.0   1.0 100.0   1.0\n'
    printf '    1\n'
    n=$((nn - 23)); while [ $n -le $nn ]; do printf '%5d    1\n' $n; n=$((n + 1)); done
    printf '\n    3\n'
    e=1; while [ $e -le 16 ]; do printf '%5d    2\n' $e; e=$((e + 1)); done
    printf '\n'
} >> "$work/forced.dat"
top=$(pwd)
start=$(date +%s.%N)
(cd "$work" && "$top/build/elsa" forced.dat forced.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
out="$work/forced.out"
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$out" | tail -4
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
grep -A12 "O V E R A L L   T I M E   L O G" "$out" | grep "=" 
grep -A10 "F O R C E D   R E S P O N S E   T I M E   L O G" "$out" | grep "\.\.\."
rm -rf "$work"
