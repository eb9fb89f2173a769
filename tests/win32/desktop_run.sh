#!/bin/bash
# Runs a command on an X server of its own with openbox managing the windows, so focus and the
# close box behave as on a desktop. Xvfb picks a free display number, so parallel runs never
# collide.
# Usage: tests/win32/desktop_run.sh command [arguments...]
set -euo pipefail

scratch=$(mktemp -d)
xvfb=""
wm=""
stop() {
    for pid in $wm $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/log" &
xvfb=$!
if ! read -r -t 20 display <"$scratch/display"; then
    echo "Xvfb did not report a display:" >&2
    cat "$scratch/log" >&2
    exit 1
fi
export DISPLAY=":$display"
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
