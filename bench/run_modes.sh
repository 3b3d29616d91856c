#!/bin/sh
# Modal benchmark: the NFREQ lowest modes of the space-truss lattice (a unit
# nodal mass at every free node) by subspace iteration, end to end.
#   bench/run_modes.sh [NX NY NZ [NEQBIN [NFREQ]]]
# Default 9 9 115: 27 702 equations, half bandwidth 273, blocks of 5000
# equations (a block size below NEQN selects subspace iteration).
# Prints the wall time of the run, the eigen phase, the number of cycles and
# the processor time spent in the factorizations (stiffness and Sturm check),
# in the multi-vector solutions and in the reduced problems.
set -e
cd "$(dirname "$0")/.."
nx=${1:-9}; ny=${2:-9}; nz=${3:-115}; neqbin=${4:-5000}; nfreq=${5:-10}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DELSA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_lattice >/dev/null
work=$(mktemp -d)
# KPRT = 1 on the eigen control card prints the timing lines.
build/make_lattice "$nx" "$ny" "$nz" 1 "$neqbin" 0 0 "$nfreq" | sed '$d' > "$work/modes.dat"
printf '    1\n' >> "$work/modes.dat"
top=$(pwd)
start=$(date +%s.%N)
(cd "$work" && "$top/build/elsa" modes.dat modes.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
out="$work/modes.out"
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$out" | tail -4
grep "WE FOUND THE LOWEST\|EIGENVALUES MISSING" "$out" || true
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
grep "TOTAL SOLUTION TIME" "$out"
grep "EIGENSOLUTION =" "$out"
echo "cycles: $(grep -c 'ITERATION NUMBER' "$out")"
awk '/TIME FOR STIFFNESS FACTORIZATION/ { f += $NF }
     /TIME FOR STURM SEQUENCE CHECK/ { s += $NF }
     /TIME USED IN ITERN STEP/ { step += $NF }
     /TIME FOR EIGENVALUE SOLN/ { red += $NF }
     END { printf "factorization of K: %.2f s, Sturm check (shifted blocks and factorization): %.2f s\n", f, s;
           printf "multi-vector solutions: %.2f s, projections and reduced problems: %.2f s\n", step - red, red }' "$out"
rm -rf "$work"
