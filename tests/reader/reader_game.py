#!/usr/bin/python3
"""A whole game of eight races played by ear: keys typed as a blind player types them, and after
every step what Orca said, from its own log, checked for what the player needs to hear.

Run inside reader_session.sh. Usage:
    reader_game.py qt <potetoko> [en]   the Qt program
    reader_game.py web <site dir> [en]  the page, in Chromium
With en, the first race of a game in English: what the player hears is all English.
The board itself is read too (over AT-SPI, or from the page), only to know what must be heard:
which horse won, at what odds.
"""
import functools
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

# The checks are the Qt tests' own, and so is the reading of the desktop's accessibility bus.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qt"))
from checks import check, end_program, finish, progress  # noqa: E402
from orca_speech import Speech  # noqa: E402

TITLE = "ぽてとこ"
# What the player hears, in the design's Japanese and in English.
ENGLISH = len(sys.argv) > 3 and sys.argv[3] == "en"
if ENGLISH:
    def RUNNER(k): return f"horse {k}"
    def STAKE_BUTTON(k): return f"bet 1 point on horse {k}"
    def STAKE(k, s): return f"stake on horse {k} {s}"
    def BALANCE(n): return f"balance {n} points"
    def RACE(n): return f"race {n} of 8"
    def ODDS(k): return f"odds of horse {k}"
    def SLOT(p): return f"{p}{['st', 'nd', 'rd', 'th', 'th', 'th'][p - 1]} place"
    START, NEXT, REDO = "Let's raaace!", "On to the next!", "Redo BET"
    ALL_HOME = "Aaand... every horse is home!"
    WIN = "Congratulaaations!"
    MISS = "No luuuck (T_T)"
    VERSION = "Version 1.0.2"
    MENU_ENTRY = "Vershun info"
    CLOSING = "Good luck with your picks!"
else:
    def RUNNER(k): return f"{k}番の馬"
    def STAKE_BUTTON(k): return f"{k}番の馬に1point賭ける"
    def STAKE(k, s): return f"{k}番の賭け {s}"
    def BALANCE(n): return f"のこり {n} point"
    def RACE(n): return f"第 {n} れーす"
    def ODDS(k): return f"{k}番のオッズ"
    def SLOT(p): return f"{p}着"
    START, NEXT, REDO = "れーすすたーと！", "つぎのれーすへ", "BETやり直し"
    ALL_HOME = "はい　全馬ごーるいたしました"
    WIN = "おめでとーございますっ！"
    MISS = "はずれー(T_T)"
    VERSION = "ﾊﾞｰｼﾞｮﾝ 1.0.2"
    MENU_ENTRY = "ばあじょん情報"
    CLOSING = "がんばって予想してねっ。"
