#!/bin/bash
# A machine without a graphical session: scripts/run.sh says so in two lines, with the way to
# play in a browser, before it installs or builds anything; the program itself, with no display
# or one it cannot reach, says so in one line of its own and ends with status 1, not an abort.
# Usage: tests/setup/check_no_display.sh scripts/run.sh potetoko
set -uo pipefail
run=$(realpath "$1")
program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/../checks.sh"

# What run.sh would install or build with, stubbed to write down that it was called.
mkdir "$scratch/stubs"
for tool in apt-get cmake dpkg-query sudo; do
    printf '#!/bin/sh\necho %s >>"%s"\n' "$tool" "$scratch/calls" >"$scratch/stubs/$tool"
    chmod +x "$scratch/stubs/$tool"
done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$scratch/stubs:$PATH" "$run" 2>"$scratch/err")
check "$?" 1 "run.sh's exit status without a display"
check "$out" "" "run.sh's standard output"
check "$(wc -l <"$scratch/err")" 2 "the lines run.sh prints"
contains "$(<"$scratch/err")" "there is no display here (DISPLAY and WAYLAND_DISPLAY are unset)" \
    "run.sh says what is missing"
contains "$(<"$scratch/err")" "scripts/serve_web.sh, then open the address it prints" \
    "run.sh says how to play instead"
check "$(cat "$scratch/calls" 2>/dev/null)" "" "what run.sh ran of apt-get, cmake, dpkg-query, sudo"

# A display number no X server of this machine has.
free=4711
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$program" >"$scratch/out" \
        2>"$scratch/err"
    check "$?" 1 "the program's exit status with DISPLAY=\"$display\""
    check "$(<"$scratch/out")" "" "its standard output"
    cat "$scratch/err"
    matches "$(tail -n 1 "$scratch/err")" "^potetoko: cannot open the game's window: .*; start it in a graphical session$" \
        "its last line says why it cannot start"
    # Where a display is named, Qt's own lines before it say what it tried.
    [ -n "$display" ] || check "$(wc -l <"$scratch/err")" 1 "the lines it prints with no display"
done
checks_done
