#!/bin/bash
# Builds the Linux program and its tests (Debug) and runs them: the flow tests, the Qt front
# end's, the end-to-end and screen-reader tests on X servers of their own, the package checks
# and the set-up scripts' tests. Extra arguments go to CMake; with -DPOTETOKO_SANITIZE=ON it
# builds in build-sanitize/ under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --tests

build="build-tests"
leg=Linux
for arg in "$@"; do
    if [ "$arg" = -DPOTETOKO_SANITIZE=ON ]; then
        build="build-sanitize"
        leg="Linux under sanitizers"
    fi
done
echo "test_linux.sh: building the Linux program and its tests in $build/"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug "$@"
cmake --build "$build" --parallel
scripts/run_tests.sh "$leg" "$build"
