#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints Tavrin's version, as CMakeLists.txt's project() gives it; fails
# when there is none.
set -euo pipefail
sed -n 's/^project(Tavrin VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt" | grep .
