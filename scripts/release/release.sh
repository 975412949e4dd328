#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every download of the committed tree into build/dist, the same bytes
# from any clone of the same commit:
#   tavrin-VERSION.tar.gz           the source archive (git archive)
#   tavrin_VERSION.orig.tar.gz      the same bytes, as the Debian source
#   tavrin_VERSION-1.dsc            package's upstream tarball, and the
#   tavrin_VERSION-1.debian.tar.xz  source package made from it
#   tavrin_VERSION-1_amd64.deb      the Debian packages built from it on a
#   tavrin_VERSION-1_arm64.deb      fresh Debian 12 root (arm64 cross-built)
#   tavrin-VERSION-windows-x86_64.zip   tavrin.exe (MinGW-w64 cross-built,
#                                   freeglut linked in), README, licence
#   tavrin-VERSION-web.zip          the web page (Emscripten-built: page, JS,
#                                   wasm), README, licence
#   SHA256SUMS
# and checks them: lintian (pedantic, with informational tags, failing on
# any tag) and blhc where they are built, the hardening of both binaries
# (hardening-check.sh, on the binary and its debug symbols), and
# desktop-file-validate and appstreamcli on what the packages install.
# The Debian root needs root.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    echo "release.sh: the tree has uncommitted changes; a release is made from a commit:" >&2
    git status --short >&2
    exit 1
fi
version=$(bash scripts/release/version.sh) || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"

# shellcheck source=../lib/glut-package.sh
. scripts/lib/glut-package.sh
bash scripts/lib/deps.sh dpkg-dev file devscripts desktop-file-utils appstream binutils-aarch64-linux-gnu \
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev zip unzip emscripten node-acorn

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"
echo "release.sh: Tavrin $version, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"

bash scripts/release/source-archive.sh "$dist" >/dev/null

# The Debian packages, from the source package, built as Debian's build
# daemons build: only build-essential and the Build-Depends, the arm64 one
# cross-built.
debian=build/debian
bash scripts/release/debian-package.sh bookworm "$debian" --arm64
cp "$debian/tavrin_$version.orig.tar.gz" "$debian"/tavrin_*.dsc "$debian"/tavrin_*.debian.tar.xz \
    "$debian"/tavrin_*_amd64.deb "$debian"/tavrin_*_arm64.deb "$dist/"
cmp "$dist/tavrin-$version.tar.gz" "$dist/tavrin_$version.orig.tar.gz"

# Windows: cross-built with MinGW-w64 against freeglut built from Debian's
# source package, the exe alone in its zip with the README and the licence.
# shellcheck source=../release/windows-freeglut.sh
. scripts/release/windows-freeglut.sh
windows_freeglut
winbuild="build/windows/release"
windows_configure "$winbuild" -DTAVRIN_BUILD_TESTS=OFF
cmake --build "$winbuild" -j "$(nproc)" --target tavrin >/dev/null
bash scripts/release/windows-zip.sh "$winbuild/tavrin.exe" "$dist" >/dev/null

# Web: the page built with Emscripten, with the README and the licence.
bash scripts/lib/web-build.sh
bash scripts/release/web-zip.sh build/web/web "$dist" >/dev/null

(cd "$dist" && sha256sum -- * >SHA256SUMS)

# The checks, on what a user downloads.
failed=0
for deb in "$dist"/*.deb; do
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    # The debug information, with the flags each compilation unit recorded,
    # is in the package's debug symbols.
    dpkg-deb -x "$debian/$(basename "$deb" | sed 's/^tavrin_/tavrin-dbgsym_/')" "$unpacked.dbgsym"
    unstripped=$(find "$unpacked.dbgsym/usr/lib/debug" -name '*.debug')
    if ! bash scripts/release/hardening-check.sh "$unpacked/usr/bin/tavrin" "$unstripped" >"$unpacked.hardening" 2>&1; then
        echo "release.sh: hardening of $(basename "$deb"):" >&2
        failed=1
    fi
    cat "$unpacked.hardening" >&2
    desktop-file-validate "$unpacked/usr/share/applications/tavrin.desktop" || failed=1
    appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml >"$unpacked.appstream" 2>&1 || {
        cat "$unpacked.appstream" >&2
        failed=1
    }
    rm -rf "$unpacked" "$unpacked.dbgsym" "$unpacked.hardening" "$unpacked.appstream"
done
if [ "$failed" -ne 0 ]; then
    echo "release.sh: the downloads in $dist failed their checks" >&2
    exit 1
fi
echo "release.sh: $dist holds:"
(cd "$dist" && ls -l -- * | awk '{print "  " $5 "  " $NF}')
