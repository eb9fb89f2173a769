#!/bin/bash
# The program at 96, 120, 144, 168 and 192 dpi, one after another in one prefix: the window
# fits the monitor's work area, at the monitor's scale where it fits and at the largest that
# fits where it does not; each runner shows its frame scaled to fill its box exactly, the pixel
# under each device pixel's centre, at its place in the design times the scale, level with its
# lane tag and short of the gate; the version dialog's icon fills its sunken box likewise, and
# the main window's icons, as the window manager gets them, are the program's icon at each size.
# The pictures are compared with ImageMagick's own nearest-neighbour scaling of the assets.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm) as large as a 1920 x 1080 screen,
# where 192 dpi does not fit.
# Usage: tests/win32/scales.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe assets-dir
set -uo pipefail

assets=$5
source "$(dirname "$0")/lib.sh" "$@"

brackets=("#FFFFFF" "#000000" "#FF0000" "#0000FF" "#FFFF00" "#00FF00")
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"

# The icon asset at a size, a pixel a line: "-" where it is transparent, else rrggbb. Each pixel
# takes the asset's pixel under its centre, the one before where the centre falls between two.
icon_as_asset() {
    convert "$assets/potetoko.ico[0]" -define sample:offset=49.99 -sample "$1x$2!" -depth 8 txt:- |
        grep -o '#[0-9A-F]\{8\}' |
        awk '{ if (substr($0, 8, 2) == "00") print "-"; else print tolower(substr($0, 2, 6)) }'
}

# Each of the main window's icons in _NET_WM_ICON (width, height, then its pixels as ARGB, for
# each size Wine was given) against the asset at that size.
check_icons() {
    local values at=0 sizes=""
    read -r -a values <<<"$(xprop -id "$main" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
        sed 's/^[^=]*= //' | tr -d ',')"
    while [ "$at" -lt "${#values[@]}" ]; do
        local w=${values[at]} h=${values[at + 1]}
        local shown
        shown=$(printf '%s\n' "${values[@]:at + 2:w * h}" |
            awk '{ if ($1 < 16777216) print "-"; else printf "%06x\n", $1 % 16777216 }')
        check "$(paste -d ' ' <(echo "$shown") <(icon_as_asset "$w" "$h") | awk '$1 != $2' | wc -l)" 0 \
            "the pixels of the window's $w x $h icon differing from the program's icon"
        sizes="$sizes ${w}x$h"
        at=$((at + 2 + w * h))
    done
    check "${sizes# }" "$1" "the sizes of the window's icons"
}

# Twips to pixels at the drawing DPI, rounded as MulDiv rounds.
px() {
    echo $((($1 * drawn + 720) / 1440))
}

for dpi in 96 120 144 168 192; do
    progress "$dpi dpi"
    set_display "$dpi" off
    start_game 20261220
    read -r _ left top right bottom <<<"$(grep '^window ' <<<"$layout")"
    read -r _ work_left work_top work_right work_bottom <<<"$(grep '^work ' <<<"$layout")"
    echo "client ${width}x$height at $origin_x,$origin_y; window $left,$top to $right,$bottom in $work_left,$work_top to $work_right,$work_bottom"

    # The DPI the client area is drawn at, read back from its size.
    drawn=""
    for d in $(seq 96 "$dpi"); do
        if [ $(((8115 * d + 720) / 1440)) = "$width" ] && [ $(((8460 * d + 720) / 1440)) = "$height" ]; then
            drawn=$d
        fi
    done
    [ -n "$drawn" ] || fatal "the client area ${width}x$height is the design's at no DPI from 96 to $dpi"
    # The large icon and the small one, 32 and 16 pixels at 96 dpi, grow with the system's scale.
    big=$((32 * dpi / 96))
    small=$((16 * dpi / 96))
    check_icons "${big}x$big ${small}x$small"
    # The largest scale whose window, with this frame, fits the work area.
    frame_w=$((right - left - width))
    frame_h=$((bottom - top - height))
    fits=96
    for d in $(seq 96 "$dpi"); do
        if [ $((((8115 * d + 720) / 1440) + frame_w)) -le $((work_right - work_left)) ] &&
            [ $((((8460 * d + 720) / 1440) + frame_h)) -le $((work_bottom - work_top)) ]; then
            fits=$d
        fi
    done
    check "$drawn" "$fits" "the DPI the window is drawn at, of $dpi"
    check "$((left >= work_left && top >= work_top && right <= work_right && bottom <= work_bottom))" 1 \
        "the window lying inside the work area"
    check "$((origin_y + height <= screen_h && origin_x + width <= screen_w))" 1 \
        "the client area lying on the screen"

    screenshot
    gate=$(px 1440)
    for k in 1 2 3 4 5 6; do
        lane=$((840 * (k - 1)))
        x=$(px 480)
        y=$(px $((2880 + lane)))
        w=$(($(px 1350) - x))
        h=$(($(px $((2880 + lane + 615))) - y))
        convert "$assets/horse${k}_a.bmp" -sample "${w}x$h!" "$scratch/runner.png"
        check "$(differing "$x" "$y" "$w" "$h" "$scratch/runner.png")" 0 \
            "the pixels of runner $k ($w x $h at $x,$y) differing from its frame scaled"
        tag_top=$(px $((3000 + lane)))
        tag_bottom=$(px $((3000 + lane + 375)))
        check "$(pixel 3 $((tag_top + 2)))$(pixel 3 $((tag_bottom - 3)))" \
            "${brackets[k - 1]}${brackets[k - 1]}" "lane tag $k's colour inside its edge"
        check "$(((tag_top + tag_bottom) - (y + y + h) <= 2 && (y + y + h) - (tag_top + tag_bottom) <= 2))" 1 \
            "runner $k level with its lane tag (middles $(((y + y + h) / 2)) and $(((tag_top + tag_bottom) / 2)))"
        check "$((x + w <= gate))$(pixel "$gate" $((y + h / 2)))" "1#000000" "runner $k short of the closed gate"
    done

    wait_for_main_active
    xdotool mousemove "$((origin_x + $(px 600)))" "$((origin_y - bar_height / 2))" click 1
    about=$(wait_for_window "$about_title" 10) || fatal "no version dialog came at $dpi dpi"
    sleep 0.5
    read -r _ dialog_x dialog_y dialog_w dialog_h <<<"$(probe | grep '^dialog ')"
    # The dialog is small enough to be drawn at the monitor's scale everywhere.
    drawn=$dpi
    check "${dialog_w}x$dialog_h" "$(px 3360)x$(px 3090)" "the version dialog's client area"
    screenshot
    saved_x=$origin_x
    saved_y=$origin_y
    origin_x=$dialog_x
    origin_y=$dialog_y
    # The icon's box is 540 twips square at 240,240; the sunken edge is two pixels wide.
    inner=$(($(px 780) - $(px 240) - 4))
    face=$(pixel 1 1)
    convert "$assets/potetoko.ico[0]" -background "$face" -flatten -sample "${inner}x$inner!" "$scratch/icon.png"
    check "$(differing $(($(px 240) + 2)) $(($(px 240) + 2)) "$inner" "$inner" "$scratch/icon.png")" 0 \
        "the pixels of the icon ($inner x $inner) differing from the icon scaled"
    origin_x=$saved_x
    origin_y=$saved_y
    press "$about" Escape
    wait_until_gone "$about" || fatal "Escape left the version dialog open"

    stop_game
done
checks_done
