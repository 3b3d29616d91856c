#!/bin/sh
# Whole-run benchmark: a space-truss lattice deck solved end to end by elsa.
#   bench/run_lattice.sh [NX NY NZ [NLCASE [ROT [FRAME]]]]
# Default 9 9 103 with free rotations: 49 572 equations (see make_lattice.cpp).
# FRAME=1 makes a rigid-jointed beam frame: 9 9 123 2 0 1 gives 59 292 equations.
# SHUFFLE>0 (7th argument) shuffles the node numbers with that seed and runs
# elsa with --renumber: 21 21 22 2 0 0 11 is the shuffled lattice of the
# equation-ordering note in NOTES.md.
# Runs the deck REPEAT times (default 3) and prints for each run the elapsed
# time of the whole run and of the numeric factorization in it
# (ELSA_WALL_TIMES), their ratio and the peak resident memory; then, for the
# fastest run, the equation parameters, the elapsed time of every stage, and
# the peak resident memory against the band storage NEQN x MHBAND words.
# ELSA=path runs another elsa binary (e.g. an older build) on the same deck.
set -e
cd "$(dirname "$0")/.."
nx=${1:-9}; ny=${2:-9}; nz=${3:-103}; nl=${4:-2}; rot=${5:-1}; frame=${6:-0}; shuffle=${7:-0}
renumber=""; [ "$shuffle" -gt 0 ] && renumber=--renumber
if [ -z "$ELSA" ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$(nproc)" --target elsa make_lattice >/dev/null
    ELSA=build/elsa
fi
case $ELSA in /*) ;; *) ELSA=$(pwd)/$ELSA ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/make_lattice "$nx" "$ny" "$nz" "$nl" 0 "$rot" "$frame" 0 "$shuffle" > "$work/lattice.dat"
# REPEAT runs back to back (default 3); every run is listed, and the stages of
# the fastest one are shown with their elapsed times (ELSA_WALL_TIMES marks).
repeat=${REPEAT:-3}
best=""
for i in $(seq 1 "$repeat"); do
    (cd "$work" && ELSA_WALL_TIMES=1 /usr/bin/time -f "%e %U %S %M" -o time.txt "$ELSA" $renumber lattice.dat lattice.out \
        > console.txt 2> wall.txt) || { tail -3 "$work/console.txt"; cat "$work/wall.txt"; exit 1; }
    read -r wall user sys rss < "$work/time.txt"
    numeric=$(sed -n 's/.*factorization wall time \([0-9.]*\) s numeric.*/\1/p' "$work/wall.txt")
    awk -v i="$i" -v wall="$wall" -v user="$user" -v sys="$sys" -v fac="$numeric" -v rss="$rss" 'BEGIN {
        printf "run %d: wall %.2f s (user %.2f s, sys %.2f s), numeric factorization %.3f s, ratio %.2f, peak %.0f MiB\n",
               i, wall, user, sys, fac, wall / fac, rss / 1024 }'
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
        best=$wall
        cp "$work/wall.txt" "$work/best_wall.txt"
        cp "$work/time.txt" "$work/best_time.txt"
        cp "$work/lattice.out" "$work/best.out"
    fi
done
grep -A5 "E Q U A T I O N   P A R A M E T E R S" "$work/best.out"
echo "fastest run, elapsed time of each stage (from the start of the program):"
awk '/elsa: wall/ { t = $3; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); printf "  %-30s %7.3f s  (%+.3f s)\n", $0, t, t - prev; prev = t }
     /factorization wall time/ { print "  (" substr($0, 7) ")" }' "$work/best_wall.txt"
neqn=$(sed -n 's/.*TOTAL NUMBER OF EQUATIONS *= *\([0-9]*\).*/\1/p' "$work/best.out")
mhband=$(sed -n 's/.*BANDWIDTH *= *\([0-9]*\).*/\1/p' "$work/best.out")
numeric=$(sed -n 's/.*factorization wall time \([0-9.]*\) s numeric.*/\1/p' "$work/best_wall.txt")
read -r wall user sys rss < "$work/best_time.txt"
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v rss="$rss" -v fac="$numeric" -v neqn="$neqn" -v mh="$mhband" 'BEGIN {
    band = neqn * mh * 8 / 1048576
    printf "whole run: wall %.2f s, user %.2f s, sys %.2f s\n", wall, user, sys
    printf "numeric factorization in it: %.3f s; whole run / factorization = %.2f\n", fac, wall / fac
    printf "peak resident memory %.0f MiB; band storage %d x %d words = %.0f MiB; ratio %.2f\n",
           rss / 1024, neqn, mh, band, rss / 1024 / band
}'
