#!/bin/bash
# scripts/deps.sh as a newcomer meets it, without installing anything: silent on this machine,
# where the tests' packages are all there; and, with apt-get, apt-cache, dpkg-query, id and sudo
# stubbed on a PATH of their own, its plan, phases and end, its log, and the one sentence a user
# without root and without sudo gets.
# Usage: tests/setup/check_deps.sh scripts/deps.sh
set -uo pipefail

deps=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/../checks.sh"

# Stubs that write down how they were called and stand in for what they would print, with
# nothing but bash's own commands.
stubs=$scratch/stubs
mkdir -p "$stubs"
stub() {
    printf '#!/bin/bash\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
calls=$scratch/calls
stub apt-get 'echo "apt-get $*" >>"$CALLS"
case " $* " in
*" -s "*)
    if [ -e "$STATE/no-lists" ] && [ ! -e "$STATE/updated" ]; then
        echo "E: Unable to locate package $5" >&2
        exit 100
    fi
    for package in "${@:5}"; do echo "Inst $package (1.0 Debian:12 [amd64])"; done
    echo "Inst libneeded (1.0 Debian:12 [amd64])" ;;
*" --print-uris "*)
    for package in "${@:5}" libneeded; do
        echo "'"'"'http://deb.debian.org/$package.deb'"'"' $package.deb 1500000 MD5Sum:0"
    done ;;
*" update "*)
    : >"$STATE/updated"
    echo "Hit:1 http://deb.debian.org/debian bookworm InRelease" ;;
*" install "*)
    [ -e "$STATE/install-fails" ] && { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; }
    # Status lines on the descriptor asked for, as apt writes them.
    [[ " $* " == *" APT::Status-Fd=3 "* ]] && status=3 || status=1
    echo "dlstatus:1:0:Retrieving file 1 of 2" >&$status
    echo "Get:1 http://deb.debian.org/debian bookworm/main amd64 libneeded amd64 1.0 [1500 kB]"
    echo "dlstatus:2:50:Retrieving file 2 of 2" >&$status
    echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
    echo "pmstatus:libneeded:20:Installing libneeded" >&$status
    echo "Selecting previously unselected package libneeded."
    echo "Regenerating fonts cache... done."
    echo "pmstatus:libneeded:80:Configuring libneeded" >&$status ;;
esac'
stub apt-cache 'for package in "${@:3}"; do echo "Package: $package"; echo "Installed-Size: 2000"; done'
stub dpkg-query 'mapfile -t installed <"$STATE/installed"
for package in "${@:3}"; do
    if [[ " ${installed[*]} " == *" $package "* ]]; then echo "$package install ok installed"
    else echo "dpkg-query: no packages found matching $package" >&2; fi
done'
stub id '[ "$1" = -u ] && echo "$FAKE_UID"'
# The few real tools deps.sh uses besides bash's own; nothing else is on the stubs' PATH.
for tool in awk env mktemp sh tail; do
    ln -s "$(command -v "$tool")" "$stubs/$tool"
done

# Runs deps.sh with the stubs: uid, packages installed (one a line), what goes wrong
# (no-lists, install-fails or none), options; leaves its output in $out and $err, and its exit
# code in $code.
run() {
    local uid=$1 installed=$2 trouble=$3
    shift 3
    rm -rf "$scratch/state" "$calls"
    mkdir -p "$scratch/state" "$scratch/tmp"
    printf '%s' "$installed" >"$scratch/state/installed"
    [ "$trouble" = none ] || touch "$scratch/state/$trouble"
    : >"$calls"
    out=$(PATH=$stubs CALLS=$calls STATE=$scratch/state FAKE_UID=$uid TMPDIR=$scratch/tmp \
        "$deps" "$@" 2>"$scratch/err")
    code=$?
    err=$(<"$scratch/err")
}

build="cmake g++ make pkgconf qt6-base-dev libxcb1-dev libxkbcommon-dev gettext"
all_but_font=$(printf '%s\n' $build)

