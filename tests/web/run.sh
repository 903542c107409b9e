#!/usr/bin/env bash
# Plays the browser build (its folder is the argument) in headless Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "${1:?usage: run.sh BUILD-WEB-FOLDER}" && pwd)
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/web_test.mjs" "$web"
