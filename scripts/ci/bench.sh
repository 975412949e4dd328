#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavrin optimised and benchmarks it against the clear-and-swap floor
# and the required calls on a virtual display, printing tables and drawing
# plots of the same samples into build/release/bench-plots.
#   scripts/ci/bench.sh [--smoke | --gate]
#     --smoke  a few frames and events, to check that it all runs
#     --gate   instructions per frame only; fails when Tavrin's are more than
#              2 % above the required calls'
set -euo pipefail
cd "$(dirname "$0")/../.."

mode="${1:-}"
case "$mode" in
    "" | --smoke | --gate) ;;
    *)
        echo "usage: $0 [--smoke | --gate]" >&2
        exit 2
        ;;
esac
bash scripts/lib/deps.sh gnuplot-nox
bash scripts/lib/build.sh release tavrin tavrin_floor tavrin_required tavrin_swapcount tavrin-bench >/dev/null
b=build/release
programs=("$b/tavrin" "$b/bench/tavrin_floor" "$b/bench/tavrin_required" "$PWD/$b/bench/libtavrin_swapcount.so")
if [ "$mode" = --gate ]; then
    exec "$b/bench/tavrin-bench" "${programs[@]}" --gate
fi

plots="$b/bench-plots"
rm -rf "$plots"
mkdir -p "$plots"
"$b/bench/tavrin-bench" "${programs[@]}" ${mode:+"$mode"} --plots "$plots"
gnuplot -e "data='$plots'" bench/plots.gp
echo
echo "Plots: $(cd "$plots" && ls ./*.png | sed "s|^\./|$plots/|" | tr '\n' ' ')"
