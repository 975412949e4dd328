#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What would stop the build or the tests later with no hint, said first in
# one line with what to do: a folder name that CMake itself cannot build
# in, and a temporary directory that cannot be written.
#   scripts/lib/preflight.sh NAME      NAME labels the message
set -euo pipefail
cd "$(dirname "$0")/../.."

case "$PWD" in
    *'"'* | *'\'* | *';'*)
        echo "$1: CMake cannot build in a folder whose path holds a double quote, a backslash or a semicolon ($PWD): move or rename the folder." >&2
        exit 1
        ;;
esac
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
