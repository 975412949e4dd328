#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page alone and serves it on 127.0.0.1, on a port the system
# picks, until stopped (Ctrl+C): tavrin.html, tavrin.js and tavrin.wasm,
# copied into build/web/site, and nothing else of the build. Without a
# display it also opens the page in headless Chromium, shows its console
# report and saves a screenshot of the page; the server stays up after it.
set -euo pipefail
cd "$(dirname "$0")/../.."

# Says in one line what is missing of these Debian packages, then installs it.
install() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing the Debian packages ${missing[*]}."
    bash scripts/lib/deps.sh --only "${missing[@]}"
}

install cmake make emscripten node-acorn python3
bash scripts/lib/web-build.sh
site=build/web/site
rm -rf "$site"
mkdir -p "$site"
cp build/web/web/tavrin.html build/web/web/tavrin.js build/web/web/tavrin.wasm "$site"/

log=$(mktemp)
server=""
stop() {
    [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true
    rm -f "$log"
}
trap stop EXIT
# Ctrl+C ends the server, and the script by the same signal, as any command.
trap 'stop; echo "Stopped the server."; trap - INT EXIT; kill -INT $$' INT
trap 'stop; trap - TERM EXIT; kill -TERM $$' TERM
# Its request log goes to $log, where its port is read.
python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 >"$log" 2>&1 &
server=$!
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

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: opening it in headless Chromium."
    install chromium
    bash scripts/lib/web-browsers.sh
    # Whatever the screenshot shows, the page stays up to be looked at.
    node tests/web/screenshot.mjs "$url" "$PWD/build/web/tavrin-web-screenshot.png" ||
        echo "The headless look at the page failed (above)."
    echo "The page is still served at $url; Ctrl+C stops the server."
else
    echo "Open it in a browser; Ctrl+C stops the server."
fi
wait "$server"
