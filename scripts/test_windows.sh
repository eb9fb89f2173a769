#!/bin/bash
# Cross-builds potetoko.exe and its installer with mingw-w64 and runs the Windows build's tests
# under Wine. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --tests

echo "test_windows.sh: cross-building potetoko.exe and its tests with mingw-w64 in build-windows/"
# Debug, as the Linux leg: at -O2 GCC 12 warns falsely (-Wrestrict) inside std::u16string's
# concatenation in the flow tests, which -DPOTETOKO_WERROR=ON turns into errors.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Debug "$@"
cmake --build build-windows --parallel
echo "test_windows.sh: making the installer"
(cd build-windows && cpack -G NSIS)
# The tests' prefixes are copies of one made here, once per build tree; it says when it does.
cmake/wine_run.sh build-windows/wine-prefix
status=0
scripts/run_tests.sh Windows build-windows || status=$?
# Each prefix's server keeps a folder in TMPDIR, named in the prefix's file "wineserver": gone
# once the server has ended (a few seconds after its last program), made again by the next run.
for named in build-windows/wine-*/wineserver; do
    [ -f "$named" ] || continue
    WINEPREFIX=$(realpath "$(dirname "$named")") /usr/lib/wine/wineserver -w
    rm -rf "${TMPDIR:-/tmp}/$(cat "$named")"
done
exit "$status"
