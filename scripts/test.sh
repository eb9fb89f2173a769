#!/bin/bash
# Sets up, builds and runs every test in three legs: the Linux build's, the Windows build's under
# Wine, the browser build's under node and headless Chromium (scripts/test_linux.sh,
# test_windows.sh, test_web.sh, each of which runs alone too); given --sanitizers first, a fourth:
# the Linux build's again under AddressSanitizer and UndefinedBehaviorSanitizer. A leg that fails
# does not stop the next. Then it checks that the tests left the tree as they found it, and its
# last line sums up all legs: tests passed of tests run, and the time. Other arguments go to
# CMake, for all legs.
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
export POTETOKO_SUMMARY
POTETOKO_SUMMARY=$(mktemp "${TMPDIR:-/tmp}/potetoko-summary.XXXXXX")
trap 'rm -f "$POTETOKO_SUMMARY"' EXIT

status=0
passed=0
total=0
parts=()
for leg in "${legs[@]}"; do
    read -r script flag <<<"$leg"
    leg_start=$(date +%s)
    lines=$(wc -l <"$POTETOKO_SUMMARY")
    # shellcheck disable=SC2086
    scripts/$script ${flag:-} "$@" || status=1
    took=$(duration $(($(date +%s) - leg_start)))
    # scripts/run_tests.sh's last line, "Windows: 21 of 22 passed in ...", if the leg got so far.
    line=$(sed -n "$((lines + 1))p" "$POTETOKO_SUMMARY")
    if [[ "$line" =~ ^([^:]+):\ ([0-9]+)\ of\ ([0-9]+)\ passed ]]; then
        passed=$((passed + BASH_REMATCH[2]))
        total=$((total + BASH_REMATCH[3]))
        parts+=("${BASH_REMATCH[1]} ${BASH_REMATCH[2]}/${BASH_REMATCH[3]} in $took")
    else
        parts+=("$leg did not get to its tests ($took)")
    fi
done

tree=""
if [ "$in_git" = yes ]; then
    left=$(diff <(echo "$before") <(tree_state) | sed -n 's/^> //p')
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

summary="test.sh: $passed of $total tests passed in $(duration $(($(date +%s) - start))): "
summary+=$(printf '%s, ' "${parts[@]}")
summary=${summary%, }
[ -z "$tree" ] || summary+="; $tree"
echo "$summary"
exit "$status"
