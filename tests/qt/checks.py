"""What the Python tests share, on the desktop and under the screen reader alike: a check prints
one line, "ok   ..." or "FAIL ...", and is counted; finish() ends the test with the counts."""
import os
import signal
import subprocess
import sys
import threading
import time

PASSED = []
FAILED = []
STARTED = time.monotonic()
# The last progress line's text and when it came; a quiet spell of this many seconds, waits
# included, is filled with a line saying where the test stands.
QUIET = 30
last_progress = ["starting", STARTED]


def check(ok, what):
    (PASSED if ok else FAILED).append(what)
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    return ok


def progress(what):
    """A line of progress from a long test, with the seconds since it started: in its output, and
    where scripts/run_tests.sh runs it, on the terminal while it runs."""
    last_progress[0] = what
    _say(what)


def _say(what):
    last_progress[1] = time.monotonic()
    line = f"{what} ({time.monotonic() - STARTED:.0f} s)"
    print(f"progress: {line}", flush=True)
    if os.environ.get("POTETOKO_PROGRESS"):
        with open(os.environ["POTETOKO_PROGRESS"], "a", encoding="utf-8") as log:
            log.write(f"{os.environ.get('POTETOKO_TEST', sys.argv[0])}: {line}\n")


def _heartbeat():
    while True:
        time.sleep(max(0.5, last_progress[1] + QUIET - time.monotonic()))
        if time.monotonic() - last_progress[1] >= QUIET:
            _say(f"still at: {last_progress[0]}")


def _terminated(signum, _frame):
    # Ended from outside (ctest's time limit, a session's deadline): say where the test stood,
    # and unwind, so that what it started is taken down by its own finally blocks.
    print(f"FAIL ended by signal {signum} at: {last_progress[0]} "
          f"({time.monotonic() - STARTED:.0f} s)", flush=True)
    sys.exit(1)


threading.Thread(target=_heartbeat, daemon=True).start()
signal.signal(signal.SIGTERM, _terminated)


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
