"""What the Python tests share, on the desktop and under the screen reader alike: a check prints
one line, "ok   ..." or "FAIL ...", and is counted; finish() ends the test with the counts."""
import os
import subprocess
import sys
import time

PASSED = []
FAILED = []
STARTED = time.monotonic()


def check(ok, what):
    (PASSED if ok else FAILED).append(what)
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    return ok


def progress(what):
    """A line of progress from a long test, with the seconds since it started: in its output, and
    where scripts/run_tests.sh runs it, on the terminal while it runs."""
    line = f"{what} ({time.monotonic() - STARTED:.0f} s)"
    print(f"progress: {line}", flush=True)
    if os.environ.get("POTETOKO_PROGRESS"):
        with open(os.environ["POTETOKO_PROGRESS"], "a", encoding="utf-8") as log:
            log.write(f"{os.environ.get('POTETOKO_TEST', sys.argv[0])}: {line}\n")


def end_program(program):
    """Ends a program the test started, if it is still running: TERM, then KILL after a wait."""
    if program.poll() is None:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


def finish():
    print(f"{len(PASSED)} passed, {len(FAILED)} failed")
    sys.exit(1 if FAILED or not PASSED else 0)
