# SPDX-License-Identifier: MIT
# Sourced by the script tests that run a command in a session of its own
# ($session, its leader's pid) and look for what it leaves behind. $logs
# is a folder for the run's files; both go when the script ends.

logs=$(mktemp -d)
session=""
end_session() {
    [ -z "$session" ] || kill -KILL -- "-$session" 2>/dev/null || true
    rm -rf "$logs"
}
trap end_session EXIT

# until_true BOUND COMMAND...: polls the command until it holds, up to
# BOUND seconds, a bound far beyond what it takes on a loaded machine.
until_true() {
    local bound=$1
    shift
    local end=$((SECONDS + bound))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Every process of the session's group or of the session, handed to init
# or not: pid, parent, name, resident KiB. From /proc, where the name may
# hold spaces and parentheses, up to the last ")". A process that ends
# while the files are read is no member.
page_kib=$(($(getconf PAGESIZE) / 1024))
members() {
    { cat /proc/[0-9]*/stat 2>/dev/null || true; } | awk -v s="$session" -v kib="$page_kib" '{
        from = index($0, " ("); to = length($0)
        while (to > from && substr($0, to, 1) != ")") to--
        split(substr($0, to + 2), f, " ")  # f[1] is the state, f[22] the resident pages
        if (f[3] == s || f[4] == s) print substr($0, 1, from - 1), f[2], substr($0, from + 2, to - from - 2), f[22] * kib
    }'
}
empty() { [ -z "$(members)" ]; }
survivors() { members | awk '{ printf " %s (%s, parent %s, %s KiB)", $1, $3, $2, $4 }'; }
