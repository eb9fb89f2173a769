#!/bin/bash
# Builds the browser version and serves it on this machine only, as a host should serve it
# (scripts/web_server.mjs: the security policy, compression, cache headers); open the address
# it prints.
# Usage: scripts/serve_web.sh [port]    (8000 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --web
port=${1:-8000}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web --parallel --target potetoko potetoko_single
site=build-web/app/web
echo "Without a server: open $site/single/potetoko-single.html"
exec node scripts/web_server.mjs "$site" "$port"
