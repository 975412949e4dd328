#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what drives the web page in a browser: the browsers named, any
# node and npm (Debian's only where there are none), and the npm packages
# of tests/web from its lock file.
#   scripts/lib/web-browsers.sh BROWSER_PACKAGE...
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/lib/deps.sh --only "$@"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    bash scripts/lib/deps.sh --only nodejs npm
fi
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
