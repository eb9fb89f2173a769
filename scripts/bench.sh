#!/bin/bash
# Measures the Qt program under a private X server and prints two tables: start-up, memory and
# idle against an empty Qt window of the same shape; and a race against the floor program, which
# draws the same race the cheapest way. Then the Windows program under Wine
# (scripts/bench_windows.sh) and the page in Chromium, Firefox ESR and WebKitGTK
# (scripts/bench_web.sh).
# Usage: scripts/bench.sh [--race-rounds N] [--trace-rounds N] [--no-windows] [--no-web]
#        [potetoko_bench arguments: --rounds N, --races N, --idle-seconds N, --no-callgrind]
set -euo pipefail
cd "$(dirname "$0")/.."

race_args=()
windows_args=()
windows=yes
web=yes
bench_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --race-rounds)
        race_args+=(--rounds "$2")
        windows_args+=("$1" "$2")
        shift 2
        ;;
    --trace-rounds)
        race_args+=("$1" "$2")
        windows_args+=("$1" "$2")
        shift 2
        ;;
    --idle-seconds)
        bench_args+=("$1" "$2")
        windows_args+=("$1" "$2")
        shift 2
        ;;
    --no-windows)
        windows=no
        shift
        ;;
    --no-web)
        web=no
        shift
        ;;
    *)
        bench_args+=("$1")
        shift
        ;;
    esac
done

# Every package of the measurements that follow at once, so that none installs again.
groups=(--bench)
[ "$windows" = no ] || groups+=(--tests)
[ "$web" = no ] || groups+=(--web --tests)
scripts/deps.sh "${groups[@]}"
export POTETOKO_DEPS_CHECKED=1

# The build a player runs.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-bench --parallel

# The Qt program, each table on a display of its own, whose server the drivers watch too.
bench=build-bench/bench
scripts/xvfb_run.sh --screen 1600x1200 bash -c '"$@" --xserver-pid "$POTETOKO_XVFB_PID"' bench \
    "$bench/potetoko_bench" --game build-bench/app/qt/potetoko \
    --baseline "$bench/potetoko_baseline" --probe "$bench/libpotetoko_probe.so" \
    --ticks "$bench/potetoko_ticks" ${bench_args[@]+"${bench_args[@]}"}
scripts/xvfb_run.sh --screen 1600x1200 bash -c '"$@" --xserver-pid "$POTETOKO_XVFB_PID"' race \
    "$bench/potetoko_race" --game build-bench/app/qt/potetoko --floor "$bench/potetoko_floor" \
    --probe "$bench/libpotetoko_probe.so" ${race_args[@]+"${race_args[@]}"}

# The Windows program under Wine, on an X server and window manager of its own.
if [ "$windows" = yes ]; then
    scripts/bench_windows.sh ${windows_args[@]+"${windows_args[@]}"}
fi

# The page beside the Qt program, then in each engine beside its floor page.
if [ "$web" = yes ]; then
    scripts/bench_web.sh
fi
