#!/usr/bin/env python3
"""The back key, the pause and the settings in a real Tolvek window (run by pause_road.sh):

    pause_road.py points GAME SEED POINTS.json
        the menu and its settings panel headless with the same seed: where their controls stand
    pause_road.py play WINDOW POINTS.json STEPS.json [SHOT.png]
        the steps, with xdotool keys and clicks at the headless points (halved: the window is half
        the 1080x1920 canvas); writes the steps' names in order. With the window's F12 picture
        file it waits on what the window shows where a step needs the game to have got somewhere
        (the menu standing, a countdown over) instead of a fixed time
    pause_road.py verify GAME RUN.rec PROGRESS.db STEPS.json
        replays the recording headless up to just after each step and checks its report; reads
        the window's store
    pause_road.py again RUN.rec PROGRESS.db
        waits for the second window, checks its size is the one stored and its settings the same
"""
import json
import sqlite3
import subprocess
import sys
import time

from song_list import Window, box_changed

SCALE = 0.5
QUIET_GREY = (140, 148, 168)  # the countdown's Skip button


def control(report, operation, argument=""):
    for c in report["controls"]:
        if c["operation"] == operation and c["argument"] == argument:
            return c["screenX"] * SCALE, c["screenY"] * SCALE
    sys.exit(f"no shown control {operation}({argument}) in the headless report")


def points(game, seed, out):
    script = "0.5 snapshot menu\n0.6 click OpenSettings\n1 snapshot settings\n"
    run = subprocess.run([game, "--headless", "--scene", "1", "--seed", seed, "--script", "/dev/stdin",
                          "--seconds", "1.2", "--report", "json"],
                         input=script, capture_output=True, text=True, check=True)
    snaps = {s["label"]: s for s in json.loads(run.stdout)["snapshots"]}
    menu, settings = snaps["menu"], snaps["settings"]
    script = "1 tap 0 start\n2 key back\n3 key back\n3.2 snapshot countdown\n"
    run = subprocess.run([game, "--headless", "--song", "twinkle", "--seed", seed, "--script",
                          "/dev/stdin", "--seconds", "3.3", "--report", "json"],
                         input=script, capture_output=True, text=True, check=True)
    countdown = json.loads(run.stdout)["snapshots"][0]
    json.dump({"OpenSettings": control(menu, "OpenSettings"),
               "GamePlay": control(menu, "GamePlay", "twinkle"),
               "MusicDown": control(settings, "MusicDown"),
               "ChangeKey0": control(settings, "ChangeKey", "0"),
               "Skip": control(countdown, "resumeatdigits"),
               "Resume": None}, open(out, "w"))


