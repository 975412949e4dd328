#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the Debian archive this machine's apt installs from: the first
# "deb" source for a release's main suite (not -security, -updates or
# -backports), from deb822 *.sources files or one-line sources.list files.
# Prints nothing, and fails, when there is none.
set -euo pipefail

etc=/etc/apt
list=$etc/sources.list
parts=$etc/sources.list.d
if command -v apt-config >/dev/null 2>&1; then
    eval "$(apt-config shell etc Dir::Etc/d list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    etc=${etc%/}
    parts=${parts%/}
fi

main_suite() {
    case "$1" in
        *-security | *-updates | *-backports | *-proposed-updates | */*) return 1 ;;
        *) return 0 ;;
    esac
}

# deb822: stanzas separated by blank lines, with Types, URIs and Suites.
from_deb822() {
    awk '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "" && enabled != "no")
                print uris "\t" suites
            types = uris = suites = enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
            key = tolower($1); sub(/:$/, "", key)
            $1 = ""; sub(/^ +/, "")
            if (key == "types") types = $0
            else if (key == "uris") uris = $0
            else if (key == "suites") suites = $0
            else if (key == "enabled") enabled = tolower($0)
        }
        END { flush() }
    ' "$1"
}

# One-line: deb [options] URI SUITE COMPONENT...
from_one_line() {
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$1" | awk '$1 == "deb" && NF >= 3 { print $2 "\t" $3 }'
}

{
    if [ -r "$list" ]; then from_one_line "$list"; fi
    for f in "$parts"/*.list; do
        if [ -r "$f" ]; then from_one_line "$f"; fi
    done
    for f in "$parts"/*.sources; do
        if [ -r "$f" ]; then from_deb822 "$f"; fi
    done
} | while IFS=$'\t' read -r uris suites; do
    for suite in $suites; do
        if main_suite "$suite"; then
            for uri in $uris; do
                case "$uri" in
                    http://* | https://* | file:/*) echo "${uri%/}"; exit 0 ;;
                esac
            done
        fi
    done
done | head -1 | grep .
