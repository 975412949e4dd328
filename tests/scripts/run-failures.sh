#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first command where it used to stop unguided or hang, after it has
# run once here (the release build exists):
#   the clone moved to another folder: the build tree from the old path is
#     made again, said in one line, and Tavrin runs;
#   TMPDIR naming no folder: one line saying what to do, status 1;
#   a folder whose name CMake cannot build in (a double quote): the same;
#   the screenshot's path taken by a folder: the window is closed all the
#     same, the failure is said, status 1.
# Each run is bounded, so a hang fails the check instead of holding it.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -x build/release/tavrin ] || { echo "FAIL: run scripts/run.sh here first" >&2; exit 1; }

logs=$(mktemp -d)
moved="$(dirname "$PWD")/moved clone"
quoted="$(dirname "$PWD")/a \"quoted\" folder"
trap 'rm -rf "$logs" "$moved" "$quoted"' EXIT
failures=0
fail() {
    echo "FAIL ($1): $2" >&2
    echo "--- stdout:" >&2; cat "$logs/out" >&2
    echo "--- stderr:" >&2; cat "$logs/err" >&2
    failures=$((failures + 1))
}
# run CASE DIR [VAR=VALUE...]: run.sh in DIR, its status in $status.
run() {
    local name=$1 dir=$2
    shift 2
    status=0
    (cd "$dir" && env "$@" timeout 600 bash scripts/run.sh) >"$logs/out" 2>"$logs/err" </dev/null || status=$?
    [ "$status" -ne 124 ] || fail "$name" "run.sh did not end within 600 s"
}
said() { grep -qF -- "$2" "$logs/$1"; }

rm -rf "$moved"
cp -a . "$moved"
run "moved clone" "$moved"
[ "$status" -eq 0 ] || fail "moved clone" "exit status $status"
said err "build.sh: build/release was made in $PWD/build/release by Ninja; making it again here" ||
    fail "moved clone" "the rebuild is not said"
said out "Tavrin ended with exit status 0." || fail "moved clone" "Tavrin did not run"

run "TMPDIR" . TMPDIR=/nonexistent/tmp
[ "$status" -eq 1 ] || fail "TMPDIR" "exit status $status, not 1"
[ "$(wc -l <"$logs/err")" -eq 1 ] && said err "TMPDIR is '/nonexistent/tmp', which is not a folder" ||
    fail "TMPDIR" "not one line naming TMPDIR"

rm -rf "$quoted"
mkdir "$quoted"
tar --exclude=./build -cf - . | tar -xf - -C "$quoted"
run "quoted folder" "$quoted"
[ "$status" -eq 1 ] || fail "quoted folder" "exit status $status, not 1"
[ "$(wc -l <"$logs/err")" -eq 1 ] && said err "CMake cannot build in a folder whose path holds a double quote" ||
    fail "quoted folder" "not one line saying what to do"

shot=build/release/tavrin-screenshot.png
rm -rf "$shot"
mkdir "$shot"
run "screenshot" .
rmdir "$shot"
[ "$status" -eq 1 ] || fail "screenshot" "exit status $status, not 1"
said err "tavrin-snap: cannot write $PWD/$shot" || fail "screenshot" "the failure is not said"
said out "Tavrin ended with exit status 0." || fail "screenshot" "the window was not closed"

[ "$failures" -eq 0 ] || exit 1
echo "run-failures.sh: a moved clone, a missing TMPDIR, a folder CMake cannot take and an unwritable screenshot each handled"
