#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced: freeglut for 64-bit Windows, built with MinGW-w64 from the Debian
# source package of the release this machine runs, once, into
# build/windows/freeglut-VERSION, and reused while that version is the one
# in the archive. The source comes through a private apt configuration
# whose deb-src line is this machine's own Debian archive.
#   windows_freeglut      sets `freeglut_prefix` to the installed library

# shellcheck source=../lib/private-apt.sh
. scripts/lib/private-apt.sh

windows_freeglut() {
    local base="$PWD/build/windows" apt mirror codename version dsc
    apt="$base/apt"
    mirror="${TAVRIN_DEBIAN_MIRROR:-$(bash scripts/lib/apt-mirror.sh)}" || true
    [ -n "$mirror" ] || { echo "windows: no Debian archive in this machine's apt sources; set TAVRIN_DEBIAN_MIRROR" >&2; exit 1; }
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$apt/source"
    echo "deb-src $mirror $codename main" >"$apt/sources.list"
    private_apt "$apt" "Dir::Etc::sourcelist \"$apt/sources.list\";" "Dir::Etc::sourceparts \"$apt/none\";"
    version=$(apt-cache showsrc freeglut | sed -n 's/^Version: //p' | sort -V | tail -n 1)
    [ -n "$version" ] || { echo "windows: no freeglut source package in $mirror $codename" >&2; exit 1; }
    freeglut_prefix="$base/freeglut-$version"
    if [ -f "$freeglut_prefix/lib/libfreeglut_static.a" ]; then
        echo "windows: freeglut $version from Debian's source package ($mirror $codename), built before: $freeglut_prefix"
        unset APT_CONFIG
        return
    fi
    echo "windows: building freeglut $version from Debian's source package ($mirror $codename)"
    rm -rf "$apt/source" "$base/freeglut-build"
    mkdir -p "$apt/source"
    (cd "$apt/source" && apt-get source -qq --download-only "freeglut=$version" >/dev/null)
    dsc=$(ls "$apt"/source/freeglut_*.dsc)
    # apt has checked every file against the archive's signed index; the
    # uploader's own signature needs Debian's keyring, which is not asked for.
    dpkg-source -x "$dsc" "$apt/source/freeglut" >"$apt/source/extract.log" 2>&1 || {
        cat "$apt/source/extract.log" >&2
        exit 1
    }
    cmake -S "$apt/source/freeglut" -B "$base/freeglut-build" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_DEMOS=OFF \
        -DCMAKE_INSTALL_PREFIX="$freeglut_prefix.part" >"$base/freeglut-build.log" 2>&1 &&
        cmake --build "$base/freeglut-build" -j "$(nproc)" >>"$base/freeglut-build.log" 2>&1 &&
        cmake --install "$base/freeglut-build" >>"$base/freeglut-build.log" 2>&1 || {
        tail -30 "$base/freeglut-build.log" >&2
        exit 1
    }
    rm -rf "$freeglut_prefix"
    mv "$freeglut_prefix.part" "$freeglut_prefix"
    unset APT_CONFIG
}

# A cross build against that freeglut, in the release's configuration.
#   windows_configure BUILD [CMAKE ARG...]
windows_configure() {
    cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" \
        -DTAVRIN_WINDOWS_PREFIX="$freeglut_prefix" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_WERROR=ON \
        -DTAVRIN_BUILD_TOOLS=OFF "${@:2}" >/dev/null
}
