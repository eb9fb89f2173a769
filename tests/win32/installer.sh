# What the installer's tests share, sourced with their arguments, of which the first five are
# the same for both:
#   wine_run.sh prefix build-dir unelevated_run.exe token_probe.exe
# It makes the installer from the build tree ($installer, in $scratch), starts a fresh copy of
# the prefix, and finds the name of its signed-in user ($user). When the test ends, however it
# ends, the prefix's programs are stopped and $scratch is removed.
wine_run=$1
prefix=$2
build=$3
unelevated=$4
token_probe=$5

source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

scratch=$(mktemp -d)
finish() {
    WINEPREFIX=$(realpath -m "$prefix") /usr/lib/wine/wineserver -k 2>/dev/null
    wait
    rm -rf "$scratch"
}
trap finish EXIT
cpack -G NSIS --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fatal "cpack -G NSIS failed"; }
installer="$scratch/potetoko-1.0.2-win64.exe"
[ -f "$installer" ] || { ls "$scratch"; fatal "cpack made no potetoko-1.0.2-win64.exe"; }
ok "cpack made $(basename "$installer"), $(stat -c %s "$installer") bytes"

# A fresh copy of the prefix: nothing left over from an earlier run that failed half way.
rm -rf "$prefix"
"$wine_run" "$prefix"
windows_path() {
    "$wine_run" "$prefix" winepath -w "$1" | tr -d '\r'
}
user=$("$wine_run" "$prefix" cmd /c echo %USERNAME% | tr -d '\r')
[ -n "$user" ] || fail "Wine names no user"

# Where an install for the signed-in user (user) or for all users (all) puts the program: the
# folder as Windows names it in $folder, and as it is found in the prefix in $root.
install_folder() {
    if [ "$1" = user ]; then
        folder="C:\\users\\$user\\AppData\\Local\\Programs\\potetoko"
        root="$prefix/drive_c/users/$user/AppData/Local/Programs/potetoko"
    else
        folder='C:\Program Files\potetoko'
        root="$prefix/drive_c/Program Files/potetoko"
    fi
}
