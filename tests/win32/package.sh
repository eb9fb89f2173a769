#!/bin/bash
# Reads potetoko.exe back (version block, icon, manifest, the DLLs it needs), then makes the
# NSIS installer and installs and uninstalls it silently under Wine, first for the signed-in user
# alone (the default, run without elevation), then for all users (/AllUsers, elevated): the
# program, its license, its shortcut and its entry in the installed programs come where each
# mode puts them, the per-user install writes nothing under HKLM or Program Files, and after
# each uninstall no file, folder or registry key is left in the prefix and nothing new in the
# tester's home.
# Usage: tests/win32/package.sh wine_run.sh prefix build-dir unelevated_run.exe token_probe.exe
#        potetoko.exe windres objdump
set -uo pipefail

program=$6
windres=$7
objdump=$8
source "$(dirname "$0")/installer.sh" "$@"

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

installer_path=$(windows_path "$installer")
unelevated_path=$(windows_path "$unelevated")

# What Wine's menu builder would write into the tester's home for a shortcut: menu entries,
# menus, icons, folders and file types.
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
home_files() {
    find "$data_home/applications" "$data_home/desktop-directories" "$data_home/icons" \
        "$data_home/mime" "$config_home/menus" 2>/dev/null | sort
}
# The prefix's files and registry keys; the registry files are current once its server ends.
prefix_files() {
    (cd "$prefix/drive_c" && find . | sort)
}
prefix_keys() {
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
    cat "$prefix/system.reg" "$prefix/user.reg" | sed -n 's/^\[\(.*\)\] [0-9]*$/\1/p' | sort
}
# HKLM's keys and values, each value after its key, without the times Wine stamps on them.
machine_entries() {
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
    awk '/^\[/ { key = $1; print key; next } /^#time=/ { next } NF { print key " " $0 }' \
        "$prefix/system.reg" | sort -u
}
# Lines of the second list that the first lacks. NSIS's uninstaller runs as a copy in the
# user's Temp folder and asks Windows to delete the copy and its folder at the next start; the
# folder comes first in that list, so only the empty folder is left then, on Windows as here.
added() {
    comm -13 "$1" "$2" | grep -vxE '\./users/[^/]+/Temp/~nsu[^/]*\.tmp'
}
home_files >"$scratch/home.before"
prefix_files >"$scratch/files.before"
prefix_keys >"$scratch/keys.before"
machine_entries >"$scratch/machine.before"
# Home entries made after this moment, whatever their names: also what the uninstaller removes.
touch "$scratch/start"
check_home() {
    home_files >"$scratch/home.now"
    local new
    new=$(comm -13 "$scratch/home.before" "$scratch/home.now")
    [ -z "$new" ] && ok "nothing new in the tester's home $1" ||
        fail "new in the tester's home $1: $(tr '\n' ' ' <<<"$new")"
}

