#!/usr/bin/env python3
"""A song list of fourteen songs in a real Tolvek window (run by song_list.sh):

    song_list.py assets BUILT_ASSETS ASSETS_DIR
        a copy of the built assets (linked, not copied) whose catalogue holds fourteen songs: the
        shipped ones, then "extra1", "extra2", ... the last of them cheap enough to buy at once
    song_list.py points GAME SEED ASSETS_DIR POINTS.json
        the menu headless on those assets with the same seed: where the list, the bottom links,
        the last row's gems button (once the wheel has brought it into view) and the quit
        question's Back stand, and how many wheel notches that took
    song_list.py play WINDOW SHOT.png POINTS.json OPENED.txt
        in the window: the wheel (xdotool click 5) over the list until the last row is in view,
        its gems button, then each bottom link in turn; after each, waits on what the game shows
        (its F12 pictures, settled) or the addresses it handed to xdg-open
    song_list.py verify POINTS.json PROGRESS.db
        once the window has closed (the store is the game's alone while it runs): the song is
        unlocked and its price paid

The window is half the 1080x1920 canvas, so every headless point is halved.
"""
import json
import os
import sqlite3
import subprocess
import sys
import time
import zlib

from play_board import Picture

SCALE = 0.5
SONGS = 14
PRICE = 10  # gems: a new player has 50
WAIT = 30.0  # seconds: the longest any step may take on a loaded machine
# The menu's background never stands still (about 1,500 of its 518,400 pixels change between two
# pictures): pictures this close are the same; a moved list or an opened panel changes far more.
ALIKE = 6000
CHANGED = 30000


def differing(a, b):
    """How many bytes of two pictures' rows differ."""
    return sum(x != y for x, y in zip(a, b))


def assets(built, out):
    os.makedirs(os.path.join(out, "songs"), exist_ok=True)
    for name in os.listdir(built):
        if name != "songs":
            os.symlink(os.path.join(built, name), os.path.join(out, name))
    for name in os.listdir(os.path.join(built, "songs")):
        if name != "catalogue.json":
            os.symlink(os.path.join(built, "songs", name), os.path.join(out, "songs", name))
    doc = json.load(open(os.path.join(built, "songs", "catalogue.json")))
    songs = doc["songs"]
    i = 0
    while len(songs) < SONGS:
        i += 1
        songs.append({"key": f"extra{i}", "title": f"Extra song {i}", "composer": "Test",
                      "price": PRICE})
    json.dump(doc, open(os.path.join(out, "songs", "catalogue.json"), "w"), indent=1)


def control(snapshot, operation, argument=""):
    for c in snapshot["controls"]:
        if c["operation"] == operation and c["argument"] == argument:
            return [round(c["screenX"] * SCALE), round(c["screenY"] * SCALE)]
    return None


def headless(game, seed, assets_dir, script, seconds):
    run = subprocess.run([game, "--headless", "--assets", assets_dir, "--scene", "1", "--seed",
                          str(seed), "--script", "/dev/stdin", "--seconds", str(seconds),
                          "--report", "json"], input=script, capture_output=True, text=True,
                         check=True)
    return json.loads(run.stdout)


def points(game, seed, assets_dir, out):
    run = headless(game, seed, assets_dir, "0.5 snapshot menu\n", 0.6)
    first = run["snapshots"][0]
    rows = first["songList"]
    if len(rows) != SONGS or rows[-1]["inView"]:
        sys.exit(f"the headless list has {len(rows)} rows, the last in view: {rows[-1]['inView']}")
    last = rows[-1]["key"]
    # The list's middle, between the tabs and the bottom links: where the wheel turns it.
    hearts = [c["screenY"] for c in first["controls"] if c["operation"] == "MakeFav"]
    over = [first["screen"]["width"] / 2 if "screen" in first else 540,
            (min(hearts) + max(hearts)) / 2]
    # One notch at a time, as the window gets them, until the last row is in view.
    for notches in range(1, 40):
        lines = [f"{0.5 + 0.05 * n:.2f} wheel -1 {over[0]:.0f} {over[1]:.0f}"
                 for n in range(notches)]
        at = 0.5 + 0.05 * notches + 1.5
        script = "\n".join(lines) + f"\n{at:.2f} snapshot scrolled\n"
        scrolled = headless(game, seed, assets_dir, script, at + 0.1)["snapshots"][0]
        gem_controls = [c for c in scrolled["controls"]
                        if c["argument"] == str(SONGS - 1) and c["operation"] == "GamePlayGems"]
        if scrolled["songList"][-1]["inView"] and gem_controls:
            break
    else:
        sys.exit("the wheel never brought the last row into view headless")
    links = {}
    for name, operation in (("Rate us", "rateus"), ("More games", "moregames"),
                            ("Share", "share"), ("Adverts", "AdsScene"), ("Quit", "quitmenu")):
        links[name] = control(first, operation)
        if not links[name]:
            sys.exit(f"no bottom link {name} ({operation}) in the headless menu")
    advert = headless(game, seed, assets_dir, "0.5 click AdsScene\n1.5 snapshot advert\n",
                      1.6)["snapshots"][0]
    advert_back = control(advert, "backtomenu")
    if advert["scene"] != 3 or not advert_back:
        sys.exit("the headless Adverts link opened no advert scene with its Back button")
    json.dump({"over": [round(over[0] * SCALE), round(over[1] * SCALE)], "notches": notches,
               "last": last, "gems": run["store"].get("Gems", 0), "price": PRICE, "gemControls": gem_controls, "links": links,
               "advertBack": advert_back},
              open(out, "w"), indent=1)


