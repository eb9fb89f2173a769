#!/bin/bash
# The program's import table read back: every function it imports must be one that Windows 7
# SP1 exports, as listed with its minimum supported client in windows7_imports.txt. A newer one
# would stop the program from starting there, whatever Wine exports.
# Usage: tests/win32/imports.sh objdump potetoko.exe windows7_imports.txt
set -uo pipefail

objdump=$1
program=$2
allowed=$3

imports=$("$objdump" -p "$program" |
    awk '/DLL Name:/ { dll = tolower($3); next } /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ && dll { print dll, $3 }' |
    sort -u)
count=$(wc -l <<<"$imports")
# The reading itself is wrong if it finds next to nothing.
[ "$count" -ge 50 ] || { echo "FAIL: only $count imports read from $program"; exit 1; }
missing=$(comm -23 <(echo "$imports") <(grep -v '^#' "$allowed" | awk 'NF { print $1, $2 }' | sort -u))
if [ -n "$missing" ]; then
    echo "FAIL: imports not known to be in Windows 7 SP1:"
    echo "$missing"
    exit 1
fi
echo "ok: all $count imports of $(basename "$program") are in Windows 7 SP1, by $(basename "$allowed")"
