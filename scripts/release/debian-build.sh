#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Run by debian-package.sh in a fresh Debian root: the source package made
# from /src/tavrin_VERSION.orig.tar.gz and /src/debian.tar, then built
# as a build daemon builds it: by a user who is not root, in a root that
# holds only build-essential and the Build-Depends. Then lintian on the
# source and each binary package (pedantic, informational tags too, any
# tag fails), blhc on each build log, and with the options:
#   --arm64        the arm64 package too, cross-built as Debian does it
#   --autopkgtest  debian/tests run on the installed package by autopkgtest
#   --reprotest    the package built twice under reprotest's variations
# Everything made, and every log, is left in /out.
set -euo pipefail
[ "${TAVRIN_FRESH_ROOT:-}" = 1 ] || { echo "debian-build.sh: only in a fresh root (fresh-debian.sh)" >&2; exit 2; }
arm64=0 autopkgtest=0 reprotest=0
for option; do
    case "$option" in
        --arm64) arm64=1 ;;
        --autopkgtest) autopkgtest=1 ;;
        --reprotest) reprotest=1 ;;
        *) echo "debian-build.sh: unknown option $option" >&2; exit 2 ;;
    esac
done
export DEBIAN_FRONTEND=noninteractive
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# timed WHAT COMMAND...: runs it, and says how long it took.
timed() {
    local begin=$SECONDS what=$1 status=0
    shift
    "$@" || status=$?
    echo "debian-build.sh: $suite: $what: $((SECONDS - begin)) s"
    return "$status"
}
# log FILE COMMAND...: runs it with its output in FILE.
log() { local file=$1; shift; "$@" >"$file" 2>&1; }
quiet() { "$@" >/tmp/quiet.log 2>&1 || { cat /tmp/quiet.log >&2; return 1; }; }

