#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command while busy loops keep every core loaded, as on a laptop
# doing other work; the loops end with the command.
#   scripts/ci/under-load.sh LOOPS COMMAND [ARG...]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 LOOPS COMMAND [ARG...]" >&2
    exit 2
fi
loops=$1
shift
pids=()
cleanup() {
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[@]}" 2>/dev/null || true
        wait "${pids[@]}" 2>/dev/null || true
    fi
}
trap cleanup EXIT
for _ in $(seq "$loops"); do
    bash -c 'while :; do :; done' &
    pids+=($!)
done
echo "$loops busy loops on $(nproc) cores: ${pids[*]}"
status=0
"$@" || status=$?
exit "$status"
