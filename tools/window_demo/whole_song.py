#!/usr/bin/env python3
"""Plays a whole song in a real Tolvek window as a person would, from the menu to the results,
seeing only the rendered pixels and pressing only with real clicks.

Run by whole_song.sh, which opens the window under Xvfb (with --record) and calls, in turn:

    whole_song.py points GAME SEED POINTS.json
        runs the same seed headless at the window's size and keeps where the menu's Play, the
        revive offer's decline, the advert's Skip and the results' Collect and Home are: the
        window clicks there and must show them there
    whole_song.py play WINDOW SHOT.png OUT_DIR POINTS.json CLICKS.json
        waits through the start-up screen for the menu, clicks Play on the first song, START,
        then every dark tile as it scrolls (play_board.py's clicker) until the song's progress
        bar is full; then it stops, lets the first tile of the endless stage go by, declines the
        revive offer, skips the advert should one come, and collects the song's gems on the
        results. Writes the pictures and the clicks made
    whole_song.py verify GAME RUN.rec PROGRESS.db POINTS.json CLICKS.json
        replays the window's recording headless and checks that it ends on the results of a
        whole song (three stars, the score of every tile of the song, as the headless run made
        it), and that the window's own store holds the same score, the song's stars, its gems and
        every life

A long tile is clicked, not held: its press scores, and the bar it leaves unfilled costs nothing.
"""
import json
import os
import sqlite3
import subprocess
import sys
import time

from play_board import Board, TileClicker, find_start

# Colours as the game draws them.
PLAY_GREEN = (51, 179, 115)   # a Play button
BAR_BLUE = (41, 158, 242)     # the song's progress bar, its fill
BAR_TRACK = (205, 206, 205)   # its empty part
QUIET_GREY = (140, 148, 168)  # the revive offer's decline button
HOME_BLUE = (41, 158, 242)    # the results' Home button
ADVERT_BACKDROP = (15, 18, 31)  # the house advert's backdrop
BAR_ROW = 14                  # the progress bar's middle row
SONG_SECONDS = 150            # a bound on the song in real time
LAST_TILE_SECONDS = 1.5       # how long clicks go on after the song's bar has gone


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def mostly(pic, centre, colour, dx=40, dy=14):
    """True when most of the box around centre (outside its middle, where a label is written)
    has the colour."""
    cx, cy = centre
    box = [(x, y) for x in range(cx - dx, cx + dx + 1, 4) for y in range(cy - dy, cy + dy + 1, 4)
           if abs(x - cx) > 24]
    return sum(near(pic.px(x, y), colour) for x, y in box) > 0.7 * len(box)


def bar(pic):
    """(end of the fill, end of the track) of the song's progress bar in x pixels; None for each
    part that does not show (a tile scrolls over a part of the bar; the endless stages take it
    all away)."""
    fill = [x for x in range(pic.w) if near(pic.px(x, BAR_ROW), BAR_BLUE, 12)]
    track = [x for x in range(pic.w) if near(pic.px(x, BAR_ROW), BAR_TRACK, 8)]
    return (max(fill) if fill else None), (max(fill + track) if fill or track else None)


