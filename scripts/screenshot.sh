#!/bin/bash
# Makes the README's picture of the board, docs/board.png, from the real window: the game on an
# X server of its own with openbox, three points on horse 1 and one race played with the keys,
# the result boxes closed with Enter, then the window with its frame. The picture replaces the
# old one only once tests/setup/check_screenshot.sh has passed it.
# Usage: scripts/screenshot.sh [program [picture.png]]
set -euo pipefail

if [ "${1:-}" != --on-desktop ]; then
    cd "$(dirname "$0")/.."
    [ -n "${POTETOKO_DEPS_CHECKED:-}" ] || scripts/deps.sh --screenshot
    program=${1:-}
    if [ -z "$program" ]; then
        if [ ! -f build/Makefile ] && [ ! -f build/build.ninja ]; then
            cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
        fi
        cmake --build build --parallel --target potetoko
        program=build/app/qt/potetoko
    fi
    exec scripts/xvfb_run.sh --wm "$PWD/scripts/screenshot.sh" --on-desktop \
        "$(realpath "$program")" "$(realpath -m "${2:-docs/board.png}")"
fi
program=$2
picture=$3
trap 'echo "screenshot.sh: line $LINENO: $BASH_COMMAND failed with status $?" >&2' ERR
checker="$(dirname "$0")/../tests/setup/check_screenshot.sh"
scratch=$(mktemp -d)
game=""
finish() {
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap finish EXIT

# Windows titled ぽてとこ, the main window and the game's boxes, oldest first.
titled() {
    xdotool search --onlyvisible --name '^ぽてとこ$' 2>/dev/null | sort -n || true
}
wait_for() {
    local window
    for _ in $(seq 1 300); do
        window=$(titled | grep -vx "${1:-none}" | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

"$program" &
game=$!
main=$(wait_for) || { echo "screenshot.sh: the game's window did not come" >&2; exit 1; }
# The window manager has framed the window once it has set the frame's edges on it.
frame_extents() {
    xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}
for _ in $(seq 1 300); do
    [ -z "$(frame_extents)" ] || break
    sleep 0.1
done
[ -n "$(frame_extents)" ] || { echo "screenshot.sh: openbox did not frame the window" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$main"
# The focus starts on the first runner; six tabs reach horse 1's button, one more the start.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab space space space Tab space
# The all-home box, then the win or miss box.
for _ in 1 2; do
    box=$(wait_for "$main") || { echo "screenshot.sh: no result box came" >&2; exit 1; }
    sleep 0.3
    xdotool windowfocus --sync "$box"
    xdotool key Return
    while titled | grep -qx "$box"; do sleep 0.1; done
done
sleep 1

# The frame's edges around the window, from the window manager.
read -r left right top bottom <<<"$(frame_extents)"
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/ { print "x=" $NF }
    /Absolute upper-left Y/ { print "y=" $NF } / Width:/ { print "w=" $NF }
    / Height:/ { print "h=" $NF }')"
import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
    +repage -strip "$scratch/board.png"
"$checker" "$scratch/board.png"
mkdir -p "$(dirname "$picture")"
mv "$scratch/board.png" "$picture"
echo "screenshot.sh: wrote $picture"
