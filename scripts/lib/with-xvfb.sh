#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with DISPLAY set to a fresh virtual X display. The server
# picks a free display number itself (-displayfd), so parallel runs never
# collide, and it is stopped when the command ends.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

screen="${TAVRIN_XVFB_SCREEN:-1920x1080x24}"
workdir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT

mkfifo "$workdir/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension XTEST \
    3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 60 display_number <"$workdir/displayfd"; then
    echo "$0: the virtual X server did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display_number"
# Software GL: the same rasteriser on every machine.
export LIBGL_ALWAYS_SOFTWARE=1

status=0
"$@" || status=$?
exit "$status"
