"""What Orca says, read back from its debug log while it writes it (reader_session.sh sets it up).

Every "SPEECH OUTPUT:" line is one utterance. The checks look for the game's own words in them,
never for Orca's role words, which change with its language.
"""
import os
import re
import time

from checks import check

UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{.*\})?\s*$", re.S)
START = "SPEECH OUTPUT: '"


class Speech:
    def __init__(self, path=None):
        self.path = path or os.environ["ORCA_LOG"]
        self.offset = 0
        self.partial = b""
        # An utterance with a line break in it goes on over the next lines of the log.
        self.unfinished = None
        self.heard = []
        # When the log was first seen at its present length: it has not grown since.
        self.still_since = time.monotonic()

    def poll(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            chunk = log.read()
        if chunk:
            self.still_since = time.monotonic()
        self.offset += len(chunk)
        lines = (self.partial + chunk).split(b"\n")
        self.partial = lines.pop()
        for line in lines:
            text = line.decode("utf-8", "replace")
            if self.unfinished is not None:
                text = self.unfinished + "\n" + text
                self.unfinished = None
            elif START not in text:
                continue
            found = UTTERANCE.search(text)
            if found:
                self.heard.append(found.group(1))
            elif text.count("\n") < 20:
                self.unfinished = text
        return self.heard

    def mark(self):
        """A place in what has been said; since() gives what came after it."""
        self.poll()
        return len(self.heard)

    def since(self, mark):
        self.poll()
        return self.heard[mark:]

    def wait(self, mark, wanted, timeout=15.0, tick=None):
        """Waits until every text in wanted has been said since mark, each within one utterance.
        Returns the texts still missing when the time ran out, else an empty list. tick() runs
        between polls, for a driver that must keep its own events flowing."""
        end = time.monotonic() + timeout
        while True:
            said = self.since(mark)
            missing = [w for w in wanted if not any(w in s for s in said)]
            if not missing or time.monotonic() > end:
                return missing
            if tick:
                tick()
            time.sleep(0.05)

    def expect(self, mark, wanted, what, timeout=15.0, tick=None):
        missing = self.wait(mark, wanted, timeout, tick)
        return check(not missing, f"{what}: heard {wanted}" if not missing else
                     f"{what}: expected {missing} among what Orca said: {self.since(mark)}")

    def settle(self, quiet=0.25, timeout=5.0, tick=None):
        """Waits until Orca has written nothing to its log for quiet seconds: it has dealt with
        every event it had been sent, so what it would say of them has been said. Orca logs each
        event it takes, a few milliseconds apart while it works."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.stat(self.path).st_size != self.offset:
                self.poll()
            elif time.monotonic() - self.still_since >= quiet:
                return
            if tick:
                tick()
            time.sleep(0.02)
