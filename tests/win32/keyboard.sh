#!/bin/bash
# A whole game of eight races on potetoko.exe played with the keyboard alone: stakes with Tab
# and Space, a stake taken back with BETやり直し in every other race, the start with Enter, the
# boxes closed with Enter, the next race with Enter, the final boxes, and the program ends.
# After every key the focus, as a screen reader reads it from the main window, is on a control
# that can take it; after every race the balance on the board is what the stake, the odds and
# the winner on the board make it. That is the part "game"; the part "marks" checks that focus
# marks show once a key has been pressed, as on a Windows that hides them until then. Both start
# with the focus on the first runner. Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/keyboard.sh wine_run.sh prefix potetoko.exe window_probe.exe marks|game
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"
part=$5

balance() {
    caption_of 3840 1080 1095 375
}

# The name of the control that has the focus, in $focused, after checking that it can have it.
presses=0
read_focus() {
    local focus status
    focus=$(probe focus)
    status=$?
    if ! grep -qE '^focus "[^"]+" .* focused$' <<<"$focus"; then
        fail "after key $presses ($1) the focus is: $focus (the probe's exit $status)"
    fi
    focused=$(sed -E 's/^focus "([^"]*)".*/\1/' <<<"$focus")
}
# A key into the main window, and where the focus went.
key() {
    xdotool key "$1"
    presses=$((presses + 1))
    sleep 0.2
    read_focus "$1"
}
# Tab until the focus is on the control of that name.
tab_to() {
    for _ in $(seq 1 16); do
        [ "$focused" = "$1" ] && return 0
        key Tab
    done
    fatal "sixteen tabs did not reach $1"
}
# A box's OK pressed with Enter; the box's text.
close_box() {
    local box text
    box=$(wait_for_window "$title" 60) || fatal "no box came ($1)"
    text=$(probe boxes | grep -o '"ぽてとこ" "[^"]*"' | cut -d'"' -f4)
    press "$box" Return
    wait_until_gone "$box" || fatal "Enter left the box \"$text\" open"
    echo "$text"
}
# How many pixels along the top edge of runner k's box show the focus mark: turf green
# inverted.
marked() {
    screenshot
    local y=$(((2880 + 840 * ($1 - 1)) / 15))
    convert "$shot" -crop "58x1+$((origin_x + 32))+$((origin_y + y))" +repage -depth 8 txt:- |
        grep -ci '#FF7FFF'
}

set_display 96 off
xdotool mousemove 1020 760
start_game
xdotool windowfocus --sync "$main"
read_focus start
check "$focused" "1番の馬" "the focus at start"
if [ "$part" = marks ]; then
    check "$(marked 1)" 0 "the pixels of the focus mark on runner 1 before any key"
    key Tab
    check "$focused" "2番の馬" "the focus after one Tab"
    check "$(($(marked 2) > 20))" 1 "the focus mark showing on runner 2 after a Tab"
    checks_done
fi

points=30
for race in 1 2 3 4 5 6 7 8; do
    progress "race $race of 8"
    horse=$(((race - 1) % 6 + 1))
    stake=$((1 + race % 3))
    check "$(caption_of 6360 1080 375 375)" "第 $race れーす" "the race number"
    check "$(balance)" "のこり $points point" "the balance before race $race"
    odds=$(probe labels | grep -E "^${horse}番のオッズ " | cut -d' ' -f2)
    tab_to "$horse"
    for _ in $(seq 1 "$stake"); do key space; done
    if [ $((race % 2)) = 0 ]; then
        check "$(balance)" "のこり $((points - stake)) point" "the balance with a stake of $stake on $horse"
        tab_to "BETやり直し"
        key space
        check "$(balance)" "のこり $points point" "the balance after BETやり直し"
        tab_to "$horse"
        for _ in $(seq 1 "$stake"); do key space; done
    fi
    check "$(balance)" "のこり $((points - stake)) point" "the balance with $stake on horse $horse at odds $odds"
    tab_to "れーすすたーと！"
    key Return
    check "$(close_box "all home in race $race")" "はい　全馬ごーるいたしました" "race $race's first box"
    winner=$(probe labels | grep -E '^1着 [1-6]$' | cut -d' ' -f2)
    if [ "$winner" = "$horse" ]; then
        points=$((points - stake + stake * odds))
        check "$(close_box "won race $race")" "おめでとーございますっ！" "the box for a win"
    else
        points=$((points - stake))
        check "$(close_box "lost race $race")" "はずれー(T_T)" "the box for a loss"
    fi
    echo "race $race: $stake on $horse at $odds, won by $winner"
    check "$(balance)" "のこり $points point" "the balance after race $race"
    [ "$race" = 8 ] && break
    wait_for_main_active
    read_focus "race $race settled"
    tab_to "つぎのれーすへ"
    key Return
done

check "$(close_box "end of the game")" "全レースしゅーりょーしましたっおつかれさまでしたー" "the first final box"
check "$(close_box "the score")" "さいしゅうけっか　${points}ぽいんとでした。" "the box with the final score"
check "$(close_box "farewell")" "またあそんでねっ。　ばいばーい。" "the last box"
wait_for_end "the last box"
echo "$presses keys pressed in the main window"
checks_done
