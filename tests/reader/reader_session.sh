#!/bin/bash
# Runs a command beside a real screen reader, as a blind player's desktop has it: an X server
# with openbox of its own (scripts/xvfb_run.sh --wm), a session bus with the accessibility bus,
# speech-dispatcher speaking into the null sound device, and Orca with preferences of its own.
# The command finds Orca's debug log, line-buffered, in ORCA_LOG and its process in ORCA_PID.
# Orca runs once per user: the lock is held from before it starts until it has gone.
# Usage: tests/reader/reader_session.sh command [arguments...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
case "${1:-}" in
--on-desktop)
    shift
    exec "$here/../session_bus.sh" "$0" --in-session "$@"
    ;;
--in-session)
    shift
    ;;
*)
    lock=/tmp/potetoko-orca.lock
    exec 9>>"$lock"
    # Another run's game takes a few minutes; the wait says so every 30 s.
    source "$here/../checks.sh"
    waited=0
    until flock -w 30 9; do
        waited=$((waited + 30))
        if [ "$waited" -ge 900 ]; then
            echo "reader_session.sh: another screen-reader run held $lock for 15 minutes" >&2
            exit 1
        fi
        progress_line "waiting for the screen reader, which another run holds ($lock)"
    done
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "reader_session.sh: an Orca of this user runs already (pid $(pgrep -u "$(id -u)" -x orca | tr '\n' ' ')); it is left alone" >&2
        exit 1
    fi
    exec "$here/../../scripts/xvfb_run.sh" --wm "$0" --on-desktop "$@"
    ;;
esac

scratch=$(mktemp -d)
pids=()
# TERM, then KILL once a short wait has passed; each by its own pid and in turn, Orca first: it
# says goodbye through speech-dispatcher, and with that gone its shutdown hangs until the KILL.
stop() {
    local pid
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 80); do
            kill -0 "$pid" 2>/dev/null || break
            # A child that has ended stays a zombie until it is waited for.
            if [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ]; then break; fi
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop EXIT

# Everything the reader and the programs write stays here, out of the tester's home.
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# Orca's own words in English; what it reads of the game stays as the game writes it.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export GTK_MODULES=gail:atk-bridge NO_AT_BRIDGE=0

/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)

# Audio goes to ALSA's null device: an unset output has frozen the reader for minutes.
speechd="$scratch/speechd"
mkdir -p "$speechd/modules"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$speechd/modules/"
cat >"$speechd/speechd.conf" <<CONF
LogLevel 2
LogDir "$speechd"
DefaultVolume 100
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ja"
CONF
speech-dispatcher --run-single --communication-method unix_socket \
    --socket-path "$speechd/speechd.sock" --config-dir "$speechd" --timeout 0 \
    --pid-file "$speechd/pid" >"$speechd/stdout" 2>&1 &
pids+=($!)
export SPEECHD_ADDRESS="unix_socket:$speechd/speechd.sock"
for _ in $(seq 1 100); do
    [ -S "$speechd/speechd.sock" ] && break
    sleep 0.1
done
if [ ! -S "$speechd/speechd.sock" ]; then
    echo "reader_session.sh: speech-dispatcher made no socket within 10 s; its output:" >&2
    cat "$speechd/stdout" >&2
    exit 1
fi

prefs="$scratch/orca"
mkdir -p "$prefs"
cat >"$prefs/orca-customizations.py" <<'PY'
# The log is read while Orca writes it: a line at a time, not in blocks.
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
export ORCA_LOG="$scratch/orca.log"
orca -u "$prefs" --debug-file="$ORCA_LOG" >"$scratch/orca.out" 2>&1 &
orca=$!
pids=("$orca" "${pids[@]}")
export ORCA_PID=$orca
ready=0
for _ in $(seq 1 600); do
    if grep -q 'ORCA: Starting ATSPI registry' "$ORCA_LOG" 2>/dev/null; then
        ready=1
        break
    fi
    kill -0 "$orca" 2>/dev/null || break
    sleep 0.1
done
if [ "$ready" != 1 ]; then
    echo "reader_session.sh: Orca did not start within 60 s; its output:" >&2
    cat "$scratch/orca.out" >&2
    tail -20 "$ORCA_LOG" >&2 2>/dev/null || true
    exit 1
fi

# A game that hangs ends here in minutes, with where it stood (its last progress line).
seconds=${POTETOKO_READER_SECONDS:-360}
status=0
timeout --kill-after=20 "$seconds" "$@" || status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "reader_session.sh: FAIL: $1 ${*:2} did not end within $seconds s (exit $status);" \
        "Orca's log ends:" >&2
    tail -n 5 "$ORCA_LOG" >&2
fi
if [ -n "${POTETOKO_KEEP_ORCA_LOG:-}" ]; then
    cp "$ORCA_LOG" "$POTETOKO_KEEP_ORCA_LOG"
fi
exit "$status"
