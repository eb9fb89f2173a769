#!/bin/bash
# The version dialog opened and closed 500 times, by its close box, Esc, Enter and OK in turn:
# the program then holds as many GDI objects and windows as before. Counted as resources.sh
# counts them; the first times each way go before the count, for what Wine keeps for good.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/dialog_resources.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"

counts() {
    probe resources | sed -E 's/^resources (gdi [0-9]+ user [0-9]+ table [0-9]+ windows [0-9]+).*/\1/'
}

set_display 96 off
start_game 20261220
probe about 4 || fatal "the version dialog did not open and close"
before=$(counts)
echo "before: $before ($(probe resources | grep -o 'types.*'))"
started=$(now)
progress "the version dialog, 500 times"
probe about 500 || fatal "the version dialog did not open and close 500 times"
after=$(counts)
echo "after 500 times in $(since "$started") s: $after ($(probe resources | grep -o 'types.*'))"
check "$after" "$before" "the objects after the version dialog opened and closed 500 times"
stop_game
checks_done
