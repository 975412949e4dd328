#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# While another process holds apt's list lock or dpkg's frontend lock,
# scripts/lib/deps.sh says once that it waits and installs when the lock is let
# go; with the lock held past TAVRIN_LOCK_WAIT it names the holder and
# fails. The holder locks the file as apt and dpkg do (fcntl). Run as root
# in a fresh root (scripts/ci/fresh-debian.sh): it installs and removes a
# small package there.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${TAVRIN_FRESH_ROOT:-}" != 1 ]; then
    echo "FAIL: this check installs packages; run it in a fresh root:" \
        "bash scripts/ci/fresh-debian.sh bookworm bash $0" >&2
    exit 1
fi
package=hello
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; }

# Takes a write lock on the whole file (struct flock of 64-bit Linux), says
# "held", and keeps it until its standard input ends.
hold() {
    coproc HOLDER {
        exec perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or die "$ARGV[0]: $!\n";
            fcntl($f, F_SETLK, pack("ssx4qqix4", F_WRLCK, SEEK_SET, 0, 0, 0)) or die "lock $ARGV[0]: $!\n";
            $| = 1; print "held\n"; 1 while <STDIN>;' "$1"
    }
    local line=""
    read -r -t 30 line <&"${HOLDER[0]}" || true
    [ "$line" = held ] || fail "could not lock $1"
    # shellcheck disable=SC2153 # set by coproc
    holder_pid=$HOLDER_PID
}
release() {
    eval "exec ${HOLDER[1]}>&-"
    wait "$holder_pid" || true
}

fail() {
    echo "FAIL: $row: $*" >&2
    for f in out err; do
        [ -f "$logs/$f" ] && { echo "--- deps.sh $f:" >&2; cat "$logs/$f" >&2; }
    done
    exit 1
}
# The bounds here are far beyond what the steps take on a loaded machine.
until_true() {
    local bound=$1 what=$2
    shift 2
    local end=$((SECONDS + bound))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "no $what within $bound s"
        sleep 0.1
    done
}
said_waiting() { grep -q 'waiting for another package manager' "$logs/err"; }
ended() { ! kill -0 "$deps_pid" 2>/dev/null; }
said_waiting_or_ended() { said_waiting || ended; }
check_said_once() {
    local n
    n=$(grep -c 'waiting for another package manager' "$logs/err" || true)
    [ "$n" -eq 1 ] || fail "said it waits $n times, not once"
    grep -q "waiting for another package manager to finish, up to $1 s (TAVRIN_LOCK_WAIT): $2 is held by process $holder_pid (perl)" \
        "$logs/err" || fail "the waiting message does not name $2 and its holder"
}

for row in /var/lib/apt/lists/lock:released /var/lib/dpkg/lock-frontend:released \
    /var/lib/apt/lists/lock:kept /var/lib/dpkg/lock-frontend:kept; do
    lock=${row%:*}
    : >"$logs/out"
    : >"$logs/err"
    installed && fail "$package is installed before the run"
    touch "$lock"
    hold "$lock"
    start=$SECONDS
    case $row in
        *:released)
            bash scripts/lib/deps.sh --only "$package" >"$logs/out" 2>"$logs/err" &
            deps_pid=$!
            until_true 120 "waiting message" said_waiting_or_ended
            if ended; then fail "deps.sh ended while the lock was held"; fi
            release
            until_true 300 "end of deps.sh after the lock was let go" ended
            status=0
            wait "$deps_pid" || status=$?
            [ "$status" -eq 0 ] || fail "exit status $status after the lock was let go"
            installed || fail "$package is not installed"
            check_said_once 600 "$lock"
            echo "$row: waited, said so once, installed $package ($((SECONDS - start)) s)"
            dpkg --purge "$package" >/dev/null
            ;;
        *:kept)
            status=0
            TAVRIN_LOCK_WAIT=3 timeout 300 bash scripts/lib/deps.sh --only "$package" >"$logs/out" 2>"$logs/err" ||
                status=$?
            took=$((SECONDS - start))
            release
            [ "$status" -eq 1 ] || fail "exit status $status, not 1"
            if installed; then fail "$package was installed while the lock was held"; fi
            check_said_once 3 "$lock"
            expected="deps.sh: gave up after waiting 3 s for another package manager: $lock is held by process $holder_pid (perl)."
            grep -qF "$expected" "$logs/err" || fail "no message: $expected"
            [ "$took" -ge 3 ] || fail "gave up after $took s, before its bound of 3 s"
            echo "$row: gave up after $took s with status 1 and:"
            grep -F "$expected" "$logs/err" | sed 's/^/    /'
            ;;
    esac
done
