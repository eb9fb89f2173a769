#!/bin/bash
# The Windows program's CPU under Wine: over 10 s of betting and over 10 s after a settled race,
# where no timer should run, and the length of the race between them.
# Usage: scripts/bench_windows.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--on-desktop" ]; then
    seconds=$2
    wine_run=cmake/wine_run.sh
    prefix=$PWD/build-windows/wine-prefix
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
    read -r _ x y _ <<<"$("$wine_run" "$prefix" build-windows/tests/win32/window_probe.exe | grep '^client ')"

    betting=$(measure)
    # A point on horse 1 and the start button, at their places in twips over 15.
    xdotool mousemove $((x + (3120 + 307) / 15)) $((y + (120 + 187) / 15)) click 1
    sleep 0.3
    xdotool mousemove $((x + (3720 + 1207) / 15)) $((y + (1560 + 247) / 15)) click 1
    start=$(date +%s.%N)
    race_p0=$(ticks "$game")
    race_s0=$(server_ticks)
    until [ -n "$(boxes)" ]; do sleep 0.02; done
    end=$(date +%s.%N)
    race=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
    # The same measure over the race itself, where the timers do run.
    racing=$(awk -v p=$(($(ticks "$game") - race_p0)) -v s=$(($(server_ticks) - race_s0)) \
        -v hz="$(getconf CLK_TCK)" -v t="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
        'BEGIN { printf "%.1f %% (wineserver %.1f %%)", 100 * p / hz / t, 100 * s / hz / t }')
    while box=$(boxes) && [ -n "$box" ]; do
        sleep 0.3
        xdotool windowfocus --sync "$(head -n 1 <<<"$box")"
        xdotool key Return
        sleep 0.5
    done
    sleep 1
    settled=$(measure)

    echo "potetoko.exe under Wine (${seconds} s each)"
    echo "  betting, before the first race:  $betting"
    echo "  race, start click to all-home:   $race s, $racing"
    echo "  after the settled race:          $settled"
    exit 0
fi

scripts/deps.sh --tests

# The build of scripts/test_windows.sh if there is one.
if [ ! -f build-windows/CMakeCache.txt ]; then
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-windows --parallel --target potetoko window_probe >/dev/null
exec tests/win32/desktop_run.sh scripts/bench_windows.sh --on-desktop "${1:-10}"
