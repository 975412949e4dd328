#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A download's README is all its user has to go by: every file it names
# must be in the zip. A name is a word with an extension (tavrin.exe), a
# path (.\tavrin.exe, docs/x), or one of the usual names without an
# extension; an address's path names the file it serves, and a media type
# (application/wasm) is no file. Removes the zip
# and fails when one is missing.
#   scripts/release/readme-check.sh README ZIP FOLDER   FOLDER: the zip's top folder
set -euo pipefail
readme=$1
zip=$2
folder=$3

held=$(unzip -Z1 "$zip" | sed -n "s|^$folder/||p" | LC_ALL=C sort -u)
named=$(sed -E 's#[a-z]+://[^/[:space:]]*/##g' "$readme" |
    grep -oE '(\.?[/\\])?[[:alnum:]_-]+([/\\.][[:alnum:]_-]+)*' |
    grep -E '[/\\]|\.[[:alpha:]][[:alnum:]]{0,3}$|^(LICENSE|README|CHANGELOG|COPYING|AUTHORS|NOTICE)$' |
    grep -vE '^(application|audio|image|text|video)/' |
    sed -e 's|\\|/|g' -e 's|^\./||' | LC_ALL=C sort -u || true)
missing=$(LC_ALL=C comm -23 <(echo "$named") <(echo "$held") | paste -sd' ' -)
if [ -n "$missing" ]; then
    rm -f "$zip"
    echo "readme-check.sh: $readme names files that $(basename "$zip") does not hold: $missing" >&2
    exit 1
fi
