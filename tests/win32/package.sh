#!/bin/bash
# Reads potetoko.exe back (version block, icon, manifest, the DLLs it needs), then makes the
# NSIS installer and installs and uninstalls it silently under Wine.
# Usage: tests/win32/package.sh wine_run.sh prefix potetoko.exe build-dir windres objdump
set -uo pipefail

wine_run=$1
prefix=$2
program=$3
build=$4
windres=$5
objdump=$6

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}
contains() {
    if grep -qF -- "$2" <<<"$1"; then ok "$3"; else fail "$3: no \"$2\""; fi
}

resources=$("$windres" -i "$program" -O rc) || fail "windres could not read $program"
contains "$resources" "FILEVERSION 1, 0, 0, 2" "the file version"
contains "$resources" "PRODUCTVERSION 1, 0, 0, 2" "the product version"
contains "$resources" 'VALUE "FileVersion", "1.00.0002"' "the file version text"
contains "$resources" 'VALUE "ProductVersion", "1.00.0002"' "the product version text"
contains "$resources" 'VALUE "ProductName", L"\x307d\x3066\x3068\x3053"' "the product name"
contains "$resources" '"IDI_ICON1" 14 /* RT_GROUP_ICON */' "the icon group"
contains "$resources" '"\040\040\020\000", 1, 4' "a 32 x 32 icon in 16 colours"
contains "$resources" "Microsoft.Windows.Common-Controls" "Common Controls 6 in the manifest"
contains "$resources" "PerMonitorV2" "per-monitor DPI awareness in the manifest"

# Only DLLs that every Windows has: the C++ runtime and winpthread are linked in.
system_dlls=" kernel32.dll user32.dll gdi32.dll msvcrt.dll comctl32.dll advapi32.dll "
dlls=$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
[ -n "$dlls" ] || fail "objdump lists no DLL at all"
for dll in $dlls; do
    if [[ "$system_dlls" == *" $dll "* ]]; then ok "needs $dll, a system DLL"; else fail "needs $dll"; fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack -G NSIS --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G NSIS failed"; exit 1; }
installer="$scratch/potetoko-1.0.2-win64.exe"
[ -f "$installer" ] || { fail "cpack made no potetoko-1.0.2-win64.exe"; ls "$scratch"; exit 1; }
ok "cpack made $(basename "$installer"), $(stat -c %s "$installer") bytes"

root="$prefix/drive_c/Program Files/potetoko"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ぽてとこ"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\potetoko'
# Left over from an earlier run that failed half way.
rm -rf "$root" "$menu"
"$wine_run" "$prefix" reg delete "$key" /f >/dev/null 2>&1

timeout 120 "$wine_run" "$prefix" "$installer" /S || fail "the installer exited with $?"
[ -f "$root/bin/potetoko.exe" ] && ok "installed into Program Files" || fail "no $root/bin/potetoko.exe"
cmp -s "$root/bin/potetoko.exe" "$program" && ok "the installed program is the one built" ||
    fail "the installed program differs from $program"
[ -f "$root/Uninstall.exe" ] && ok "the uninstaller is there" || fail "no Uninstall.exe"
[ -f "$menu/ぽてとこ.lnk" ] && ok "the Start-menu shortcut is there" || fail "no Start-menu shortcut"
entry=$("$wine_run" "$prefix" reg query "$key" | tr -d '\r')
echo "$entry"
contains "$entry" "DisplayVersion    REG_SZ    1.0.2" "the version in the installed programs"
contains "$entry" 'DisplayIcon    REG_SZ    C:\Program Files\potetoko\bin\potetoko.exe' \
    "the icon in the installed programs"
# reg prints the Japanese name in the console's code page; the registry file has it exactly.
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
contains "$(grep -A3 'Uninstall\\\\potetoko\]' "$prefix/system.reg")" \
    '"DisplayName"="\x307d\x3066\x3068\x3053"' "the name in the installed programs"

# The uninstaller copies itself away and returns at once; the copy does the removing, and the
# prefix's server ends once the copy has.
timeout 120 "$wine_run" "$prefix" "C:\\Program Files\\potetoko\\Uninstall.exe" /S ||
    fail "the uninstaller exited with $?"
WINEPREFIX="$prefix" timeout 120 /usr/lib/wine/wineserver -w ||
    fail "the uninstaller's copy did not end"
[ -e "$root" ] && fail "$root is still there" || ok "the program folder is gone"
[ -e "$menu" ] && fail "the Start-menu folder is still there" || ok "the Start-menu folder is gone"
if "$wine_run" "$prefix" reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall entry is still there"
else
    ok "the uninstall entry is gone"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
