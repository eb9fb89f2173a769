#!/bin/bash
# The GDI and USER objects the program holds are the same after a whole race as before it, and
# do not grow across three races: a leak, or an object made on every tick and not deleted,
# shows here. GetGuiResources answers 0 under Wine, so the objects are also counted as Wine
# keeps them: the live entries of the process's GDI handle table, and its windows. The first
# race goes before the count, as Wine keeps a few objects for good at the first message box of
# a process (seen: 28 in a program that only shows boxes, none at the later ones).
# Run on a desktop of its own (desktop_run.sh).
# Usage: tests/win32/resources.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe
set -uo pipefail

wine_run=$1
prefix=$2
program=$3
probe=$4
source "$(dirname "$0")/lib.sh"

title="ぽてとこ"
game=""
finish() {
    if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null
    fi
}
trap finish EXIT

probe() {
    "$wine_run" "$prefix" "$probe" "$@" | tr -d '\r'
}
# GetGuiResources' two counts, the live GDI handles and the windows.
counts() {
    probe resources | sed -E 's/^resources (gdi [0-9]+ user [0-9]+ table [0-9]+ windows [0-9]+).*/\1/'
}
click_twips() {
    xdotool mousemove $((origin_x + $1 / 15)) $((origin_y + $2 / 15)) click 1
    xdotool mousemove 1020 760
}
# A point on horse 1, the start, the race to its end and its two boxes closed.
race() {
    click_twips 3427 307
    sleep 0.3
    click_twips 4927 1807
    sleep 3
    echo "race $1 under way: $(probe resources 1000)"
    for box in "all home" result; do
        window=$(wait_for_window "$title" 60) || fail "no $box box came in race $1"
        press "$window" Return
        wait_until_gone "$window" || fail "the $box box of race $1 stayed open"
    done
    sleep 1
}
next_race() {
    wait_for_main_active
    click_twips 4927 2287
    sleep 1
}

set_display 96 off
probe >/dev/null 2>&1
"$wine_run" "$prefix" "$program" 20261220 &
game=$!
main=""
main=$(wait_for_window "$title" 60) || fail "no main window came"
sleep 1
read -r _ origin_x origin_y _ <<<"$(probe | grep '^client ')"
race 1
next_race

first=$(counts)
echo "before race 2: $first ($(probe resources | grep -o 'types.*'))"
for race in 2 3 4; do
    before=$(counts)
    race "$race"
    after=$(counts)
    check "$after" "$before" "the objects after race $race, against before it"
    [ "$after" = "$before" ] || probe resources
    next_race
done
check "$(counts)" "$first" "the objects after three races, against before them"
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
game=""
all_passed
