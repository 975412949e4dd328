#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced: what every platform run shares once its packages are in and its
# build is made. The host's end-to-end tests drive the platform's program
# on a virtual display and then under a window manager, as users have it,
# through an emulator with a factor for every bound.
#   e2e_run NAME PROGRAM EMULATOR SCALE JOBS [wm]
# NAME labels the messages; EMULATOR is a command line ("" for none); JOBS
# is how many tests run at once, each on a display of its own; with wm the
# tests run a second time, one at a time, under openbox and picom.
e2e_run() {
    local name=$1
    export TAVRIN_E2E_BINARY=$2
    export TAVRIN_EMULATOR=$3
    export TAVRIN_E2E_TIME_SCALE=$4
    bash scripts/lib/build.sh default tavrin_e2e_tests tavrin_storm_tests tavrin_desktop_check >/dev/null
    echo "$name: end-to-end tests on a virtual display, $TAVRIN_E2E_BINARY${3:+ under $3}, bounds x$4, $5 at once"
    bash scripts/lib/with-xvfb.sh bash scripts/lib/ctest.sh "$name" default -L "e2e|storm" -j "$5" || exit 1
    if [ "${6:-}" = wm ]; then
        echo "$name: end-to-end tests under a window manager"
        bash scripts/ci/desktop-test.sh wm || exit 1
    fi
}
