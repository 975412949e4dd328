#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the release build, installs it with apt on
# a fresh minimal Debian root and checks the installed program there: its
# first two lines, every pixel of its window, q, and its manual page.
#   scripts/package-test.sh [SUITE]    default trixie
set -euo pipefail
cd "$(dirname "$0")/.."

suite="${1:-trixie}"
bash scripts/deps.sh dpkg-dev file
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavrin >/dev/null
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/tavrin_*.deb)
echo "Built $deb:"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Version\|Architecture\):/  \1:/p'
dpkg-deb --contents "$deb" | awk '{print "  " $NF}'

# The check runs from outside the package: the e2e harness against
# /usr/bin/tavrin, linked only to what the root gets from its own archive.
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavrin_installed_tests >/dev/null

# shellcheck disable=SC2016
bash scripts/fresh-debian.sh --with "$deb" --with build/default/tests/tavrin_installed_tests "$suite" bash -c '
    set -e
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends /src/tavrin_*.deb >/dev/null
    echo "Installed: $(dpkg-query -W tavrin) at $(command -v tavrin)"
    # What the check itself needs: a virtual display, X client libraries and
    # libpng, whose package was renamed after Debian 12.
    png=libpng16-16t64
    apt-cache show "$png" >/dev/null 2>&1 || png=libpng16-16
    apt-get install -y -qq --no-install-recommends xvfb xauth libx11-6 libxtst6 "$png" man-db >/dev/null
    /src/tavrin_installed_tests
    man -P cat tavrin | grep -q "tavrin" && echo "man tavrin: $(man -w tavrin)"
'
