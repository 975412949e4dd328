#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a machine that lacks packages, a normal user without sudo who runs the
# test command gets one message naming what is missing and the command root
# should run, a non-zero status, and no change to the machine. Run as root
# in a fresh root (scripts/ci/fresh-debian.sh), before anything is installed.
set -euo pipefail
cd "$(dirname "$0")/../.."

user=tavrin-nosudo
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
if runuser -u "$user" -- sh -c 'command -v sudo' >/dev/null; then
    echo "FAIL: this check needs a machine without sudo" >&2
    exit 1
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
before=$(md5sum /var/lib/dpkg/status)
status=0
runuser -u "$user" -- bash scripts/test.sh </dev/null >"$logs/out" 2>"$logs/err" || status=$?
after=$(md5sum /var/lib/dpkg/status)

fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout:" >&2; cat "$logs/out" >&2
    echo "--- stderr:" >&2; cat "$logs/err" >&2
    exit 1
}
[ "$status" -ne 0 ] || fail "test.sh exited 0 without its packages"
[ "$before" = "$after" ] || fail "the package database changed"
grep -q '^Missing packages: .*\bcmake\b.*\bxvfb\b' "$logs/err" || fail "the missing packages are not named"
grep -q '^    apt-get update && apt-get install -y --no-install-recommends .*\bcmake\b' "$logs/err" ||
    fail "no command for root"
if grep -q 'sudo: command not found' "$logs/err"; then fail "sudo was tried"; fi
[ ! -e build ] || fail "test.sh went on to build"
echo "without sudo: exit status $status, the machine unchanged, and:"
sed 's/^/    /' "$logs/err"
