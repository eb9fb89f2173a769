#!/bin/bash
# Runs the screen-reader test on a session bus of its own with the accessibility bus started
# on it, as a desktop session has them. Run it on an X server (scripts/xvfb_run.sh).
# Usage: tests/qt/a11y_run.sh <potetoko> <test.py> [the test's arguments...]
set -euo pipefail
exec "$(dirname "$0")/../session_bus.sh" bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    status=0
    # Debian'"'"'s pyatspi belongs to the system python, whatever python3 comes first on the PATH.
    timeout 240 /usr/bin/python3 "$2" "$1" "${@:3}" || status=$?
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    exit "$status"
' a11y_run "$@"
