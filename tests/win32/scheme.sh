#!/bin/bash
# The program under a dark high-contrast scheme written into the prefix (Windows 10's High
# Contrast Black, with Wine's theme off): every label's text, read off the screen, contrasts at
# least 3 : 1 with what it stands on, on the board, after a race and in the version dialog,
# where the scheme's own colours would put white on white and black on black. Then the
# standard scheme comes back while the program runs, and the labels, the window and the icon's
# ground are drawn in it, and again the dark one. The prefix gets its own scheme back after.
# Run on a desktop of its own (scripts/xvfb_run.sh --wm).
# Usage: tests/win32/scheme.sh wine_run.sh prefix potetoko_seeded.exe window_probe.exe
set -uo pipefail

source "$(dirname "$0")/lib.sh" "$@"

colors_key='HKCU\Control Panel\Colors'
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
contrast_key='HKCU\Control Panel\Accessibility\HighContrast'
saved='Z:'${scratch//\//\\}'\colors.reg'

reg() {
    "$wine_run" "$prefix" reg "$@" 2>/dev/null | tr -d '\r'
}
value_of() {
    reg query "$1" /v "$2" | awk -v name="$2" '$1 == name { print $3 }'
}
theme_before=$(value_of "$theme_key" ThemeActive)
flags_before=$(value_of "$contrast_key" Flags)
reg export "$colors_key" "$saved" /y >/dev/null || fatal "could not save the prefix's colours"
restore() {
    reg import "$saved" >/dev/null
    reg add "$theme_key" /v ThemeActive /t REG_SZ /d "${theme_before:-1}" /f >/dev/null
    reg add "$contrast_key" /v Flags /t REG_SZ /d "${flags_before:-126}" /f >/dev/null
    restart_server
}

# Windows 10's High Contrast Black.
dark=(Scrollbar "0 0 0" Background "0 0 0" ActiveTitle "0 0 0" InactiveTitle "0 0 0"
    Menu "0 0 0" Window "0 0 0" WindowFrame "255 255 255" MenuText "255 255 255"
    WindowText "255 255 255" TitleText "255 255 255" ActiveBorder "0 0 0" InactiveBorder "0 0 0"
    AppWorkSpace "0 0 0" Hilight "26 235 255" HilightText "0 0 0" ButtonFace "0 0 0"
    ButtonShadow "128 128 128" GrayText "63 242 63" ButtonText "255 255 255"
    InactiveTitleText "255 255 255" ButtonHilight "255 255 255" ButtonDkShadow "255 255 255"
    ButtonLight "192 192 192" InfoText "255 255 255" InfoWindow "0 0 0"
    ButtonAlternateFace "192 192 192" HotTrackingColor "255 255 0" GradientActiveTitle "0 0 0"
    GradientInactiveTitle "0 0 0" MenuHilight "26 235 255" MenuBar "0 0 0")
write_dark() {
    for ((i = 0; i < ${#dark[@]}; i += 2)); do
        reg add "$colors_key" /v "${dark[i]}" /t REG_SZ /d "${dark[i + 1]}" /f >/dev/null
    done
}
hex() {
    printf '#%02X%02X%02X' $1
}

# For each label window's box of the last screenshot, in from its edges, the colour most of it
# has (its ground) and, of the others, the one that contrasts most with it (its text's, where
# glyphs cover whole pixels), with their WCAG contrast; a failure line for a ratio below 3,
# but for the pair of colours "ground|text" given last, which the design itself puts together.
check_labels() {
    local where=$1 x0=$2 y0=$3 designed=${5:-} low=0 read=0
    while read -r x y w h text; do
        [ "$w" -gt 8 ] && [ "$h" -gt 8 ] || continue
        result=$(convert "$shot" -crop "$((w - 6))x$((h - 6))+$((x0 + x + 3))+$((y0 + y + 3))" +repage \
            -depth 8 -format %c histogram:info:- | awk '
            function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : exp(2.4 * log((c + 0.055) / 1.055)) }
            function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
            { rgb = $0; sub(/^[^(]*\(/, "", rgb); sub(/\).*/, "", rgb); gsub(/ /, "", rgb); split(rgb, c, ",")
              n++; count[n] = $1 + 0; l[n] = lum(c[1], c[2], c[3])
              name[n] = c[1] " " c[2] " " c[3]; if (count[n] > most) { most = count[n]; ground = n } }
            END { if (n < 2) { print "none"; exit }
                  best = 1
                  for (i = 1; i <= n; i++) {
                      hi = l[i] > l[ground] ? l[i] : l[ground]; lo = l[i] > l[ground] ? l[ground] : l[i]
                      ratio = (hi + 0.05) / (lo + 0.05); if (i != ground && ratio > best) { best = ratio; text = i } }
                  printf "%.2f %s|%s\n", best, name[ground], name[text] }')
        [ "$result" = none ] && continue
        read=$((read + 1))
        ratio=${result%% *}
        if [ "$(echo "$ratio < 3" | bc)" = 1 ] && [ "${result#* }" != "$designed" ]; then
            echo "FAIL: $where: \"$text\" has text contrasting $ratio : 1 with its ground (${result#* })"
            low=$((low + 1))
        fi
    done <<<"$(probe statics "$4")"
    check "$low" 0 "the labels of $where ($read with text) contrasting less than 3 : 1"
}

set_display 96 off
write_dark
reg add "$theme_key" /v ThemeActive /t REG_SZ /d 0 /f >/dev/null
reg add "$contrast_key" /v Flags /t REG_SZ /d 127 /f >/dev/null
restart_server
progress "the board under the dark scheme"
xdotool mousemove 1020 760
start_game 20261220
screenshot
cp "$shot" "$PWD/scheme-dark-board.png"
check "$(pixel 100 160)" "$(hex "0 0 0")" "the window's ground, the dark highlighted-text colour"
check_labels "the board" "$origin_x" "$origin_y" main

progress "a race under the dark scheme"
stake_and_start
close_race_boxes
sleep 0.5
screenshot
cp "$shot" "$PWD/scheme-dark-race.png"
check_labels "the board after a race" "$origin_x" "$origin_y" main

wait_for_main_active
read_menu_entries
read -r x y <<<"$(menu_entry 1)"
xdotool mousemove "$x" "$y" click 1
xdotool mousemove 1020 760
about=$(wait_for_window "$about_title" 10) || fatal "no version dialog came"
sleep 0.5
read -r _ dialog_x dialog_y _ <<<"$(probe | grep '^dialog ')"
screenshot
cp "$shot" "$PWD/scheme-dark-about.png"
check_labels "the version dialog" "$dialog_x" "$dialog_y" dialog
# The icon's corner is transparent and shows the dialog's face.
icon_corner() {
    screenshot
    screen_pixel $((dialog_x + 18)) $((dialog_y + 18))
}
check "$(icon_corner)" "$(hex "0 0 0")" "the icon's ground, the dark face"

# The prefix's own scheme, while the program runs, then the dark one again.
progress "the scheme changed while the program runs"
reg import "$saved" >/dev/null
light_face=$(hex "$(reg query "$colors_key" /v ButtonFace | awk '$1 == "ButtonFace" { print $3, $4, $5 }')")
light_ground=$(hex "$(reg query "$colors_key" /v HilightText | awk '$1 == "HilightText" { print $3, $4, $5 }')")
check "$(probe scheme)" "scheme taken" "the program taking the standard scheme"
sleep 1
check "$(icon_corner)" "$light_face" "the icon's ground after the change"
cp "$shot" "$PWD/scheme-changed.png"
check "$(pixel 100 160)" "$light_ground" "the window's ground after the change"
# Left of the balance, which stands at the right of its label.
check "$(pixel $((3840 / 15 + 3)) $((1080 / 15 + 3)))" "$light_face" "the balance label's ground after the change"
# Lane tag 4, and horse 4's slot, are black on blue in the standard scheme: 2.4 : 1 by design.
check_labels "the board after the change" "$origin_x" "$origin_y" main "0 0 255|0 0 0"
write_dark
check "$(probe scheme)" "scheme taken" "the program taking the dark scheme again"
sleep 1
check "$(icon_corner)" "$(hex "0 0 0")" "the icon's ground after changing back"
check "$(pixel $((3840 / 15 + 3)) $((1080 / 15 + 3)))" "$(hex "0 0 0")" "the balance label's ground after changing back"
check_labels "the board after changing back" "$origin_x" "$origin_y" main
press "$about" Escape
wait_until_gone "$about" || fatal "Escape left the version dialog open"

stop_game
checks_done
