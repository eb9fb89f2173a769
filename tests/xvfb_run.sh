#!/bin/bash
# Runs a command on an X server of its own: Xvfb picks the first free display number and
# reports it, so parallel runs never collide. POTETOKO_SCREEN sets its size, 1024x768 unless set.
# Usage: tests/xvfb_run.sh command [arguments...]
set -euo pipefail

scratch=$(mktemp -d)
xvfb=""
stop() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "${POTETOKO_SCREEN:-1024x768}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/log" &
xvfb=$!
if ! read -r -t 20 display <"$scratch/display"; then
    echo "Xvfb did not report a display:" >&2
    cat "$scratch/log" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
