#!/bin/bash
# potetoko.exe under Wine, played through the X server as a player would: only what xdotool and
# the screen show of it counts. Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/e2e.sh wine_run.sh prefix potetoko.exe window_probe.exe [play|close]
#   play: a race, its boxes, the next race, the version dialog and quit;
#   close: the main window closed by its close box mid-race while the version dialog is open.
set -uo pipefail

scenario=${5:-play}
source "$(dirname "$0")/lib.sh" "$@"

# Client coordinates at 96 dpi: the design's twips over 15.
click_twips() {
    xdotool mousemove $((origin_x + $1 / 15)) $((origin_y + $2 / 15)) click 1
}
# The centre of a control's box given in twips.
click_box() {
    click_twips $(($1 + $3 / 2)) $(($2 + $4 / 2))
}
click_menu() {
    local x y
    read -r x y <<<"$1"
    wait_for_main_active
    xdotool mousemove "$x" "$y" click 1
}

brackets=("#FFFFFF" "#000000" "#FF0000" "#0000FF" "#FFFF00" "#00FF00")
grey="#C0C0C0"
# Inside each finishing slot's sunken edge, clear of its centred digit.
slot_colours() {
    screenshot
    local colours=""
    for p in 0 1 2 3 4 5; do
        colours="$colours $(pixel $(((960 + 1200 * p) / 15 + 3)) $((8040 / 15 + 3)))"
    done
    echo "$colours"
}
# The horse of each slot's colour, 0 for any other colour.
board_order() {
    local order=""
    for colour in $(slot_colours); do
        local found=0
        for k in 1 2 3 4 5 6; do
            [ "${brackets[k - 1]}" = "$colour" ] && found=$k
        done
        order="$order$found"
    done
    echo "$order"
}

start_game
echo "main window $main after $(since "$started") s: \"$(xdotool getwindowname "$main")\""
echo "$layout"
check "${width}x$height" "541x564" "the client area"
screenshot
read_menu_entries
echo "menu entries at client x: $(tr '\n' ' ' <<<"$entries")"
[ "$(wc -l <<<"$entries")" = 2 ] || fatal "the menu bar does not show two entries"
menu_version=$(menu_entry 1)
menu_quit=$(menu_entry 2)

screenshot
check "$(pixel 100 160)" "#FFFFFF" "the background between the forecast and the track"
check "$(pixel 530 140)" "#FFFFFF" "the background right of the race buttons"
check "$(pixel 300 300)" "#008000" "the turf"
check "$(pixel 96 250)" "#000000" "the closed gate line"
check "$(pixel 110 $((3600 / 15)))" "#008000" "a gate door while the gate is closed"
for k in 1 2 3 4 5 6; do
    check "$(pixel 3 $(((3000 + 840 * (k - 1)) / 15 + 3)))" "${brackets[k - 1]}" "lane tag $k"
done
check "$(slot_colours)" " $grey $grey $grey $grey $grey $grey" "the finishing board"

# Waits for the program to end and checks that it ended well.
expect_exit() {
    local since_at
    since_at=$(now)
    wait_for_end "$1"
    echo "the program ended $(since "$since_at") s after $1"
    checks_done
}

# Closing the main window ends the game: the race stops behind it and settles in no box. The
# dialog keeps the program running until it is closed too.
if [ "$scenario" = close ]; then
    progress "the main window closed mid-race"
    click_box 3720 1560 2415 495
    sleep 3
    click_menu "$menu_version"
    about=$(wait_for_window "$about_title" 10) || fatal "no version dialog came"
    sleep 0.3
    wmctrl -i -c "$main"
    wait_until_gone "$main" || fatal "the close box left the main window open"
    echo "main window closed by its close box mid-race"
    main=""
    if box=$(wait_for_window "$title" 12); then
        fatal "box $box came after the main window closed mid-race"
    fi
    kill -0 "$game" 2>/dev/null || fatal "the program ended while the version dialog was open"
    windows_named "$about_title" | grep -qx "$about" || fatal "the version dialog went with the main window"
    echo "ok: no box in 12 s, the program and the version dialog are still there"
    press "$about" Escape
    expect_exit "the last window closed"
