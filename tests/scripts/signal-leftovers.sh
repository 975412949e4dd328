#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A test run ended by a signal leaves no process behind: not the virtual X
# server of scripts/lib/with-xvfb.sh, not those the tests start, not
# Tavrin. Each row runs with-xvfb.sh with a storm test under it, as
# scripts/test.sh runs every test, in a session of its own; once Tavrin runs
# there (so both servers are up), it sends the row's signal and waits, with
# a bound, until no process of the session is left.
#   tests/scripts/signal-leftovers.sh STORM_TEST_BINARY
set -euo pipefail
cd "$(dirname "$0")/../.."

binary=$1
# Long enough to be cut short by every row; its display is its own.
victim=TavrinStorm.TwoHundredResizesKeepTheOriginAtTheIntegerCentre
unset TAVRIN_E2E_DISPLAY TAVRIN_E2E_BINARY TAVRIN_EMULATOR
. tests/scripts/session.sh

fail() {
    echo "FAIL: $name: $*" >&2
    echo "--- the run's output:" >&2
    cat "$logs/run.log" >&2
    exit 1
}
count() { members | awk -v name="$1" '$3 == name' | wc -l; }
# The session is there once its leader has its own group.
led() { members | awk -v s="$session" '$1 == s' | grep -q .; }
running() { [ "$(count tavrin)" -ge 1 ] && [ "$(count Xvfb)" -ge 2 ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# name:signal:whom. A closed terminal sends SIGHUP, and Ctrl-C SIGINT, to
# every process of the foreground group, as here to the session; a test
# killed outright, or the script, is the one process that gets the signal.
for row in hangup:HUP:session interrupt:INT:session terminate:TERM:session \
    test-killed:KILL:test script-killed:KILL:script; do
    IFS=: read -r name signal whom <<<"$row"
    start=$SECONDS
    # The session ends with this script, should a bound of ctest's kill it;
    # SIGINT as a terminal leaves it, not ignored as in a background job.
    setpriv --pdeathsig KILL -- env --default-signal=INT setsid \
        bash scripts/lib/with-xvfb.sh "$binary" --gtest_filter="$victim" </dev/null >"$logs/run.log" 2>&1 &
    session=$!
    until_true 10 led || fail "with-xvfb.sh did not get a session of its own"
    until_true 60 running || fail "no Tavrin and two X servers in the session within 60 s:$(survivors)"
    script_xvfb=$(members | awk -v s="$session" '$2 == s && $3 == "Xvfb" { print $1 }')
    test_pid=$(members | awk -v s="$session" '$2 == s && $3 != "Xvfb" { print $1 }')
    if [ -z "$script_xvfb" ] || [ -z "$test_pid" ]; then fail "no X server or test under with-xvfb.sh:$(survivors)"; fi
    case $whom in
        session) kill "-$signal" -- "-$session" ;;
        test) kill "-$signal" "$test_pid" ;;
        script) kill "-$signal" "$session" ;;
    esac || fail "could not send SIG$signal to the $whom:$(survivors)"
    # Bash says on stderr, as it reaps it, that a signal ended the job: not
    # this test's news.
    if [ "$whom" = script ]; then
        # The test goes on, on a server of its own; the script's server must not.
        until_true 30 gone "$script_xvfb" 2>/dev/null ||
            fail "with-xvfb.sh's X server $script_xvfb still runs 30 s after SIGKILL of the script:$(survivors)"
        kill -TERM -- "-$session" || true
    fi
    until_true 30 empty 2>/dev/null || fail "30 s after SIG$signal to the $whom, still running:$(survivors)"
    # And the script ends as the signal ends a process, so that its caller
    # can tell: by it, or with the status of the command it ended.
    status=0
    { wait "$session"; } 2>/dev/null || status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "with-xvfb.sh ended with status $status"
    echo "$name: SIG$signal to the $whom: no process left, with-xvfb.sh status $status ($((SECONDS - start)) s)"
    session=""
done