class Window:
    def __init__(self, window, shot):
        self.window, self.shot = window, shot

    def look(self):
        """An F12 picture of the window as it is now."""
        before = os.stat(self.shot).st_mtime_ns if os.path.exists(self.shot) else 0
        subprocess.run(["xdotool", "key", "--window", self.window, "F12"], check=True)
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            try:
                if os.stat(self.shot).st_mtime_ns != before:
                    return Picture(self.shot)
            except (OSError, ValueError, zlib.error):
                pass
            time.sleep(0.02)
        sys.exit("the window took no F12 picture in 30 s")

    def settled(self):
        """The picture's bytes once two in a row, a quarter second apart, are the same: what a press led
        to has finished moving."""
        deadline = time.monotonic() + WAIT
        last = self.look().raw
        while time.monotonic() < deadline:
            time.sleep(0.25)
            now = self.look().raw
            if differing(now, last) < ALIKE:
                return now
            last = now
        sys.exit("the window kept changing for 30 s")

    def click(self, xy, button=1):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(xy[0]), str(xy[1]),
                        "click", str(button)], check=True)


def wait_for(what, test):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.1)
    sys.exit(f"{what}: not within 30 s")


def box_changed(a, b, centre, half=(18, 12)):
    """Most pixels of the box around centre differ between pictures a and b."""
    (cx, cy), (hx, hy), changed, count = centre, half, 0, 0
    for y in range(cy - hy, cy + hy + 1):
        for x in range(cx - hx, cx + hx + 1):
            count += 1
            changed += a.px(x, y) != b.px(x, y)
    return changed * 2 > count


def opened(path):
    return open(path).read().split() if os.path.exists(path) else []


def play(window, shot, points_path, opened_path):
    p = json.load(open(points_path))
    w = Window(window, shot)
    menu = w.settled()
    print("the menu stands")
    # The wheel, one notch at a time over the list, as far as the headless run needed.
    for _ in range(p["notches"]):
        w.click(p["over"], 5)
    w.settled()
    scrolled = w.look()
    if differing(scrolled.raw, menu) < CHANGED:
        sys.exit("the wheel did not move the list")
    print(f"{p['notches']} wheel notches: the list moved and stands")
    gem = p["gemControls"][0]
    at = [round(gem["screenX"] * SCALE), round(gem["screenY"] * SCALE)]
    w.click(at)
    # The store is the game's alone while it runs: the button turning into Play shows the buy.
    wait_for(f"the last row's gems button gives way once {p['last']} is bought",
             lambda: box_changed(w.look(), scrolled, at))
    print(f"its gems button bought {p['last']}")
    before = w.settled()

    links = p["links"]
    w.click(links["Rate us"])
    wait_for("Rate us hands the store page to xdg-open", lambda: len(opened(opened_path)) >= 1)
    w.click(links["More games"])
    wait_for("More games hands the developer's page to xdg-open",
             lambda: len(opened(opened_path)) >= 2)
    pages = opened(opened_path)
    if "details?id=" not in pages[0] or "dev?id=" not in pages[1]:
        sys.exit(f"Rate us and More games opened {pages}, not the game's and the developer's page")
    print(f"Rate us and More games opened {pages}")
    w.click(links["Share"])
    if differing(w.settled(), before) > ALIKE or len(opened(opened_path)) != 2:
        sys.exit("Share, which this computer cannot do, changed what the menu shows")
    print("Share: nothing to share with here, the menu stays")
    w.click(links["Adverts"])
    adverts = w.settled()
    if differing(adverts, before) < CHANGED:
        sys.exit("Adverts opened nothing")
    print("Adverts: the advert scene shows")
    # The advert scene takes no back key: its own Back button returns to the menu.
    w.click(p["advertBack"])
    back = w.settled()
    if differing(back, adverts) < CHANGED:
        sys.exit("the advert scene's Back left it open")
    w.click(links["Quit"])
    question = w.settled()
    if differing(question, back) < CHANGED:
        sys.exit("Quit opened no question")
    subprocess.run(["xdotool", "key", "--window", window, "Escape"], check=True)
    if differing(w.settled(), back) > ALIKE:
        sys.exit("the back key did not close the quit question onto the menu")
    print("Quit asks first; the back key closes the question")


def verify(points_path, progress_db):
    p = json.load(open(points_path))
    with sqlite3.connect(f"file:{progress_db}?mode=ro", uri=True) as c:
        kept = dict(c.execute("SELECT key, value FROM entries").fetchall())
    if "Unlocked" + p["last"] not in kept:
        sys.exit(f"the window's store holds no unlock of {p['last']}")
    if kept.get("Gems") != p["gems"] - p["price"]:
        sys.exit(f"the window's store holds {kept.get('Gems')} gems, not {p['gems'] - p['price']}")
    print(f"the store keeps {p['last']} unlocked and {kept['Gems']} gems")


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"assets": assets, "points": points, "play": play, "verify": verify}[command](*args)