fi

# The window texts of the visible labels, topmost first, as a screen reader reads them through
# the Windows API.
labels() {
    probe labels
}
show_labels() {
    echo "labels $1: $(paste -sd'|' <<<"$2" | sed 's/|/ | /g')"
}
# How many label texts match the extended regular expression.
count_labels() {
    grep -cE "$2" <<<"$1"
}
# Message boxes as the Windows API sees them: size, title, text, client width and the button's
# edges.
show_boxes() {
    probe boxes
}
# A box widened for its title keeps its button in the middle, give or take a pixel.
check_box_button() {
    local client left right
    read -r client left right <<<"$(sed -E 's/.* client ([0-9]+) button ([0-9]+) ([0-9]+)$/\1 \2 \3/' <<<"$1")"
    local off=$(((left + right) - client))
    check "$((off >= -2 && off <= 2))" 1 "the button of the box \"$(cut -d'"' -f4 <<<"$1")\" being in its middle ($left to $right of $client)"
}

stake_and_balance() {
    echo "$(caption_of 3120 600 615 375) $(caption_of 3840 1080 1095 375)"
}

# Each odds cell says which horse it is for, each mark cell its tipster and horse; one "◎"
# and one "○" from each of the four tipsters; the empty finishing slots say their place.
start_labels=$(labels)
show_labels "at start" "$start_labels"
check "$(count_labels "$start_labels" '^のこり 30 point$')" 1 "the labels reading the balance 30"
check "$(caption_of 6360 1080 375 375)" "第 1 れーす" "the race number"
odds=$(grep -E '^[1-6]番のオッズ [0-9]+$' <<<"$start_labels")
check "$(cut -c1 <<<"$odds" | sort -u | tr -d '\n')" "123456" "the horses of the odds cells"
check "$(awk '{ sum += $2 } END { print sum }' <<<"$odds")" 48 "the sum of the odds"
check "$(count_labels "$start_labels" '^予想[1-4]の[1-6]番( [◎○])?$')" 24 "the mark cells"
for mark in ◎ ○; do
    tipsters=$(grep -E "^予想[1-4]の[1-6]番 $mark\$" <<<"$start_labels" |
        sed -E 's/^予想([1-4]).*/\1/' | sort | tr -d '\n')
    check "$tipsters" "1234" "the tipsters of the marks $mark"
done
# A cell is painted with its caption alone: the empty mark cells show no ink, though their
# window texts name them. The turf and the lines are no windows a reader could come upon.
row_tops=(120 360 720 960 1320 1560)
inked=""
for cell in $(grep -E '^予想[1-4]の[1-6]番$' <<<"$start_labels" | sed -E 's/^予想([1-4])の([1-6])番$/\1\2/'); do
    t=${cell:0:1} k=${cell:1:1}
    colours=$(convert "$shot" -crop "17x17+$((origin_x + (480 + 360 * (t - 1)) / 15))+$((origin_y + row_tops[k - 1] / 15))" \
        +repage -unique-colors txt:- | grep -c '^[0-9]')
    [ "$colours" = 1 ] || inked="$inked 予想${t}の${k}番"
done
check "${inked:-none}" none "the empty mark cells showing ink"
check "$(count_labels "$start_labels" '^$')" 0 "the visible static windows without a text"

wide_digits=(１ ２ ３ ４ ５ ６)
for p in 1 2 3 4 5 6; do
    place=${wide_digits[p - 1]}着
    check "$(count_labels "$start_labels" "^${p}着\$")" 1 "the labels reading the empty slot ${p}着"
    check "$(count_labels "$start_labels" "^$place\$")" 1 "the labels reading the place caption $place"
done

# The runners are drawn by the main window, and its accessible object names them and says
# which has the focus: a screen reader's view of them.
accessible() {
    probe "$1"
}
runners=$(accessible children | grep '^drawn ' | sed -E 's/^drawn ([0-9]) "([^"]*)" graphic .* focusable$/\1\2/' | tr -d '\n')
check "$runners" "11番の馬22番の馬33番の馬44番の馬55番の馬66番の馬" "the runners read from the window"
xdotool windowfocus --sync "$main"
check "$(accessible focus)" 'focus "1番の馬" graphic focused' "the focus a screen reader reads at start"

