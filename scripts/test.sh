#!/usr/bin/env bash
# Builds Tavrin and runs every test: the in-process tests draw into a real
# window on a virtual display started here, the end-to-end tests drive the
# built binary on displays of their own.
#   scripts/test.sh [PRESET]    PRESET: default (warnings as errors), sanitize
#                               or clang (default, built with clang++)
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
if [ "$preset" = clang ]; then
    bash scripts/deps.sh clang
else
    bash scripts/deps.sh
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
bash scripts/with-xvfb.sh ctest --preset "$preset" -j "$(nproc)"
