#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web page's size, start-up, frame rate in a long right drag and a
# key's frame (at 60 Hz and uncapped), next to a page that only clears and,
# for the start-up, one that draws a polygon and a line, built the same way
# and measured in the same run; --docs writes the figures into
# docs/performance.md.
#   scripts/ci/web-bench.sh [--docs] [RUNS [DRAG_RUNS [MOTIONS]]]
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/lib/deps.sh --only cmake make emscripten node-acorn
bash scripts/lib/web-build.sh
bash scripts/lib/web-browsers.sh chromium firefox-esr
node bench/web-bench.mjs "$@"
