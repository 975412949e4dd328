#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, from Debian's archive, whatever the build and the tests need and
# this machine lacks, under the names of this Debian release. Does nothing
# when everything is there.
#   scripts/deps.sh [PACKAGE...]          the build and test set, plus these
#   scripts/deps.sh --only PACKAGE...     just these
#   scripts/deps.sh --clang-runtime ...   also clang and the sanitizer and
#                                         fuzzer runtime of that clang
set -euo pipefail

# shellcheck source=glut-package.sh
. "$(dirname "$0")/glut-package.sh"

packages=(
    cmake g++ make
    "$glut" libglu1-mesa-dev libgl1-mesa-dri         # the toolkit, GLU and Mesa's software rasteriser
    libx11-dev libxtst-dev libpng-dev                # driving and capturing windows from outside
    libgtest-dev valgrind                            # the tests and the memcheck session
    xvfb xauth                                       # a virtual display where there is none
)
case "${1:-}" in
    --only)
        shift
        packages=()
        ;;
    --clang-runtime)
        shift
        # The runtime must be the installed clang's own; without a clang, the
        # release's default clang and its runtime come together.
        if command -v clang++ >/dev/null 2>&1; then
            major=$(clang++ -dumpversion | cut -d. -f1)
            packages+=("libclang-rt-$major-dev")
        else
            packages+=(clang libclang-rt-dev)
        fi
        ;;
esac
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    # Without a way to become root, say what root must do and change nothing.
    why=""
    if ! command -v sudo >/dev/null 2>&1; then
        why="there is no sudo"
    elif ! sudo -n true 2>/dev/null && [ ! -t 0 ]; then
        why="sudo needs a password and there is no terminal to ask on"
    fi
    if [ -n "$why" ]; then
        {
            echo "Missing packages: ${missing[*]}"
            echo "This user cannot install them: $why. As root, run:"
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
        } >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
