#!/bin/sh
# Installs what scripts/bench.sh and scripts/bench_windows.sh measure with, beyond the build,
# skipping what is already installed: an X server, xdotool for the clicks, GNU time for the peak
# RSS, valgrind for instruction counts, xtrace for the X requests.
set -eu

missing=""
for package in xvfb xdotool time valgrind xtrace; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