# Installs in one mode, checks what came and where, uninstalls with the command the installed
# programs list gives, and checks that the prefix is as before.
# mode: "user" (no switch, not elevated) or "all" (/AllUsers, elevated as Wine starts programs);
# then, optionally, a folder of C: (with /) given with /D=, where a second install without it
# goes too.
install_and_remove() {
    local mode=$1 own=${2:-} folder root shortcut key hive switch run=()
    progress "the install for $mode${own:+ into $own}, and its removal"
    install_folder "$mode"
    if [ "$mode" = user ]; then
        shortcut="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ぽてとこ.lnk"
        key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\potetoko'
        hive=user.reg
        switch=/CurrentUser
        run=("$unelevated_path")
        echo "--- for the signed-in user, not elevated"
    else
        shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ぽてとこ.lnk"
        key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\potetoko'
        hive=system.reg
        switch=/AllUsers
        echo "--- for all users, elevated"
    fi
    local arguments=(/S) default_root=$root
    [ "$mode" = all ] && arguments=(/AllUsers /S)
    if [ -n "$own" ]; then
        folder="C:\\${own//\//\\}"
        root="$prefix/drive_c/$own"
        echo "--- in a folder of one's own, $folder"
    fi
    check "$("$wine_run" "$prefix" "${run[@]}" "$(windows_path "$token_probe")" | tr -d '\r')" \
        "self token $([ "$mode" = user ] && echo limited || echo full)" "the installer's rights"

    if [ -n "$own" ]; then
        timeout 120 "$wine_run" "$prefix" "${run[@]}" "$installer_path" "${arguments[@]}" \
            "/D=$folder" || fail "the installer exited with $?"
        # Taken away, so that only the second install can bring the program back.
        rm -rf "${root:?}/bin"
    fi
    timeout 120 "$wine_run" "$prefix" "${run[@]}" "$installer_path" "${arguments[@]}" ||
        fail "the installer exited with $?"
    [ -z "$own" ] || [ ! -e "$default_root" ] && ok "nowhere but in $folder" ||
        fail "installed into $default_root as well"
    [ -f "$root/bin/potetoko.exe" ] && ok "installed into $folder" || fail "no $root/bin/potetoko.exe"
    cmp -s "$root/bin/potetoko.exe" "$program" && ok "the installed program is the one built" ||
        fail "the installed program differs from $program"
    cmp -s "$root/bin/LICENSE.txt" "$build/packaging/LICENSE.txt" &&
        ok "the license is installed beside the program" || fail "no license beside the program"
    grep -qF "Copyright (c) 2026 the ぽてとこ developers" "$root/bin/LICENSE.txt" &&
        ok "the installed license names its holder" || fail "the installed license lacks its holder"
    [ -f "$root/Uninstall.exe" ] && ok "the uninstaller is there" || fail "no Uninstall.exe"
    [ -f "$shortcut" ] && ok "the Start-menu shortcut is there" || fail "no Start-menu shortcut at $shortcut"
    local entry
    entry=$("$wine_run" "$prefix" reg query "$key" | tr -d '\r')
    echo "$entry"
    contains "$entry" "DisplayVersion    REG_SZ    1.0.2" "the version in the installed programs"
    contains "$entry" "DisplayIcon    REG_SZ    $folder\\bin\\potetoko.exe" \
        "the icon in the installed programs"
    contains "$entry" "UninstallString    REG_SZ    \"$folder\\Uninstall.exe\" $switch" \
        "the uninstaller for these users in the installed programs"
    # reg prints the Japanese name in the console's code page; the registry file has it exactly.
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
    contains "$(grep -A3 'Uninstall\\\\potetoko\]' "$prefix/$hive")" \
        '"DisplayName"="\x307d\x3066\x3068\x3053"' "the name in the installed programs"
    if [ "$mode" = user ]; then
        local machine files
        # Wine's display driver stamps its adapter's date whenever a program opens a window.
        machine=$(machine_entries | comm -13 "$scratch/machine.before" - |
            grep -vE '^\[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\\{4D36E968-E325-11CE-BFC1-08002BE10318\}\\\\[0-9]{4}\] "DriverDateData"=')
        [ -z "$machine" ] && ok "nothing written under HKLM" || fail "written under HKLM: $machine"
        files=$(prefix_files | comm -13 "$scratch/files.before" - | grep -E '^\./(Program Files|ProgramData)')
        [ -z "$files" ] && ok "nothing written under Program Files or ProgramData" ||
            fail "written for all users: $(tr '\n' ' ' <<<"$files")"
    fi
    check_home "after the install"

    # The uninstaller copies itself away and returns at once; the copy does the removing, and
    # the prefix's server ends once the copy has.
    local quiet program_path
    quiet=$(sed -n 's/^ *QuietUninstallString    REG_SZ    //p' <<<"$entry")
    check "$quiet" "\"$folder\\Uninstall.exe\" $switch /S" "the quiet uninstall command"
    program_path=${quiet#\"}
    program_path=${program_path%%\"*}
    read -ra arguments <<<"${quiet#\"*\" }"
    timeout 120 "$wine_run" "$prefix" "${run[@]}" "$program_path" "${arguments[@]}" ||
        fail "the uninstaller exited with $?"
    WINEPREFIX="$prefix" timeout 120 /usr/lib/wine/wineserver -w ||
        fail "the uninstaller's copy did not end"
    [ -e "$root" ] && fail "$root is still there" || ok "the program folder is gone"
    [ -e "$shortcut" ] && fail "the Start-menu shortcut is still there" || ok "the Start-menu shortcut is gone"
    # The next start of Windows carries out what the uninstaller left for it.
    "$wine_run" "$prefix" wineboot -r || fail "wineboot -r exited with $?"
    prefix_files >"$scratch/files.after"
    local left
    left=$(added "$scratch/files.before" "$scratch/files.after")
    [ -z "$left" ] && ok "no file or folder left in the prefix after the next start" ||
        fail "left in the prefix: $(tr '\n' ' ' <<<"$left")"
    prefix_keys >"$scratch/keys.after"
    left=$(added "$scratch/keys.before" "$scratch/keys.after")
    [ -z "$left" ] && ok "no registry key left, the publisher's included" ||
        fail "keys left: $(tr '\n' ' ' <<<"$left")"
    check_home "after the uninstall"
}
install_and_remove user
install_and_remove all
install_and_remove user Games/potetoko

touched=$(find "$data_home/applications" "$data_home/desktop-directories" "$data_home/icons" \
    "$data_home/mime" "$config_home/menus" -newer "$scratch/start" 2>/dev/null)
[ -z "$touched" ] && ok "no folder of the tester's home changed, not even for a moment" ||
    fail "changed in the tester's home: $(tr '\n' ' ' <<<"$touched")"

checks_done
