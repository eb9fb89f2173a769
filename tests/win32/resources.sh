#!/bin/bash
# The GDI and USER objects the program holds are the same after a whole race as before it, and
# do not grow across three races: a leak, or an object made on every tick and not deleted,
# shows here. GetGuiResources answers 0 under Wine, so the objects are also counted as Wine
# keeps them: the live entries of the process's GDI handle table, and its windows. The first
# race goes before the count, as Wine keeps a few objects for good at the first message box of
# a process (seen: 28 in a program that only shows boxes, none at the later ones).
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/resources.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"

# GetGuiResources' two counts, the live GDI handles and the windows.
counts() {
    probe resources | sed -E 's/^resources (gdi [0-9]+ user [0-9]+ table [0-9]+ windows [0-9]+).*/\1/'
}
# A point on horse 1, the start, the race to its end and its two boxes closed.
race() {
    stake_and_start
    sleep 3
    echo "race $1 under way: $(probe resources 1000)"
    close_race_boxes
    sleep 1
}
next_race() {
    wait_for_main_active
    xdotool mousemove $((origin_x + 4927 / 15)) $((origin_y + 2287 / 15)) click 1
    xdotool mousemove 1020 760
    sleep 1
}

set_display 96 off
start_game 20261220
race 1
next_race

first=$(counts)
echo "before race 2: $first ($(probe resources | grep -o 'types.*'))"
for race in 2 3 4; do
    progress "race $race"
    before=$(counts)
    race "$race"
    after=$(counts)
    check "$after" "$before" "the objects after race $race, against before it"
    [ "$after" = "$before" ] || probe resources
    next_race
done
check "$(counts)" "$first" "the objects after three races, against before them"
stop_game
checks_done
