#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a release binary's hardening: hardening-check on the packaged
# binary, and on the same build before stripping, that every compilation
# unit of ours was compiled with stack clash protection and the target's
# control-flow protection (-fcf-protection on amd64, branch protection on
# arm64), as its debug information records. hardening-check alone cannot
# tell: it finds stack clash probes only in a function with a frame larger
# than a page, which Tavrin has none of, and Debian 12's C start files carry
# no control-flow marking, so the linker marks no program there, however
# it was compiled.
#   scripts/release/hardening-check.sh PACKAGED UNSTRIPPED
set -euo pipefail
packaged=$1
unstripped=$2

failed=0
if ! report=$(hardening-check --nocfprotection "$packaged" 2>&1); then
    echo "$report" >&2
    failed=1
fi
case "$(readelf -h "$unstripped" | sed -n 's/^ *Machine: *//p')" in
    *X86-64*) required=(-fstack-clash-protection -fcf-protection) ;;
    AArch64) required=(-fstack-clash-protection -mbranch-protection=standard) ;;
    *) required=(-fstack-clash-protection) ;;
esac
producers=$(readelf --debug-dump=info "$unstripped" | sed -n 's/.*DW_AT_producer.*: \(GNU C++.*\)$/\1/p')
if [ -z "$producers" ]; then
    echo "hardening-check.sh: $unstripped records no C++ compilation unit; was it built with -g?" >&2
    failed=1
fi
for flag in "${required[@]}"; do
    without=$(grep -vc -e " $flag\( \|=\|$\)" <<<"$producers" || true)
    if [ "$without" -ne 0 ]; then
        echo "hardening-check.sh: $without compilation units of $unstripped were built without $flag" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "hardening-check.sh: $(basename "$packaged"): hardening-check passed;" \
    "$(wc -l <<<"$producers") compilation units built with ${required[*]}"
exit "$failed"
