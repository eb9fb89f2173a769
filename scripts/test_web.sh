#!/bin/bash
# Builds the browser version with emscripten, as it ships (Release), and runs its tests: the
# flow tests and the front end's event loop under node, then the pages in Chromium, Firefox
# ESR and WebKitGTK. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --web

# puppeteer-core drives Debian's Chromium and Firefox ESR; it downloads no browser of its own.
npm ci --prefix tests/web --no-audit --no-fund --no-progress --loglevel=error
echo "test_web.sh: building the page and its tests with emscripten in build-web/"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build-web --parallel
scripts/run_tests.sh browser build-web
