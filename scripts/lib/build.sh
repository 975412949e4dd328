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
# A tree made at another path (a moved or copied clone) or by another
# generator than the presets' Ninja is only a cache that CMake refuses to
# reuse: it is made again.
tree="$(pwd -P)/build/$preset"
cache="$tree/CMakeCache.txt"
if [ -f "$cache" ]; then
    made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    made_by=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
    if [ "$made_in" != "$tree" ] || [ "$made_by" != Ninja ]; then
        echo "build.sh: build/$preset was made ${made_in:+in $made_in }by ${made_by:-an unknown generator}; making it again here" >&2
        rm -rf "$tree"
    fi
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"}
