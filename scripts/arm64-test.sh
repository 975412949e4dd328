#!/usr/bin/env bash
# Cross-builds Tavrin and its tests for arm64 and runs them on this machine
# under qemu-aarch64: the unit tests, then the end-to-end tests driving the
# arm64 binary on a virtual display, then the Debian package's label.
# The arm64 libraries are Debian's own packages, downloaded with a private
# apt configuration and unpacked under build/arm64/root: the host's package
# database, its libraries and its binfmt handlers are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

# shellcheck source=glut-package.sh
. scripts/glut-package.sh
bash scripts/deps.sh g++-aarch64-linux-gnu qemu-user dpkg-dev binutils-aarch64-linux-gnu

base="$top/build/arm64"
root="$base/root"
# What the build links and what Tavrin needs at run time, with everything
# they depend on; not the C and C++ development files, which the cross
# compiler brings for itself.
wanted=("$glut" libglu1-mesa-dev libx11-dev libxtst-dev libpng-dev libgtest-dev libgl1-mesa-dri libc6 libstdc++6)
own='^(libc6-dev|linux-libc-dev|libcrypt-dev|libnsl-dev|libtirpc-dev|rpcsvc-proto|libstdc\+\+-[0-9]+-dev|libgcc-[0-9]+-dev|gcc-[0-9]+-base|cpp.*|gcc.*|g\+\+.*|binutils.*)$'

stamp="$root/.packages"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "${wanted[*]}" ]; then
    rm -rf "$base/apt" "$root"
    mkdir -p "$base/apt/lists/partial" "$base/apt/archives/partial" "$base/debs" "$root"
    : >"$base/apt/status"
    # The machine's own sources, read as an arm64 machine would; state and
    # downloads kept here.
    cat >"$base/apt/apt.conf" <<CONF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
Dir::State::Lists "$base/apt/lists";
Dir::State::status "$base/apt/status";
Dir::Cache "$base/apt";
Dir::Cache::archives "$base/apt/archives";
APT::Sandbox::User "$(id -un)";
CONF
    export APT_CONFIG="$base/apt/apt.conf"
    echo "arm64-test.sh: reading the archive's arm64 package lists"
    apt-get update -qq >"$base/apt/update.log" 2>&1 || {
        cat "$base/apt/update.log" >&2
        exit 1
    }
    mapfile -t packages < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${wanted[@]}" | grep -v '^ ' | grep -v '^<' | sort -u |
        grep -Ev "$own")
    echo "arm64-test.sh: downloading ${#packages[@]} arm64 packages"
    (cd "$base/debs" && apt-get download -qq "${packages[@]}" >/dev/null)
    mkdir -p "$base/owners"
    for deb in "$base"/debs/*.deb; do
        dpkg-deb -x "$deb" "$root"
        # Which package holds which file, for the package's Depends below.
        dpkg-deb -c "$deb" | awk '{print $6}' >"$base/owners/$(dpkg-deb -f "$deb" Package)"
    done
    unset APT_CONFIG
    echo "${wanted[*]}" >"$stamp"
fi
export TAVRIN_ARM64_ROOT="$root"
emulator="qemu-aarch64 -L $root"

build="$base/build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/scripts/arm64-toolchain.cmake" \
    -DTAVRIN_ARM64_ROOT="$root" -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
file_of_tavrin=$(file -b "$build/tavrin")
case "$file_of_tavrin" in
    *aarch64*) echo "arm64-test.sh: built $build/tavrin: $file_of_tavrin" ;;
    *) echo "arm64-test.sh: $build/tavrin is not an arm64 program: $file_of_tavrin" >&2; exit 1 ;;
esac

# The arm64 unit tests run under the emulator (the build names it for
# CTest); the end-to-end tests are the host's, driving the arm64 binary.
ctest --test-dir "$build" -L unit --output-on-failure -j "$(nproc)"

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavrin_e2e_tests
export TAVRIN_E2E_BINARY="$build/tavrin"
export TAVRIN_EMULATOR="$emulator"
# Under the emulator every bound of the tests is this many times longer.
export TAVRIN_E2E_TIME_SCALE="${TAVRIN_E2E_TIME_SCALE:-4}"
log="build/default/Testing/Temporary/LastTest.log"
if ! bash scripts/with-xvfb.sh ctest --preset default -L e2e -j "$(nproc)"; then
    echo "arm64-test.sh: tests failed on arm64; the whole test log is $PWD/$log" >&2
    exit 1
fi

# The package of the cross build: labelled arm64, depending on the packages
# that hold the libraries the binary needs.
depends=()
while read -r soname; do
    owner=$(awk -v want="/$soname" 'substr($0, length($0) - length(want) + 1) == want { print FILENAME; exit }' \
        "$base"/owners/*)
    [ -n "$owner" ] || { echo "arm64-test.sh: no arm64 package holds $soname" >&2; exit 1; }
    depends+=("$(basename "$owner")")
done < <(aarch64-linux-gnu-readelf -d "$build/tavrin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
joined=$(printf '%s\n' "${depends[@]}" | sort -u | paste -sd, - | sed 's/,/, /g')
cmake "$build" -DTAVRIN_DEB_DEPENDS="$joined" >/dev/null
(cd "$build" && rm -f tavrin_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tavrin_*.deb)
arch=$(dpkg-deb -f "$deb" Architecture)
echo "arm64-test.sh: $(basename "$deb"): Architecture: $arch; Depends: $(dpkg-deb -f "$deb" Depends)"
[ "$arch" = arm64 ] || { echo "arm64-test.sh: the cross build was packaged as $arch" >&2; exit 1; }
