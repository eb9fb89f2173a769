#!/bin/bash
# Installs the Debian packages that a build needs and that are missing: first one line with
# what it installs and how much it downloads, then a line per phase, then the time it took;
# apt's whole output goes to a log file it names. Says nothing when nothing is missing.
# Usage: scripts/deps.sh [--tests] [--bench] [--screenshot] [--web]
set -euo pipefail

# The game's build (scripts/run.sh): gettext's tools build the catalogues in. Qt's CMake files
# look for xkbcommon's headers, and say so when they are missing.
build_packages=(cmake g++ make pkgconf qt6-base-dev libxcb1-dev libxkbcommon-dev
    fonts-ipafont-gothic gettext)
# The tests (--tests, scripts/test.sh). The Windows leg: the cross compiler, Wine to run its
# tests, NSIS for the installer, and a desktop with a window manager to play the program on;
# lintian for the Debian package.
test_packages=(xvfb xauth binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file
    lintian xdotool valgrind doctest-dev dbus-daemon at-spi2-core python3-pyatspi
    g++-mingw-w64-x86-64-posix wine64 nsis openbox wmctrl imagemagick x11-utils bc)
# A whole game under the Orca screen reader, on the Qt program and in the browser: speech through
# speech-dispatcher's espeak-ng, on a desktop of its own with the accessibility bus.
reader_packages=(orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core dbus-daemon
    xvfb xdotool openbox x11-utils procps)
test_packages+=("${reader_packages[@]}")
# The release package built twice from copies of the tree, hardening-check for its program.
test_packages+=(git devscripts)
# The program on Wayland compositors as Debian's desktops run it, headless: its platform plugin,
# the compositors, keys typed into them, their screenshots and protocols.
test_packages+=(qt6-wayland sway weston mutter wtype grim wayland-utils)
# The measurements (--bench, scripts/bench.sh and scripts/bench_windows.sh): clicks, GNU time
# for the peak RSS, instruction counts, and xtrace for the X requests.
bench_packages=(xvfb xdotool time valgrind xtrace)
# The README's picture (--screenshot, scripts/screenshot.sh): the game on a desktop of its own.
screenshot_packages=(xvfb xauth xdotool openbox x11-utils imagemagick)
# The browser build and its tests (--web, scripts/test_web.sh, serve_web.sh, bench_web.sh):
# emscripten, node for its tools and the tests, npm for the tests' puppeteer-core, and the three
# engines: Chromium, Firefox ESR, WebKitGTK's driver with its MiniBrowser on an X server of its own;
# chromedriver and selenium read the page while Orca plays it by ear. Chromium's setuid sandbox
# serves where a user may not make namespaces (a chroot, some containers and distributions).
# Debian's nodejs comes without npm; a Node.js from elsewhere brings its own, and Debian's npm
# package would ask apt to take that Node.js away.
web_packages=(emscripten nodejs chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb
    "${reader_packages[@]}" chromium-driver chromium-sandbox python3-selenium)
command -v npm >/dev/null || web_packages+=(npm)

packages=("${build_packages[@]}")
for option in "$@"; do
    case "$option" in
    --tests) packages+=("${test_packages[@]}") ;;
    --bench) packages+=("${bench_packages[@]}") ;;
    --screenshot) packages+=("${screenshot_packages[@]}") ;;
    --web) packages+=("${web_packages[@]}") ;;
    *)
        echo "usage: scripts/deps.sh [--tests] [--bench] [--screenshot] [--web]" >&2
        exit 2
        ;;
    esac
done

declare -A installed=()
while read -r package status; do
    [ "$status" = "install ok installed" ] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
    if [ -z "${installed[$package]:-}" ] && [[ " ${missing[*]} " != *" $package "* ]]; then
        missing+=("$package")
    fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "deps.sh: ${#missing[@]} packages are missing and installing them needs root, but" \
            "there is no sudo here; run as root: apt-get update && apt-get install" \
            "--no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    root=(sudo)
