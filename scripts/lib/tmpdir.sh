#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails with one line saying what to do when the temporary directory that
# the scripts and the tests make their files in cannot be written.
#   scripts/lib/tmpdir.sh NAME      NAME labels the message
set -euo pipefail
dir=${TMPDIR:-/tmp}
if [ -d "$dir" ] && [ -w "$dir" ] && [ -x "$dir" ]; then
    exit 0
fi
if [ -n "${TMPDIR:-}" ]; then
    echo "$1: TMPDIR is '$TMPDIR', which is not a folder this user can write: make it, or run with TMPDIR unset." >&2
else
    echo "$1: /tmp is not a folder this user can write: set TMPDIR to one that is." >&2
fi
exit 1
