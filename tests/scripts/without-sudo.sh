#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a machine that lacks packages, a normal user who cannot install them
# and runs the test command gets one message naming what is missing and the
# command root should run, a non-zero status, and no change to the machine:
#   without sudo, with no terminal;
#   with sudo but not in sudoers, at a terminal, ready to type the right
#     password if sudo asks (it refuses such a user, asking or not).
# Run as root in a fresh root (scripts/ci/fresh-debian.sh), before anything
# is installed: it installs sudo between the two.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${TAVRIN_FRESH_ROOT:-}" != 1 ]; then
    echo "FAIL: this check installs sudo; run it in a fresh root:" \
        "bash scripts/ci/fresh-debian.sh bookworm bash $0" >&2
    exit 1
fi
if command -v sudo >/dev/null; then
    echo "FAIL: this check needs a machine without sudo" >&2
    exit 1
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
password=tavrin-password

fail() {
    echo "FAIL ($case): $*" >&2
    echo "--- stdout:" >&2; cat "$logs/out" >&2
    echo "--- stderr:" >&2; cat "$logs/err" >&2
    exit 1
}

# check CASE USER: runs the test command as USER on a copy of this tree of
# the user's own; the command (run_as) is chosen by the case.
check() {
    case=$1
    local user=$2 status=0 before after
    id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
    echo "$user:$password" | chpasswd
    local tree
    tree=$(getent passwd "$user" | cut -d: -f6)/tavrin
    rm -rf "$tree"
    cp -a . "$tree"
    chown -R "$user:" "$tree"
    before=$(md5sum /var/lib/dpkg/status)
    run_as "$user" "$tree" >"$logs/out" 2>"$logs/err" || status=$?
    after=$(md5sum /var/lib/dpkg/status)

    [ "$status" -ne 0 ] || fail "test.sh exited 0 without its packages"
    [ "$before" = "$after" ] || fail "the package database changed"
    # At a terminal both streams reach the same place.
    local said="$logs/err"
    [ -s "$said" ] || said="$logs/out"
    grep -q '^Missing packages: .*\bcmake\b.*\bxvfb\b' "$said" || fail "the missing packages are not named"
    grep -q '^    apt-get update && apt-get install -y --no-install-recommends .*\bcmake\b' "$said" ||
        fail "no command for root"
    if grep -q 'sudo: command not found\|^Installing: ' "$logs/out" "$logs/err"; then
        fail "it went on to install"
    fi
    [ ! -e "$tree/build" ] || fail "test.sh went on to build"
    echo "$case: exit status $status, the machine unchanged, and:"
    sed 's/^/    /' "$said"
}

run_as() { runuser -u "$1" -- bash -c 'cd "$1" && bash scripts/test.sh' run "$2" </dev/null; }
check "without sudo" tavrin-nosudo

apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null
# script(1) gives the command a terminal, so that sudo may ask; what is
# written to it is typed there, once sudo has asked.
run_as() {
    local typed="$logs/typed"
    rm -f "$typed"
    mkfifo "$typed"
    {
        # Typed only once sudo has asked, so that the prompt reads it.
        for _ in $(seq 600); do
            grep -q 'password for' "$logs/out" 2>/dev/null && break
            sleep 0.1
        done
        echo "$password"
        sleep 30
    } >"$typed" &
    local typist=$! status=0
    runuser -u "$1" -- script -qefc "cd $(printf '%q' "$2") && bash scripts/test.sh" /dev/null <"$typed" || status=$?
    kill "$typist" 2>/dev/null || true
    wait "$typist" 2>/dev/null || true
    return "$status"
}
check "with sudo, not in sudoers, at a terminal" tavrin-notsudoer
