#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the Windows download: tavrin-VERSION-windows-x86_64.zip with
# tavrin.exe, a README of its own (packaging/windows/README.txt, with
# Windows line endings) and the licence in a folder of the same name, the
# same bytes for the same inputs (times from SOURCE_DATE_EPOCH, the build's
# release date unless set; names in a fixed order; no extra attributes). It
# refuses an exe that imports a DLL Windows itself does not ship: the zip
# holds nothing else for it; and a README that names a file the zip lacks
# or is not plain ASCII, which every console and Notepad shows alike.
#   scripts/release/windows-zip.sh TAVRIN_EXE OUTDIR     prints the zip's path
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath "$2")
cd "$(dirname "$0")/../.."

system_dlls='^(ADVAPI32|GDI32|GLU32|KERNEL32|msvcrt|OPENGL32|USER32|WINMM|SHELL32|ole32|WS2_32|COMCTL32|IMM32|VERSION)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ -n "$imports" ] || { echo "windows-zip.sh: $exe lists no imports: not a Windows program?" >&2; exit 1; }
echo "windows-zip.sh: $(basename "$exe") imports: $(echo "$imports" | paste -sd' ' -)" >&2
if echo "$imports" | grep -Eqiv "$system_dlls"; then
    echo "windows-zip.sh: $(basename "$exe") needs DLLs that Windows does not ship: $(echo "$imports" | grep -Eiv "$system_dlls" | paste -sd' ' -)" >&2
    exit 1
fi
version=$(bash scripts/release/version.sh)
name="tavrin-$version-windows-x86_64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
readme=packaging/windows/README.txt
if LC_ALL=C grep -n '[^ -~]' "$readme" >&2; then
    echo "windows-zip.sh: $readme has characters beyond plain ASCII (above)" >&2
    exit 1
fi
cp "$exe" "$stage/$name/tavrin.exe"
sed 's/$/\r/' "$readme" >"$stage/$name/README.txt"
cp LICENSE "$stage/$name/"
chmod 755 "$stage/$name" "$stage/$name/tavrin.exe"
chmod 644 "$stage/$name/README.txt" "$stage/$name/LICENSE"
zip=$(bash scripts/release/zip-folder.sh "$stage" "$name" "$out" "$(dirname "$exe")/source-date-epoch")
bash scripts/release/readme-check.sh "$readme" "$zip" "$name"
echo "$zip"
