#!/bin/bash
# potetoko.exe follows the Windows user's language for programs: on a Japanese Windows the
# design's Japanese, on an English one English, with no LANGUAGE given. Wine takes the user's
# language from its locale; the words are read back through the Windows API (window_texts.exe),
# since xdotool cannot read the titles Wine writes for a locale this machine has not generated.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/user_language.sh wine_run.sh prefix potetoko.exe window_texts.exe
set -uo pipefail
source "$(dirname "$0")/../checks.sh"
wine_run=$1
prefix=$2
program=$3
texts=$4

# The buttons of the main window once it is up, as Windows reads them, in a prefix of its own
# for the locale.
buttons_in() {
    local locale=$1 game listed="" own=$prefix-${1%%.*}
    POTETOKO_WINE_LOCALE=$locale POTETOKO_WINE_LANGUAGE= "$wine_run" "$own" "$program" &
    game=$!
    for _ in $(seq 1 150); do
        listed=$(POTETOKO_WINE_LOCALE=$locale "$wine_run" "$own" "$texts" 2>/dev/null |
            tr -d '\r' | grep '^  Button ')
        grep -q 'Button "6"' <<<"$listed" && break
        kill -0 "$game" 2>/dev/null || break
        sleep 0.2
    done
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    echo "$listed"
}

japanese=$(buttons_in ja_JP.UTF-8)
contains "$japanese" 'Button "れーすすたーと！"' "on a Japanese Windows the start button is the design's"
contains "$japanese" 'Button "BETやり直し"' "on a Japanese Windows the redo button is the design's"
english=$(buttons_in C.UTF-8)
contains "$english" "Button \"Let's raaace!\"" "on an English Windows the start button is English"
contains "$english" 'Button "Redo BET"' "on an English Windows the redo button is English"
checks_done