# On this machine every package of the tests is installed: nothing to say, nothing to run.
mkdir -p "$scratch/guard"
cat >"$scratch/guard/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$calls"
exit 1
EOF
cp "$scratch/guard/apt-get" "$scratch/guard/sudo"
chmod +x "$scratch/guard/apt-get" "$scratch/guard/sudo"
for options in "" "--tests"; do
    : >"$calls"
    # shellcheck disable=SC2086
    out=$(PATH=$scratch/guard:$PATH "$deps" $options 2>&1)
    code=$?
    check "$code:$out" "0:" "deps.sh $options where everything is installed: exit code and output"
    check "$(<"$calls")" "" "deps.sh $options where everything is installed: apt-get and sudo calls"
done

echo "--- root, the font missing"
run 0 "$all_but_font" none
echo "$out"
check "$code" 0 "the exit code"
lines=()
mapfile -t lines <<<"$out"
matches "${lines[0]}" "^deps\.sh: installing fonts-ipafont-gothic \(2 packages with what they need\): 3\.0 MB to download, 4\.1 MB on disk; apt's log: (.*\.log)$" "the plan line first"
log=${BASH_REMATCH[1]:-}
matches "${lines[-1]}" '^deps\.sh: done in [0-9]+ s$' "the done line last"
check "${#lines[@]}" 5 "the lines printed: plan, update, download, unpack, done"
check "$(grep -c '^deps\.sh: ' <<<"$out")" "${#lines[@]}" "the lines that are deps.sh's own"
check "$err" "" "what went to stderr"
[ -f "$log" ] && ok "the log is there" || fail "no log at \"$log\""
for line in "Selecting previously unselected package libneeded." "debconf: delaying package" \
    "Regenerating fonts cache... done." "Hit:1 http://deb.debian.org"; do
    grep -qF "$line" "$log" 2>/dev/null && ok "the log keeps \"$line\"" || fail "the log lacks \"$line\""
done
matches "$(grep ' install -y' "$calls")" ' fonts-ipafont-gothic$' "apt-get install given only what is missing"

echo "--- root, no package lists yet"
run 0 "$all_but_font" no-lists
echo "$out"
mapfile -t lines <<<"$out"
check "${lines[0]}" "deps.sh: updating the package lists" "the update first, where the lists lack the packages"
matches "${lines[1]}" "^deps\.sh: installing fonts-ipafont-gothic \(2 packages.*apt's log: (.*\.log)$" "the plan line next"
log=${BASH_REMATCH[1]:-}
[ -f "$log" ] && ! grep -q '^E: ' "$log" && ok "the log has no error from the look before the update" ||
    fail "the log \"$log\" is missing or has errors: $(grep '^E: ' "$log" 2>/dev/null)"

echo "--- a user without root and without sudo"
run 1000 "$all_but_font" none --tests
echo "$err"
[ "$code" -ne 0 ] && ok "the exit code $code" || fail "exit code 0 without root"
check "$out" "" "what went to stdout"
check "$(wc -l <<<"$err")" 1 "the lines of the message"
matches "$err" "^deps\.sh: 36 packages are missing and installing them needs root, but there is no sudo here; run as root: apt-get update && apt-get install --no-install-recommends fonts-ipafont-gothic xvfb .* bc orca speech-dispatcher speech-dispatcher-espeak-ng procps git devscripts qt6-wayland sway weston mutter wtype grim wayland-utils$" "the one sentence"
check "$(<"$calls")" "" "apt-get calls"

echo "--- a user with sudo"
stub sudo 'echo "sudo $*" >>"$CALLS"; exec "$@"' 
run 1000 "$all_but_font" none
check "$code" 0 "the exit code"
matches "$(grep '^sudo ' "$calls" | tr '\n' '|')" '^sudo env DEBIAN_FRONTEND=noninteractive apt-get update .*\|sudo sh -c .* env DEBIAN_FRONTEND=noninteractive apt-get install .* fonts-ipafont-gothic\|$' "the update and the install through sudo"
rm "$stubs/sudo"

echo "--- apt-get install fails"
run 0 "$all_but_font" install-fails
echo "$out"
echo "$err"
[ "$code" -ne 0 ] && ok "the exit code $code" || fail "exit code 0 though apt-get failed"
matches "$err" "deps\.sh: apt-get install failed; the end of its log, .*\.log:" "the failure names the log"
grep -q "^deps.sh: done" <<<"$out" && fail "a done line after a failure" || ok "no done line"

checks_done
