#!/bin/bash
# What the game announces raises a live-region event, and a reader that takes the event reads
# the text from the object it names: the balance and the race number as the window opens, the
# balance and the stake after a stake, each finish once and in order, the new race number after
# つぎのれーすへ. The slots emptied for the next race say nothing, and labels that are not live,
# the odds and the marks, raise none. Run on a desktop of its own
# (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/live.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"

heard=$scratch/heard.txt
set_display 96 off
# Listening before the program starts, to hear the window open.
"$wine_run" "$prefix" "$probe" live 90000 | sed -u 's/\r$//' >"$heard" &
listener=$!
for _ in $(seq 1 300); do
    grep -q '^listening' "$heard" && break
    sleep 0.1
done
grep -q '^listening' "$heard" || fatal "the probe's hook did not start"
start_game 20261220

progress "a race, listened to"
stake_and_start
close_race_boxes
wait_for_main_active
xdotool mousemove $((origin_x + 4927 / 15)) $((origin_y + 2287 / 15)) click 1
xdotool mousemove 1020 760
sleep 1
stop_game
wait "$listener"
echo "heard:"
sed 's/^/  /' "$heard"

events=$(grep '^live ' "$heard" | sed -E 's/^live "?//; s/"$//')
check "$(grep -c '^live ?$' "$heard")" 0 "events whose object could not be read"
check "$(head -n 2 <<<"$events" | paste -sd '|')" "のこり 30 point|第 1 れーす" "the events as the window opens"
before_finish=$(sed '/着 /q' <<<"$events")
check "$(grep -cx 'のこり 29 point' <<<"$before_finish")" 1 "events for the balance of 29 after the stake"
check "$(grep -cx '1番の賭け 1' <<<"$before_finish")" 1 "events for the stake of 1 on horse 1"
finishes=$(grep -E '^[1-6]着 [1-6]$' <<<"$events")
check "$(cut -c1 <<<"$finishes" | tr -d '\n')" 123456 "the places of the finish events, in order"
check "$(awk '{ print $2 }' <<<"$finishes" | sort -u | wc -l)" 6 "the horses of the six finishes, each once"
after_race=$(sed -n '/^6着 /,$p' <<<"$events")
check "$(grep -cE '^[1-6]着$' <<<"$events")" 0 "events for the slots emptied for the next race"
check "$(grep -cx '第 2 れーす' <<<"$after_race")" 1 "events for the race number after つぎのれーすへ"
check "$(grep -cE 'オッズ|予想' <<<"$events")" 0 "events for labels that are not live"
checks_done
