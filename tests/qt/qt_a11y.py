#!/usr/bin/python3
"""The game as a screen reader gets it: the accessible tree of the running program over AT-SPI.

Run on an X server and a session bus of their own (a11y_run.sh); the program's path is the one
argument. Prints the tree before and after a stake and after a race, then "N passed, N failed".
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from checks import check, end_program, finish, progress

TITLE = "ぽてとこ"


def wait_for(find, timeout):
    """Polls find() while delivering the bus's events, until it gives something or time runs out."""
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        found = find()
        if found:
            return found
        time.sleep(0.05)
    return None


class NameChanges:
    """The accessible names announced as changed, as a reader hears them: the labels' own, and
    the messages of the notification that tells readers of them."""

    def __init__(self):
        self.names = []
        self.notified = []
        pyatspi.Registry.registerEventListener(self.heard, "object:property-change:accessible-name")

    def heard(self, event):
        try:
            role = event.source.getRoleName()
            (self.notified if role == "notification" else self.names).append(event.source.name)
        except Exception:
            pass


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, depth=0):
    """Every object below node with its depth, role and name; names are read afresh."""
    try:
        role, name, count = node.getRoleName(), node.name, node.childCount
    except Exception:
        return
    yield depth, node, role, name
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def labels(window):
    return [name for _, node, role, name in walk(window) if role == "label" and showing(node)]


def dump(window, heading, limit=200):
    print(f"--- {heading}")
    for depth, node, role, name in list(walk(window))[:limit]:
        if showing(node):
            print("  " * depth + f"[{role}] {name}")


def main_window(app):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRoleName() == "frame" and child.name == TITLE:
            return child
    return None


def message_box(app):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRoleName() in ("dialog", "alert") and child.name == TITLE:
            return child
    return None


def box_text(box):
    return " ".join(name for _, node, role, name in walk(box) if role == "label")


def press(window, caption):
    for _, node, role, name in walk(window):
        if role == "push button" and name == caption:
            node.queryAction().doAction(0)
            return True
    return False


def named(window, prefix):
    """The spoken text of the label that starts with prefix, say "1番のオッズ"."""
    return value(labels(window), prefix)


def value(shown, prefix):
    """As named(), among the names of labels already read: one walk for many labels."""
    for name in shown:
        if name == prefix or name.startswith(prefix + " "):
            return name[len(prefix):].strip()
    return None


