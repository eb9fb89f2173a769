#!/bin/sh
# Sets up, builds and runs every test, the Linux build's and then the Windows build's under
# Wine. Extra arguments go to CMake, for both.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug "$@"
cmake --build build-tests --parallel
ctest --test-dir build-tests --output-on-failure --parallel "$(nproc)"
scripts/test_windows.sh "$@"
