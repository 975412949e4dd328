#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Tavrin and its tests for arm64 and runs them on this machine
# under qemu-aarch64: the unit tests, then the end-to-end tests driving the
# arm64 binary on a virtual display.
# The arm64 libraries are Debian's own packages, downloaded with a private
# apt configuration and unpacked under build/arm64/root: the host's package
# database, its libraries and its binfmt handlers are left as they are.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD

# shellcheck source=../lib/glut-package.sh
. scripts/lib/glut-package.sh
bash scripts/lib/deps.sh g++-aarch64-linux-gnu qemu-user dpkg-dev binutils-aarch64-linux-gnu

# shellcheck source=../release/arm64-root.sh
. scripts/release/arm64-root.sh
arm64_root
export TAVRIN_ARM64_ROOT="$root"
emulator="qemu-aarch64 -L $root"

build="$base/build"
arm64_configure "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_WERROR=ON
cmake --build "$build" -j "$(nproc)"
file_of_tavrin=$(file -b "$build/tavrin")
case "$file_of_tavrin" in
    *aarch64*) echo "arm64-test.sh: built $build/tavrin: $file_of_tavrin" ;;
    *) echo "arm64-test.sh: $build/tavrin is not an arm64 program: $file_of_tavrin" >&2; exit 1 ;;
esac

# The arm64 unit tests run under the emulator (the build names it for
# CTest); the end-to-end tests are the host's, driving the arm64 binary.
ctest --test-dir "$build" -L unit --output-on-failure -j "$(nproc)"

# shellcheck source=e2e-run.sh
. scripts/ci/e2e-run.sh
# Under the emulator every bound of the tests is this many times longer.
e2e_run arm64-test.sh "$build/tavrin" "$emulator" "${TAVRIN_E2E_TIME_SCALE:-4}" "$(nproc)"
