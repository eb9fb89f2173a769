#!/bin/sh
# Installs the Debian packages a build needs, skipping those already there.
# Usage: scripts/deps.sh [--tests] [--web]
set -eu

packages="cmake g++ make pkgconf qt6-base-dev libxcb1-dev fonts-ipafont-gothic"
if [ "${1:-}" = "--tests" ]; then
    packages="$packages xvfb xauth binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file"
    packages="$packages xdotool valgrind doctest-dev dbus-daemon at-spi2-core python3-pyatspi"
    # The Windows leg: the cross compiler, Wine to run its tests, NSIS for the installer, and a
    # desktop with a window manager to play the program on.
    packages="$packages g++-mingw-w64-x86-64-posix wine64 nsis openbox wmctrl imagemagick"
    packages="$packages x11-utils bc"
fi
# The browser build and its tests: emscripten, node for its tools and tests, Chromium.
case " $* " in *" --web "*) packages="$packages emscripten nodejs chromium" ;; esac

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
