#!/bin/bash
# Sets up, builds and runs every test in three legs: the Linux build's, the Windows build's under
# Wine, the browser build's under node and in Chromium, Firefox ESR and WebKitGTK
# (scripts/test_linux.sh, test_windows.sh, test_web.sh, each of which runs alone too); given
# --sanitizers first, a fourth: the Linux build's again under AddressSanitizer and
# UndefinedBehaviorSanitizer. A leg that fails stops no other. Then it checks that the tests left
# the tree as they found it and nothing in the temporary folder, and its last line sums up all
# legs: tests passed of tests run, and the times. Other arguments go to CMake, for all legs.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

sanitizers=no
if [ "${1:-}" = --sanitizers ]; then
    sanitizers=yes
    shift
fi
legs=(test_linux.sh test_windows.sh test_web.sh)
[ "$sanitizers" = no ] || legs+=("test_linux.sh -DPOTETOKO_SANITIZE=ON")

duration() {
    printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}
tree_state() {
    git status --porcelain --untracked-files=all 2>/dev/null
}
in_git=no
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=yes
before=$(tree_state || true)

# Every leg's packages at once, so that no leg installs again.
scripts/deps.sh --tests --web
export POTETOKO_DEPS_CHECKED=1

# On a machine with cores to spare the legs run at the same time, each line they print marked
# with the leg's name: their tests mostly wait on timers, X servers and Wine, so together they
# take little longer than the longest. Each leg then runs half as many tests at a time as there
# are cores: more, and tests that time a race or read a live accessibility tree see the load.
# On fewer cores one after another, as POTETOKO_PARALLEL_LEGS=no asks anywhere.
parallel=${POTETOKO_PARALLEL_LEGS:-$([ "$(nproc)" -ge 8 ] && echo yes || echo no)}
web_jobs=${POTETOKO_TEST_JOBS:-}
if [ "$parallel" = yes ] && [ -z "${POTETOKO_TEST_JOBS:-}" ]; then
    export POTETOKO_TEST_JOBS
    POTETOKO_TEST_JOBS=$((($(nproc) + 1) / 2))
    # ctest counts two cores for a browser test, so that leg gets twice the slots to run as
    # many tests at a time as the others.
    web_jobs=$((POTETOKO_TEST_JOBS * 2))
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/potetoko-test.XXXXXX")
# The tests' temporary files go to a folder of this run's own, so that what they leave is found
# there, and nothing of another run on this machine is taken for it. X servers keep their
# sockets and locks in /tmp whatever TMPDIR says: scripts/xvfb_run.sh writes down each display
# it starts, and each is checked for.
temporary=$(mktemp -d "${TMPDIR:-/tmp}/potetoko-tests.XXXXXX")
# Open to all, as /tmp is: a test may hand a folder to a program it runs as another user.
chmod 1777 "$temporary"
trap 'rm -rf "$scratch" "$temporary"' EXIT
export TMPDIR=$temporary POTETOKO_DISPLAYS=$scratch/displays
names=()
for leg in "${legs[@]}"; do
    case "$leg" in
    *SANITIZE*) names+=("sanitizers") ;;
    test_linux.sh) names+=("Linux") ;;
    test_windows.sh) names+=("Windows") ;;
    test_web.sh) names+=("browser") ;;
    esac
done
# Leg i with CMake's arguments; its time in seconds goes to $scratch/time-i, and
# scripts/run_tests.sh's last line ("Windows: 21 of 22 passed in ...") to $scratch/summary-i.
run_leg() {
    local script flag leg_start leg_status=0
    read -r script flag <<<"${legs[$1]}"
    leg_start=$(date +%s)
    local jobs=${POTETOKO_TEST_JOBS:-}
    [ "$script" != test_web.sh ] || jobs=$web_jobs
    # shellcheck disable=SC2086
    POTETOKO_TEST_JOBS=$jobs POTETOKO_SUMMARY=$scratch/summary-$1 scripts/$script ${flag:-} \
        "${@:2}" || leg_status=$?
    echo $(($(date +%s) - leg_start)) >"$scratch/time-$1"
    return "$leg_status"
}

status=0
if [ "$parallel" = yes ]; then
    echo "test.sh: running the ${#legs[@]} legs at the same time: ${names[*]}"
    pids=()
    for i in "${!legs[@]}"; do
        (
            run_leg "$i" "$@" 2>&1 | sed -u "s/^/[${names[i]}] /"
            exit "${PIPESTATUS[0]}"
        ) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
else
    echo "test.sh: running the ${#legs[@]} legs one after another: ${names[*]}"
    for i in "${!legs[@]}"; do
        run_leg "$i" "$@" || status=1
    done
fi

passed=0
total=0
parts=()
for i in "${!legs[@]}"; do
    took=$(duration "$(cat "$scratch/time-$i" 2>/dev/null || echo 0)")
    line=$(cat "$scratch/summary-$i" 2>/dev/null || true)
    if [[ "$line" =~ ^[^:]+:\ ([0-9]+)\ of\ ([0-9]+)\ passed ]]; then
        passed=$((passed + BASH_REMATCH[1]))
        total=$((total + BASH_REMATCH[2]))
        parts+=("${names[i]} ${BASH_REMATCH[1]}/${BASH_REMATCH[2]} in $took")
    else
        parts+=("${names[i]} did not get to its tests ($took)")
    fi
done

tree=""
if [ "$in_git" = yes ]; then
    after=$(tree_state || true)
    left=$(comm -13 <(sort <<<"$before") <(sort <<<"$after") | sed '/^$/d')
    if [ -z "$left" ]; then
        tree="the tree is clean"
        echo "test.sh: ok: the tests left no file in the tree"
    else
        tree="FAIL: the tests left files in the tree"
        echo "test.sh: FAIL: the tests left or changed these files in the tree:"
        echo "$left"
        status=1
    fi
fi

# What is left once the programs the tests started have ended, known by the TMPDIR they were
# given (Wine's servers linger a few seconds after their last program); one still running after
# 20 s is named too.
running() {
    local file command
    for file in $(TMPDIR='' grep -lzx "TMPDIR=$temporary" /proc/[0-9]*/environ 2>/dev/null); do
        command=$(TMPDIR='' tr '\0' ' ' 2>/dev/null <"${file%environ}cmdline")
        [ -z "$command" ] || printf 'process %s: %s\n' "${file//[^0-9]/}" "$command"
    done
}
for _ in $(seq 1 20); do
    [ -n "$(running)" ] || break
    sleep 1
done
left=$(running; cd "$temporary" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | sort)
while read -r display; do
    # Another run's server may have taken the number since: the files of a display whose socket
    # is listened to are that server's.
    if ! python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' \
        "/tmp/.X11-unix/X$display" 2>/dev/null; then
        for file in "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"; do
            [ ! -e "$file" ] || left+=$'\n'$file
        done
    fi
done < <(sort -u "$POTETOKO_DISPLAYS" 2>/dev/null)
left=$(sed '/^$/d' <<<"$left")
if [ -z "$left" ]; then
    temporary_state="nothing left in the temporary folder"
    echo "test.sh: ok: the tests left nothing in the temporary folder"
else
    temporary_state="FAIL: the tests left files or programs behind"
    echo "test.sh: FAIL: the tests left these behind (in $temporary, in /tmp, or running):"
    echo "$left"
    status=1
fi

summary="test.sh: $passed of $total tests passed in $(duration $(($(date +%s) - start))): "
summary+=$(printf '%s, ' "${parts[@]}")
summary=${summary%, }
[ -z "$tree" ] || summary+="; $tree"
summary+="; $temporary_state"
echo "$summary"
exit "$status"
