#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the web download: tavrin-VERSION-web.zip with the page (tavrin.html,
# tavrin.js, tavrin.wasm), its own README (web/README-download.txt, as
# README.txt: the repository's README is about building, with pages the zip
# lacks) and the licence in a folder of the same name, the same bytes for
# the same inputs (times from SOURCE_DATE_EPOCH, the build's release date
# unless set; names in a fixed order; no extra attributes). Stops if the
# README names a file that the zip does not hold.
#   scripts/release/web-zip.sh PAGE_DIR OUTDIR     prints the zip's path
set -euo pipefail
page=$(realpath "$1")
out=$(realpath "$2")
cd "$(dirname "$0")/../.."

for f in tavrin.html tavrin.js tavrin.wasm; do
    [ -f "$page/$f" ] || { echo "web-zip.sh: no $f in $page: build the page first (scripts/lib/web-build.sh)" >&2; exit 1; }
done
version=$(bash scripts/release/version.sh)
name="tavrin-$version-web"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$page/tavrin.html" "$page/tavrin.js" "$page/tavrin.wasm" LICENSE "$stage/$name/"
cp web/README-download.txt "$stage/$name/README.txt"
chmod 755 "$stage/$name"
chmod 644 "$stage/$name"/*
zip=$(bash scripts/release/zip-folder.sh "$stage" "$name" "$out" "$page/../source-date-epoch")
bash scripts/release/readme-check.sh web/README-download.txt "$zip" "$name"
echo "$zip"
