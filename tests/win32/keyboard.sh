#!/bin/bash
# A whole game of eight races on potetoko.exe played with the keyboard alone: stakes with Tab
# and Space, a stake taken back with BETやり直し in every other race, the start with Enter, the
# boxes closed with Enter, the next race with Enter, the final boxes, and the program ends.
# After every key the focus, as a screen reader reads it from the main window, is on a control
# that can take it; after every race the balance on the board is what the stake, the odds and
# the winner on the board make it. That is the part "game"; the part "marks" checks that focus
# marks show once a key has been pressed, as on a Windows that hides them until then. Both start
# with the focus on the first runner. With "en" the game is played on an English Windows (the
# user's language for programs), every text in English. Run on a desktop of its own
# (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/keyboard.sh wine_run.sh prefix potetoko.exe window_probe.exe marks|game [en]
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"
part=$5
# What the game says, as a reader reads the board and as the boxes show it.
if [ "${6:-ja}" = en ]; then
    export POTETOKO_WINE_LOCALE=C.UTF-8 POTETOKO_WINE_LANGUAGE=
    race_text() { echo "race $1 of 8"; }
    balance_text() { echo "balance $1 points"; }
    odds_name() { echo "odds of horse $1"; }
    horse_name() { echo "horse $1"; }
    first_slot="1st place"
    redo="Redo BET"
    start="Let's raaace!"
    next="On to the next!"
    all_home="Aaand... every horse is home!"
    win="Congratulaaations!"
    miss="No luuuck (T_T)"
    all_over="That's aaall the races!Thanks for playing, champ!"
    score_text() { echo "Final score: $1 pts!"; }
    goodbye="Come play again! Bye-byeee!"
else
    race_text() { echo "第 $1 れーす"; }
    balance_text() { echo "のこり $1 point"; }
    odds_name() { echo "${1}番のオッズ"; }
    horse_name() { echo "${1}番の馬"; }
    first_slot="1着"
    redo="BETやり直し"
    start="れーすすたーと！"
    next="つぎのれーすへ"
    all_home="はい　全馬ごーるいたしました"
    win="おめでとーございますっ！"
    miss="はずれー(T_T)"
    all_over="全レースしゅーりょーしましたっおつかれさまでしたー"
    score_text() { echo "さいしゅうけっか　${1}ぽいんとでした。"; }
    goodbye="またあそんでねっ。　ばいばーい。"
fi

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
check "$focused" "$(horse_name 1)" "the focus at start"
if [ "$part" = marks ]; then
    check "$(marked 1)" 0 "the pixels of the focus mark on runner 1 before any key"
    key Tab
    check "$focused" "$(horse_name 2)" "the focus after one Tab"
    check "$(($(marked 2) > 20))" 1 "the focus mark showing on runner 2 after a Tab"
    checks_done
fi

points=30
for race in 1 2 3 4 5 6 7 8; do
    progress "race $race of 8"
    horse=$(((race - 1) % 6 + 1))
    stake=$((1 + race % 3))
    check "$(caption_of 6360 1080 375 375)" "$(race_text "$race")" "the race number"
    check "$(balance)" "$(balance_text "$points")" "the balance before race $race"
    odds=$(probe labels | grep -E "^$(odds_name "$horse") " | sed 's/.* //')
    tab_to "$horse"
    for _ in $(seq 1 "$stake"); do key space; done
    if [ $((race % 2)) = 0 ]; then
        check "$(balance)" "$(balance_text $((points - stake)))" "the balance with a stake of $stake on $horse"
        tab_to "$redo"
        key space
        check "$(balance)" "$(balance_text "$points")" "the balance after $redo"
        tab_to "$horse"
        for _ in $(seq 1 "$stake"); do key space; done
    fi
    check "$(balance)" "$(balance_text $((points - stake)))" "the balance with $stake on horse $horse at odds $odds"
    tab_to "$start"
    key Return
    check "$(close_box "all home in race $race")" "$all_home" "race $race's first box"
    winner=$(probe labels | grep -E "^$first_slot [1-6]\$" | sed 's/.* //')
    if [ "$winner" = "$horse" ]; then
        points=$((points - stake + stake * odds))
        check "$(close_box "won race $race")" "$win" "the box for a win"
    else
        points=$((points - stake))
        check "$(close_box "lost race $race")" "$miss" "the box for a loss"
    fi
    echo "race $race: $stake on $horse at $odds, won by $winner"
    check "$(balance)" "$(balance_text "$points")" "the balance after race $race"
    [ "$race" = 8 ] && break
    wait_for_main_active
    read_focus "race $race settled"
    tab_to "$next"
    key Return
done

check "$(close_box "end of the game")" "$all_over" "the first final box"
check "$(close_box "the score")" "$(score_text "$points")" "the box with the final score"
check "$(close_box "farewell")" "$goodbye" "the last box"
wait_for_end "the last box"
echo "$presses keys pressed in the main window"
checks_done
