# The checks the shell tests share, sourced: each check prints one line, "ok: ..." or
# "FAIL: ...", and a failure is counted; checks_done ends the test with the count. fatal is for
# a fault the test cannot go on from: it says so and ends the test at once.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
fatal() {
    echo "FAIL: $*"
    exit 1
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
# A line of progress from a long test, with the seconds since it started, so that it never looks
# like a hang: in the test's output and, where scripts/run_tests.sh runs it, on the terminal.
progress() {
    echo "progress: $* ($SECONDS s)"
    if [ -n "${POTETOKO_PROGRESS:-}" ]; then
        echo "${POTETOKO_TEST:-$0}: $* ($SECONDS s)" >>"$POTETOKO_PROGRESS"
    fi
}
checks_done() {
    [ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
    echo "all checks passed"
    exit 0
}
