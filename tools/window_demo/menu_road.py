#!/usr/bin/env python3
"""Walks the road from the start-up screen through the menu to the board and back in a real
Tolvek window as a person would, seeing only the rendered pixels.

Run by menu_road.sh, which opens the window under Xvfb (with --record) and calls, in turn:

    menu_road.py points GAME SEED POINTS.json
        walks the same road headless from the start-up screen with the same seed and keeps the
        report's controls before and after each click: the window clicks where the headless
        report says, and must show what it shows
    menu_road.py play WINDOW SHOT.png OUT_DIR POINTS.json CLICKS.json
        waits through the start-up screen, then clicks the heart of row 0, the "Easy" tab, the
        "All" tab, "Sound on" and row 0's Play, then on the board START; it lets the first tile
        go by, declines the revive offer and clicks Home on the results. Each is a real xdotool
        click, and after each click it looks (F12) until the window shows what the headless run
        showed; writes the pictures and the clicks made
    menu_road.py verify GAME ROAD.rec PROGRESS.db POINTS.json CLICKS.json
        replays the window's recording headless up to each click and checks the store and the
        scene it left; checks the window's own store once the window has closed

The window is half the 1080x1920 canvas, so every headless point is halved.
"""
import json
import os
import sqlite3
import subprocess
import sys
import time

from play_board import Board, find_start

SCALE = 0.5  # window pixels per headless pixel

# The road: (name, operation, argument, snapshot label, seconds its effect takes). Each click's
# point is taken from the headless snapshot taken just before it; the snapshot after it is what
# the window must show. After START no tile is pressed: the first one goes by and the revive
# offer opens; declining it brings an interstitial advert, and once that is closed the results'
# buttons come in.
ROAD = [
    ("the heart of row 0", "MakeFav", "0", "fav", 0.6),
    ('the "Easy" tab', "Buttonclick", "2", "easy", 0.6),
    ('the "All" tab', "Buttonclick", "0", "all", 0.6),
    ('"Sound on"', "SoundOff", "", "sound", 0.6),
    ("Play on row 0", "GamePlay", "twinkle", "board", 0.6),
    ("START", "StartGame", "", "offer", 8.0),
    ('"No thanks"', "nothanksrevive", "", "interstitial", 5.0),
    ("Close on the advert", "AdvertClose", "", "results", 2.0),
    ("Home", "HomeButtonFunc", "", "home", 0.6),
]
FIRST_LABEL = "menu"
BOARD_LABELS = ("board", "offer", "interstitial", "results")  # the snapshots taken on the board

# Colours as the start-up screen and the menu draw them.
BAR_BLUE = (41, 158, 242)      # the start-up bar's fill
BAR_TRACK = (211, 212, 218)    # the start-up bar's empty part
PLAY_GREEN = (51, 179, 115)    # a Play button
HEART_BLUE = (158, 179, 219)   # a heart that is not a favourite
TAB_LINE = (41, 128, 242)      # the line under the chosen tab
QUIET_GREY = (140, 148, 168)   # the revive offer's decline button
CLOSE_GREEN = (51, 179, 115)   # an advert's Close control, once it has run out
HOME_BLUE = (41, 158, 242)     # the results' Home button


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def is_red(p):
    r, g, b = p
    return r > 180 and g < 110 and b < 130


def is_sound_on_blue(p):
    r, _, b = p
    return b > 200 and r < 100


# --- the headless points ---------------------------------------------------------------------

def points(game, seed, points_path):
    # The start-up screen opens the menu after about 6.6 s; script times count from the start.
    at = 8.0
    lines = [f"{at:.1f} snapshot {FIRST_LABEL}"]
    for _, operation, argument, label, wait in ROAD:
        lines.append(f"{at + 0.1:.1f} click {operation} {argument}".rstrip())
        lines.append(f"{at + wait:.1f} snapshot {label}")  # the board's START shows by then
        at += wait
    script = points_path + ".script"
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([game, "--headless", "--scene", "0", "--seed", str(seed), "--seconds",
                          f"{at + 0.5:.1f}", "--script", script, "--report", "json"],
                         capture_output=True, text=True, check=True)
    snapshots = {s["label"]: s for s in json.loads(out.stdout)["snapshots"]}
    for label, s in snapshots.items():
        if s["scene"] != (2 if label in BOARD_LABELS else 1):
            sys.exit(f"the headless road is in scene {s['scene']} at its snapshot {label!r}")
    if not snapshots["offer"]["panels"]["reviveOffer"]:
        sys.exit("the headless road shows no revive offer after the first tile went by")
    keep = {label: {"scene": s["scene"], "controls": s["controls"],
                    "soundOn": s.get("menu", {}).get("soundOn"),
                    "shown": [row["shown"] for row in s.get("songList", [])]}
            for label, s in snapshots.items()}
    with open(points_path, "w") as f:
        json.dump(keep, f, indent=1)