RUNNERS = [RUNNER(k) for k in range(1, 7)]
BUTTONS = [str(k) for k in range(1, 7)] + [START, NEXT, REDO]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def focus_window_of(pid, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            xdotool("windowfocus", "--sync", found[0])
            return True
        time.sleep(0.2)
    return False


class QtBoard:
    """The Qt program, its board read over AT-SPI."""

    # Tab goes round: shift+Tab from the first runner reaches the buttons at the board's end.
    around = "shift+Tab"
    nearest = (6, 5, 4, 3, 2, 1)

    def __init__(self, binary):
        import qt_a11y
        self.a11y = qt_a11y
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANGUAGE="en" if ENGLISH else "ja")
        # The program ends by itself after the last box, so the sanitizers check it for leaks:
        # whole allocation stacks through Qt let the suppressions tell Qt's own.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        self.program = subprocess.Popen([binary], env=env)

    def start(self):
        app = self.a11y.wait_for(lambda: self.a11y.application(self.program.pid), 30)
        self.window = self.a11y.wait_for(lambda: self.a11y.main_window(app), 20) if app else None
        if self.window is None:
            return False
        # The labels read for the odds and the finishing order, found once (a walk of the tree
        # over the bus takes a while); their names are read afresh.
        wanted = [ODDS(k) for k in range(1, 7)] + [SLOT(p) for p in range(1, 7)]
        self.labels = {}
        for _, node, role, name in self.a11y.walk(self.window):
            for prefix in wanted:
                if role == "label" and self.a11y.value([name], prefix) is not None:
                    self.labels[prefix] = node
        return len(self.labels) == len(wanted) and focus_window_of(self.program.pid)

    def tick(self):
        self.a11y.wait_for(lambda: True, 0)

    def read(self, prefix):
        return self.a11y.value([self.labels[prefix].name], prefix)

    def odds(self):
        return {k: int(self.read(ODDS(k))) for k in range(1, 7)}

    def slots(self):
        return [self.read(SLOT(p)) for p in range(1, 7)]

    def to_menu(self):
        # Qt's menu bar takes Alt only once it has been held a moment.
        xdotool("keydown", "Alt")
        time.sleep(0.2)
        xdotool("keyup", "Alt")

    def ended(self, timeout=20):
        try:
            return self.program.wait(timeout) == 0
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        end_program(self.program)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site without a line for every request."""

    def log_message(self, *args):
        pass


class WebBoard:
    """The page in Chromium with its accessibility on, driven through chromedriver only to read
    the board; every key comes from the X server, as a player's does."""

    # Before the first runner is the menu bar, then the browser's own bar: the walks go forward.
    around = "Tab"
    nearest = (1, 2, 3, 4, 5, 6)

    def __init__(self, site):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.site = site
        # Served from a thread of this process: its port is known at once, with no child's
        # output to wait for (one that buffers its output when it goes to a pipe never says it).
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        # The page follows the browser's languages: it is asked for the game's.
        self.url = (f"http://127.0.0.1:{self.server.server_address[1]}/"
                    f"?lang={'en' if ENGLISH else 'ja'}")
        self.profile = tempfile.mkdtemp(prefix="reader-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = os.environ.get("POTETOKO_CHROMIUM", "/usr/bin/chromium")
        for arg in ["--force-renderer-accessibility", "--no-first-run", "--disable-gpu",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", f"--user-data-dir={self.profile}", "--window-size=800,720",
                    "--window-position=0,0"]:
            options.add_argument(arg)
        if os.getuid() == 0:
            options.add_argument("--no-sandbox")
        # Without the bar that says the browser is driven, which would be a stop of Tab.
        options.add_experimental_option("excludeSwitches", ["enable-automation"])
        try:
            self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                                           options=options)
        except Exception:
            # No browser, so stop() is never reached: what was made for it goes here.
            self.stop_serving()
            raise
        self.driver.set_page_load_timeout(30)

    def start(self):
        self.driver.get(self.url)
        end = time.monotonic() + 30
        while time.monotonic() < end and not self.caption("Label41"):
            time.sleep(0.1)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "chromium"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            return False
        xdotool("windowfocus", "--sync", found[-1])
        # The address bar has the keys after a load: a click beside the board gives them to the
        # page, and the first runner takes the focus the page gave it when it opened. Under load
        # the click reached the page after that focus and took it away again: the focus is
        # given once the page has seen the click.
        self.driver.execute_script(
            "window.potetokoClicked = false;"
            "addEventListener('mousedown', () => { window.potetokoClicked = true; },"
            " {once: true, capture: true});")
        xdotool("mousemove", "--window", found[-1], "780", "700", "click", "1")
        end = time.monotonic() + 30
        while not self.driver.execute_script("return window.potetokoClicked"):
            if time.monotonic() > end:
                return False
            time.sleep(0.1)
        self.driver.execute_script(
            "document.querySelector('[data-control=\"Picture13\"]').blur();"
            "document.querySelector('[data-control=\"Picture13\"]').focus();")
        return True

    def tick(self):
        pass

    def caption(self, name):
        return self.driver.execute_script(
            "const e = document.querySelector(`[data-control=\"${arguments[0]}\"] .caption`);"
            "return e ? e.textContent : '';", name)

    def odds(self):
        return {k: int(self.caption(f"Label{27 + k}")) for k in range(1, 7)}

    def slots(self):
        return [self.caption(f"Label{n}") for n in (53, 55, 56, 57, 58, 59)]

    def to_menu(self):
        # The menu bar is the stop of Tab before the board.
        xdotool("key", "shift+Tab")

    def ended(self, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.driver.execute_script("return !document.querySelector('.ended').hidden"):
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        try:
            self.driver.quit()
        finally:
            self.stop_serving()

    def stop_serving(self):
        self.server.shutdown()
        self.server.server_close()
        subprocess.run(["rm", "-rf", self.profile])


def keys_state(speech):
    """For a failure's message, where a key Orca said nothing of may have gone: the X window
    with the keyboard, and how long Orca's log has not grown (Orca busy, or nothing sent)."""
    found = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True,
                           text=True)
    speech.poll()
    return (f"the keyboard at {(found.stdout or found.stderr).strip()!r}, Orca's log "
            f"unchanged for {time.monotonic() - speech.still_since:.1f} s")


