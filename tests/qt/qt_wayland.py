#!/usr/bin/python3
"""The program on a headless Wayland compositor, as on Debian's desktops.

sway: the client area pixel for pixel as under X11 at scales 1 and 2, the same minimum and
maximum size sent, the version dialog focused from the keys, and a whole race by keys.
mutter (nested in Xvfb, where Qt draws the title bar): the maximise button of that bar leaves
a moved window where it was, the version dialog opened by Alt then Return has the focus, and so
has each box of a race played by keys.
weston (headless, where Qt draws the title bar too): the client area as under X11 at scales 1
and 2, and the same minimum and maximum size sent.

Usage: qt_wayland.py sway|mutter|weston PROGRAM XVFB_RUN
A missing compositor skips the test (exit 77), or fails it where CI=true.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

COMPOSITOR, PROGRAM, XVFB_RUN = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
TITLE = "ぽてとこ"
ABOUT_TITLE = "ぽてとこのﾊﾞｰｼﾞｮﾝ情報"
# The main window's client area at scale 1: the menu bar, 19 pixels high, over the 541 x 564
# board.
CLIENT = (541, 583)
MENU_BAR = 19
# The tipsters' marks and the odds are drawn at random for every run: their cells are left out
# of the comparison (x 32..160, y 8..121 of the board).
RANDOM_CELLS = (32, MENU_BAR + 8, 160, MENU_BAR + 121)
NEEDS = {"sway": ["sway", "swaymsg", "grim", "wtype"],
         "mutter": ["mutter", "dbus-run-session"],
         "weston": ["weston", "weston-screenshooter"]}
TURF = b"\x00\x80\x00"


def say(line):
    print(line, flush=True)


def fail(line):
    say("FAIL: " + line)
    sys.exit(1)


def missing_tools():
    # The X11 side: Xvfb, xdotool, ImageMagick.
    common = ["Xvfb", "xdotool", "import", "identify", "compare", "convert"]
    return [tool for tool in NEEDS[COMPOSITOR] + common if not shutil.which(tool)]


def wait_for(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def differing_pixels(first, second, scale):
    """Pixels that differ between two client-area pictures, the random cells left out."""
    x0, y0, x1, y1 = (v * scale for v in RANDOM_CELLS)
    masked = []
    for picture in (first, second):
        out = picture.replace(".png", "-masked.png")
        subprocess.run(["convert", picture, "-fill", "black", "-draw",
                        f"rectangle {x0},{y0} {x1 - 1},{y1 - 1}", out], check=True)
        masked.append(out)
    return pixel_difference(*masked)


def pixel_difference(first, second):
    """How many pixels differ; -1 where the pictures cannot be compared (sizes differ)."""
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                            capture_output=True, text=True)
    try:
        return float(result.stderr.split()[0]) if result.returncode in (0, 1) else -1
    except (IndexError, ValueError):
        return -1


def x11_picture(scratch, scale):
    """The client area as the X11 program shows it, at a scale factor."""
    out = os.path.join(scratch, f"x11-{scale}.png")
    script = (
        'QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$1" "$2" & game=$!; '
        'for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "^$3$" '
        '| head -1); [ -n "$id" ] && break; sleep 0.2; done; '
        '[ -n "$id" ] || { echo "no X11 window titled $3" >&2; kill $game; exit 1; }; sleep 1; '
        'import -window "$id" "$4"; kill $game; wait $game 2>/dev/null; true')
    subprocess.run([XVFB_RUN, "--screen", "1280x1280", "bash", "-c", script, "x11", str(scale),
                    PROGRAM, TITLE, out], check=True, timeout=60, env=clean_environment())
    return out


def clean_environment():
    """The tester's environment without a display or Qt's choices, in a UTF-8 locale that every
    Debian has (Xlib writes and reads X11 titles in the locale's encoding), the game in
    Japanese, whose titles the test looks for."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "DISPLAY")}
    environment.update(LC_ALL="C.UTF-8", LANGUAGE="ja")
    return environment


class Sway:
    def __init__(self, scratch):
        self.scratch = scratch
        self.runtime = os.path.join(scratch, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(scratch, "config")
        with open(config, "w") as file:
            file.write("output HEADLESS-1 mode 1280x1024 position 0 0\n")
        os.chmod(scratch, 0o755)
        os.chmod(config, 0o644)
        command = ["sway", "-c", config]
        # sway refuses to run as root: the unprivileged "nobody" runs it, and the runtime
        # folder is its own.
        if os.geteuid() == 0:
            os.chown(self.runtime, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        environment = {"PATH": os.environ["PATH"], "HOME": scratch, "XDG_RUNTIME_DIR": self.runtime,
                       "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                       "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_XWAYLAND": ""}
        self.log = open(os.path.join(scratch, "sway.log"), "w")
        self.process = subprocess.Popen(command, env=environment, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.display = wait_for("sway's socket", lambda: next(
            (name for name in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", name)),
            None))
        self.ipc = wait_for("sway's IPC socket", lambda: next(
            (os.path.join(self.runtime, name) for name in os.listdir(self.runtime)
             if name.startswith("sway-ipc")), None))
        self.environment = dict(clean_environment(), XDG_RUNTIME_DIR=self.runtime,
                                WAYLAND_DISPLAY=self.display, SWAYSOCK=self.ipc)
        wait_for("sway's outputs", lambda: self.outputs())

    def msg(self, *arguments):
        result = subprocess.run(["swaymsg", *arguments], env=self.environment,
                                capture_output=True, text=True, timeout=20)
        return result.stdout

    def outputs(self):
        return json.loads(self.msg("-t", "get_outputs") or "[]")

    def windows(self):
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.msg("-t", "get_tree")))
        return found

    def type(self, *keys):
        # sway hands each wtype its own keyboard and sends the first key's press inside the
        # keyboard's enter event, which Qt does not take as a key: an unused key goes first.
        # Keys closer than about 250 ms are dropped.
        command = ["wtype", "-k", "F24"]
        for key in keys:
            command += ["-s", "300", *key]
        subprocess.run(command, env=self.environment, check=True, timeout=60)
        time.sleep(0.3)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def client_geometry(window):
    rect, inner = window["rect"], window["window_rect"]
    return f"{rect['x'] + inner['x']},{rect['y'] + inner['y']} {inner['width']}x{inner['height']}"


def client_picture(sway, scale, out, seconds=60):
    """The main window's client area once sway has placed and decorated it and the program has
    drawn it: a picture whose window geometry was the same before and after it was taken and
    which is the same as the one before. Under load, a geometry read before sway had put the
    title bar on gave a picture with the title bar in it."""
    deadline = time.monotonic() + seconds
    previous = None
    taken = 0
    while time.monotonic() < deadline:
        window = next((w for w in sway.windows() if w["name"] == TITLE), None)
        geometry = client_geometry(window) if window else None
        picture = out.replace(".png", f"-{taken}.png")
        if geometry:
            subprocess.run(["grim", "-s", str(scale), "-g", geometry, picture],
                           env=sway.environment, check=True, timeout=20)
            taken += 1
            after = next((w for w in sway.windows() if w["name"] == TITLE), None)
            if after and client_geometry(after) == geometry:
                if previous and previous[0] == geometry and pixel_difference(
                        previous[1], picture) == 0:
                    shutil.copy(picture, out)
                    return window
                previous = (geometry, picture)
        time.sleep(0.5)
    fail(f"the main window did not settle in {seconds} s ({taken} pictures beside {out})")


def start_program(environment, trace):
    log = open(trace, "w")
    return subprocess.Popen([PROGRAM], env=dict(environment, WAYLAND_DEBUG="1"), stdout=log,
                            stderr=subprocess.STDOUT)


def stop_program(game):
    game.terminate()
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()


def fixed_size_sent(trace):
    """The minimum and maximum sizes the program asked for, per toplevel."""
    with open(trace, errors="replace") as file:
        text = file.read()
    sizes = {}
    for match in re.finditer(r"-> xdg_toplevel@(\d+)\.set_(min|max)_size\((\d+), (\d+)\)", text):
        toplevel, kind, width, height = match.groups()
        sizes.setdefault(toplevel, {})[kind] = (int(width), int(height))
    return sizes


def check_fixed_sizes(trace, label):
    sizes = fixed_size_sent(trace)
    if not sizes or any("min" not in size or size.get("min") != size.get("max")
                        for size in sizes.values()):
        fail(f"{label}: minimum and maximum sizes differ: {sizes}")
    say(f"{label}: every window sent the same minimum and maximum size: {sizes}")


def sway_test(scratch):
    sway = Sway(scratch)
    try:
        for scale in (1, 2):
            # 1280 x 1024 logical pixels at either scale, room for the whole window.
            sway.msg("output", "HEADLESS-1", "mode", f"{1280 * scale}x{1024 * scale}", "scale",
                     str(scale))
            trace = os.path.join(scratch, f"trace-{scale}.log")
            game = start_program(sway.environment, trace)
            wayland = os.path.join(scratch, f"sway-{scale}.png")
            window = client_picture(sway, scale, wayland)
            inner = window["window_rect"]
            if (inner["width"], inner["height"]) != CLIENT:
                fail(f"scale {scale}: client area {inner['width']}x{inner['height']}, "
                     f"expected {CLIENT[0]}x{CLIENT[1]}")
            if window["type"] != "floating_con":
                fail(f"scale {scale}: sway tiles the fixed-size window ({window['type']})")
            x11 = x11_picture(scratch, scale)
            differing = differing_pixels(wayland, x11, scale)
            say(f"scale {scale}: {differing:.0f} pixels differ from X11 outside the random cells")
            if differing != 0:
                fail(f"scale {scale}: the client area differs from X11 ({wayland}, {x11})")
            if scale == 1:
                keyboard_session(sway)
            stop_program(game)
            check_fixed_sizes(trace, f"scale {scale}")
    finally:
        sway.stop()


def focused_name(sway):
    return next((w["name"] for w in sway.windows() if w.get("focused")), None)


def keyboard_session(sway):
    """The version dialog from the keys, then one race, each box answered with Return."""
    wait_for("the main window's focus", lambda: focused_name(sway) == TITLE)
    # Alt alone, held as a player holds it, opens the menu bar's keys; Return its first entry.
    sway.type(["-P", "Alt_L", "-s", "150", "-p", "Alt_L"], ["-k", "Return"])
    wait_for("the focused version dialog", lambda: focused_name(sway) == ABOUT_TITLE)
    say("the version dialog opened from the keys has the focus")
    sway.type(["-k", "Escape"])
    wait_for("the version dialog to close", lambda: all(
        w["name"] != ABOUT_TITLE for w in sway.windows()) and focused_name(sway) == TITLE)

    # The focus starts on the first runner: six Tabs reach horse 1's stake button; once staked,
    # the other stake buttons are off and the next Tab reaches the start button.
    sway.type(*[["-k", "Tab"]] * 6, ["-k", "Return"], ["-k", "Tab"], ["-k", "Return"])
    say("race started from the keys")
    boxes = 0
    deadline = time.monotonic() + 60
    while boxes < 2 and time.monotonic() < deadline:
        box = next((w for w in sway.windows() if w["name"] == TITLE and w.get("focused")
                    and (w["window_rect"]["width"], w["window_rect"]["height"]) != CLIENT), None)
        if box:
            boxes += 1
            say(f"box {boxes} has the focus; Return answers it")
            sway.type(["-k", "Return"])
            wait_for("the box to close", lambda: box["id"] not in [w["id"] for w in sway.windows()])
        time.sleep(0.2)
    if boxes < 2:
        fail(f"the race by keys showed {boxes} focused boxes, not the all-home and result boxes")
    wait_for("the main window's focus after the race", lambda: focused_name(sway) == TITLE)


def turf_pixel(picture):
    """Where the first turf-green pixel is, row by row, or None."""
    size = subprocess.run(["identify", "-format", "%w", picture], capture_output=True,
                          text=True, check=True).stdout
    pixels = subprocess.run(["convert", picture, "rgb:-"], capture_output=True,
                            check=True).stdout
    at = pixels.find(TURF)
    while at >= 0 and at % 3:
        at = pixels.find(TURF, at + 1)
    return None if at < 0 else ((at // 3) % int(size), (at // 3) // int(size))


def first_turf_pixel(picture):
    """The turf's inner top-left corner."""
    found = turf_pixel(picture)
    if found is None:
        fail(f"no turf in {picture}")
    return found


def settled_screen(environment, shots, seconds=60):
    """weston's screen once the window is drawn: the first of two screenshots in a row, 0.5 s
    apart, in which the turf is seen and nothing differs."""
    deadline = time.monotonic() + seconds
    previous = None
    taken = 0
    while time.monotonic() < deadline:
        folder = os.path.join(shots, str(taken))
        os.makedirs(folder)
        subprocess.run(["weston-screenshooter"], env=environment, cwd=folder, check=True,
                       timeout=30)
        taken += 1
        screen = os.path.join(folder, os.listdir(folder)[0])
        if (previous and pixel_difference(previous, screen) == 0
                and turf_pixel(screen) is not None):
            return previous
        previous = screen
        time.sleep(0.5)
    fail(f"weston's screen did not settle with the window drawn in {seconds} s "
         f"({taken} screenshots in {shots})")


def weston_test(scratch):
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    environment = dict(clean_environment(), XDG_RUNTIME_DIR=runtime,
                       WAYLAND_DISPLAY="wayland-potetoko")
    # weston fades the screen in from black at start: under load a screenshot caught the fade
    # half done, and the first turf pixel was found lanes lower.
    config = os.path.join(scratch, "weston.ini")
    with open(config, "w") as file:
        file.write("[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n")
    for scale in (1, 2):
        # The screenshooter answers only with --debug.
        log = open(os.path.join(scratch, f"weston-{scale}.log"), "w")
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--config={config}",
             f"--width={1280 * scale}", f"--height={1024 * scale}", f"--scale={scale}",
             "--idle-time=0", "--socket=wayland-potetoko"],
            env=environment, stdout=log, stderr=subprocess.STDOUT, cwd=scratch)
        try:
            wait_for("weston's socket",
                     lambda: os.path.exists(os.path.join(runtime, "wayland-potetoko")))
            trace = os.path.join(scratch, f"trace-{scale}.log")
            game = start_program(environment, trace)
            # weston configures the window once, with no size of its own.
            wait_for("the main window", lambda: "ack_configure" in open(
                trace, errors="replace").read())
            shots = os.path.join(scratch, f"shots-{scale}")
            screen = settled_screen(environment, shots)
            stop_program(game)
        finally:
            weston.terminate()
            weston.wait(timeout=10)
        x11 = x11_picture(scratch, scale)
        # The X11 window is the client area: the turf's corner in it places the client area in
        # the compositor's screen.
        inner_x, inner_y = first_turf_pixel(x11)
        seen_x, seen_y = first_turf_pixel(screen)
        left, top = seen_x - inner_x, seen_y - inner_y
        wayland = os.path.join(scratch, f"weston-{scale}.png")
        subprocess.run(["convert", screen, "-crop",
                        f"{CLIENT[0] * scale}x{CLIENT[1] * scale}+{left}+{top}", "+repage",
                        wayland], check=True)
        differing = differing_pixels(wayland, x11, scale)
        say(f"scale {scale}: {differing:.0f} pixels differ from X11 outside the random cells")
        if differing != 0:
            fail(f"scale {scale}: the client area differs from X11 ({wayland}, {x11})")
        check_fixed_sizes(trace, f"scale {scale}")


def mutter_test(scratch):
    script = os.path.join(scratch, "session.sh")
    with open(script, "w") as file:
        file.write(MUTTER_SESSION)
    result = subprocess.run([XVFB_RUN, "--screen", "1280x800", "dbus-run-session", "--", "bash",
                             script, PROGRAM, scratch], env=clean_environment(), timeout=240,
                            capture_output=True, text=True)
    say(result.stdout.strip())
    if result.returncode != 0:
        fail(f"mutter's session failed ({result.returncode}): {result.stderr[-2000:]}")
    trace = os.path.join(scratch, "trace.log")
    with open(trace, errors="replace") as file:
        text = file.read()
    check_fixed_sizes(trace, "mutter")
    if ".set_maximized()" not in text:
        fail("the click on the title bar's maximise button did not reach the compositor")
    if text.rfind(".unset_maximized()") < text.rfind(".set_maximized()"):
        fail("the window stayed maximised")
    moved, after = (os.path.join(scratch, name) for name in ("moved.png", "maximise.png"))
    differing = pixel_difference(moved, after)
    say(f"after the maximise button: {differing:.0f} pixels of the moved window's board changed")
    if differing != 0:
        fail("the maximise button moved or resized the window")
    # The dialog's surface, and the surface the keyboard entered last before Escape.
    surface = dialog_surface(text)
    entered = re.findall(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+)", text)
    if not surface or surface not in entered:
        fail(f"the version dialog (surface {surface}) never had the keyboard: {entered}")
    if not os.path.exists(os.path.join(scratch, "dialog-closed")):
        fail("Escape did not close the version dialog")
    say("the version dialog opened by Alt then Return had the focus and Escape closed it")
    boxes = box_surfaces(text)
    if len(boxes) != 2 or not all(box in entered for box in boxes):
        fail(f"the race's two boxes (surfaces {boxes}) did not each have the keyboard: {entered}")
    say("both boxes of a race by keys had the focus")


def box_surfaces(text):
    """The surfaces of the windows that name a parent: the message boxes."""
    xdg = {m.group(1): m.group(2) for m in re.finditer(
        r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", text)}
    toplevel = {m.group(2): m.group(1) for m in re.finditer(
        r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", text)}
    return [xdg.get(toplevel.get(m.group(1))) for m in re.finditer(
        r"-> xdg_toplevel@(\d+)\.set_parent\(xdg_toplevel", text)]


def dialog_surface(text):
    xdg = {m.group(1): m.group(2) for m in re.finditer(
        r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", text)}
    toplevel = {m.group(2): m.group(1) for m in re.finditer(
        r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", text)}
    for match in re.finditer(r"xdg_toplevel@(\d+)\.set_title\(\"([^\"]*)\"\)", text):
        if match.group(2) == ABOUT_TITLE:
            return xdg.get(toplevel.get(match.group(1)))
    return None


# Runs inside Xvfb and a session bus: mutter nested, the program on it, the player's clicks and
# keys through the nested window. The first window stands at 0,0 with Qt's title bar above it.
MUTTER_SESSION = r"""
set -u
program=$1 scratch=$2
cd "$scratch"
mutter --nested --wayland-display=wayland-potetoko --no-x11 >mutter.log 2>&1 &
mutter=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-potetoko" ] && break; sleep 0.1; done
WAYLAND_DISPLAY=wayland-potetoko QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$program" >trace.log 2>&1 &
game=$!
for _ in $(seq 100); do grep -q 'configure(541, 583' trace.log && break; sleep 0.1; done
grep -q 'configure(541, 583' trace.log || { echo "the main window never came"; exit 1; }
sleep 1.5
board() { import -window root -crop 541x564+$(( $1 + 3 ))+$(( $2 + 30 + 19 )) +repage "$3"; }
# Dragged by its title bar from 0,0 to 200,100.
xdotool mousemove 150 12 sleep 0.2 mousedown 1 sleep 0.2 mousemove 250 60 sleep 0.2 \
    mousemove 350 112 sleep 0.3 mouseup 1
sleep 1
board 200 100 moved.png
# The maximise button of Qt's title bar, the second from the right.
xdotool mousemove $(( 200 + 547 - 36 - 5 - 8 + 9 )) $(( 100 + 15 )) sleep 0.2 click 1
sleep 1.5
xdotool mousemove 100 500
sleep 0.5
board 200 100 maximise.png
import -window root desktop.png
# The version dialog from the keys: Alt alone, then Return.
xdotool keydown alt sleep 0.15 keyup alt sleep 0.3 key Return
sleep 1.5
import -window root dialog.png
xdotool key Escape
sleep 1
grep -q 'xdg_toplevel@[0-9]*\.destroy' trace.log && touch dialog-closed
# A race by keys; the boxes, opened by the race's timer, answered with Return.
for _ in 1 2 3 4 5 6; do xdotool key Tab sleep 0.2; done
xdotool key Return sleep 0.3 key Tab sleep 0.3 key Return
for box in 1 2; do
    for _ in $(seq 300); do
        [ "$(grep -c '\.set_parent(xdg_toplevel' trace.log)" -ge $box ] && break
        sleep 0.1
    done
    sleep 1
    xdotool key Return
done
sleep 1
kill $game $mutter 2>/dev/null
wait
echo "mutter session done"
"""


def main():
    missing = missing_tools()
    if missing:
        line = f"{COMPOSITOR}: {' '.join(missing)} missing (scripts/deps.sh --tests installs them)"
        if os.environ.get("CI") == "true":
            fail(line)
        say("SKIPPED: " + line)
        sys.exit(77)
    scratch = tempfile.mkdtemp(prefix=f"wayland-{COMPOSITOR}-",
                               dir=os.environ.get("POTETOKO_SCRATCH", None))
    say(f"{COMPOSITOR}: scratch folder {scratch}")
    # What the programs started here keep in TMPDIR (Qt's runtime folder, where the session's
    # belongs to another user) goes with the scratch folder.
    os.environ["TMPDIR"] = scratch
    {"sway": sway_test, "mutter": mutter_test, "weston": weston_test}[COMPOSITOR](scratch)
    say("passed")
    shutil.rmtree(scratch, ignore_errors=True)


main()
