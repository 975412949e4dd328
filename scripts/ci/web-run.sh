#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page and serves it on 127.0.0.1, on a port the system
# picks, and prints the address. With a display it serves until stopped
# (Ctrl+C). Without one it opens the page in headless Chromium, shows its
# console report, saves a screenshot of the page and stops.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/lib/deps.sh --only cmake make emscripten node-acorn python3
bash scripts/lib/web-build.sh
page=build/web/web

log=$(mktemp)
python3 -m http.server --bind 127.0.0.1 --directory "$page" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$log")
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$port" ] || { echo "web-run.sh: the server did not say its port" >&2; cat "$log" >&2; exit 1; }
url="http://127.0.0.1:$port/tavrin.html"
echo "Tavrin's page: $url"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Open it in a browser; Ctrl+C stops the server."
    wait "$server"
    exit 0
fi

echo "No display here: opening it in headless Chromium."
bash scripts/lib/web-browsers.sh chromium
node tests/web/screenshot.mjs "$url" "$PWD/build/web/tavrin-web-screenshot.png"
