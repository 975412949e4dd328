#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavrin and runs every test: the in-process tests draw into a real
# window on a virtual display started here, the end-to-end tests drive the
# built binary on displays of their own.
#   scripts/test.sh [PRESET [CTEST ARG...]]
#     PRESET: default (warnings as errors), sanitize or clang (default, built
#     with clang++); ctest arguments choose tests, e.g. -L 'e2e|storm'
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
shift $(($# > 0 ? 1 : 0))
bash scripts/lib/preflight.sh test.sh
if [ "$preset" = clang ]; then
    bash scripts/lib/deps.sh clang
else
    bash scripts/lib/deps.sh
fi
bash scripts/lib/build.sh "$preset"
bash scripts/lib/with-xvfb.sh bash scripts/lib/ctest.sh test.sh "$preset" -j "$(nproc)" "$@"
