#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release twice, as two independent rebuilders would: from two
# clones of this commit at different paths, at the same time, each with
# its own fresh Debian root for the Debian packages and its own freeglut for
# Windows, downloaded and built by its own release.sh. Nothing is shared but the commit and
# Debian's archive. Checks that every download is the same to the byte;
# where two differ, diffoscope shows where and how.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
bash scripts/lib/deps.sh --only diffoscope-minimal

work="$top/build/repro"
rm -rf "$work"
mkdir -p "$work"
clones=("$work/one" "$work/a/second/clone/at/a/longer/path")
# Each release.sh downloads into its own clone.
pids=()
for clone in "${clones[@]}"; do
    git clone -q "$top" "$clone"
    echo "reproducible-test.sh: release from $clone"
    (cd "$clone" && exec bash scripts/release/release.sh) >"$clone.log" 2>&1 &
    pids+=("$!")
done
failed=0
for i in 0 1; do
    wait "${pids[$i]}" || {
        echo "reproducible-test.sh: the release from ${clones[$i]} failed:" >&2
        cat "${clones[$i]}.log" >&2
        failed=1
    }
done
[ "$failed" -eq 0 ] || exit 1

one=${clones[0]}/build/dist two=${clones[1]}/build/dist
differ=0
for f in "$one"/*; do
    name=$(basename "$f")
    if cmp -s "$f" "$two/$name"; then
        echo "reproducible-test.sh: $name: the same ($(sha256sum <"$f" | cut -c1-16)...)"
    else
        differ=1
        echo "reproducible-test.sh: $name differs between the two builds:" >&2
        # objdump here reads only this machine's own architecture.
        diffoscope --exclude-command '^objdump' --text - "$f" "$two/$name" >&2 || true
    fi
done
# Nothing only in the second.
only=$(diff <(ls "$one") <(ls "$two")) || {
    echo "reproducible-test.sh: the two builds made different files:" >&2
    echo "$only" >&2
    differ=1
}
exit "$differ"
