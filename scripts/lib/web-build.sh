#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page into build/web/web: tavrin.html, tavrin.js and
# tavrin.wasm (and, for the tests, the floor page and the screen model for
# node), with Emscripten's own CMake toolchain, warnings as errors.
#   scripts/lib/web-build.sh [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/../.."
# emcc's optimiser runs on node and needs acorn, which Debian keeps in its
# own node path: a node that is not Debian's does not look there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DTAVRIN_WERROR=ON "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build build/web -j "$(nproc)" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
