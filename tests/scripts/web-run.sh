#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/ci/web-run.sh as a user without a display runs it, in a session of
# its own: it says what it installs and no more of npm, serves the page's
# three files and nothing else of the build, keeps serving after its
# headless screenshot, and Ctrl+C (SIGINT to its process group, as a
# terminal sends it) ends it by that signal with no process left behind.
#   tests/scripts/web-run.sh      (after scripts/ci/web-test.sh has built the page)
set -euo pipefail
cd "$(dirname "$0")/../.."

. tests/scripts/session.sh

fail() {
    echo "FAIL: $*" >&2
    echo "--- web-run.sh's output:" >&2
    cat "$logs/run.log" >&2
    exit 1
}
said() { grep -q "$1" "$logs/run.log"; }
gone() { ! kill -0 "$session" 2>/dev/null; }
# "STATUS CONTENT-TYPE" of a GET of the page's file, its body into $logs/body;
# "refused" when nothing listens.
get() {
    python3 - "$url_base$1" "$logs/body" <<'EOF'
import sys, urllib.request, urllib.error
try:
    with urllib.request.urlopen(sys.argv[1], timeout=30) as r:
        open(sys.argv[2], 'wb').write(r.read())
        print(r.status, r.headers.get('Content-Type'))
except urllib.error.HTTPError as e:
    print(e.code, e.headers.get('Content-Type'))
except (ConnectionError, urllib.error.URLError):
    print('refused')
EOF
}

# npm's packages installed anew, to hear what is said of them.
rm -f tests/web/node_modules/.installed-lock.json
setpriv --pdeathsig KILL -- env -u DISPLAY -u WAYLAND_DISPLAY --default-signal=INT setsid \
    bash scripts/ci/web-run.sh </dev/null >"$logs/run.log" 2>&1 &
session=$!
until_true 600 said "^Tavrin's page: http://127.0.0.1:[0-9]*/tavrin.html$" || fail "no address line within 600 s"
url=$(sed -n "s/^Tavrin's page: //p" "$logs/run.log")
url_base=${url%tavrin.html}

# path:status:content type:the build's file it must be, byte for byte.
for row in tavrin.html:200:text/html:build/web/web/tavrin.html \
    tavrin.js:200:text/javascript:build/web/web/tavrin.js \
    tavrin.wasm:200:application/wasm:build/web/web/tavrin.wasm \
    tavrin_floor.html:404:: tavrin_screen_judge.js:404:: CMakeCache.txt:404:: ../CMakeCache.txt:404:: \
    ../../CMakeLists.txt:404::; do
    IFS=: read -r path status type file <<<"$row"
    got=$(get "$path")
    case $got in
        "$status $type"*) ;;
        *) fail "GET $path: expected status $status${type:+ and type $type}, got '$got'" ;;
    esac
    if [ -n "$file" ] && ! cmp -s "$logs/body" "$file"; then
        fail "GET $path: the body is not $file ($(wc -c <"$logs/body") bytes against $(wc -c <"$file"))"
    fi
done

until_true 300 said "^The page is still served at $url; Ctrl+C stops the server.$" ||
    fail "no word that the page is still served within 300 s of the address"
said "^Screenshot of the page: " || fail "no screenshot said"
got=$(get tavrin.html)
[ "${got%% *}" = 200 ] || fail "after the screenshot, GET tavrin.html gave '$got', not 200"
said "^Installing the npm packages playwright-core, puppeteer-core, pngjs into tests/web/node_modules (npm ci).$" ||
    fail "the npm packages were installed without a line saying which"
! said "packages in" || fail "npm's own report was shown"

kill -INT -- "-$session"
until_true 30 gone || fail "web-run.sh still runs 30 s after SIGINT"
status=0
wait "$session" || status=$?
[ "$status" = 130 ] || fail "after SIGINT web-run.sh ended with status $status, not 130 (by SIGINT)"
until_true 10 empty || fail "processes left 10 s after web-run.sh ended:$(survivors)"
said "^Stopped the server.$" || fail "no word that the server stopped"
got=$(get tavrin.html)
[ "$got" = refused ] || fail "after Ctrl+C, GET tavrin.html gave '$got': something still serves $url"
session=""
echo "web-run.sh: served the page alone, kept it up after the screenshot, and ended by Ctrl+C with nothing left"
