#!/bin/sh
# Sets up, builds and runs every test, the Linux build's, then the Windows build's under Wine,
# then the browser build's under node and in Chromium, Firefox ESR and WebKitGTK. Extra arguments
# go to CMake, for all.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
echo "test.sh: building the Linux program and its tests in build-tests/"
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug "$@"
cmake --build build-tests --parallel
echo "test.sh: running the Linux tests"
ctest --test-dir build-tests --output-on-failure --parallel "$(nproc)"
scripts/test_windows.sh "$@"
scripts/test_web.sh "$@"
