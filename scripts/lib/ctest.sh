#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the tests of a build preset with these ctest arguments. A failure
# names the whole test log, which the next run of the preset replaces.
#   scripts/lib/ctest.sh NAME PRESET [CTEST ARG...]    NAME labels the message
set -euo pipefail
name=$1
preset=$2
shift 2
if ! ctest --preset "$preset" "$@"; then
    echo "$name: tests failed; the whole test log is $PWD/build/$preset/Testing/Temporary/LastTest.log" >&2
    exit 1
fi
