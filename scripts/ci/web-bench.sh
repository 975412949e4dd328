#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web page's size and start-up next to a page that only clears, built
# the same way and measured in the same run (docs/performance.md).
#   scripts/ci/web-bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/lib/deps.sh --only cmake make emscripten node-acorn chromium firefox-esr
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    bash scripts/lib/deps.sh --only nodejs npm
fi
bash scripts/lib/web-build.sh
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
node bench/web-bench.mjs "$@"
