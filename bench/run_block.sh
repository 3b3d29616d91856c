#!/bin/sh
# Whole-run benchmark: a block of eight-node solids solved end to end by elsa.
#   bench/run_block.sh [NX NY NZ [IN]]
# Default 10 x 10 x 80 bricks: 9801 nodes (the deck's limit is 9999), 29 040
# equations, two load cases (see make_block.cpp).
# Prints the equation parameters, the time logs and the wall time of the run.
set -e
cd "$(dirname "$0")/.."
nx=${1:-10}; ny=${2:-10}; nz=${3:-80}; in=${4:-2}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target elsa make_block >/dev/null
work=$(mktemp -d)
build/make_block "$nx" "$ny" "$nz" "$in" > "$work/block.dat"
start=$(date +%s.%N)
top=$(pwd)
(cd "$work" && "$top/build/elsa" block.dat block.out > console.txt) || { tail -3 "$work/console.txt"; exit 1; }
end=$(date +%s.%N)
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/block.out"
grep -A4 "S T A T I C   S O L U T I O N   T I M E   L O G" "$work/block.out"
grep -A13 "O V E R A L L   T I M E   L O G" "$work/block.out" | tail -12
echo "wall time of the whole run: $(echo "$end - $start" | bc) s"
rm -rf "$work"
