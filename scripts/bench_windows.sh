#!/bin/bash
# The Windows program under Wine, on an X server and window manager of its own: its CPU and the
# wineserver's over idle stretches (betting, and after a settled race), where no timer should
# run; then a race of the game against the floor program, which draws the same race the
# cheapest way, in turn, as scripts/bench.sh does for the Qt program.
# Usage: scripts/bench_windows.sh [--race-rounds N] [--trace-rounds N] [--idle-seconds N]
set -euo pipefail
cd "$(dirname "$0")/.."

# The bench's own prefix: the tests' prefixes and their wineservers are left alone.
prefix=$PWD/build-windows/wine-prefix-bench
wine_run=$PWD/cmake/wine_run.sh

if [ "${1:-}" = "--on-desktop" ]; then
    shift
    seconds=10
    race_args=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --race-rounds) race_args+=(--rounds "$2") ;;
        --trace-rounds) race_args+=("$1" "$2") ;;
        --idle-seconds) seconds=$2 ;;
        *)
            echo "unknown argument $1" >&2
            exit 1
            ;;
        esac
        shift 2
    done
    game=""
    trap '[ -n "$game" ] && kill "$game" 2>/dev/null; wait 2>/dev/null || true' EXIT

    # User and system time of a process and of the wineserver, which serves its timers, in
    # clock ticks.
    ticks() {
        awk '{ print $14 + $15 }' "/proc/$1/stat"
    }
    # Only this prefix's server: other Wine runs may share the machine.
    server_ticks() {
        local total=0
        for pid in $(pgrep wineserver || true); do
            if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
                total=$((total + $(ticks "$pid")))
            fi
        done
        echo "$total"
    }
    # CPU in per cent of one core over the given seconds: the program, the wineserver.
    measure() {
        local hz p0 s0 p1 s1
        hz=$(getconf CLK_TCK)
        p0=$(ticks "$game")
        s0=$(server_ticks)
        sleep "$seconds"
        p1=$(ticks "$game")
        s1=$(server_ticks)
        awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" \
            'BEGIN { printf "%.1f %% (wineserver %.1f %%)", 100 * p / hz / t, 100 * s / hz / t }'
    }
    boxes() {
        xdotool search --onlyvisible --name '^ぽてとこ$' 2>/dev/null | grep -vx "$main" || true
    }
    # A pointer resting on a button makes Wine poll the X server for it; a player's moves on.
    pointer_away() {
        read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
        xdotool mousemove $((width - 1)) $((height - 1))
    }

    "$wine_run" "$prefix" build-windows/app/win32/potetoko.exe &
    game=$!
    main=""
    for _ in $(seq 1 600); do
        main=$(xdotool search --onlyvisible --name '^ぽてとこ$' 2>/dev/null | head -n 1 || true)
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { echo "no main window"; exit 1; }
    sleep 2
    # The client area is the bottom 541 x 564 pixels of the window, below the menu bar.
    read -r x y <<<"$(xwininfo -id "$main" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Height:/ { h = $NF } END { print x, y + h - 564 }')"

    pointer_away
    betting=$(measure)
    # A point on horse 1 and the start button, at their places in twips over 15.
    xdotool mousemove $((x + (3120 + 307) / 15)) $((y + (120 + 187) / 15)) click 1
    sleep 0.3
    xdotool mousemove $((x + (3720 + 1207) / 15)) $((y + (1560 + 247) / 15)) click 1
    pointer_away
    for _ in $(seq 1 600); do
        [ -n "$(boxes)" ] && break
        sleep 0.1
    done
    while box=$(boxes) && [ -n "$box" ]; do
        sleep 0.3
        xdotool windowfocus --sync "$(head -n 1 <<<"$box")"
        xdotool key Return
        sleep 0.5
    done
    pointer_away
    sleep 1
    settled=$(measure)
    kill "$game"
    wait "$game" 2>/dev/null || true
    game=""

    echo "potetoko.exe under Wine, idle (${seconds} s each)"
    echo "  betting, before the first race:  $betting"
    echo "  after the settled race:          $settled"

    build-bench/bench/potetoko_race \
        --game build-windows/app/win32/potetoko.exe \
        --floor build-windows/bench/potetoko_floor.exe \
        --wine-run "$wine_run" --prefix "$prefix" ${race_args[@]+"${race_args[@]}"}
    exit 0
fi

[ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --tests --bench

# The build of scripts/test_windows.sh if there is one.
if [ ! -f build-windows/CMakeCache.txt ]; then
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-windows --parallel --target potetoko potetoko_floor >/dev/null
# The driver runs on Linux: it watches the X server and the kernel's accounting.
if [ ! -f build-bench/CMakeCache.txt ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build-bench --parallel --target potetoko_race >/dev/null
exec scripts/xvfb_run.sh --wm "$0" --on-desktop "$@"
