#!/bin/bash
# The installer as a player sees it, page by page, on a system in Japanese or in English: each
# page's words read back through the Windows API, Enter on each, and the game started from the
# last page. In Japanese it installs for the signed-in user, started without elevation; in
# English for all users, started elevated with /AllUsers. Either way the game is started by
# Explorer, not by the installer. Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/installer_pages.sh wine_run.sh prefix build-dir unelevated_run.exe
#        token_probe.exe window_texts.exe ja|en
set -uo pipefail

probe=$6
language=$7
case "$language" in
ja)
    export POTETOKO_WINE_LOCALE=ja_JP.UTF-8
    title="ぽてとこ セットアップ"
    welcome="ぽてとこ セットアップへようこそ"
    next="次へ(&N) >"
    agree="同意する"
    note="同意していただく必要はありません"
    mode=user
    users="自分にのみインストール"
    run="ぽてとこを起動する"
    ;;
en)
    export POTETOKO_WINE_LOCALE=C.UTF-8
    title="ぽてとこ Setup"
    welcome="Welcome to ぽてとこ Setup"
    next="&Next >"
    agree="I &Agree"
    note="There is nothing to agree to"
    mode=all
    users="Install for anyone using this computer"
    run="Start ぽてとこ"
    ;;
*)
    echo "no language $language"
    exit 2
    ;;
esac

source "$(dirname "$0")/installer.sh" "$@"

texts() {
    "$wine_run" "$prefix" "$probe" | tr -d '\r'
}
# Waits up to 30 s for a line of the windows' words containing the text; prints them all.
wait_for_text() {
    local shown
    for _ in $(seq 1 60); do
        shown=$(texts)
        if grep -qF -- "$1" <<<"$shown"; then
            echo "$shown"
            return 0
        fi
        sleep 0.5
    done
    echo "$shown"
    return 1
}
# The X window whose title begins with the installer's; xdotool's own search misses titles
# that Wine gives as compound text.
installer_window() {
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        if [[ "$(xdotool getwindowname "$window")" == "$title"* ]]; then
            echo "$window"
            return 0
        fi
    done
    return 1
}
press_enter() {
    local window
    window=$(installer_window) || { fail "no installer window to press Enter in"; return; }
    sleep 0.3
    xdotool windowfocus --sync "$window"
    xdotool key Return
}
lacks() {
    if grep -qF -- "$2" <<<"$1"; then fail "$3: \"$2\" shown"; else ok "$3"; fi
}
page() {
    local shown
    shown=$(wait_for_text "$2") || { echo "$shown"; fatal "the $1 page did not come"; }
    echo "--- the $1 page"
    echo "$shown"
    contains "$shown" "window \"$title" "the $1 page's title"
    REPLY=$shown
}

install_folder "$mode"
if [ "$mode" = user ]; then
    "$wine_run" "$prefix" "$(windows_path "$unelevated")" "$(windows_path "$installer")" &
else
    "$wine_run" "$prefix" "$installer" /AllUsers &
fi
# Which rights a running program holds, and what started it.
rights() {
    "$wine_run" "$prefix" "$token_probe" "$1" | tr -d '\r'
}

page welcome "$welcome"
installer_name=$(basename "$installer")
shown=$(rights "$installer_name")
echo "$shown"
matches "$shown" "^$installer_name pid [0-9]+ " "the installer runs"
installer_pid=$(awk '{ print $3 }' <<<"$shown")
if [ "$mode" = user ]; then
    matches "$shown" " unelevated_run\.exe token limited$" "the installer runs without elevation"
else
    matches "$shown" " token full$" "the installer runs elevated"
fi
contains "$REPLY" "\"$next\"" "the welcome page's button"
press_enter

page license "Copyright (c) 2026 the ぽてとこ developers"
contains "$REPLY" "$note" "the license page's note"
contains "$REPLY" "\"$next\"" "the license page's button"
lacks "$REPLY" "\"$agree\"" "the license page asking for agreement"
press_enter

# Wine counts even the filtered token as an administrator's, so this page comes in both modes;
# on Windows only an elevated installer shows it.
page users "$users"
contains "$REPLY" "Button [x] \"$users\"" "the users chosen"
press_enter

page folder "$folder"
press_enter

page finish "\"$run\""
contains "$REPLY" "Button [x] \"$run\"" "the box that starts the game, ticked"
press_enter

# The game, started by the installer from where it was installed.
shown=$(wait_for_text '"のこり 30 point"') && ok "the game started from the last page" ||
    fail "no game window after the last page: $shown"
[ -f "$root/bin/potetoko.exe" ] && ok "the game is installed in $folder" ||
    fail "the game is not installed in $folder"
# Started through the shell, so it does not inherit the installer's rights. Windows hands the
# program to the signed-in user's running Explorer; Wine's explorer.exe starts it itself, with
# the rights it was given, so only the unelevated case shows the token here.
shown=$(rights potetoko.exe)
echo "$shown"
read -r _ _ _ _ starter _ <<<"$shown"
[[ "$starter" =~ ^[0-9]+$ ]] && [ "$starter" != "$installer_pid" ] &&
    ok "the game started by another process than the installer ($starter, not $installer_pid)" ||
    fail "the game started by process \"$starter\", the installer being $installer_pid"
if [ "$mode" = user ]; then
    matches "$shown" " token limited$" "the game runs without elevation"
fi

checks_done
