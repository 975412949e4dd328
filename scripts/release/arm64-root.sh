#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced: Debian's arm64 packages that the arm64 tests' cross build links
# and runs with under qemu, downloaded with a private apt configuration and unpacked under
# $base/root (default build/arm64): the host's package database, its
# libraries and its binfmt handlers are left as they are. Needs
# scripts/lib/glut-package.sh sourced first.
#   arm64_root            makes the root once, reuses it while the package
#                         set is the same; sets `base` and `root`
#   arm64_configure BUILD [CMAKE ARG...]
#                         configures a cross build against that root
# The arm64 package is not built here: debian-package.sh cross-builds it
# from the source package as Debian does.

# shellcheck source=../lib/private-apt.sh
. scripts/lib/private-apt.sh

arm64_root() {
    base="${TAVRIN_ARM64_BASE:-$PWD/build/arm64}"
    root="$base/root"
    # What the build links and what Tavrin needs at run time, with everything
    # they depend on; not the C and C++ development files, which the cross
    # compiler brings for itself.
    wanted=("$glut" libglu1-mesa-dev libx11-dev libxtst-dev libpng-dev libgtest-dev libgl1-mesa-dri libc6 libstdc++6)
    own='^(libc6-dev|linux-libc-dev|libcrypt-dev|libnsl-dev|libtirpc-dev|rpcsvc-proto|libstdc\+\+-[0-9]+-dev|libgcc-[0-9]+-dev|gcc-[0-9]+-base|cpp.*|gcc.*|g\+\+.*|binutils.*)$'

    stamp="$root/.packages"
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "${wanted[*]}" ]; then
        rm -rf "$base/apt" "$root"
        mkdir -p "$base/apt" "$base/debs" "$root"
        : >"$base/apt/status"
        # The machine's own sources, read as an arm64 machine would, with an
        # empty package database.
        echo "arm64: reading the archive's arm64 package lists"
        private_apt "$base/apt" 'APT::Architecture "arm64";' 'APT::Architectures { "arm64"; };' \
            "Dir::State::status \"$base/apt/status\";"
        mapfile -t packages < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
            --no-breaks --no-replaces --no-enhances "${wanted[@]}" | grep -v '^ ' | grep -v '^<' | sort -u |
            grep -Ev "$own")
        echo "arm64: downloading ${#packages[@]} arm64 packages"
        (cd "$base/debs" && apt-get download -qq "${packages[@]}" >/dev/null)
        for deb in "$base"/debs/*.deb; do
            dpkg-deb -x "$deb" "$root"
        done
        unset APT_CONFIG
        echo "${wanted[*]}" >"$stamp"
    fi
}

arm64_configure() {
    cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DTAVRIN_ARM64_ROOT="$root" \
        "${@:2}" >/dev/null
}
