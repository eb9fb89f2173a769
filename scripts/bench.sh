#!/bin/sh
# Measures the game against an empty Qt window of the same shape under a private X server and
# prints one table. Extra arguments go to potetoko_bench (--rounds, --races, --idle-seconds,
# --no-callgrind).
set -eu
cd "$(dirname "$0")/.."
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

DISPLAY=":$(cat "$scratch/display")" XDG_RUNTIME_DIR="$scratch/runtime" \
    build-bench/bench/potetoko_bench \
    --game build-bench/app/qt/potetoko \
    --baseline build-bench/bench/potetoko_baseline \
    --probe build-bench/bench/libpotetoko_probe.so \
    --ticks build-bench/bench/potetoko_ticks \
    --xserver-pid "$xvfb" "$@"

# The Windows program under Wine, on an X server and window manager of its own.
scripts/bench_windows.sh
