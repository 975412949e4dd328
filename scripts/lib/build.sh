#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds a preset, all of it or only these targets. Scripts
# that run at once may share a build tree, so one build of a tree runs at a
# time and the next waits for it.
#   scripts/lib/build.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=$1
shift
mkdir -p build
exec 9>"build/.$preset.lock"
flock 9
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"}
