# The checks the shell tests share, sourced: each check prints one line, "ok: ..." or
# "FAIL: ...", and a failure is counted; checks_done ends the test with the count.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}
# A value, the value expected, and what it is the value of.
check() {
    if [ "$1" = "$2" ]; then ok "$3 is $1"; else fail "$3 is $1, expected $2"; fi
}
# A text, a string one of its lines should contain, and what that shows.
contains() {
    if grep -qF -- "$2" <<<"$1"; then ok "$3"; else fail "$3: no \"$2\""; fi
}
# A text, an extended regular expression it should match, and what that shows.
matches() {
    if [[ "$1" =~ $2 ]]; then ok "$3"; else fail "$3: \"$1\" does not match /$2/"; fi
}
checks_done() {
    [ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
    echo "all checks passed"
    exit 0
}