fi

log=$(mktemp "${TMPDIR:-/tmp}/potetoko-deps.XXXXXX.log")
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
on_terminal=false
[ -t 1 ] && on_terminal=true

megabytes() {
    awk -v bytes="$1" 'BEGIN { printf (bytes < 1e7 ? "%.1f MB" : "%.0f MB"), bytes / 1e6 }'
}
# The plan from the package lists as they are: how many packages, with all they need, and what
# is to be downloaded and unpacked. Fails where the lists lack a package; apt's errors go to the
# file given, the log once the lists have been updated (before, a fresh machine has none).
plan() {
    local errors=$1 simulated needed download disk
    simulated=$(apt-get -s -q install --no-install-recommends "${missing[@]}" 2>>"$errors") ||
        return 1
    mapfile -t needed < <(awk '/^Inst / { print $2 }' <<<"$simulated")
    [ "${#needed[@]}" -gt 0 ] || return 1
    download=$(apt-get --print-uris -qq install --no-install-recommends "${missing[@]}" \
        2>>"$errors" | awk '{ sum += $3 } END { print sum + 0 }')
    disk=$(apt-cache show --no-all-versions "${needed[@]}" 2>>"$errors" |
        awk '/^Installed-Size:/ { sum += $2 } END { print sum * 1024 }')
    if [ "$download" -gt 0 ]; then
        download="$(megabytes "$download") to download"
    else
        download="nothing to download"
    fi
    echo "deps.sh: installing ${missing[*]} (${#needed[@]} packages with what they need):" \
        "$download, $(megabytes "$disk") on disk; apt's log: $log"
}
update() {
    echo "deps.sh: updating the package lists"
    "${root[@]}" "${apt[@]}" update -q >>"$log" 2>&1 ||
        failed "apt-get update"
}
failed() {
    echo "deps.sh: $1 failed; the end of its log, $log:" >&2
    tail -n 15 "$log" >&2
    exit 1
}
# apt's status lines become one progress line per phase; anything else goes to the log.
progress() {
    local line kind percent phase="" shown=""
    # A phase is over once the next begins, whatever apt last said of it.
    end_phase() {
        $on_terminal && [ -n "$phase" ] && printf '\rdeps.sh: %s 100 %%\n' "$phase"
        return 0
    }
    while IFS= read -r line; do
        case "$line" in
        dlstatus:*) kind="downloading" ;;
        pmstatus:*) kind="unpacking and setting up" ;;
        *)
            printf '%s\n' "$line" >>"$log"
            continue
            ;;
        esac
        IFS=: read -r _ _ percent _ <<<"$line"
        percent=${percent%%.*}
        if [ "$kind" != "$phase" ]; then
            end_phase
            phase=$kind
            $on_terminal || echo "deps.sh: $phase"
        fi
        if $on_terminal && [ "$percent" != "$shown" ]; then
            printf '\rdeps.sh: %s %3s %%' "$phase" "$percent"
            shown=$percent
        fi
    done
    end_phase
}

started=$SECONDS
if plan_line=$(plan /dev/null); then
    echo "$plan_line"
    update
else
    update
    plan_line=$(plan "$log") || failed "finding ${missing[*]} in the package lists"
    echo "$plan_line"
fi
# apt's status lines come on a descriptor of their own, which sudo would close, so a shell run
# as root opens it; the rest of apt's output goes to the log, where no maintainer script's
# message can meet the terminal.
"${root[@]}" sh -c 'exec "$@" 3>&1 1>&2' sh "${apt[@]}" install -y -q --no-install-recommends \
    -o APT::Status-Fd=3 -o Dpkg::Use-Pty=0 "${missing[@]}" 2>>"$log" | progress ||
    failed "apt-get install"
seconds=$((SECONDS - started))
if [ "$seconds" -ge 60 ]; then
    took="$((seconds / 60)) min $((seconds % 60)) s"
else
    took="$seconds s"
fi
echo "deps.sh: done in $took"