# The focus starts on Picture13, which takes no key; six tabs later it is on Command1, which
# Space and Enter press.
xdotool windowfocus --sync "$main"
xdotool key space Return
check "$(stake_and_balance)" "1番の賭け 0 のこり 30 point" "horse 1's stake and the balance after Space and Enter at start"
xdotool key Tab Tab Tab Tab Tab Tab space
check "$(stake_and_balance)" "1番の賭け 1 のこり 29 point" "the stake and the balance after six tabs and Space"
staked_labels=$(labels)
show_labels "after a stake on 1" "$staked_labels"
check "$(count_labels "$staked_labels" '^のこり 30 point$')" 0 "the labels still reading the balance 30"
check "$(count_labels "$staked_labels" '^のこり 29 point$')" 1 "the labels reading the balance 29"
check "$(count_labels "$staked_labels" '^1番の賭け 1$')" 1 "the labels reading horse 1's stake 1"
xdotool key Return
check "$(stake_and_balance)" "1番の賭け 2 のこり 28 point" "the stake and the balance after Enter"

# One more point on horse 1, so the race ends in two boxes: all home, then won or lost.
progress "the race"
click_box 3120 120 615 375
sleep 0.3
click_box 3720 1560 2415 495
race=$(now)
box=$(wait_for_window "$title" 60) || fatal "no all-home box came"
length=$(since "$race")
echo "all-home box $box, $length s after the start click"
boxes=$(show_boxes)
echo "$boxes"
check_box_button "$boxes"
if [ "$(echo "$length >= 7 && $length <= 14" | bc)" != 1 ]; then
    fail "the race took $length s, not 7 to 14 s"
fi
first=$(board_order | cut -c1)
if [ "$first" = 0 ]; then
    fail "the first slot is not in a horse's colour under the all-home box"
else
    echo "ok: horse $first stands first under the all-home box"
fi
press "$box" Return
wait_until_gone "$box" || fatal "the all-home box stayed open after Return"
result=$(wait_for_window "$title" 10) || fatal "no result box came after the all-home box"
echo "result box $result, $(since "$race") s after the start click"
boxes=$(show_boxes)
echo "$boxes"
check "$(grep -c '^box [0-9]* [0-9]* "ぽてとこ" ' <<<"$boxes")" 1 "the boxes titled ぽてとこ"
check_box_button "$boxes"
press "$result" Return
wait_until_gone "$result" || fatal "the result box stayed open after Return"
if extra=$(wait_for_window "$title" 1); then
    fatal "a third box $extra came after race 1"
fi

order=$(board_order)
check "$(echo "$order" | grep -o . | sort | tr -d '\n')" "123456" "the horses on the board"
echo "finishing order on the board: $order"
finished_labels=$(labels)
show_labels "after the race" "$finished_labels"
spoken_order=""
for p in 1 2 3 4 5 6; do
    spoken_order="$spoken_order$(grep -E "^${p}着 [1-6]\$" <<<"$finished_labels" | cut -d' ' -f2)"
done
check "$spoken_order" "$order" "the finishing order read from the slots"

click_box 3720 2040 2415 495
for _ in $(seq 1 100); do
    [ "$(slot_colours)" = " $grey $grey $grey $grey $grey $grey" ] && break
    sleep 0.1
done
check "$(slot_colours)" " $grey $grey $grey $grey $grey $grey" "the board for race 2"
screenshot
check "$(pixel 96 250)" "#000000" "the gate line for race 2"

for key in Escape Return; do
    click_menu "$menu_version"
    about=$(wait_for_window "$about_title" 10) || fatal "no version dialog came"
    echo "version dialog $about: \"$(xdotool getwindowname "$about")\", closed with $key"
    press "$about" "$key"
    wait_until_gone "$about" || fatal "$key left the version dialog open"
done

click_menu "$menu_quit"
expect_exit quit
