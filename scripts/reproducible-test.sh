#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release twice, from two clones of this commit at different
# paths, and checks that every download is the same to the byte. Where two
# differ it says which member of the archive differs, and shows how with
# diffoscope when that is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work="$top/build/repro"
rm -rf "$work"
mkdir -p "$work"
first="$work/one"
second="$work/a/second/clone/at/a/longer/path"
git clone -q "$top" "$first"
git clone -q "$top" "$second"
# The same downloaded arm64 packages for both: an input, like the compiler.
export TAVRIN_ARM64_BASE="$top/build/arm64"
for clone in "$first" "$second"; do
    echo "reproducible-test.sh: release from $clone"
    (cd "$clone" && bash scripts/release.sh >"$clone.log" 2>&1) || {
        cat "$clone.log" >&2
        exit 1
    }
done

# Which members of two archives (a .deb's ar members and the files of its
# tar members, or the files of a .tar.gz) differ.
members() {
    local a=$1 b=$2 da db
    da=$(mktemp -d) db=$(mktemp -d)
    case "$a" in
        *.deb)
            (cd "$da" && ar x "$a") && (cd "$db" && ar x "$b")
            for m in "$da"/*; do
                name=$(basename "$m")
                if ! cmp -s "$m" "$db/$name"; then
                    echo "    member $name differs"
                    case "$name" in
                        *.tar.*)
                            mkdir "$da/$name.d" "$db/$name.d"
                            tar -xf "$m" -C "$da/$name.d" && tar -xf "$db/$name" -C "$db/$name.d"
                            diff -rq "$da/$name.d" "$db/$name.d" | sed "s|$da/$name.d|.|; s|$db/$name.d|.|; s/^/      /" || true
                            if cmp -s <(tar -tvf "$m") <(tar -tvf "$db/$name"); then :; else
                                echo "      its listing (names, modes, owners, times) differs"
                            fi
                            ;;
                    esac
                fi
            done
            ;;
        *.tar.gz)
            tar -xzf "$a" -C "$da" && tar -xzf "$b" -C "$db"
            diff -rq "$da" "$db" | sed "s|$da|.|; s|$db|.|; s/^/    /" || true
            cmp -s <(tar -tzvf "$a") <(tar -tzvf "$b") || echo "    its listing (names, modes, owners, times) differs"
            ;;
        *.zip)
            unzip -q "$a" -d "$da" && unzip -q "$b" -d "$db"
            diff -rq "$da" "$db" | sed "s|$da|.|; s|$db|.|; s/^/    /" || true
            cmp -s <(zipinfo -v "$a" | tail -n +2) <(zipinfo -v "$b" | tail -n +2) ||
                echo "    its listing (names, modes, times, extra fields) differs"
            ;;
    esac
    rm -rf "$da" "$db"
}

differ=0
for f in "$first"/build/dist/*; do
    name=$(basename "$f")
    if cmp -s "$f" "$second/build/dist/$name"; then
        echo "reproducible-test.sh: $name: the same ($(sha256sum <"$f" | cut -c1-16)...)"
    else
        differ=1
        echo "reproducible-test.sh: $name differs between the two builds:" >&2
        members "$f" "$second/build/dist/$name" >&2
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope --text - "$f" "$second/build/dist/$name" >&2 || true
        fi
    fi
done
[ -f "$second/build/dist/SHA256SUMS" ] || { echo "reproducible-test.sh: no second build" >&2; exit 1; }
exit "$differ"
