#!/bin/bash
# Runs a command on an X server of its own (tests/xvfb_run.sh) with openbox managing the
# windows, so focus and the close box behave as on a desktop.
# Usage: tests/win32/desktop_run.sh command [arguments...]
set -euo pipefail

if [ "${1:-}" != --on-display ]; then
    exec "$(dirname "$0")/../xvfb_run.sh" "$0" --on-display "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
