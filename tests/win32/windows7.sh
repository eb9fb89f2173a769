#!/bin/bash
# potetoko.exe in a prefix that reports Windows 7 SP1: it starts, shows its board at the
# design's size with the runners drawn in place, runs a race to its boxes and quits from the
# menu. (Wine exports every newer function whatever version it reports; the imports test reads
# the program itself for those.) The prefix reports Windows 10 again afterwards.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/windows7.sh wine_run.sh prefix potetoko.exe window_probe.exe assets-dir
set -uo pipefail

assets=$5
source "$(dirname "$0")/lib.sh" "$@"

report_as() {
    "$wine_run" "$prefix" winecfg /v "$1" >/dev/null 2>&1
    restart_server
}
restore() {
    report_as win10
}

set_display 96 off
report_as win7
check "$(probe version)" "windows 6.1 build 7601" "the version the prefix reports"
start_game
check "${width}x$height" "541x564" "the client area"
screenshot
for k in 1 2 3 4 5 6; do
    check "$(differing 32 $(((2880 + 840 * (k - 1)) / 15)) 58 41 "$assets/horse${k}_a.bmp")" 0 \
        "the pixels of runner $k differing from its frame"
done

# A stake, so that a result box follows the all-home box.
progress "a race"
stake_and_start
close_race_boxes
screenshot
check "$(pixel $((960 / 15 + 3)) $((8040 / 15 + 3)))" "$(pixel 3 $((3000 / 15 + 3 + 840 * ($(probe labels | grep -E '^1着 [1-6]$' | cut -d' ' -f2) - 1) / 15)))" \
    "the first slot's colour, that of the winner's lane tag"

wait_for_main_active
read_menu_entries
read -r x y <<<"$(menu_entry 2)"
xdotool mousemove "$x" "$y" click 1
wait_for_end しゅーりょー
checks_done
