#!/bin/bash
# Pixel probes on the README's picture of the board (scripts/screenshot.sh): the window's white
# background, the turf, the closed gate's absence after a race, the six lane tags and the
# finishing board in the horses' colours. The picture is the window with its frame, whose
# borders are equal left, right and below, so the board's place follows from the picture's size.
# Usage: tests/setup/check_screenshot.sh picture.png
set -uo pipefail

picture=$1
source "$(dirname "$0")/../checks.sh"

[ -f "$picture" ] || { echo "FAIL: no picture $picture"; exit 1; }
read -r width height < <(identify -format '%w %h\n' "$picture") ||
    { echo "FAIL: $picture is no picture"; exit 1; }
# The board is 541 x 564 pixels below the menu bar.
border=$(((width - 541) / 2))
if [ "$width" -lt 541 ] || [ $(((width - 541) % 2)) -ne 0 ] || [ "$height" -lt $((564 + border)) ]; then
    echo "FAIL: a ${width} x $height picture holds no 541 x 564 board in a frame"
    exit 1
fi
origin_x=$border
origin_y=$((height - 564 - border))
echo "picture ${width} x $height, the board's top left corner at $origin_x,$origin_y"

# Every probe in one pass: the colour of each client point as #RRGGBB, in the order asked.
points=()
probe() {
    points+=("$1,$2")
}
colours() {
    local format=""
    for point in "${points[@]}"; do
        format+="%[hex:p{$((origin_x + ${point%,*})),$((origin_y + ${point#*,}))}]\n"
    done
    convert "$picture" -alpha off -format "$format" info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'
}

brackets=("#FFFFFF" "#000000" "#FF0000" "#0000FF" "#FFFF00" "#00FF00")
probe 100 160 # between the forecast and the track
probe 530 140 # right of the race buttons
probe 300 300 # the turf
probe 96 250  # where the gate line stands while the gate is closed: open after a race
for k in 1 2 3 4 5 6; do
    probe 3 $(((3000 + 840 * (k - 1)) / 15 + 3))
done
# Inside each finishing slot's sunken edge, clear of its centred digit.
for p in 0 1 2 3 4 5; do
    probe $(((960 + 1200 * p) / 15 + 3)) $((8040 / 15 + 3))
done
mapfile -t seen < <(colours)
[ "${#seen[@]}" -eq "${#points[@]}" ] || { echo "FAIL: convert read ${#seen[@]} points"; exit 1; }

check "${seen[0]}" "#FFFFFF" "the background between the forecast and the track"
check "${seen[1]}" "#FFFFFF" "the background right of the race buttons"
check "${seen[2]}" "#008000" "the turf"
check "${seen[3]}" "#008000" "the gate line after the race"
for k in 1 2 3 4 5 6; do
    check "${seen[3 + k]}" "${brackets[k - 1]}" "lane tag $k"
done
# After a race each slot holds one horse in its colour.
board=$(printf '%s\n' "${seen[@]:10:6}" | sort | tr -d '\n')
check "$board" "$(printf '%s\n' "${brackets[@]}" | sort | tr -d '\n')" "the finishing board's colours"

checks_done
