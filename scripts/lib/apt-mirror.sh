#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the Debian archive this machine's apt installs from: the first
# "deb" source for a release's main suite (not -security, -updates or
# -backports), as apt itself reads its sources (one-line or deb822, with
# their options and Enabled fields). Prints nothing, and fails, when there
# is none.
set -euo pipefail

# shellcheck disable=SC2016 # apt's own format fields
apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk '$1 == "deb" && $3 !~ /(-security|-updates|-backports|-proposed-updates|\/)/ && $2 ~ /^(https?:\/\/|file:\/)/ {
        sub(/\/$/, "", $2); print $2; exit }' | grep .
