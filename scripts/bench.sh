#!/usr/bin/env bash
# Builds Tavrin optimised and benchmarks it against the clear-and-swap floor
# on a virtual display, printing a table.
#   scripts/bench.sh [--smoke]    --smoke: a few frames and events, to check it runs
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh valgrind
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavrin tavrin_floor tavrin_required tavrin_swapcount tavrin-bench >/dev/null
b=build/release
"$b/bench/tavrin-bench" "$b/tavrin" "$b/bench/tavrin_floor" "$b/bench/tavrin_required" \
    "$PWD/$b/bench/libtavrin_swapcount.so" "$@"
