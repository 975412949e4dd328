#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page and runs its tests in headless Chromium (through
# playwright-core) and headless Firefox (through puppeteer-core, over
# WebDriver BiDi), the npm packages installed from the lock file. The
# browsers are the ones on PATH, or those that CHROMIUM and FIREFOX name;
# TAVRIN_WEB_BROWSERS=chromium (or firefox) runs one of them.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/lib/deps.sh --only cmake make emscripten node-acorn
bash scripts/lib/web-build.sh
bash scripts/lib/web-browsers.sh chromium firefox-esr
cd tests/web
exec node --test page.test.mjs
