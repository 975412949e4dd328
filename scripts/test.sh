#!/usr/bin/env bash
# Builds Tavrin and runs every test: the in-process tests draw into a real
# window on a virtual display started here, the end-to-end tests drive the
# built binary on displays of their own.
#   scripts/test.sh [PRESET]    PRESET: default (warnings as errors) or sanitize
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
bash scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
bash scripts/with-xvfb.sh ctest --preset "$preset" -j "$(nproc)"
