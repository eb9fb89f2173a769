# Helpers for the tests that play potetoko.exe under Wine through the X server. Each test sources
# this file with its arguments, of which the first four are the same for all:
#   wine_run.sh prefix program.exe window_probe.exe
# It finds here $game (the program's process once started), $main (its main window), $shot (the
# last screenshot) and, once read, $origin_x and $origin_y (the client area's top-left corner on
# the screen), $width, $height and $bar_height (the menu bar's).
wine_run=$1
prefix=$2
program=$3
probe=$4
title="ぽてとこ"
about_title="ぽてとこのﾊﾞｰｼﾞｮﾝ情報"
scratch=$(mktemp -d)
shot=$scratch/screen.png
game=""
main=""

# The checks every shell test shares: fail counts a failure and goes on, fatal ends the test.
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
now() {
    date +%s.%N
}
since() {
    echo "$(now) - $1" | bc | xargs printf '%.1f'
}

# Visible windows of that exact title, oldest first.
windows_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sort -n
}
# A window of that title other than the main one, within the time limit in seconds.
wait_for_window() {
    local name=$1 limit=$2 start
    start=$(now)
    while [ "$(echo "$(now) - $start < $limit" | bc)" = 1 ]; do
        for window in $(windows_named "$name"); do
            if [ "$window" != "${main:-}" ]; then
                echo "$window"
                return 0
            fi
        done
        kill -0 "$game" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
# Gone from the screen, and a moment more for Wine to hand the activation on: a click in
# between may land while no window is active and be lost.
wait_until_gone() {
    for _ in $(seq 1 200); do
        if ! windows_named ".*" | grep -qx "$1"; then
            sleep 0.3
            return 0
        fi
        sleep 0.05
    done
    return 1
}
# A key typed into the window: focus first, then the key without --window, which would leave it
# held down if the window closes on it.
press() {
    # Mapped is not yet active: Wine may still be activating it, and a key that closes it then
    # leaves the next click on the main window to activate it.
    sleep 0.3
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
}
# Once a box or dialog has gone, the window manager hands the focus back to the main window;
# a click before that may only activate it.
wait_for_main_active() {
    for _ in $(seq 1 40); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && return 0
        sleep 0.05
    done
    echo "note: the main window was not active after 2 s"
}

screenshot() {
    import -window root "$shot"
}
# The colour at a screen point of the last screenshot, as #RRGGBB.
screen_pixel() {
    convert "$shot" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
        tail -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr 'a-f' 'A-F'
}
# The colour at a client point of the last screenshot.
pixel() {
    screen_pixel $((origin_x + $1)) $((origin_y + $2))
}

# The menu bar's entries in the last screenshot, in $entries, a line of client x from and to
# each: the runs of text along the bar ($bar_height high), split where ten columns are blank.
# Dark text on a light bar, or light text on a dark one.
read_menu_entries() {
    local bar=(-crop "${width}x$((bar_height - 4))+$origin_x+$((origin_y - bar_height + 2))" +repage
        -colorspace gray -threshold 50%) ink=(-negate)
    [ "$(convert "$shot" "${bar[@]}" -format '%[fx:mean < 0.5]' info:)" = 1 ] && ink=()
    entries=$(convert "$shot" "${bar[@]}" "${ink[@]}" -scale "${width}x1!" -depth 8 txt:- |
        awk -F, 'NR > 1 && $0 !~ /#000000/ { x = $1 + 0
            if (start == "" || x - last > 10) { if (start != "") print start, last; start = x }
            last = x }
            END { if (start != "") print start, last }')
}
# The screen point in the middle of entry n of $entries.
menu_entry() {
    echo "$((origin_x + $(sed -n "${1}p" <<<"$entries" | awk '{ print int(($1 + $2) / 2) }'))) $((origin_y - bar_height / 2))"
}

# How many pixels of a client rectangle of the last screenshot differ from a picture file.
differing() {
    local x=$1 y=$2 w=$3 h=$4 expected=$5 seen
    seen=$(mktemp --suffix=.png)
    convert "$shot" -crop "${w}x$h+$((origin_x + x))+$((origin_y + y))" +repage "$seen"
    compare -metric AE "$expected" "$seen" null: 2>&1
    rm -f "$seen"
}

# The prefix's wineserver ended and waited for, so that settings written to its registry take
# effect with the next program, which starts a server of its own on this test's X server.
restart_server() {
    WINEPREFIX=$(realpath -m "$prefix") /usr/lib/wine/wineserver -k 2>/dev/null || true
    WINEPREFIX=$(realpath -m "$prefix") /usr/lib/wine/wineserver -w 2>/dev/null || true
}
# Dots per inch, and whether Windows always shows focus marks ("on", Wine's default) or only
# once a key has been pressed ("off", Windows' default), for the programs started after it.
set_display() {
    local mask first
    mask=$("$wine_run" "$prefix" reg query 'HKCU\Control Panel\Desktop' /v UserPreferencesMask \
        2>"$scratch/reg.err" | tr -d '\r' | awk '/UserPreferencesMask/ { print $3 }')
    [ -n "$mask" ] || fatal "the prefix has no UserPreferencesMask; reg query said: $(tr -d '\r' <"$scratch/reg.err")"
    first=$((16#${mask:0:2}))
    if [ "$2" = on ]; then first=$((first | 0x20)); else first=$((first & ~0x20)); fi
    "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v UserPreferencesMask /t REG_BINARY \
        /d "$(printf '%02X' "$first")${mask:2}" /f >/dev/null 2>&1 || fatal "could not set the keyboard cues"
    "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null 2>&1 || fatal "could not set LogPixels $1"
    restart_server
}

stop_game() {
    if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null
    fi
    game=""
}
# What a test puts back as it ends, once the program has stopped: nothing unless it says.
restore() {
    :
}
end_test() {
    stop_probe_server
    stop_game
    restore
    rm -rf "$scratch"
}
trap end_test EXIT

# The probe as a server (window_probe serve) while the program runs, started by start_game: one
# Wine process for all the questions a test asks, where starting one for each costs about half
# a second; a server that has gone (a wineserver ended for new settings) leaves the one-shot way.
probe_server=""
start_probe_server() {
    stop_probe_server
    coproc PROBE_SERVER { exec "$wine_run" "$prefix" "$probe" serve 2>/dev/null; }
    probe_server=$PROBE_SERVER_PID
}
stop_probe_server() {
    [ -n "$probe_server" ] || return 0
    local input=${PROBE_SERVER[1]:-}
    # Its input closed, it ends; a program started since may hold that input too. A server
    # that has ended already had its descriptors closed by bash.
    [ -z "$input" ] || [ ! -e "/proc/self/fd/$input" ] || exec {input}>&-
    for _ in $(seq 1 20); do
        kill -0 "$probe_server" 2>/dev/null || break
        sleep 0.1
    done
    kill "$probe_server" 2>/dev/null
    wait "$probe_server" 2>/dev/null
    probe_server=""
}
ask_probe_server() {
    local line status input=${PROBE_SERVER[1]:-} output=${PROBE_SERVER[0]:-}
    [ -n "$probe_server" ] && [ -n "$input" ] && kill -0 "$probe_server" 2>/dev/null || return 255
    # A server that has just ended has its input closed: no answer, and nothing to say of it.
    { echo "$*" >&"$input"; } 2>/dev/null || return 255
    # Five minutes for each line: a command may take minutes (the version dialog 500 times).
    while IFS= read -r -t 300 -u "$output" line || { status=$? && false; }; do
        line=${line%$'\r'}
        if [[ "$line" =~ ^end\ ([0-9]+)$ ]]; then
            return "${BASH_REMATCH[1]}"
        fi
        printf '%s\n' "$line"
    done
    [ "$status" -le 128 ] || echo "note: window_probe $* gave no line within 300 s" >&2
    return 255
}
# The probe's answer. In a run of every test at once the probe has once given no answer at all;
# a silent failure is asked once more, and said, so a look that failed is not taken for a fault
# of the program, while every answer the probe does give is taken as given.
probe() {
    local answer status
    answer=$(ask_probe_server "$@")
    status=$?
    if [ "$status" = 255 ] && [ -z "$answer" ]; then
        [ -z "$probe_server" ] || echo "note: window_probe $* asked without the server, which has gone" >&2
        answer=$("$wine_run" "$prefix" "$probe" "$@" | tr -d '\r')
        status=$?
    fi
    if [ -z "$answer" ] && [ "$status" != 0 ]; then
        echo "note: window_probe $* ended silently with exit $status; asked again" >&2
        answer=$("$wine_run" "$prefix" "$probe" "$@" | tr -d '\r')
        status=$?
    fi
    [ -z "$answer" ] || printf '%s\n' "$answer"
    return "$status"
}
read_layout() {
    layout=$(probe)
    read -r _ origin_x origin_y width height <<<"$(grep '^client ' <<<"$layout")"
    read -r _ bar_height <<<"$(grep '^menubar ' <<<"$layout")"
}
# What a screen reader reads, through the Windows API, of the label whose box is given in twips,
# at 96 dpi.
caption_of() {
    probe text $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15))
}
# A point on horse 1 and the start button clicked at 96 dpi, the pointer then out of the way.
stake_and_start() {
    xdotool mousemove $((origin_x + 3427 / 15)) $((origin_y + 307 / 15)) click 1
    sleep 0.3
    xdotool mousemove $((origin_x + 4927 / 15)) $((origin_y + 1807 / 15)) click 1
    xdotool mousemove 1020 760
}
# The all-home box and the result box of a race with a stake, each closed with Enter.
close_race_boxes() {
    local box window
    for box in "all home" result; do
        window=$(wait_for_window "$title" 60) || fatal "no $box box came"
        press "$window" Return
        wait_until_gone "$window" || fatal "the $box box stayed open"
    done
}
# Starts the program with the arguments and waits for its main window.
start_game() {
    # The first Wine run of a build makes the prefix, which other tests may be waiting for too:
    # let that not count against the program's start.
    probe >/dev/null 2>&1
    "$wine_run" "$prefix" "$program" "$@" &
    game=$!
    start_probe_server
    started=$(now)
    # The X server may give the new window the number the last program's had.
    main=""
    main=$(wait_for_window "$title" 60) || fatal "no main window came"
    # The window manager may still be placing it.
    sleep 1
    read_layout
}
# The program ending by itself within 10 s, and well.
wait_for_end() {
    for _ in $(seq 1 100); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game" 2>/dev/null && fatal "the program did not end on $1"
    wait "$game"
    local code=$?
    game=""
    check "$code" 0 "the exit code"
}
