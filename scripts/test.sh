#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavrin and runs every test: the in-process tests draw into a real
# window on a virtual display started here, the end-to-end tests drive the
# built binary on displays of their own.
#   scripts/test.sh [PRESET]    PRESET: default (warnings as errors), sanitize
#                               or clang (default, built with clang++)
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
if [ "$preset" = clang ]; then
    bash scripts/lib/deps.sh clang
else
    bash scripts/lib/deps.sh
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# A failed run names its full log, which the next run of this preset replaces.
log="build/$preset/Testing/Temporary/LastTest.log"
if ! bash scripts/lib/with-xvfb.sh ctest --preset "$preset" -j "$(nproc)"; then
    echo "test.sh: tests failed; the whole test log is $PWD/$log" >&2
    exit 1
fi
