#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as root in a fresh minimal Debian root, on a fresh clone of
# this tree's committed HEAD, with no display: what a new user on a newly
# installed machine would see.
#   scripts/ci/fresh-debian.sh [--source TARBALL] [--with FILE]... [--out DIR] SUITE COMMAND [ARG...]
# SUITE is a Debian release name (bookworm, trixie). The command runs in
# /src/tavrin, which holds the clone, or with --source the unpacked source
# archive; each --with FILE is copied into /src first. With --out, the
# host's DIR is /out in the root, for what the command makes. The pristine root
# is kept as a tarball under build/roots so later runs skip the download.
# The archive is the one this machine's apt uses (TAVRIN_DEBIAN_MIRROR
# overrides it). The command sees TAVRIN_FRESH_ROOT=1, so that a check that
# changes the machine can refuse to run anywhere else.
# Mounts live in a private mount namespace, so they end with the command;
# the root is removed on any exit, and only once nothing is mounted in it.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD

extra=()
source_archive=""
out=""
while [ "${1:-}" = "--with" ] || [ "${1:-}" = "--source" ] || [ "${1:-}" = "--out" ]; do
    case "$1" in
        --source) source_archive=$(realpath "$2") ;;
        --out) mkdir -p "$2" && out=$(realpath "$2") ;;
        *) extra+=("$(realpath "$2")") ;;
    esac
    shift 2
done
if [ $# -lt 2 ]; then
    echo "usage: $0 [--source TARBALL] [--with FILE]... [--out DIR] SUITE COMMAND [ARG...]" >&2
    exit 2
fi
suite=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: making and entering a Debian root needs root" >&2
    exit 2
fi
mirror="${TAVRIN_DEBIAN_MIRROR:-$(bash scripts/lib/apt-mirror.sh)}" || true
if [ -z "$mirror" ]; then
    echo "$0: no Debian archive in this machine's apt sources; set TAVRIN_DEBIAN_MIRROR to one" >&2
    echo "    (the URL a sources.list 'deb' line would name, e.g. TAVRIN_DEBIAN_MIRROR=http://HOST/debian)" >&2
    exit 2
fi

bash scripts/lib/deps.sh --only mmdebstrap git

cache="$top/build/roots/$suite.tar"
mkdir -p "$top/build/roots"
# Runs at once make the root once: the second waits and takes it.
exec 8>"$cache.lock"
flock 8
if [ ! -s "$cache" ]; then
    echo "Making a minimal Debian $suite root (mmdebstrap, $mirror)"
    # Written straight to a tarball; what mmdebstrap mounts while it works
    # lives in a namespace of its own and goes with it, even on a failure.
    part="$top/build/roots/$suite.part.tar"
    mmdebstrap --variant=minbase "$suite" "$part" "$mirror" >"$part.log" 2>&1 || {
        tail -20 "$part.log" >&2
        rm -f "$part"
        exit 1
    }
    mv "$part" "$cache"
    rm -f "$part.log"
fi
exec 8>&-

work=$(mktemp -d "$top/build/roots/$suite.XXXXXX")
# The root's own users (apt's, the test users) must reach into it.
chmod 755 "$work"
root="$work/root"
cleanup() {
    # Never delete through a live mount: the namespace's mounts are gone once
    # its process has ended, so anything still mounted here is a fault.
    if grep -q " $work/" /proc/self/mounts; then
        echo "$0: $root still has mounts; not removing it" >&2
        return
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

mkdir "$root"
tar -C "$root" -xf "$cache"
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/src"
if [ -n "$source_archive" ]; then
    mkdir "$root/src/tavrin"
    tar -xzf "$source_archive" -C "$root/src/tavrin" --strip-components=1
else
    git clone -q "$top" "$root/src/tavrin"
fi
for f in "${extra[@]}"; do
    cp "$f" "$root/src/"
done

echo "== Debian $suite, fresh root: $*"
status=0
out=$out unshare --mount --propagation private -- bash -c '
    set -e
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    if [ -n "$out" ]; then
        mkdir -p "$root/out"
        mount --bind "$out" "$root/out"
    fi
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 CI="${CI:-}" TAVRIN_FRESH_ROOT=1 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /src/tavrin && exec \"\$@\"" fresh "$@"
' fresh "$root" "$@" || status=$?
echo "== Debian $suite: exit status $status"
exit "$status"
