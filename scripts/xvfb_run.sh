#!/bin/bash
# Runs a command on an X server of its own, for the tests, the measurements and the README's
# picture alike. Xvfb picks the first free display number and reports it, so parallel runs never
# collide; the command gets a private XDG_RUNTIME_DIR too, and the server's process id in
# POTETOKO_XVFB_PID. --wm starts openbox first, so focus and the close box behave as on a
# desktop. The screen is 1024x768 unless --screen says otherwise.
# Usage: scripts/xvfb_run.sh [--wm] [--screen WxH] command [arguments...]
set -euo pipefail

wm=no
screen=1024x768
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=yes && shift ;;
    --screen) screen=$2 && shift 2 ;;
    *) break ;;
    esac
done

scratch=$(mktemp -d)
xvfb=""
openbox=""
stop() {
    local process
    for process in $openbox $xvfb; do
        kill "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/log" &
xvfb=$!
if ! read -r -t 20 display <"$scratch/display"; then
    echo "Xvfb did not report a display:" >&2
    cat "$scratch/log" >&2
    exit 1
fi
# For scripts/test.sh's look for what the tests left: the server's files in /tmp.
[ -z "${POTETOKO_DISPLAYS:-}" ] || echo "$display" >>"$POTETOKO_DISPLAYS"
mkdir -m 700 "$scratch/runtime"
export DISPLAY=":$display" XDG_RUNTIME_DIR="$scratch/runtime" POTETOKO_XVFB_PID=$xvfb

if [ "$wm" = yes ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    openbox=$!
    # Under load openbox took more than 10 s; a command that went on without it found no
    # frame and no focus.
    for _ in $(seq 1 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "xvfb_run.sh: openbox did not start in 60 s" >&2 && exit 1; }
fi
"$@"
