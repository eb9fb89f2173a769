#!/bin/bash
# Runs the tests of one build tree with ctest, for each leg of scripts/test.sh and for .ci/run:
# first a line with what it runs and how many tests, then ctest's lines, with the progress lines
# that long tests write shown as they come, then one line with the counts and the time. Where
# POTETOKO_SUMMARY names a file, that last line is added to it too, for test.sh's summary.
# Most tests wait on real-time timers and X servers rather than compute, so twice as many run
# at a time as there are cores; POTETOKO_TEST_JOBS sets another number. A test without a time
# limit of its own ends after 5 minutes. After the counts, each failed test again: its command,
# how it ended and the last lines of its output, or that it printed none.
# Usage: scripts/run_tests.sh <leg name> <build dir> [ctest arguments...]
set -euo pipefail
leg=$1
build=$2
shift 2
jobs=${POTETOKO_TEST_JOBS:-$(($(nproc) * 2))}

count=$(ctest --test-dir "$build" -N "$@" | sed -n 's/^Total Tests: //p')
echo "$leg: running ${count:-0} tests in $build/, up to $jobs at a time"
mkdir -p "$build/Testing"
progress=$build/Testing/progress.log
log=$build/Testing/run_tests.log
: >"$progress"
# Shown indented under ctest's lines; tail ends with this script at the latest.
tail -n 0 -F --pid=$$ "$progress" 2>/dev/null > >(sed -u 's/^/    /') &
watcher=$!
start=$(date +%s)
status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 --parallel "$jobs" "$@" | tee "$log" ||
    status=$?
seconds=$(($(date +%s) - start))
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true

failed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\? failed out of [0-9]*$/\1/p' "$log")
failed=${failed:-${count:-0}}
names=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*)$/\1/p' "$log" | paste -sd ' ' -)
for name in $names; do
    how=$(sed -n "s/^[[:space:]]*[0-9]* - $name (\(.*\))\$/\1/p" "$log")
    awk -v name="$name" -v how="$how" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " name "$" { mine = 1; n = 0; next }
        !mine { next }
        /^Command: / { command = substr($0, 10) }
        /^<end of output>$/ { inside = 0 }
        inside { lines[n++] = $0 }
        /^Output:$/ { getline; inside = 1 }
        /^Test time = / { took = $4 " s" }
        /^"[^"]*" time elapsed: / {
            printf "%s failed (%s after %s): %s\n", name, how, took, command
            if (n == 0) print "    it printed nothing"
            else {
                from = n > 15 ? n - 15 : 0
                if (from) printf "    the last 15 of its %d lines:\n", n
                for (i = from; i < n; i++) print "    " lines[i]
            }
            exit
        }' "$build/Testing/Temporary/LastTest.log"
done
took=$(printf '%dm%02ds' $((seconds / 60)) $((seconds % 60)))
line="$leg: $((${count:-0} - failed)) of ${count:-0} passed in $took"
[ -z "$names" ] || line+=", failed: $names"
echo "$line"
[ -z "${POTETOKO_SUMMARY:-}" ] || echo "$line" >>"$POTETOKO_SUMMARY"
exit "$status"
