#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavrin and runs it. With a display it opens the window as usual.
# Without one it runs Tavrin on a virtual display, shows its console report,
# saves a screenshot of the window and closes it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/lib/preflight.sh run.sh
bash scripts/lib/deps.sh
bash scripts/lib/build.sh release tavrin tavrin-snap >/dev/null
bin=build/release/tavrin
snap=build/release/tools/tavrin-snap

if [ -n "${DISPLAY:-}" ] && "$snap" --check-display 2>/dev/null; then
    exec "$bin" "$@"
fi

shot="$PWD/build/release/tavrin-screenshot.png"
echo "No display here: running Tavrin on a virtual one."
# The screenshot tool closes the window it found, whether or not it could
# save the picture; one that found none leaves Tavrin to be ended here.
# shellcheck disable=SC2016
bash scripts/lib/with-xvfb.sh bash -c '
    "$1" "${@:4}" &
    tavrin=$!
    shot=0
    "$2" "$3" --close || shot=$?
    if [ "$shot" -ne 0 ]; then
        for _ in $(seq 100); do
            kill -0 "$tavrin" 2>/dev/null || break
            sleep 0.1
        done
        kill "$tavrin" 2>/dev/null || true
    fi
    status=0
    wait "$tavrin" || status=$?
    echo "Tavrin ended with exit status $status."
    if [ "$shot" -ne 0 ]; then
        echo "run.sh: no screenshot was saved to $3 (why is said above)." >&2
        exit 1
    fi
    exit "$status"
' run "$bin" "$snap" "$shot" "$@"
