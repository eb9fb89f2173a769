#!/bin/sh
# Sets up, builds and starts the game. Only the game is built (the measuring tools are
# scripts/bench.sh's), so a second start with nothing changed takes about half a second; the
# first, on a fresh Debian 12, about 30 to 40 s (see the README).
set -eu
cd "$(dirname "$0")/.."
# The game is a window: without a graphical session nothing is installed or built for it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: the game opens a window, and there is no display here (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "run.sh: run it in a graphical session, or play it in a browser: scripts/serve_web.sh, then open the address it prints." >&2
    exit 1
fi
scripts/deps.sh
# Configured once; the build itself configures again whenever a CMakeLists.txt changes.
if [ ! -f build/Makefile ] && [ ! -f build/build.ninja ]; then
    echo "run.sh: configuring the build in build/"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build build --parallel --target potetoko
exec build/app/qt/potetoko
