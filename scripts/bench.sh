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

scripts/deps.sh --bench

# The build a player runs.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-bench --parallel

scratch=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# A display of its own, whichever number is free.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$scratch/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
mkdir -m 700 "$scratch/runtime"
export DISPLAY=":$(cat "$scratch/display")" XDG_RUNTIME_DIR="$scratch/runtime"

build-bench/bench/potetoko_bench \
    --game build-bench/app/qt/potetoko \
    --baseline build-bench/bench/potetoko_baseline \
    --probe build-bench/bench/libpotetoko_probe.so \
    --ticks build-bench/bench/potetoko_ticks \
    --xserver-pid "$xvfb" ${bench_args[@]+"${bench_args[@]}"}

build-bench/bench/potetoko_race \
    --game build-bench/app/qt/potetoko \
    --floor build-bench/bench/potetoko_floor \
    --probe build-bench/bench/libpotetoko_probe.so \
    --xserver-pid "$xvfb" ${race_args[@]+"${race_args[@]}"}

# The Windows program under Wine, on an X server and window manager of its own.
if [ "$windows" = yes ]; then
    scripts/bench_windows.sh ${windows_args[@]+"${windows_args[@]}"}
fi

# The page beside the Qt program, then in each engine beside its floor page.
if [ "$web" = yes ]; then
    scripts/bench_web.sh
fi