def advert_shows(pic):
    """The house advert's backdrop over the whole picture, seen at its margins."""
    return all(near(pic.px(x, y), ADVERT_BACKDROP, 8) for x in (20, pic.w - 20)
               for y in (pic.h // 5, pic.h // 2, pic.h * 3 // 4))


# --- the headless points ---------------------------------------------------------------------

def control(snapshot, operation, argument=""):
    for c in snapshot["controls"]:
        if c["operation"] == operation and c["argument"] == argument:
            return round(c["screenX"]), round(c["screenY"])
    return None


def points(game, seed, points_path):
    def snapshots(args, script):
        path = points_path + ".script"
        with open(path, "w") as f:
            f.write(script)
        out = subprocess.run([game, "--headless", "--size", "540x960", "--seed", str(seed),
                              "--script", path, "--report", "json"] + args,
                             capture_output=True, text=True, check=True)
        return {s["label"]: s for s in json.loads(out.stdout)["snapshots"]}
    # The start-up screen opens the menu after about 6.6 s.
    menu = snapshots(["--scene", "0", "--seconds", "8.5"], "8 snapshot menu\n")["menu"]
    # The song played through, the endless stage's first tile let go by, the offer declined,
    # the advert skipped.
    road = snapshots(["--song", "twinkle", "--seconds", "76"],
                     "0 autoplay on\n59 autoplay off\n69.5 snapshot offer\n"
                     "70 click nothanksrevive\n71.9 snapshot advert\n72 click AdvertSkip\n"
                     "75 snapshot results\n")
    found = {"play": control(menu, "GamePlay", "twinkle"),
             "decline": control(road["offer"], "nothanksrevive"),
             "skip": control(road["advert"], "AdvertSkip"),
             "collect": control(road["results"], "NothanksFunc"),
             "home": control(road["results"], "HomeButtonFunc")}
    if None in found.values():
        sys.exit(f"the headless road misses a control: {found}")
    # What every tile of the song scores: the window must score the same.
    found["songScore"] = road["offer"]["score"]
    with open(points_path, "w") as f:
        json.dump(found, f, indent=1)


# --- the window ------------------------------------------------------------------------------

def wait_for(board, what, shows, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        _, pic = board.look()
        if shows(pic):
            return pic
        time.sleep(0.1)
    sys.exit(f"{what} did not show within {seconds} s")


def play(window, shot, out_dir, points_path, clicks_path):
    p = {k: tuple(v) for k, v in json.load(open(points_path)).items() if isinstance(v, list)}
    board = Board(window, shot)
    clicks = []

    def click(what, point):
        board.click(*point)
        clicks.append({"what": what, "x": point[0], "y": point[1]})

    # 1. The menu, after the start-up screen; Play on the first song.
    pic = wait_for(board, "the menu's Play button", lambda pic: mostly(pic, p["play"], PLAY_GREEN),
                   20)
    pic.save_small(os.path.join(out_dir, "window-song-menu.png"))
    print(f"the menu shows; clicking Play at {p['play']}")
    click("play", p["play"])

    # 2. START, found from the pixels.
    pic = wait_for(board, "the START tile", find_start, 10)
    start = find_start(pic)
    print(f"START tile found at {start}; clicking it")
    click("start", start)

    # 3. Every tile of the song, until its progress bar is full.
    clicker = TileClicker(board)
    track_end, fill_end, bar_gone = None, 0, None
    deadline = time.monotonic() + SONG_SECONDS
    pictured = False
    # The bar goes once it is full, with the song's last tile still coming down: clicks go on for
    # LAST_TILE_SECONDS more.
    while bar_gone is None or time.monotonic() < bar_gone + LAST_TILE_SECONDS:
        if time.monotonic() > deadline:
            sys.exit(f"the song did not end within {SONG_SECONDS} s ({len(clicks) - 2} tiles)")
        t, pic = board.look()
        fill, track = bar(pic)
        if track is not None and (track_end is None or track > track_end):
            track_end = track
        if fill is not None:
            fill_end = max(fill_end, fill)
        if mostly(pic, p["decline"], QUIET_GREY):
            sys.exit(f"the revive offer opened at {fill_end / (track_end or 1):.0%} of the song,"
                     f" after {len(clicks) - 2} tile clicks; the last was {clicks[-1]}")
        # A nearly full bar that goes: the song's last row is on the board. (A full-looking fill
        # is not enough: a tile is 3 px of it.)
        if bar_gone is None and track_end and track is None and fill_end > 0.95 * track_end:
            bar_gone = time.monotonic()
        if not pictured and len(clicks) - 2 >= 40:
            pic.save_small(os.path.join(out_dir, "window-song-board.png"))
            pictured = True
        c = clicker.step(t, pic)
        if c:
            c.pop("lead")
            clicks.append(c)
    tiles = len(clicks) - 2
    print(f"the song's bar went full; {tiles} tile clicks; no more clicks")
    time.sleep(0.4)
    _, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-song-complete.png"))

    # 4. The endless stage's first tile goes by: the revive offer; declined.
    wait_for(board, "the revive offer", lambda pic: mostly(pic, p["decline"], QUIET_GREY), 20)
    time.sleep(1.5)  # its buttons come in, in real time
    print(f"the revive offer shows; declining at {p['decline']}")
    click("decline", p["decline"])

    # 5. The results, once the advert that may follow a declined revive is skipped.
    declined = time.monotonic()
    while True:
        if time.monotonic() - declined > 20:
            sys.exit("no results within 20 s of declining the revive")
        _, pic = board.look()
        if advert_shows(pic):
            time.sleep(0.5)  # its Skip comes in
            print(f"an advert shows; skipping it at {p['skip']}")
            click("skip", p["skip"])
            time.sleep(1.0)
            continue
        if time.monotonic() - declined > 3 and mostly(pic, p["home"], HOME_BLUE):
            break
        time.sleep(0.2)
    time.sleep(1.0)  # the results' animations, in real time
    _, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-song-results.png"))
    print(f"the results show; collecting the song's gems at {p['collect']}")
    click("collect", p["collect"])
    time.sleep(1.0)
    with open(clicks_path, "w") as f:
        json.dump(clicks, f, indent=1)


def verify(game, recording, progress_db, points_path, clicks_path):
    song_score = json.load(open(points_path))["songScore"]
    clicks = json.load(open(clicks_path))
    downs = sum(1 for line in open(recording) if line.split()[:1] == ["down"])
    if downs != len(clicks):
        sys.exit(f"the recording holds {downs} presses for {len(clicks)} clicks")
    out = subprocess.run([game, "--headless", "--replay", recording, "--report", "json"],
                         capture_output=True, text=True, check=True)
    final = json.loads(out.stdout)
    with sqlite3.connect(f"file:{progress_db}?mode=ro", uri=True) as c:
        stored = dict(c.execute("SELECT key, value FROM entries").fetchall())

    def number(key):
        return int(stored[key]) if key in stored else None
    tiles = sum(1 for c in clicks if c["what"] == "tile")
    print(f"{tiles} tile clicks; the replay ends in scene {final['scene']} with the results "
          f"{'shown' if final['panels']['results'] else 'not shown'}, "
          f"{final['lastRun']['stars']} stars, score {final['score']} (every tile: {song_score})")
    print(f"the window's store: Score {number('Score')}, Starstwinkle {number('Starstwinkle')}, "
          f"Gems {number('Gems')}, Lifes {number('Lifes')}")
    faults = []
    if not final["panels"]["results"]:
        faults.append("the replay does not end on the results")
    if final["score"] != song_score or final["lastRun"]["stars"] != 3:
        faults.append(f"the song was not played whole: {final['score']} of the {song_score} "
                      f"its tiles score, {final['lastRun']['stars']} stars")
    if number("Score") != final["score"]:
        faults.append(f"the window's store holds the score {number('Score')}, the replay "
                      f"{final['score']}")
    if number("Starstwinkle") != 3:
        faults.append("the window's store does not hold the song's three stars")
    if number("Gems") != 75:
        faults.append("the song's 25 gems were not collected onto the first 50")
    if number("Lifes") != 5:
        faults.append("a whole song cost a life")
    if faults:
        sys.exit("; ".join(faults))
    print("a whole song played with real clicks, from the menu to its results")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "points":
        points(*sys.argv[2:5])
    elif len(sys.argv) == 7 and sys.argv[1] == "play":
        play(*sys.argv[2:7])
    elif len(sys.argv) == 7 and sys.argv[1] == "verify":
        verify(*sys.argv[2:7])
    else:
        sys.exit(__doc__)