timed "build-essential" quiet bash -c 'apt-get update && apt-get install -y --no-install-recommends build-essential'
useradd --create-home builder
work=/home/builder/work
runuser -u builder -- mkdir "$work"
cp /src/tavrin_*.orig.tar.gz "$work/"
chown builder: "$work"/*
as_builder() { runuser -u builder -- env -C "$work" "$@"; }

# The source package: the upstream tarball and debian/ as it holds it.
orig=$(basename "$work"/tavrin_*.orig.tar.gz)
upstream=${orig#tavrin_}
upstream=${upstream%.orig.tar.gz}
as_builder tar -xzf "$orig"
as_builder tar -xf /src/debian.tar -C "tavrin-$upstream"
as_builder dpkg-source -b "tavrin-$upstream" >/out/source.log
dsc=$(cd "$work" && ls tavrin_*.dsc)
version=${dsc#tavrin_}
version=${version%.dsc}
echo "debian-build.sh: $suite: source package $dsc"

# build ARCH: unpacks the source package afresh, installs its Build-Depends
# for ARCH and builds the binary packages, the log beside them.
build() {
    local arch=$1 options=()
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        options=(-a "$arch" -Pcross,nocheck)
    fi
    quiet apt-get build-dep -y ${options[0]:+--host-architecture "$arch"} "$work/$dsc"
    as_builder rm -rf "build-$arch"
    as_builder dpkg-source --no-check -x "$dsc" "build-$arch" >/dev/null
    as_builder env -C "$work/build-$arch" dpkg-buildpackage -us -uc -b "${options[@]}" \
        >"/out/tavrin_${version}_$arch.build" 2>&1 || {
        tail -40 "/out/tavrin_${version}_$arch.build" >&2
        return 1
    }
}
timed "amd64 build, its Build-Depends installed first" build amd64
if [ "$arm64" -eq 1 ]; then
    dpkg --add-architecture arm64
    timed "arm64 cross toolchain" quiet bash -c 'apt-get update && apt-get install -y --no-install-recommends crossbuild-essential-arm64'
    timed "arm64 cross build, its Build-Depends installed first" build arm64
fi

timed "lintian and blhc installed" quiet apt-get install -y --no-install-recommends lintian blhc
failed=0
# Any tag fails, but two that only one release's lintian gives:
# - newer-standards-version, from Debian 12's, which knows policy up to
#   4.6.2 only: it is overridden (debian/source/lintian-overrides), and
#   Debian 13's says the override is unused;
# - appstream-metadata-validation-failed, from Debian 13's, whose
#   appstreamcli wants a homepage address (url-homepage-missing) in the
#   metadata, and the project names no host. Debian 12's lintian has no
#   such tag, so it cannot be overridden in the package: it is let through
#   here when that warning is appstreamcli's only one.
allowed='unused-override newer-standards-version |appstream-metadata-validation-failed '
for changes in "$work"/tavrin_*.changes; do
    log="/out/lintian-$(basename "$changes" .changes).log"
    as_builder lintian --pedantic -I --fail-on none "$dsc" "$changes" >"$log" 2>&1 || true
    note=""
    if grep -q "appstream-metadata-validation-failed" "$log"; then
        tree=$(mktemp -d)
        dpkg-deb -x "$(dirname "$changes")/$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \(tavrin_.*\.deb\)$/\1/p' "$changes" | head -1)" "$tree"
        appstreamcli validate-tree --no-net "$tree" >"$log.appstream" 2>&1 || true
        if grep -E '^ +[EW]: ' "$log.appstream" | grep -qv ': url-homepage-missing$'; then
            allowed='unused-override newer-standards-version '
        fi
        note="; appstreamcli: $(grep -Eo 'url-homepage-missing' "$log.appstream" | head -1) only"
    fi
    if grep -v "^N: " "$log" | grep -Ev ": ($allowed)" | grep -q .; then
        echo "debian-build.sh: $suite: lintian on $(basename "$changes") and the source package:" >&2
        cat "$log" "$log.appstream" 2>/dev/null >&2
        failed=1
    else
        echo "debian-build.sh: $suite: lintian --pedantic -I: no tag on $dsc and $(sed -n 's/^Binary: //p' "$changes")" \
            "of $(basename "$changes")$(grep -Eo "$allowed" "$log" | sort -u | sed 's/^/; let through: /' | tr -d '\n')$note"
    fi
done
for log in /out/tavrin_*.build; do
    # hardening=+all: bind now is checked too.
    if ! blhc --bindnow "$log" >"$log.blhc" 2>&1; then
        echo "debian-build.sh: $suite: blhc on $(basename "$log"):" >&2
        cat "$log.blhc" >&2
        failed=1
    else
        echo "debian-build.sh: $suite: blhc: no flag missing in $(basename "$log")"
    fi
done
cp "$work"/tavrin_* "$work"/tavrin-dbgsym_* /out/
[ "$failed" -eq 0 ] || exit 1

if [ "$autopkgtest" -eq 1 ]; then
    timed "autopkgtest installed" quiet apt-get install -y --no-install-recommends autopkgtest
    # The null runner: the tests install the package here, in this throwaway root.
    status=0
    timed "autopkgtest" log /out/autopkgtest.log autopkgtest --output-dir /out/autopkgtest \
        --summary-file /out/autopkgtest.summary "$work/tavrin_${version}_amd64.deb" "$work/$dsc" -- null || status=$?
    cat /out/autopkgtest.summary 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "debian-build.sh: $suite: autopkgtest failed (status $status):" >&2
        tail -40 /out/autopkgtest.log >&2
        exit 1
    fi
fi

if [ "$reprotest" -eq 1 ]; then
    # As root here, in a throwaway root: the file ordering variation on
    # disorderfs (FUSE), the time one under faketime, the host and domain
    # names set through sudo. Not the user variation: its second build, as
    # another user, may not replace the .buildinfo that the first, root's,
    # left in the folder both builds share ("Operation not permitted").
    timed "reprotest installed" quiet apt-get install -y --no-install-recommends reprotest diffoscope-minimal \
        faketime disorderfs fuse3 sudo locales-all
    as_builder rm -rf build-reprotest
    as_builder dpkg-source --no-check -x "$dsc" build-reprotest >/dev/null
    status=0
    timed "reprotest" log /out/reprotest.log reprotest --verbosity 1 \
        --vary=+all,-user_group,domain_host.use_sudo=1 \
        --store-dir /out/reprotest "$work/build-reprotest" -- null || status=$?
    tail -5 /out/reprotest.log
    if [ "$status" -ne 0 ]; then
        echo "debian-build.sh: $suite: reprotest: the two builds differ, or it failed (status $status):" >&2
        tail -60 /out/reprotest.log >&2
        exit 1
    fi
fi