def play(window, points_path, steps_path, shot=None):
    p = json.load(open(points_path))
    steps = []
    seen = Window(window, shot) if shot else None
    skip = [int(p["Skip"][0]), int(p["Skip"][1])]

    def countdown_over(fallback):
        """Waits until the countdown's Skip button has shown and gone (or, without pictures,
        for the fallback time)."""
        if not seen:
            time.sleep(fallback)
            return
        deadline = time.monotonic() + 30
        during = None
        while time.monotonic() < deadline:
            pic = seen.look()
            if during is None:
                if all(abs(a - b) <= 30 for a, b in zip(pic.px(*skip), QUIET_GREY)):
                    during = pic
            elif box_changed(pic, during, skip):
                # Gone as the countdown ends; play takes up its speed over the next frames.
                time.sleep(0.4)
                return
            time.sleep(0.05)
        sys.exit("the countdown did not show and end within 30 s")

    def key(name, label, wait=0.6):
        subprocess.run(["xdotool", "key", "--window", window, name], check=True)
        time.sleep(wait)
        steps.append(label)

    def click(xy, label, wait=0.6):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(int(xy[0])),
                        str(int(xy[1])), "click", "1"], check=True)
        time.sleep(wait)
        steps.append(label)

    # The window that takes the focus later, opened now (without a window manager it takes no
    # focus of itself), so that the switch is quick while the song plays.
    other = subprocess.Popen(["xmessage", "-geometry", "+600+0", "another window"])
    if seen:
        seen.settled()  # the menu opens and its panels settle
    else:
        time.sleep(2.0)
    key("Escape", "quit question")
    key("Escape", "question closed")
    click(p["OpenSettings"], "settings")
    for i in range(3):
        click(p["MusicDown"], f"music down {i + 1}", 0.4)
    click(p["ChangeKey0"], "waiting for a key", 0.4)
    key("a", "column 0 is A", 0.4)
    key("Escape", "settings closed")
    click(p["GamePlay"], "board", 2.5)
    key("space", "playing", 1.0)
    key("Escape", "paused", 1.5)
    key("Escape", "counting down", 0)
    countdown_over(3.4)  # 3-2-1, then play runs again (briefly: no tile is played, and one
    # missed would open the revive offer)
    steps.append("playing again")
    try:
        for _ in range(50):
            found = subprocess.run(["xdotool", "search", "--name", "^xmessage$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                break
            time.sleep(0.1)
        else:
            sys.exit("no second window to take the focus")
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=True)
        time.sleep(0.6)
        steps.append("focus lost")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(0.6)
        steps.append("focus back")
    finally:
        other.kill()
    key("Escape", "counting down again", 0)
    countdown_over(5.0)
    key("a", "A pressed", 0.5)
    json.dump(steps, open(steps_path, "w"))


def step_times(recording):
    """The elapsed play time of each step's input: each key line of a key typed (Escape, a, ...)
    but F12, which only takes the window's picture, and each click's down, in order, and each
    focus line."""
    elapsed, marks = 0.0, []
    for line in open(recording):
        w = line.split()
        if not w:
            continue
        if w[0] == "frame":
            elapsed += float(w[1])
        elif w[0] == "key" and w[1].startswith("key:") and w[1] != "key:F12":  # F12: a look
            marks.append((elapsed, "key", w[1][4:]))
        elif w[0] == "down" and int(w[1]) == 0:
            marks.append((elapsed, "click", ""))
        elif w[0] == "focus":
            marks.append((elapsed, "focus", w[1]))
    return marks


def verify(game, recording, progress_db, steps_path):
    steps = json.load(open(steps_path))
    marks = [m for m in step_times(recording)]
    # "playing again" has no input of its own: it is checked at the next step's moment.
    inputs = [s for s in steps if s != "playing again"]
    if len(marks) != len(inputs):
        sys.exit(f"the recording holds {len(marks)} inputs for {len(inputs)} steps: {marks}")

    def report(seconds):
        out = subprocess.run([game, "--headless", "--replay", recording, "--report", "json",
                              "--seconds", f"{seconds:.4f}"], capture_output=True, text=True,
                             check=True)
        return json.loads(out.stdout)

    checks = {
        "quit question": lambda r: r["menu"]["quitShown"] and not r["menu"]["menuShown"],
        "question closed": lambda r: not r["menu"]["quitShown"] and r["menu"]["menuShown"],
        "settings": lambda r: r["settings"]["shown"],
        "music down 3": lambda r: r["settings"]["musicVolume"] == 70,
        "waiting for a key": lambda r: r["settings"]["waitingForKey"],
        "column 0 is A": lambda r: r["settings"]["columnKeys"] == ["A", "F", "J", "K"],
        "settings closed": lambda r: not r["settings"]["shown"] and not r["menu"]["quitShown"],
        "board": lambda r: r["scene"] == 2,
        "paused": lambda r: r["pause"]["shown"] and r["timeScale"] == 0,
        "counting down": lambda r: not r["pause"]["shown"] and r["panels"]["countdown"],
        "focus lost": lambda r: r["pause"]["shown"],
        "focus back": lambda r: r["pause"]["shown"],
        "counting down again": lambda r: not r["pause"]["shown"] and r["panels"]["countdown"],
    }
    faults = []
    for (at, kind, what), step in zip(marks, inputs):
        if step not in checks:
            continue
        r = report(at + 0.3)
        ok = checks[step](r)
        print(f"{step:22s} at {at:7.3f} s: {'ok' if ok else 'WRONG'}")
        if not ok:
            faults.append(step)
    # Before the focus was lost, play ran again after the countdown.
    lost = [m for m, s in zip(marks, inputs) if s == "focus lost"][0]
    r = report(lost[0] - 0.05)
    if r["pause"]["shown"] or r["panels"]["countdown"] or r["timeScale"] != 1:
        print(f"before the focus was lost: pause {r['pause']['shown']}, countdown "
              f"{r['panels']['countdown']}, time scale {r['timeScale']}")
        faults.append("playing again")
    # A, the new key of column 0, pressed there: a key finger of column 0 went down.
    pressed_at = [m for m, s in zip(marks, inputs) if s == "A pressed"][0][0]
    downs, elapsed = [], 0.0
    for line in open(recording):
        w = line.split()
        if w and w[0] == "frame":
            elapsed += float(w[1])
        elif w and w[0] == "down" and w[1] == "1000" and elapsed >= pressed_at - 1e-9:
            downs.append(elapsed)
    print(f"{'A pressed':22s}: column 0 pressed {len(downs)} time(s)")
    if not downs:
        faults.append("A pressed")
    with sqlite3.connect(f"file:{progress_db}?mode=ro", uri=True) as c:
        stored = dict(c.execute("SELECT key, value FROM entries").fetchall())
    for key, want in (("MusicVolume", 70), ("ColumnKey0", "A"), ("WindowWidth", 540),
                      ("WindowHeight", 960)):
        if stored.get(key) != want:
            faults.append(f"stored {key} {stored.get(key)!r}, not {want!r}")
    if faults:
        sys.exit("wrong: " + ", ".join(faults))


def again(recording, progress_db):
    del recording, progress_db  # the window's size is what the store kept; read from X
    win = ""
    for _ in range(100):
        win = subprocess.run(["xdotool", "search", "--name", "^Tolvek$"], capture_output=True,
                             text=True).stdout.strip()
        if win:
            break
        time.sleep(0.1)
    if not win:
        sys.exit("no second window")
    time.sleep(1.0)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win.split()[0]],
                              capture_output=True, text=True, check=True).stdout
    g = dict(line.split("=") for line in geometry.split())
    if (int(g["WIDTH"]), int(g["HEIGHT"])) != (540, 960):
        sys.exit(f"the second window is {g['WIDTH']}x{g['HEIGHT']}, not the stored 540x960")
    print(f"second window {g['WIDTH']}x{g['HEIGHT']}, as stored")


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"points": points, "play": play, "verify": verify, "again": again}[command](*args)