def display_state():
    """Whether the X server still takes new clients, and its files, for a program that could
    not connect to it."""
    number = os.environ.get("DISPLAY", "").lstrip(":").split(".")[0]
    answer = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True)
    files = subprocess.run(["ls", "-l", f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"],
                           capture_output=True, text=True)
    owner = subprocess.run(["cat", f"/tmp/.X{number}-lock"], capture_output=True, text=True)
    return (f"DISPLAY={os.environ.get('DISPLAY')} answers a new client: "
            f"{(answer.stdout or answer.stderr).strip()!r}; "
            f"its files: {(files.stdout + files.stderr).strip()!r}; "
            f"its lock names process {owner.stdout.strip()!r}, "
            f"the server here is {os.environ.get('POTETOKO_XVFB_PID')}")


def run(binary):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([binary], env=env)
    try:
        app = wait_for(lambda: application(program.pid) or program.poll() is not None, 30)
        if program.poll() is not None:
            check(False, f"the program is on the accessibility bus (it ended with status "
                         f"{program.returncode}; {display_state()})")
            return
        if not check(app is not None, "the program is on the accessibility bus"):
            return
        window = wait_for(lambda: main_window(app), 20)
        if not check(window is not None, "its main window is a frame titled ぽてとこ"):
            return
        dump(window, "before a stake")

        roles = [(role, name) for _, node, role, name in walk(window) if showing(node)]
        unnamed = [role for role, name in roles if not name and role not in ("filler", "menu bar")]
        check(not unnamed, f"every object a reader stops at has a name (unnamed: {unnamed})")
        check(sum(1 for role, _ in roles if role == "filler") <= 2,
              "decoration and containers are not read as blank objects")

        shown = labels(window)
        check("のこり 30 point" in shown, "the balance reads のこり 30 point")
        check("第 1 れーす" in shown, "the race number reads 第 1 れーす")
        check(not any(word in shown for word in ("のこり", "point", "第", "れーす")),
              "the words around them are not read again on their own")
        odds = [named(window, f"{k}番のオッズ") for k in range(1, 7)]
        check(all(o and o.isdigit() for o in odds) and sum(int(o) for o in odds) == 48,
              f"six odds that add up to 48: {odds}")
        marks = [named(window, f"予想{t}の{k}番") for t in range(1, 5) for k in range(1, 7)]
        check(all(m is not None for m in marks), "all 24 mark cells say tipster and horse, marked or not")
        check(marks.count("◎") == 4 and marks.count("○") == 4, "four ◎ and four ○")
        for t in range(4):
            column = marks[6 * t:6 * t + 6]
            check(column.count("◎") == 1 and column.count("○") == 1,
                  f"tipster {t + 1} has one ◎ and one ○")
        check(all(f"{p}着" in shown for p in range(1, 7)), "the six empty slots say their place")
        check(all(c in shown for c in ["１着", "２着", "３着", "４着", "５着", "６着"]),
              "the place captions")
        check(all(named(window, f"{k}番の賭け") == "0" for k in range(1, 7)), "six stakes read 0")

        changes = NameChanges()
        check(press(window, "1"), "the stake button 1 can be pressed")
        check(wait_for(lambda: "のこり 29 point" in labels(window), 5) is not None,
              "the balance reads 29 after a stake")
        check(wait_for(lambda: "のこり 29 point" in changes.names and "1番の賭け 1" in changes.names, 5)
              is not None, f"the new balance and stake are announced: {changes.names}")
        check(named(window, "1番の賭け") == "1", "horse 1's stake reads 1")
        dump(window, "after a stake on horse 1", limit=60)

        progress("a race")
        check(press(window, "れーすすたーと！"), "the race can be started")
        box = wait_for(lambda: message_box(app), 60)
        if not check(box is not None, "the all-home box comes"):
            return
        text = box_text(box)
        check("はい　全馬ごーるいたしました" in text, f"the box reads its text: {text!r}")
        slots = [named(window, f"{p}着") for p in range(1, 7)]
        check(sorted(slots) == ["1", "2", "3", "4", "5", "6"],
              f"the six slots read the finishing order: {slots}")
        dump(window, "after the race", limit=60)
        check(press(box, "OK"), "the box's OK can be pressed")
        expected = "おめでとーございますっ！" if slots[0] == "1" else "はずれー(T_T)"
        box = wait_for(lambda: (lambda b: b if b and expected in box_text(b) else None)(message_box(app)), 20)
        if check(box is not None, f"the result box comes and reads {expected}"):
            press(box, "OK")
        filled = [name for name in changes.names if re.fullmatch("[1-6]着 [1-6]", name)]
        check(filled == [f"{p}着 {slots[p - 1]}" for p in range(1, 7)],
              f"each slot was announced once, as it filled: {filled}")
        notified = [part for message in changes.notified for part in message.split("、")
                    if re.fullmatch("[1-6]着 [1-6]", part)]
        check(notified == filled, f"and the notification told of each once: {changes.notified}")

        menu = [node for _, node, role, name in walk(window) if role == "menu item" and name == "ばあじょん情報"]
        check(bool(menu), "the menu entry ばあじょん情報 is there")
        if menu:
            menu[0].queryAction().doAction(0)
            about = wait_for(lambda: next((app.getChildAtIndex(i) for i in range(app.childCount)
                                           if app.getChildAtIndex(i) is not None
                                           and app.getChildAtIndex(i).name == "ぽてとこのﾊﾞｰｼﾞｮﾝ情報"), None), 10)
            if check(about is not None, "the version dialog is a window named ぽてとこのﾊﾞｰｼﾞｮﾝ情報"):
                read = labels(about)
                check("ぽてとこ" in read and "ﾊﾞｰｼﾞｮﾝ 1.0.2" in read, f"the version dialog reads {read}")
                check("ﾊﾞｰｼﾞｮﾝ 1.0.2" in about.description and "がんばって予想してねっ。" in about.description,
                      f"and describes itself with its whole text: {about.description!r}")
                check(any(name == "ぽてとこのアイコン" for _, _, _, name in walk(about)), "its icon has a name")
    finally:
        end_program(program)


if __name__ == "__main__":
    run(sys.argv[1])
    finish()
