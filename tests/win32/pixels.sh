#!/bin/bash
# The program as the player sees it at the given dpi, compared pixel for pixel with the
# screenshots in golden/: the board, a stake, the race under way, the settled race, the next
# race's board and the version dialog, on a fixed seed. Where the race's timing decides what shows (the runners
# mid-race and the frame they stop on), those parts are masked out of both pictures.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# With "en", on an English Windows (the user's language for programs), against golden/en/.
# Usage: tests/win32/pixels.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe golden-dir
#        dpi [en] [--record]
set -uo pipefail

golden=$5
dpi=$6
record=""
english=no
for option in "${@:7}"; do
    case "$option" in
    en) english=yes ;;
    --record) record=--record ;;
    esac
done
source "$(dirname "$0")/lib.sh" "$@"
if [ "$english" = yes ]; then
    export POTETOKO_WINE_LOCALE=C.UTF-8 POTETOKO_WINE_LANGUAGE=
    golden=$golden/en
    about_title="About $title"
fi

# Twips to client pixels at this dpi.
px() {
    echo $(($1 * dpi / 1440))
}
# Away from every button, which would light up under the pointer.
park_mouse() {
    read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
    xdotool mousemove $((screen_w - 4)) $((screen_h - 4))
    sleep 0.5
}
click_box() {
    xdotool mousemove $((origin_x + $(px $(($1 + $3 / 2))))) $((origin_y + $(px $(($2 + $4 / 2))))) click 1
    park_mouse
}
# Magenta over the given client rectangles (x,y,w,h in pixels, space-separated), so that both
# pictures compare equal there.
mask() {
    local file=$1 draw=""
    shift
    for box in "$@"; do
        IFS=, read -r x y w h <<<"$box"
        draw="$draw rectangle $x,$y $((x + w - 1)),$((y + h - 1))"
    done
    convert "$file" -fill magenta -draw "$draw" "$file"
}
# The client area of the last screenshot against golden/NAME.png.
compare_client() {
    local name=$1 x=$2 y=$3 w=$4 h=$5
    shift 5
    progress "the picture $name"
    local seen=$scratch/$name.png
    convert "$shot" -crop "${w}x$h+$x+$y" +repage "$seen"
    [ $# -gt 0 ] && mask "$seen" "$@"
    if [ "$record" = --record ]; then
        cp "$seen" "$golden/$name.png"
        echo "recorded $name"
        return
    fi
    local differ
    differ=$(compare -metric AE "$golden/$name.png" "$seen" null: 2>&1)
    check "$differ" 0 "the pixels of $name differing from golden/$name.png"
    # Kept beside the test run for a look.
    [ "$differ" = 0 ] || cp "$seen" "$PWD/$name.seen.png"
}
compare_main() {
    compare_client "$1-$dpi" "$origin_x" "$origin_y" "$(px 8115)" "$(px 8460)" "${@:2}"
}

set_display "$dpi" off
park_mouse
start_game 20261220
check "${width}x$height" "$(px 8115)x$(px 8460)" "the client area"

screenshot
compare_main board
click_box 3120 120 615 375
click_box 3120 120 615 375
screenshot
compare_main staked

# The runners' lanes, from the gate on, are where the race's timing shows mid-race.
lanes=()
for k in 0 1 2 3 4 5; do
    lanes+=("$(px 480),$(px $((2880 + 840 * k))),$(($(px 8115) - $(px 480))),$(px 615)")
done
click_box 3720 1560 2415 495
sleep 3
screenshot
compare_main race "${lanes[@]}"

box=$(wait_for_window "$title" 60) || fatal "no all-home box came"
press "$box" Return
wait_until_gone "$box" || fatal "the all-home box stayed open"
box=$(wait_for_window "$title" 10) || fatal "no result box came"
press "$box" Return
wait_until_gone "$box" || fatal "the result box stayed open"
park_mouse
screenshot
# The frame each runner stops on depends on the gallop's timing against the race's.
compare_main settled "${lanes[@]}"

click_box 3720 2040 2415 495
sleep 0.5
screenshot
compare_main next

# The first entry of the menu bar.
xdotool mousemove "$((origin_x + $(px 600)))" "$((origin_y - bar_height / 2))" click 1
about=$(wait_for_window "$about_title" 10) || fatal "no version dialog came"
park_mouse
sleep 0.5
read -r _ dx dy dw dh <<<"$(probe | grep '^dialog ')"
check "${dw}x$dh" "$(px 3360)x$(px 3090)" "the version dialog's client area"
screenshot
compare_client "about-$dpi" "$dx" "$dy" "$dw" "$dh"
press "$about" Escape
wait_until_gone "$about" || fatal "Escape left the version dialog open"

stop_game
checks_done
