#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as one or more normal users at once, each on a fresh clone
# of this tree's committed HEAD in its own home: what two people sharing a
# machine (and its temporary directory) would do. The clone's folder has a
# name with what users' folder names may have (a space, a single quote,
# brackets, &, #, a tab, non-ASCII), which the scripts and the build must
# take as it is. Makes the users if they are missing; needs root.
#   scripts/ci/as-user.sh USER[,USER...] COMMAND [ARG...]
#   scripts/ci/as-user.sh --each USER 'SHELL COMMAND' [USER 'SHELL COMMAND']...
#     each user a command of their own, all at once
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() {
    echo "usage: $0 USER[,USER...] COMMAND [ARG...]" >&2
    echo "       $0 --each USER 'SHELL COMMAND' [USER 'SHELL COMMAND']..." >&2
    exit 2
}
users=()
commands=()
if [ "${1:-}" = --each ]; then
    shift
    [ $# -ge 2 ] && [ $(($# % 2)) -eq 0 ] || usage
    while [ $# -gt 0 ]; do
        users+=("$1")
        commands+=("$2")
        shift 2
    done
else
    [ $# -ge 2 ] || usage
    IFS=, read -r -a users <<<"$1"
    shift
    for _ in "${users[@]}"; do
        commands+=("$(printf '%q ' "$@")")
    done
fi
bash scripts/lib/deps.sh --only git
top=$PWD
folder=$'My Projects \'q\' (1) & #\tTavrin é'

pids=()
for i in "${!users[@]}"; do
    u=${users[$i]}
    id "$u" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$u"
    home=$(getent passwd "$u" | cut -d: -f6)
    rm -rf "${home:?}/$folder"
    # Cloned here and handed over: git will not serve another user's tree.
    git clone -q "$top" "$home/$folder/tavrin"
    chown -R "$u:" "$home/$folder"
    (
        cd "$home/$folder/tavrin"
        runuser -u "$u" -- bash -c "${commands[$i]}" >"$home/run.log" 2>&1
    ) &
    pids+=($!)
done

status=0
for i in "${!users[@]}"; do
    home=$(getent passwd "${users[$i]}" | cut -d: -f6)
    if wait "${pids[$i]}"; then
        echo "== as ${users[$i]}: passed (${commands[$i]})"
        tail -3 "$home/run.log"
    else
        status=1
        echo "== as ${users[$i]}: FAILED (${commands[$i]})"
        tail -60 "$home/run.log"
    fi
done
exit "$status"
