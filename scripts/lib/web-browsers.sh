#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what drives the web page in a browser: the browsers named, any
# node and npm (Debian's only where there are none), and the npm packages
# of tests/web from its lock file, saying so in one line; those are
# installed again only when the lock file has changed.
#   scripts/lib/web-browsers.sh [BROWSER_PACKAGE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/lib/deps.sh --only "$@"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "Installing the Debian packages nodejs npm."
    bash scripts/lib/deps.sh --only nodejs npm
fi
cd tests/web
stamp=node_modules/.installed-lock.json
cmp -s package-lock.json "$stamp" 2>/dev/null && exit 0
echo "Installing the npm packages $(node -e 'console.log(Object.keys(require("./package.json").devDependencies || {}).join(", "))') into tests/web/node_modules (npm ci)."
# npm's own report only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cp package-lock.json "$stamp"
