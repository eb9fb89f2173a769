#!/bin/bash
# The catalogues against the code: every Japanese text in the code is given to the lookup (the
# product's name and the font names aside), the committed template holds exactly the texts
# that xgettext finds, and every catalogue of po/LINGUAS translates all of them, none fuzzy,
# and passes msgfmt --check (formats, header). The fix for a failure is scripts/update_po.sh
# and a translation.
# Usage: check_catalogues.sh <source dir> <scratch dir>
set -euo pipefail
source=$1
scratch=$2
export LC_ALL=C.UTF-8
mkdir -p "$scratch"
cd "$source"
status=0

# Texts that are no translation's business: the product's name, and font names the fonts
# themselves carry.
allowed='^(ぽてとこ|ＭＳ Ｐゴシック|ゴシック)$'
mapfile -t code < <(find app game ui \( -name '*.cpp' -o -name '*.h' -o -name '*.js' \) | sort)
xgettext --extract-all --from-code=UTF-8 --no-wrap --output="$scratch/all.pot" "${code[@]}" 2>/dev/null
scripts/update_po.sh --template-to "$scratch/potetoko.pot"
msgids() {
    msgcat --no-wrap --no-location "$1" 2>/dev/null | sed -n 's/^msgid "\(.\+\)"$/\1/p' | sort -u
}
japanese='[\x{3000}-\x{30ff}\x{3400}-\x{9fff}\x{ff00}-\x{ffef}]'
missing=$(comm -23 <(msgids "$scratch/all.pot" | grep -P "$japanese" | grep -Pv "$allowed") \
    <(msgids "$scratch/potetoko.pot"))
if [ -n "$missing" ]; then
    echo "Japanese texts in the code that no tr() looks up:"
    echo "$missing"
    status=1
fi

# msgcmp compares the set of keys, contexts included, not the places they come from, so moved
# code does not make the template stale.
for pair in "po/potetoko.pot $scratch/potetoko.pot" "$scratch/potetoko.pot po/potetoko.pot"; do
    read -r definitions references <<<"$pair"
    if ! msgcmp --use-untranslated "$definitions" "$references" 2>"$scratch/msgcmp.log"; then
        echo "po/potetoko.pot differs from the texts in the code; run scripts/update_po.sh:"
        cat "$scratch/msgcmp.log"
        status=1
    fi
done

while read -r language; do
    case "$language" in '' | '#'*) continue ;; esac
    po=po/$language.po
    if ! msgfmt --check --statistics --output-file=/dev/null "$po" 2>"$scratch/msgfmt.log"; then
        echo "$po fails msgfmt --check:"
        cat "$scratch/msgfmt.log"
        status=1
    fi
    statistics=$(grep 'translated message' "$scratch/msgfmt.log" || true)
    echo "$po: $statistics"
    if grep -Eq 'fuzzy|untranslated' <<<"$statistics"; then
        echo "$po has fuzzy or untranslated messages"
        status=1
    fi
    if ! msgcmp "$po" po/potetoko.pot 2>"$scratch/msgcmp.log"; then
        echo "$po does not translate every text of the template:"
        cat "$scratch/msgcmp.log"
        status=1
    fi
    if grep -q '^#~' "$po"; then
        echo "$po keeps obsolete messages; run scripts/update_po.sh"
        status=1
    fi
done <po/LINGUAS
[ "$status" = 0 ] && echo "catalogues match the code"
exit "$status"
