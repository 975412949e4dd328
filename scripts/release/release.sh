#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every download of the committed tree into build/dist, the same bytes
# from any clone of the same commit:
#   tavrin-VERSION.tar.gz           the source archive (git archive)
#   tavrin_VERSION_amd64.deb        the Debian packages, hardened
#   tavrin_VERSION_arm64.deb        (arm64 cross-built)
#   tavrin-VERSION-windows-x86_64.zip   tavrin.exe (MinGW-w64 cross-built,
#                                   freeglut linked in), README, licence
#   tavrin-VERSION-web.zip          the web page (Emscripten-built: page, JS,
#                                   wasm), README, licence
#   SHA256SUMS
# and checks them: lintian (pedantic, with informational tags, failing on
# any tag), the hardening of both binaries (hardening-check.sh), and
# desktop-file-validate and appstreamcli on what the packages install.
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
bash scripts/lib/deps.sh dpkg-dev file lintian devscripts desktop-file-utils appstream \
    g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user \
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev zip unzip emscripten node-acorn

dist=build/dist
rm -rf "$dist"
mkdir -p "$dist"
echo "release.sh: Tavrin $version, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"

bash scripts/release/source-archive.sh "$dist" >/dev/null

# amd64: the release preset, packaged.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavrin >/dev/null
(cd build/release && rm -f tavrin_*.deb && cpack -G DEB >/dev/null)
cp "build/release/tavrin_${version}_amd64.deb" "$dist/"

# arm64: cross-built against Debian's arm64 packages.
# shellcheck source=../release/arm64-root.sh
. scripts/release/arm64-root.sh
arm64_root
arm64build="build/arm64/release"
arm64_configure "$arm64build" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_TOOLS=OFF
cmake --build "$arm64build" -j "$(nproc)" --target tavrin >/dev/null
cp "$(arm64_package "$arm64build")" "$dist/"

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
    if ! tags=$(lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" 2>&1); then
        echo "release.sh: lintian on $(basename "$deb"):" >&2
        echo "$tags" >&2
        failed=1
    fi
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    case "$deb" in
        *_arm64.deb) unstripped="$arm64build/tavrin" ;;
        *) unstripped=build/release/tavrin ;;
    esac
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
    rm -rf "$unpacked" "$unpacked.hardening" "$unpacked.appstream"
done
if [ "$failed" -ne 0 ]; then
    echo "release.sh: the downloads in $dist failed their checks" >&2
    exit 1
fi
echo "release.sh: $dist holds:"
(cd "$dist" && ls -l -- * | awk '{print "  " $5 "  " $NF}')
