#!/bin/bash
# Extracts every text the player sees or hears into po/potetoko.pot, from the code (the texts
# given to tr(), trFormat() and trNoop()) and the desktop file, and
# merges the template into each catalogue of po/LINGUAS. Run it after changing a text; the
# catalogue test fails until it has been run and the new texts translated.
# Usage: scripts/update_po.sh [--template-to FILE]  (writes only the template, to FILE)
set -euo pipefail
cd "$(dirname "$0")/.."
template=po/potetoko.pot
only_template=no
if [ "${1:-}" = --template-to ]; then
    template=$2
    only_template=yes
fi

export LC_ALL=C.UTF-8
mapfile -t code < <(find app game ui -name '*.cpp' | sort)
# One run over the code and the desktop file, each read as its name says. The
# header without a date, so that the template changes only when a text does.
xgettext --from-code=UTF-8 --add-comments=Translators: \
    --keyword=tr:1,1t --keyword=tr:1c,2,2t --keyword=trFormat:1 --keyword=trNoop:1 \
    --flag=trFormat:1:c-format --package-name=potetoko --msgid-bugs-address= --sort-by-file \
    --output=- "${code[@]}" packaging/linux/potetoko.desktop.in 2> >(grep -v -e "'\\\\r' escape sequence" -e 'msgid-bugs-address' -e Makevars \
        -e MSGID_BUGS_ADDRESS -e 'command line option' >&2) |
    sed -e '/^"POT-Creation-Date: /d' -e 's/charset=CHARSET/charset=UTF-8/' \
        -e '1,/^$/{/^#, fuzzy$/d;s/^# SOME DESCRIPTIVE TITLE\./# The texts of ぽてとこ, keyed by its design'"'"'s Japanese./}' \
    >"$template"

[ "$only_template" = yes ] && exit 0
while read -r language; do
    case "$language" in '' | '#'*) continue ;; esac
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --sort-by-file \
        "po/$language.po" "$template"
    msgattrib --no-obsolete --sort-by-file --output-file="po/$language.po" "po/$language.po"
done <po/LINGUAS
