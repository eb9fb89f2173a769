#!/usr/bin/python3
"""A whole game of eight races played with the keyboard alone, on the real program.

Keys go to the desktop as a player types them (xdotool, on an X server with a window manager);
what the player and a screen reader get is read back over AT-SPI: the focus after every key,
and the balance from the board after every race. That is the part "game"; the part "focus"
checks the first keys of a game apart: Tab from runner to runner, each heard by the screen
reader, and a stake taken back with BETやり直し. Run on a session bus with the accessibility bus
started (a11y_run.sh); the arguments are the program's path and the part.
"""
import os
import subprocess
import sys

import pyatspi

from checks import check, end_program, finish, progress
from qt_a11y import application, box_text, main_window, message_box, named, wait_for, walk

TITLE = "ぽてとこ"
RUNNERS = [f"{k}番の馬" for k in range(1, 7)]


class Board:
    """The controls a keyboard player can reach, found once; their states are read afresh."""

    def __init__(self, app, window):
        self.app = app
        self.window = window
        self.buttons = {}
        self.runners = {}
        for _, node, role, name in walk(window):
            if role == "push button":
                self.buttons[name] = node
            elif role == "image" and name in RUNNERS:
                self.runners[name] = node
            elif role == "label" and name.startswith("のこり "):
                self.balance_label = node
            elif role == "label" and name.startswith("第 "):
                self.race_label = node
        self.focus_events = []
        pyatspi.Registry.registerEventListener(self.heard, "object:state-changed:focused")

    def heard(self, event):
        try:
            if event.detail1:
                self.focus_events.append(event.source.name)
        except Exception:
            pass

    def balance(self):
        return int(self.balance_label.name.split()[1])

    def race(self):
        return int(self.race_label.name.split()[1])

    def focused(self):
        """Every control that says it has the focus: in the main window, or in an open box."""
        candidates = list(self.buttons.items()) + list(self.runners.items())
        box = message_box(self.app)
        if box is not None:
            candidates += [(name, node) for _, node, role, name in walk(box) if role == "push button"]
        found = []
        for name, node in candidates:
            try:
                states = node.getState()
            except Exception:
                continue
            if states.contains(pyatspi.STATE_FOCUSED):
                usable = (states.contains(pyatspi.STATE_SHOWING)
                          and (name in RUNNERS or states.contains(pyatspi.STATE_SENSITIVE)))
                found.append((name, usable))
        return found


class Game:
    def __init__(self, binary):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        # The program ends by itself here, so the sanitizers check it for leaks: whole allocation
        # stacks through Qt, which keeps no frame pointers, let the suppressions tell Qt's own.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        self.program = subprocess.Popen([binary], env=env)
        self.presses = 0
        self.lost = []

    def start(self):
        app = wait_for(lambda: application(self.program.pid), 30)
        window = wait_for(lambda: main_window(app), 20) if app else None
        if not check(window is not None, "the program shows its main window on the bus"):
            return False
        self.board = Board(app, window)
        ids = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                               str(self.program.pid)], capture_output=True,
                                              text=True).stdout.split(), 10)
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], check=True)
        return check(wait_for(lambda: self.board.focused() == [("1番の馬", True)], 10) is not None,
                     f"the first runner has the focus at the start: {self.board.focused()}")

    def press(self, key, then=None, last=False):
        """Types the key; then waits until the focus rests on one usable control, or on the
        control `then` names. After the last key the program is gone."""
        subprocess.run(["xdotool", "key", key], check=True)
        self.presses += 1
        if last:
            return None

        def settled():
            focus = self.board.focused()
            if len(focus) != 1 or not focus[0][1]:
                return None
            return focus if then is None or focus[0][0] == then else None

        if wait_for(settled, 10) is None:
            self.lost.append(f"press {self.presses} ({key}): focus {self.board.focused()}")
            return None
        return self.board.focused()[0][0]

    def tab_to(self, caption):
        for _ in range(16):
            if self.board.focused() == [(caption, True)]:
                return True
            self.press("Tab")
        return check(False, f"Tab reaches {caption}")

    def answer_box(self, text, last=False):
        box = wait_for(lambda: (lambda b: b if b and text in box_text(b) else None)(
            message_box(self.board.app)), 60)
        if not check(box is not None, f"the box {text!r} comes"):
            return False
        wait_for(lambda: self.board.focused() == [("OK", True)], 10)
        self.press("Return", last=last)
        if last:
            return True
        return wait_for(lambda: message_box(self.board.app) is None
                        or text not in box_text(message_box(self.board.app)), 10) is not None


def first_keys(game, horse, stake):
    """Tab goes runner by runner, then to the stake buttons; a screen reader hears each. A stake
    taken back with BETやり直し."""
    board = game.board
    check(board.focused() == [("1番の馬", True)], "the game starts on the first runner")
    for name in RUNNERS[1:]:
        game.press("Tab", then=name)
        check(wait_for(lambda: board.focus_events[-1:] == [name], 5) is not None,
              f"the reader hears {name}")
    game.tab_to(str(horse))
    for _ in range(stake):
        game.press("space", then=str(horse))
    check(board.balance() == 30 - stake, f"the stake leaves {30 - stake}")
    game.tab_to("BETやり直し")
    # It disables itself: the focus moves on to the first runner.
    game.press("space", then="1番の馬")
    check(board.balance() == 30, f"BETやり直し gives the stake back: {board.balance()}")


def play(binary, part):
    game = Game(binary)
    try:
        if not game.start():
            return
        if part == "focus":
            first_keys(game, 2, 2)
            check(not game.lost, f"after each of {game.presses} keys the focus was on one enabled "
                                 f"control: {game.lost[:5]}")
            return
        board = game.board
        balance = 30
        for race in range(1, 9):
            progress(f"race {race} of 8")
            horse = race % 6 + 1
            odds = int(named(board.window, f"{horse}番のオッズ"))
            stake = min(2 if race == 1 else 1, balance)
            check(board.focused() == [("1番の馬", True)], f"race {race} starts on the first runner")
            if stake:
                game.tab_to(str(horse))
                for _ in range(stake):
                    game.press("space", then=str(horse))
            game.tab_to("れーすすたーと！")
            game.press("space", then="1番の馬")
            # During the race only the runners take the focus.
            game.press("Tab", then="2番の馬")

            if not game.answer_box("はい　全馬ごーるいたしました"):
                return
            winner = int(named(board.window, "1着"))
            balance += -stake + (odds * stake if winner == horse else 0)
            if stake:
                result = "おめでとーございますっ！" if winner == horse else "はずれー(T_T)"
                if not game.answer_box(result):
                    return
            check(board.balance() == balance,
                  f"race {race}: {stake} on {horse} at {odds}, {winner} won, the board shows "
                  f"{board.balance()}, expected {balance}")
            if race == 8:
                break
            game.tab_to("つぎのれーすへ")
            # It disables itself too.
            game.press("Return", then="1番の馬")
            check(board.race() == race + 1, f"race {race + 1} is on the board: {board.race()}")

        for text in ("全レースしゅーりょーしましたっ", f"さいしゅうけっか　{balance}ぽいんとでした。"):
            if not game.answer_box(text):
                return
        game.answer_box("またあそんでねっ。　ばいばーい。", last=True)
        try:
            code = game.program.wait(20)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, f"the program ends after the last box, status {code}")
        check(not game.lost, f"after each of {game.presses} keys the focus was on one enabled "
                             f"control: {game.lost[:5]}")
    finally:
        end_program(game.program)


if __name__ == "__main__":
    play(sys.argv[1], sys.argv[2])
    finish()