def control(snapshot, operation, argument):
    for c in snapshot["controls"]:
        if c["operation"] == operation and c["argument"] == argument:
            return round(c["screenX"] * SCALE), round(c["screenY"] * SCALE)
    return None


def hearts(snapshot):
    """Every heart on the list: window point -> True when it is a favourite."""
    shown = {}
    for c in snapshot["controls"]:
        if c["operation"] in ("MakeFav", "MakeUnFav"):
            shown[(round(c["screenX"] * SCALE), round(c["screenY"] * SCALE))] = (
                c["operation"] == "MakeUnFav")
    return shown


# --- what a look shows -----------------------------------------------------------------------

def loading_fill(pic):
    """The start-up bar's fill (0 to 1), or None when no such bar shows: a row in the lower half
    that is mostly bar fill or bar track."""
    for y in range(pic.h // 2, pic.h * 3 // 4, 2):
        row = [pic.px(x, y) for x in range(0, pic.w, 2)]
        fill = sum(near(p, BAR_BLUE, 12) for p in row)
        track = sum(near(p, BAR_TRACK, 8) for p in row)
        if fill + track > 0.6 * len(row):
            return fill / (fill + track)
    return None


def mostly(pic, centre, colour, dx=40, dy=14):
    """True when most of the box around centre (outside its middle, where a label is written)
    has the colour."""
    cx, cy = centre
    box = [(x, y) for x in range(cx - dx, cx + dx + 1, 4) for y in range(cy - dy, cy + dy + 1, 4)
           if abs(x - cx) > 24]
    return sum(near(pic.px(x, y), colour) for x, y in box) > 0.7 * len(box)


def heart_at(pic, point):
    """'red', 'blue' or None: what the heart at point shows (most of a small box)."""
    x0, y0 = point
    box = [pic.px(x, y) for x in range(x0 - 4, x0 + 5, 2) for y in range(y0 - 4, y0 + 5, 2)]
    if sum(map(is_red, box)) > 0.7 * len(box):
        return "red"
    if sum(near(p, HEART_BLUE) for p in box) > 0.7 * len(box):
        return "blue"
    return None


def chosen_tab(pic, tab_points):
    """The index of the tab with the blue line under it (None unless exactly one has it)."""
    lined = [i for i, (x, y) in enumerate(tab_points)
             if any(sum(near(pic.px(x + dx, y + dy), TAB_LINE, 16) for dx in range(-20, 21, 4))
                    >= 9 for dy in range(4, 30))]
    return lined[0] if len(lined) == 1 else None


def board_differences(pic, snapshot, play_point):
    """What the picture shows otherwise than the board of the snapshot: the blue START tile where
    the headless run has it (the same seed chooses its column), no menu's Play button."""
    want = control(snapshot, "StartGame", "")
    start = find_start(pic)
    found = []
    if want is None:
        found.append("the headless board has no START tile")
    elif start is None or abs(start[0] - want[0]) > 30 or abs(start[1] - want[1]) > 30:
        found.append(f"the START tile is expected at {want}, seen at {start}")
    if mostly(pic, play_point, PLAY_GREEN):
        found.append("the menu's Play button still shows")
    return found


class Menu:
    """What the menu must show in a snapshot of the headless run, checked on a window picture."""

    def __init__(self, snapshots):
        self.all_hearts = hearts(snapshots[FIRST_LABEL])  # every row's place on the full list
        self.tabs = [control(snapshots[FIRST_LABEL], "Buttonclick", str(i)) for i in range(5)]
        self.sound = control(snapshots[FIRST_LABEL], "SoundOff", "")
        self.play = control(snapshots[FIRST_LABEL], "GamePlay", "twinkle")

    def differences(self, pic, snapshot, tab):
        """What the picture shows otherwise than the snapshot (with tab chosen): [] when alike."""
        found = []
        want = hearts(snapshot)
        for point in self.all_hearts:
            seen = heart_at(pic, point)
            expected = ("red" if want[point] else "blue") if point in want else None
            if seen != expected:
                found.append(f"at {point} {f'a {expected} heart' if expected else 'no heart'} "
                             f"was expected, {f'a {seen} one' if seen else 'none'} seen")
        if not mostly(pic, self.play, PLAY_GREEN):
            found.append(f"no green Play button at {self.play}")
        seen_tab = chosen_tab(pic, self.tabs)
        if seen_tab != tab:
            found.append(f"tab {tab} was expected to be chosen, {seen_tab} is")
        sound_on = is_sound_on_blue(pic.px(self.sound[0] - 38, self.sound[1] - 12))
        if sound_on != snapshot["soundOn"]:
            found.append(f"the sound button reads {'on' if sound_on else 'off'}, expected "
                         f"{'on' if snapshot['soundOn'] else 'off'}")
        return found


# --- the window ------------------------------------------------------------------------------

def play(window, shot, out_dir, points_path, clicks_path):
    snapshots = json.load(open(points_path))
    menu = Menu(snapshots)
    board = Board(window, shot)
    clicks = []

    # 1. The start-up screen, looked at until the menu shows; pictured once its bar is half full.
    deadline = time.monotonic() + 20
    fills, pictured = [], False
    while True:
        if time.monotonic() > deadline:
            sys.exit(f"no menu within 20 s; the start-up bar was seen at {fills}")
        _, pic = board.look()
        fill = loading_fill(pic)
        if fill is not None:
            fills.append(round(fill, 2))
            if not pictured and fill >= 0.45:
                pic.save_small(os.path.join(out_dir, "window-loading.png"))
                pictured = True
        elif not menu.differences(pic, snapshots[FIRST_LABEL], 0):
            break
        time.sleep(0.25)
    if not fills:
        sys.exit("the menu showed without the start-up screen before it")
    if not pictured:
        sys.exit(f"the start-up bar was never seen half full: {fills}")
    print(f"start-up bar seen filling: {fills[0]:.0%} .. {fills[-1]:.0%} in {len(fills)} looks; "
          "the menu shows")

    # 2. Each click at the headless point, then looks until the window shows what the headless
    # run showed after the same click.
    before, tab = snapshots[FIRST_LABEL], 0
    for name, operation, argument, label, wait in ROAD:
        point = control(before, operation, argument)
        if point is None:
            sys.exit(f"the headless menu has no control {operation} {argument} for {name}")
        board.click(*point)
        clicks.append({"name": name, "operation": operation, "argument": argument,
                       "x": point[0], "y": point[1], "label": label})
        after = snapshots[label]
        if operation == "Buttonclick":
            tab = int(argument)
        if label == "home":
            tab = 0  # the menu opens afresh on all rows
        deadline = time.monotonic() + 3 + wait
        while True:
            _, pic = board.look()
            if label == "board":
                wrong = board_differences(pic, after, menu.play)
            elif label == "offer":
                decline = control(after, "nothanksrevive", "")
                wrong = [] if decline and mostly(pic, decline, QUIET_GREY) else [
                    f"no revive offer with its decline button at {decline}"]
            elif label == "interstitial":
                close = control(after, "AdvertClose", "")
                wrong = [] if close and mostly(pic, close, CLOSE_GREEN) else [
                    f"no advert with its Close control at {close}"]
            elif label == "results":
                home = control(after, "HomeButtonFunc", "")
                wrong = [] if home and mostly(pic, home, HOME_BLUE) else [
                    f"no results with their Home button at {home}"]
            else:
                wrong = menu.differences(pic, after, tab)
            if not wrong:
                break
            if time.monotonic() > deadline:
                pic.save_small(os.path.join(out_dir, "window-road-failed.png"))
                sys.exit(f"the click on {name} at {point} did not show within {3 + wait:.0f} s "
                         "what the "
                         f"headless run shows: {'; '.join(wrong)} (picture: "
                         f"{out_dir}/window-road-failed.png)")
            time.sleep(0.1)
        print(f"clicked {name} at {point}: the window shows it")
        if label == "sound":
            pic.save_small(os.path.join(out_dir, "window-menu.png"))
        if label == "board":
            # The board, once the START tile's fade-in has surely ended.
            time.sleep(0.5)
            _, pic = board.look()
            pic.save_small(os.path.join(out_dir, "window-menu-board.png"))
        if label == "results":
            pic.save_small(os.path.join(out_dir, "window-results.png"))
        if label == "home":
            pic.save_small(os.path.join(out_dir, "window-menu-again.png"))
        before = after

    with open(clicks_path, "w") as f:
        json.dump(clicks, f, indent=1)


# --- after the window closed -----------------------------------------------------------------

def rows_shown(report):
    """The song list's rows that show, from a report or a kept snapshot."""
    shown = report["shown"] if "shown" in report else [row["shown"] for row in report["songList"]]
    return [n for n, on in enumerate(shown) if on]


def verify(game, recording, progress_db, points_path, clicks_path):
    snapshots = json.load(open(points_path))
    clicks = json.load(open(clicks_path))
    elapsed, downs = 0.0, []
    for line in open(recording):
        words = line.split()
        if words and words[0] == "frame":
            elapsed += float(words[1])
        elif words and words[0] == "down":
            downs.append(elapsed)
    if len(downs) != len(clicks):
        sys.exit(f"the recording holds {len(downs)} presses for {len(clicks)} clicks")

    def report(seconds=None):
        cut = ["--seconds", f"{seconds:.4f}"] if seconds is not None else []
        out = subprocess.run([game, "--headless", "--replay", recording, "--report", "json"] + cut,
                             capture_output=True, text=True, check=True)
        return json.loads(out.stdout)

    # What each click must have left, in the replay's report: (what, value from the report).
    checks = {
        "fav": [("Favouritetwinkle", lambda r: r["store"].get("Favouritetwinkle"), 1),
                ("row 0 a favourite", lambda r: r["songList"][0]["favourite"], True)],
        "easy": [("rows shown", rows_shown, rows_shown(snapshots["easy"]))],
        "all": [("rows shown", rows_shown, rows_shown(snapshots["all"]))],
        "sound": [("Sound", lambda r: r["store"].get("Sound"), 0),
                  ("menu's sound on", lambda r: r["menu"]["soundOn"], False)],
        "board": [("scene", lambda r: r["scene"], 2),
                  ("Levels", lambda r: r["store"].get("Levels"), "twinkle")],
        "offer": [("revive offer", lambda r: r["panels"]["reviveOffer"], True)],
        "interstitial": [("advert on the screen", lambda r: r["ads"]["advertShowing"], True)],
        "results": [("results", lambda r: r["panels"]["results"], True),
                    ("Lifes", lambda r: r["store"].get("Lifes"), 4)],
        "home": [("scene", lambda r: r["scene"], 1),
                 ("menu's lives", lambda r: r["menu"]["lives"], "4"),
                 ("menu's sound on", lambda r: r["menu"]["soundOn"], False),
                 ("row 0 a favourite", lambda r: r["songList"][0]["favourite"], True)],
    }
    # Just before the next press (or at the end): the click's effect has had its frames.
    cuts = [b - 0.05 for b in downs[1:]] + [None]
    faults = []
    for click, cut in zip(clicks, cuts):
        r = report(cut)
        for what, read, expected in checks[click["label"]]:
            got = read(r)
            ok = got == expected
            print(f"after {click['name']} at ({click['x']}, {click['y']}): {what} {got!r}" +
                  ("" if ok else f"  <- expected {expected!r}"))
            if not ok:
                faults.append(f"after {click['name']} the replay's {what} is {got!r}, "
                              f"not {expected!r}")

    with sqlite3.connect(f"file:{progress_db}?mode=ro", uri=True) as c:
        stored = dict(c.execute("SELECT key, value FROM entries").fetchall())
    for key, expected in (("Favouritetwinkle", 1), ("Sound", 0), ("Levels", "twinkle"),
                          ("Lifes", 4)):
        ok = stored.get(key) == expected
        print(f"window's store: {key} {stored.get(key)!r}" + ("" if ok else
                                                             f"  <- expected {expected!r}"))
        if not ok:
            faults.append(f"the window's store holds {key} {stored.get(key)!r}, "
                          f"not {expected!r}")
    if faults:
        sys.exit("; ".join(faults))
    print("every click on the road did what it should; the window's store holds it")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "points":
        points(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 7 and sys.argv[1] == "play":
        play(*sys.argv[2:7])
    elif len(sys.argv) == 7 and sys.argv[1] == "verify":
        verify(*sys.argv[2:7])
    else:
        sys.exit(__doc__)
