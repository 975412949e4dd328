#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the source archive of the committed HEAD into DIR and prints its
# path: tavrin-VERSION.tar.gz, top folder tavrin-VERSION, the same bytes
# from any clone of the same commit.
#   scripts/release/source-archive.sh DIR
set -euo pipefail
cd "$(dirname "$0")/../.."

version=$(bash scripts/release/version.sh) || { echo "source-archive.sh: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p "$1"
archive="$1/tavrin-$version.tar.gz"
git archive --format=tar --prefix="tavrin-$version/" HEAD | gzip -9n >"$archive"
echo "$archive"
