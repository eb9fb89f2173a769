#!/bin/sh
# Sets up, builds and starts the game. Only the game is built (the measuring tools are
# scripts/bench.sh's), so a second start with nothing changed takes about a second.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
# Configured once; the build itself configures again whenever a CMakeLists.txt changes.
if [ ! -f build/Makefile ] && [ ! -f build/build.ninja ]; then
    echo "run.sh: configuring the build in build/"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build build --parallel --target potetoko
exec build/app/qt/potetoko
