#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian source package of the committed HEAD, and its binary packages
# built from it on a fresh Debian root of SUITE as a build daemon builds
# them, into DIR: the upstream tarball is the release's source archive,
# under the name Debian gives it (tavrin_VERSION.orig.tar.gz), and debian/
# is the commit's.
#   scripts/release/debian-package.sh SUITE DIR [--arm64] [--autopkgtest] [--reprotest]
# The options are debian-build.sh's. Needs root, as fresh-debian.sh does.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 2 ]; then
    echo "usage: $0 SUITE DIR [--arm64] [--autopkgtest] [--reprotest]" >&2
    exit 2
fi
suite=$1 dir=$2
shift 2
version=$(bash scripts/release/version.sh)
rm -rf "$dir"
mkdir -p "$dir"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
archive=$(bash scripts/release/source-archive.sh "$tmp")
cp "$archive" "$tmp/tavrin_$version.orig.tar.gz"
# debian/ is kept out of the source archive; it comes as the commit has it.
git archive --format=tar --prefix=debian/ HEAD:debian >"$tmp/debian.tar"
bash scripts/ci/fresh-debian.sh --source "$archive" --with "$tmp/tavrin_$version.orig.tar.gz" \
    --with "$tmp/debian.tar" --out "$dir" \
    "$suite" bash scripts/release/debian-build.sh "$@"
