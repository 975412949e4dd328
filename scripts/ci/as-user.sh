#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as one or more normal users at once, each on a fresh clone
# of this tree's committed HEAD in its own home: what two people sharing a
# machine (and its temporary directory) would do. Makes the users if they
# are missing; needs root.
#   scripts/ci/as-user.sh USER[,USER...] COMMAND [ARG...]
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 2 ]; then
    echo "usage: $0 USER[,USER...] COMMAND [ARG...]" >&2
    exit 2
fi
bash scripts/lib/deps.sh --only git
IFS=, read -r -a users <<<"$1"
shift
top=$PWD

pids=()
for u in "${users[@]}"; do
    id "$u" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$u"
    home=$(getent passwd "$u" | cut -d: -f6)
    rm -rf "$home/tavrin"
    # Cloned here and handed over: git will not serve another user's tree.
    git clone -q "$top" "$home/tavrin"
    chown -R "$u:" "$home/tavrin"
    (
        cd "$home/tavrin"
        runuser -u "$u" -- "$@" >"$home/run.log" 2>&1
    ) &
    pids+=($!)
done

status=0
for i in "${!users[@]}"; do
    home=$(getent passwd "${users[$i]}" | cut -d: -f6)
    if wait "${pids[$i]}"; then
        echo "== as ${users[$i]}: passed ($*)"
        tail -3 "$home/run.log"
    else
        status=1
        echo "== as ${users[$i]}: FAILED ($*)"
        tail -60 "$home/run.log"
    fi
done
exit "$status"
