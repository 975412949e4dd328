#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, from Debian's archive, whatever the build and the tests need and
# this machine lacks, under the names of this Debian release. Does nothing
# when everything is there.
#   scripts/lib/deps.sh [PACKAGE...]          the build and test set, plus these
#   scripts/lib/deps.sh --only PACKAGE...     just these
#   scripts/lib/deps.sh --clang-runtime ...   also clang and the sanitizer and
#                                         fuzzer runtime of that clang
# While another package manager holds dpkg's or apt's lock (an upgrade in
# the background, a software centre, a second apt), it says so once and
# waits, up to TAVRIN_LOCK_WAIT seconds (default 600); then it names the
# holder and fails.
set -euo pipefail

# shellcheck source=glut-package.sh
. "$(dirname "$0")/glut-package.sh"

packages=(
    cmake ninja-build g++ make
    "$glut" libglu1-mesa-dev libgl1-mesa-dri         # the toolkit, GLU and Mesa's software rasteriser
    libx11-dev libxtst-dev libpng-dev                # driving and capturing windows from outside
    libgtest-dev valgrind                            # the tests and the memcheck session
    xvfb xauth                                       # a virtual display where there is none
)
case "${1:-}" in
    --only)
        shift
        packages=()
        ;;
    --clang-runtime)
        shift
        # The runtime must be the installed clang's own; without a clang, the
        # release's default clang and its runtime come together.
        if command -v clang++ >/dev/null 2>&1; then
            major=$(clang++ -dumpversion | cut -d. -f1)
            packages+=("libclang-rt-$major-dev")
        else
            packages+=(clang libclang-rt-dev)
        fi
        ;;
esac
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    # Without a way to become root, say what root must do and change nothing.
    # Whether sudo may install is found out before anything is said to be
    # installing: it may ask for the password, then refuse.
    why=""
    if ! command -v sudo >/dev/null 2>&1; then
        why="there is no sudo"
    elif ! sudo -n true 2>/dev/null; then
        if [ ! -t 0 ]; then
            why="sudo needs a password and there is no terminal to ask on"
        else
            echo "Installing ${missing[*]} needs root: sudo may ask for this user's password."
            sudo -v || why="sudo refused this user"
        fi
    fi
    if [ -z "$why" ] && ! sudo -n -l apt-get >/dev/null 2>&1; then
        why="sudo does not let this user run apt-get"
    fi
    if [ -n "$why" ]; then
        {
            echo "Missing packages: ${missing[*]}"
            echo "This user cannot install them: $why. As root, run:"
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
        } >&2
        exit 1
    fi
    sudo=(sudo)
fi

bound=${TAVRIN_LOCK_WAIT:-600}
case "$bound" in '' | *[!0-9]*)
    echo "deps.sh: TAVRIN_LOCK_WAIT is a number of seconds, not '$bound'" >&2
    exit 2
    ;;
esac
lists="" admin=""
eval "$(apt-config shell lists Dir::State::lists/d admin Dir::State::status/f)"
lists=${lists%/} admin=${admin%/*}
# The first lock on one of these files that another process holds, as
# "FILE is held by process PID (NAME)"; found by device and inode, which a
# user without root can see too. Processes waiting for a lock have a
# blocker and are not its holder.
holder() {
    local file id
    for file in "$@"; do
        id=$(stat -c '%Hd:%Ld %i' "$file" 2>/dev/null) || continue
        lslocks --noheadings --raw -o MAJ:MIN,INODE,PID,COMMAND,BLOCKER |
            awk -v dev="${id% *}" -v ino="${id#* }" -v file="$file" '
                !found && $1 == dev && $2 == ino && NF == 4 { print file " is held by process " $3 " (" $4 ")"; found = 1 }
                END { exit !found }' && return
    done
    return 1
}
deadline=""
waiting() {
    [ -n "$deadline" ] && return
    deadline=$((SECONDS + bound))
    echo "deps.sh: waiting for another package manager to finish, up to $bound s (TAVRIN_LOCK_WAIT): $1" >&2
}
give_up() {
    echo "deps.sh: gave up after waiting $bound s for another package manager: $1." \
        "Run this again once it has finished, or set TAVRIN_LOCK_WAIT to wait longer." >&2
    exit 1
}
# Seconds of the bound that are left, none below zero.
left() {
    local n=$((deadline ? deadline - SECONDS : bound))
    echo $((n > 0 ? n : 0))
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt-get update waits for no lock (apt 2.6), so the list lock is waited for here.
while who=$(holder "$lists/lock"); do
    waiting "$who"
    [ "$(left)" -gt 0 ] || give_up "$who"
    sleep 1
done
"${sudo[@]}" apt-get update -qq
# apt-get install waits for dpkg's locks itself, for the time that is left.
if who=$(holder "$admin/lock-frontend" "$admin/lock"); then waiting "$who"; fi
"${sudo[@]}" apt-get install -o DPkg::Lock::Timeout="$(left)" -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
    status=$?
    if who=$(holder "$admin/lock-frontend" "$admin/lock"); then give_up "$who"; fi
    exit "$status"
}
