#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with DISPLAY set to a fresh virtual X display. The server
# picks a free display number itself (-displayfd), so parallel runs never
# collide, and it is stopped when the command ends, or when this script is
# ended by a signal, a hangup included: Xvfb takes SIGHUP as a reset, not
# as an end, and would outlive a closed terminal.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

# The server's arguments, the same as the tests' own servers have.
read -r -a arguments <"$(dirname "$0")/../../tools/xvfb-arguments"
workdir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
# bash runs this on a hangup, an interrupt or a termination too.
trap cleanup EXIT

mkfifo "$workdir/displayfd"
# The kernel ends the server with SIGTERM if this script dies, killed
# outright too; if it died before that was set, the server is not started.
# shellcheck disable=SC2016 # expanded by sh
setpriv --pdeathsig TERM -- sh -c '[ "$PPID" = "$1" ] && shift && exec "$@"' sh "$$" \
    Xvfb -displayfd 3 "${arguments[@]}" 3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 60 display_number <"$workdir/displayfd"; then
    echo "$0: the virtual X server did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display_number"

status=0
"$@" || status=$?
exit "$status"