def focused_name(utterance):
    """The control an utterance is about when it says where the focus went, else None. A
    stake button may be said by its description alone, which holds its caption."""
    for k in range(1, 7):
        if utterance.startswith(STAKE_BUTTON(k)):
            return str(k)
    for name in RUNNERS + BUTTONS + [MENU_ENTRY]:
        if utterance == name or utterance.startswith(name + " ") or utterance.startswith(name + "."):
            return name
    return None


class Player:
    def __init__(self, board, speech):
        self.board = board
        self.speech = speech
        self.focus = None
        # Where in the speech the focus last arrived.
        self.arrived = 0
        # How many keys each walk took, by where it began, where it went and the key: a walk
        # taken again is typed at once, as a player who knows the board types it.
        self.walks = {}

    def key(self, key):
        mark = self.speech.mark()
        xdotool("key", key)
        return mark

    def focus_after(self, mark, timeout=10.0, settle=True, leaving=None):
        """The control Orca last said the focus went to since mark, once it has said one. With
        settle, once Orca has gone quiet, for a key after which the focus may move on again.
        What is still said of the control the focus is leaving (a button's description comes a
        moment after its name) is not where it went."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            names = [n for n in map(focused_name, self.speech.since(mark)) if n and n != leaving]
            if names:
                if settle:
                    # Let a quick second focus event land too.
                    self.speech.settle(tick=self.board.tick)
                    names = [n for n in map(focused_name, self.speech.since(mark))
                             if n and n != leaving]
                self.focus = names[-1]
                self.arrived = mark
                return self.focus
            self.board.tick()
            time.sleep(0.05)
        return None

    def tab_to(self, name, key="Tab"):
        """Tab (or shift+Tab) until Orca says the focus is on name. Tab moves the focus once."""
        walk = (self.focus, name, key)
        known = self.focus != name and self.walks.get(walk)
        if known:
            mark = self.speech.mark()
            xdotool("key", "--delay", "50", *[key] * known)
            if self.last_focus(mark, name) == name:
                return True
        for presses in range(20):
            if self.focus == name:
                if presses and not known and walk[0] is not None:
                    self.walks[walk] = presses
                return True
            mark = self.key(key)
            if self.focus_after(mark, settle=False, leaving=self.focus) is None:
                return check(False, f"Orca says where {key} took the focus, on the way to {name}: "
                                    f"{self.speech.since(mark)} ({keys_state(self.speech)})")
        return check(False, f"{key} reaches {name}")

    def last_focus(self, mark, wanted, timeout=3.0):
        """Where the focus is after keys typed at once since mark: as soon as the last control
        Orca names is wanted, else the last it named once the time is up."""
        end = time.monotonic() + timeout
        while True:
            names = [n for n in map(focused_name, self.speech.since(mark)) if n]
            if (names and names[-1] == wanted) or time.monotonic() > end:
                break
            self.board.tick()
            time.sleep(0.05)
        self.focus = names[-1] if names else None
        self.arrived = mark
        return self.focus

    def press(self, key, wanted, what, timeout=15.0):
        mark = self.key(key)
        self.speech.expect(mark, wanted, what, timeout, self.board.tick)
        return mark

    def answer_box(self, text, what, since):
        """The box with text is heard once since the mark; Return closes it. Gives the mark of
        that Return, from where the next box is heard."""
        if not self.speech.expect(since, [text], what, 60, self.board.tick):
            return self.speech.mark()
        # A box read again is read at once, from the events of its showing: Orca has said all it
        # would of them once it has gone quiet.
        self.speech.settle(tick=self.board.tick)
        mark = self.key("Return")
        check(self.count(since, text, mark) == 1,
              f"{what} is read once: {self.speech.since(since)}")
        return mark

    def count(self, since, text, until=None):
        """How often text was said since the mark (up to the mark until)."""
        said = self.speech.since(0)
        end = len(said) if until is None else until
        return sum(1 for i in range(since, end) if text in said[i])


def play(board):
    speech = Speech()
    start = speech.mark()
    player = Player(board, speech)
    if not check(board.start(), "the game's window is up and has the keyboard"):
        return
    speech.expect(start, [RUNNER(1)], "the focus starts on the first runner", 30, board.tick)
    player.focus = RUNNER(1)
    speech.expect(start, [BALANCE(30), RACE(1)], "the balance and the race number are "
                  "said at the start", 10, board.tick)

    mark = speech.mark()
    board.to_menu()
    if player.focus_after(mark) != MENU_ENTRY:
        check(False, f"the menu entry {MENU_ENTRY} is reached: {speech.since(mark)} "
                     f"({keys_state(speech)})")
        return
    mark = player.key("Return")
    speech.expect(mark, [VERSION, CLOSING], "the version dialog is read when it opens", 15,
                  board.tick)
    # The focus goes back where it was: to the board on the desktop, to the menu in a browser.
    mark = player.key("Return")
    check(player.focus_after(mark) in (RUNNER(1), MENU_ENTRY),
          f"closing the version dialog gives the focus back: {speech.since(mark)} "
          f"({keys_state(speech)})")

    balance = 30
    replays = None
    for race in range(1, 2 if ENGLISH else 9):
        progress(f"race {race} of 8")
        odds = board.odds()
        horse = backed_horse(board, race, odds)
        stake = min(2 if race == 1 else 1, balance)
        for turn in range(2 if race == 1 else 1):
            if not player.tab_to(str(horse), board.around):
                return
            speech.expect(player.arrived, [STAKE_BUTTON(horse)],
                          f"race {race}: the stake button {horse} says which horse it backs")
            for s in range(1, stake + 1):
                player.press("space", [STAKE(horse, s), BALANCE(balance - s)],
                             f"race {race}: a stake of {s} on {horse}")
            if race == 1 and turn == 0:
                player.tab_to(REDO)
                mark = player.press("space", [STAKE(horse, 0), BALANCE(balance)],
                                    f"{REDO} gives the stake back")
                player.focus_after(mark)
        balance -= stake

        player.tab_to(START)
        # Old finishes replayed after the boxes of the race before would have been said by now.
        if replays:
            said_once(player, *replays)
        race_mark = player.key("space")
        mark = race_mark
        slots = None
        if not speech.expect(mark, [ALL_HOME], f"race {race} is run to its end", 90, board.tick):
            return
        slots = board.slots()
        finishes = [f"{SLOT(p)} {d}" for p, d in enumerate(slots, 1)]
        speech.expect(race_mark, finishes, f"race {race}: every finish is said", 5, board.tick)
        mark = player.answer_box(ALL_HOME, f"race {race}: the all-home box", race_mark)
        winner = int(slots[0])
        if stake:
            won = winner == horse
            balance += odds[horse] * stake if won else 0
            mark = player.answer_box(WIN if won else MISS, f"race {race}: the result box", mark)
            if won:
                speech.expect(mark, [BALANCE(balance)], f"race {race}: the payout is said",
                              10, board.tick)
        replays = (race, race_mark, finishes)
        if race == 8 or ENGLISH:
            break
        # Between races the focus moves once for each key, and each walk starts by hearing
        # where a key took it: no wait for Orca to go quiet.
        if player.focus_after(mark, 3, settle=False) is None:
            player.focus = None
        player.tab_to(NEXT, board.around)
        mark = player.press("Return", [RACE(race + 1)], f"race {race + 1} is announced")
        player.focus_after(mark, settle=False)

    if ENGLISH:
        japanese = [u for u in speech.since(start) if re.search(
            "[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]", u.replace(TITLE, ""))]
        check(not japanese, f"nothing Japanese is heard but the name {TITLE}: {japanese}")
        return
    mark = player.answer_box("全レースしゅーりょーしましたっ", "the end of the last race", mark)
    mark = player.answer_box(f"さいしゅうけっか　{balance}ぽいんとでした。", "the final score", mark)
    player.answer_box("またあそんでねっ。　ばいばーい。", "the goodbye", mark)
    check(board.ended(), "the game ends after the last box")
    said_once(player, *replays)


def backed_horse(board, race, odds):
    """The horse a race's stake goes on. Odd races back the favourite, as a player who follows
    the odds does, so that races are won and payouts heard; even races take the three buttons
    nearest the first runner in turn, so that the game backs several horses. Either way the
    board is read for the winner."""
    if race % 2:
        return min(board.nearest, key=lambda k: odds[k])
    return board.nearest[(race // 2 - 1) % 3]


def said_once(player, race, race_mark, finishes):
    """Each finish of the race was said once from its start up to now."""
    for text in finishes:
        check(player.count(race_mark, text) == 1,
              f"race {race}: {text} is said once, not replayed: "
              f"{[s for s in player.speech.since(race_mark) if SLOT(1)[1:] in s]}")


def main():
    kind, target = sys.argv[1], sys.argv[2]
    board = QtBoard(target) if kind == "qt" else WebBoard(target)
    try:
        play(board)
    finally:
        board.stop()
    finish()


if __name__ == "__main__":
    main()
