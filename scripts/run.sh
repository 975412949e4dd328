#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavrin and runs it. With a display it opens the window as usual.
# Without one it runs Tavrin on a virtual display, shows its console report,
# saves a screenshot of the window and closes it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/lib/deps.sh
bash scripts/lib/build.sh release tavrin tavrin-snap >/dev/null
bin=build/release/tavrin
snap=build/release/tools/tavrin-snap

if [ -n "${DISPLAY:-}" ] && "$snap" --check-display 2>/dev/null; then
    exec "$bin" "$@"
fi

shot="$PWD/build/release/tavrin-screenshot.png"
echo "No display here: running Tavrin on a virtual one."
# shellcheck disable=SC2016
bash scripts/lib/with-xvfb.sh bash -c '
    "$1" "${@:4}" &
    tavrin=$!
    "$2" "$3" --close || true
    status=0
    wait "$tavrin" || status=$?
    echo "Tavrin ended with exit status $status."
    exit "$status"
' run "$bin" "$snap" "$shot" "$@"
