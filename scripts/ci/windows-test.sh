#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Tavrin for 64-bit Windows with MinGW-w64 against freeglut
# built from Debian's source package, packs the download
# (build/windows/tavrin-VERSION-windows-x86_64.zip), checks that the exe
# imports nothing that Windows itself does not ship, and runs it under Wine
# in a private prefix: the unit tests as Windows programs, then the
# end-to-end tests against the exe taken out of the zip, on a virtual
# display and under a window manager.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/lib/deps.sh g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 dpkg-dev zip unzip

# shellcheck source=../release/windows-freeglut.sh
. scripts/release/windows-freeglut.sh
windows_freeglut
base="$PWD/build/windows"
build="$base/build"
windows_configure "$build"
cmake --build "$build" -j "$(nproc)"

# The zip script checks that the exe imports only Windows' own DLLs.
zip=$(bash scripts/release/windows-zip.sh "$build/tavrin.exe" "$base")
echo "windows-test.sh: $zip"

# A private Wine prefix under the build tree, made once.
export WINEPREFIX="$base/prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows-test.sh: making the Wine prefix $WINEPREFIX"
    bash scripts/lib/with-xvfb.sh bash -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
fi
# One wine server for the whole run, ended with it; one left by an
# interrupted run would refuse the new one.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# The server's first program starts Wine's own services, which then live
# as long as it and keep whatever output they were given: start them here
# on /dev/null, or CTest waits for a pipe that never closes. They keep the
# screen size of the display they met first (1024 x 768 without one), so
# they meet one of the tests' size.
bash scripts/lib/with-xvfb.sh bash -c 'wine cmd /c exit </dev/null >/dev/null 2>&1'

ctest --test-dir "$build" -L unit --output-on-failure -j "$(nproc)"

run="$base/run"
rm -rf "$run"
mkdir -p "$run"
unzip -q "$zip" -d "$run"
# shellcheck source=e2e-run.sh
. scripts/ci/e2e-run.sh
# One at a time: every Windows program of a Wine server shares one Windows
# desktop whatever X display it is on, and keys go to the one program in
# front, so a second test would take them.
e2e_run windows-test.sh "$(ls "$run"/*/tavrin.exe)" wine "${TAVRIN_E2E_TIME_SCALE:-4}" 1 wm
