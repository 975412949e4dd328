#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page and the web download (web-zip.sh, which checks that
# its README names only files it holds), and runs the page's tests in
# headless Chromium (through playwright-core) and headless Firefox (through
# puppeteer-core, over WebDriver BiDi), the npm packages installed from the
# lock file. The page opened from the file system is the download's,
# unpacked as a user unpacks it. The browsers are the ones on PATH, or those
# that CHROMIUM and FIREFOX name; TAVRIN_WEB_BROWSERS=chromium (or firefox)
# runs one of them.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/lib/deps.sh --only cmake make emscripten node-acorn zip unzip
bash scripts/lib/web-build.sh
rm -rf build/web/download
mkdir -p build/web/download
zip=$(bash scripts/release/web-zip.sh build/web/web build/web/download)
unzip -q "$zip" -d build/web/download
TAVRIN_WEB_DOWNLOAD="$PWD/build/web/download/$(basename "$zip" .zip)"
export TAVRIN_WEB_DOWNLOAD
bash scripts/lib/web-browsers.sh chromium firefox-esr
cd tests/web
exec node --test page.test.mjs
