#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Zips STAGE/NAME into OUTDIR/NAME.zip, the same bytes for the same files:
# every time the release date (SOURCE_DATE_EPOCH, else the date the build
# wrote in DATE_FILE), the names in byte order, no extra attributes.
#   scripts/release/zip-folder.sh STAGE NAME OUTDIR DATE_FILE   prints the zip's path
set -euo pipefail
stage=$1 name=$2 out=$3 date_file=$4

epoch="${SOURCE_DATE_EPOCH:-$(cat "$date_file" 2>/dev/null || true)}"
case "$epoch" in
    '' | *[!0-9]*)
        echo "$(basename "$0"): no release date for $name: set SOURCE_DATE_EPOCH, or zip the output of a CMake build" >&2
        exit 1
        ;;
esac
# zip writes local time: give it UTC.
export TZ=UTC
find "$stage/$name" -exec touch -h -d "@$epoch" {} +
rm -f "$out/$name.zip"
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | zip -q -X -D -9 "$out/$name.zip" -@)
echo "$out/$name.zip"
