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
# From the first one on, 30 s without a line, waits included, bring one saying where it stands.
progress_note=""
progress() {
    progress_line "$*"
    if [ -z "$progress_note" ]; then
        progress_note=$(mktemp)
        progress_heartbeat "$$" &
        # Not among the jobs a test's own "wait" waits for: it runs until the test has ended.
        disown $!
    fi
    printf '%s\n' "$*" >"$progress_note"
}
progress_line() {
    echo "progress: $1 ($SECONDS s)"
    if [ -n "${POTETOKO_PROGRESS:-}" ]; then
        echo "${POTETOKO_TEST:-$0}: $1 ($SECONDS s)" >>"$POTETOKO_PROGRESS"
    fi
}
# Ends, and takes its note away, within a second of the test.
progress_heartbeat() {
    trap 'rm -f "$progress_note"' EXIT
    while kill -0 "$1" 2>/dev/null; do
        sleep 1
        if [ $(($(date +%s) - $(stat -c %Y "$progress_note"))) -ge 30 ]; then
            progress_line "still at: $(cat "$progress_note")"
            touch "$progress_note"
        fi
    done
}
checks_done() {
    [ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
    echo "all checks passed"
    exit 0
}
