#!/bin/bash
# Measures the browser build: its transfer size gzipped, its first paint from a local server
# in headless Chromium, and the CPU of a race in Chromium's renderer beside the Qt program's,
# in one run, alternating; then the race in Chromium, Firefox ESR and WebKitGTK, each beside
# its own floor page. Builds both, as they ship, in build-bench-web/.
# Usage: scripts/bench_web.sh [races] [loads]    (3 races and 11 page loads unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --web --tests
npm ci --prefix tests/web --no-audit --no-fund --no-progress --loglevel=error

emcmake cmake -S . -B build-bench-web/web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-web/web --parallel >/dev/null
cmake -S . -B build-bench-web/qt -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-web/qt --parallel --target potetoko >/dev/null

site=build-bench-web/web/app/web
gz() { gzip -9 -c "$1" | wc -c; }
total=0
parts=""
# Everything the service worker keeps, which a first visit fetches; PNGs are compressed already.
for file in index.html potetoko.js potetoko.wasm potetoko.css manifest.webmanifest sw.js \
    icon_32.png icon_192.png icon_512.png; do
    case "$file" in
    *.png) size=$(wc -c <"$site/$file") ;;
    *) size=$(gz "$site/$file") ;;
    esac
    total=$((total + size))
    parts="$parts $file $size +"
done
echo "ぽてとこ in the browser, $(chromium --version 2>/dev/null | head -1)"
echo "transfer size, gzip -9:${parts% +} = $total bytes ($((total / 1024)) KiB); aim < 100 kB"
echo "single-file page, gzip -9: $(gz "$site/single/potetoko-single.html") bytes"
node scripts/bench_web.mjs "$site" build-bench-web/qt/app/qt/potetoko "$@"
# Each engine's race beside its own floor page; WebKitGTK composites in software here, so it
# runs again with compositing off, which shows the engine's own cost apart.
for engine in chromium firefox; do
    POTETOKO_ENGINE=$engine node scripts/bench_engines.mjs "$site"
done
POTETOKO_ENGINE=webkit scripts/xvfb_run.sh node scripts/bench_engines.mjs "$site"
WEBKIT_DISABLE_COMPOSITING_MODE=1 POTETOKO_ENGINE=webkit scripts/xvfb_run.sh node scripts/bench_engines.mjs "$site"
