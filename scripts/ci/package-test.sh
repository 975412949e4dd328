#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the source package (debian-package.sh, on
# a fresh Debian 12 root, as the release does), installs it with apt on
# a fresh minimal Debian root and checks the installed program there: its
# first two lines, every pixel of its window, q, and its manual page, with
# the program that its desktop entry starts.
#   scripts/ci/package-test.sh [--deb FILE] [SUITE]    default trixie; the
#                                  package built here unless one is given
set -euo pipefail
cd "$(dirname "$0")/../.."

deb=""
if [ "${1:-}" = "--deb" ]; then
    deb=$(realpath "$2")
    shift 2
fi
suite="${1:-trixie}"
bash scripts/lib/deps.sh dpkg-dev file
if [ -z "$deb" ]; then
    bash scripts/release/debian-package.sh bookworm build/debian >/dev/null
    deb=$(ls build/debian/tavrin_*_amd64.deb)
fi
echo "Built $deb:"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Version\|Architecture\):/  \1:/p'
dpkg-deb --contents "$deb" | awk '{print "  " $NF}'

# The check runs from outside the package: the end-to-end start-up test
# against /usr/bin/tavrin, linked only to what the root gets from its own
# archive.
bash scripts/lib/build.sh default tavrin_e2e_tests >/dev/null

# shellcheck disable=SC2016
bash scripts/ci/fresh-debian.sh --with "$deb" --with build/default/tests/tavrin_e2e_tests "$suite" bash -c '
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
    # The desktop entry starts what it names, found as a desktop finds it.
    exec_line=$(sed -n "s/^Exec=//p" /usr/share/applications/tavrin.desktop)
    program=$(command -v "${exec_line%% *}")
    echo "Desktop entry: Exec=$exec_line, which is $program"
    TAVRIN_E2E_BINARY="$program" /src/tavrin_e2e_tests \
        --gtest_filter=TavrinWindow.StartsWithItsTwoLinesATitledWindowAndTheScene
    man -P cat tavrin | grep -q "tavrin" && echo "man tavrin: $(man -w tavrin)"
'
