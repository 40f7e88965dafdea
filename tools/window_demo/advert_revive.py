#!/usr/bin/env python3
"""Revives a run by watching an advert in a real Tolvek window as a person would, seeing only the
rendered pixels.

Run by advert_revive.sh, which opens the window under Xvfb (with --record) and calls, in turn:

    advert_revive.py points GAME SEED POINTS.json
        plays the same run headless with the same seed and keeps the report's controls at each
        step: the window clicks where the headless report says
    advert_revive.py play WINDOW SHOT.png OUT_DIR POINTS.json
        clicks START, lets the first tile go by, clicks the revive offer's advert control, waits
        for the advert to run out, pictures it and closes it, and pictures the countdown that
        resumes the run
    advert_revive.py verify GAME REVIVE.rec
        replays the window's recording headless and checks that the advert was on the screen
        for reward 5 before the close, and that after it the offer is gone and the countdown runs

The window is half the 1080x1920 canvas, so every headless point is halved.
"""
import json
import os
import subprocess
import sys
import time

from menu_road import QUIET_GREY, control, mostly, near
from play_board import Board

SKIP_GREY = (102, 110, 133)     # the advert's Skip control
CLOSE_GREEN = (51, 179, 115)    # the advert's Close control, once it has run out

# (label, seconds into the run, the click that follows it or None)
STEPS = [
    ("start", 0.4, "StartGame"),
    ("offer", 8.0, "revivebyads"),   # the first tile has gone by
    ("advert", 10.0, None),         # after the loading second, the advert runs
    ("closable", 15.5, "AdvertClose"),
    ("countdown", 16.5, None),
]


def points(game, seed, points_path):
    lines = []
    for label, at, click in STEPS:
        lines.append(f"{at:.1f} snapshot {label}")
        if click:
            lines.append(f"{at + 0.1:.1f} click {click}")
    script = points_path + ".script"
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([game, "--headless", "--song", "twinkle", "--seed", str(seed),
                          "--seconds", "17", "--script", script, "--report", "json"],
                         capture_output=True, text=True, check=True)
    snapshots = {s["label"]: s for s in json.loads(out.stdout)["snapshots"]}
    wanted = {"offer": lambda s: s["panels"]["reviveOffer"],
              "advert": lambda s: s["ads"]["advertShowing"],
              "countdown": lambda s: s["panels"]["countdown"] and not s["panels"]["reviveOffer"]}
    for label, holds in wanted.items():
        if not holds(snapshots[label]):
            sys.exit(f"the headless run does not show what {label!r} needs")
    with open(points_path, "w") as f:
        json.dump({label: {"controls": s["controls"]} for label, s in snapshots.items()}, f,
                  indent=1)


def button_ends(pic, centre, colour):
    """True when both ends of a wide button (beyond its label) have the colour."""
    cx, cy = centre
    points = [(x, y) for x in (cx - 118, cx - 112, cx + 112, cx + 118)
              for y in range(cy - 12, cy + 13, 4)]
    return sum(near(pic.px(x, y), colour) for x, y in points) > 0.8 * len(points)


def wait_for(board, seconds, holds, what, out_dir):
    deadline = time.monotonic() + seconds
    while True:
        _, pic = board.look()
        if holds(pic):
            return pic
        if time.monotonic() > deadline:
            pic.save_small(os.path.join(out_dir, "window-advert-failed.png"))
            sys.exit(f"{what} did not show within {seconds:.0f} s (picture: "
                     f"{out_dir}/window-advert-failed.png)")
        time.sleep(0.1)


def play(window, shot, out_dir, points_path):
    snapshots = json.load(open(points_path))
    board = Board(window, shot)
    point = {label: {c["operation"]: control(s, c["operation"], c["argument"])
                     for c in s["controls"]} for label, s in snapshots.items()}

    board.click(*point["start"]["StartGame"])
    decline = point["offer"]["nothanksrevive"]
    wait_for(board, 15, lambda pic: mostly(pic, decline, QUIET_GREY),
             "the revive offer", out_dir)
    print("clicked START, let the first tile go by: the revive offer shows")

    board.click(*point["offer"]["revivebyads"])
    skip = point["advert"]["AdvertSkip"]
    wait_for(board, 5, lambda pic: button_ends(pic, skip, SKIP_GREY), "the advert with Skip",
             out_dir)
    print("clicked the offer's advert control: the advert runs, with Skip")
    close = point["closable"]["AdvertClose"]
    pic = wait_for(board, 8, lambda pic: button_ends(pic, close, CLOSE_GREEN),
                   "the advert with Close", out_dir)
    pic.save_small(os.path.join(out_dir, "window-advert.png"))
    print("the advert ran out: Close shows")

    board.click(*close)
    # One look, 0.6 s on, well inside the countdown's 3 s (reading a picture takes long).
    time.sleep(0.6)
    _, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-advert-resumed.png"))
    # The countdown's own Skip control stands where the headless countdown has it.
    counting = point["countdown"]["resumeatdigits"]
    if button_ends(pic, close, CLOSE_GREEN) or not mostly(pic, counting, QUIET_GREY):
        sys.exit("0.6 s after Close the countdown with its Skip does not show (picture: "
                 f"{out_dir}/window-advert-resumed.png)")
    print("closed the advert: the countdown runs")


def verify(game, recording):
    elapsed, downs = 0.0, []
    for line in open(recording):
        words = line.split()
        if words and words[0] == "frame":
            elapsed += float(words[1])
        elif words and words[0] == "down":
            downs.append(elapsed)
    if len(downs) != 3:
        sys.exit(f"the recording holds {len(downs)} presses for the 3 clicks")

    def report(seconds):
        out = subprocess.run([game, "--headless", "--replay", recording, "--report", "json",
                              "--seconds", f"{seconds:.4f}"],
                             capture_output=True, text=True, check=True)
        return json.loads(out.stdout)

    before, after = report(downs[2] - 0.05), report(downs[2] + 0.5)
    later = report(downs[2] + 1.5)
    checks = [
        ("before Close: the advert is on the screen", before["ads"]["advertShowing"], True),
        ("before Close: the reward asked for", before["ads"]["rewardNo"], 5),
        ("after Close: the revive offer", after["panels"]["reviveOffer"], False),
        ("after Close: the countdown", after["panels"]["countdown"], True),
        ("after Close: the time scale", after["timeScale"], 1),
        ("1.5 s after Close: the countdown still", later["panels"]["countdown"], True),
    ]
    faults = []
    for what, got, expected in checks:
        ok = got == expected
        print(f"{what}: {got!r}" + ("" if ok else f"  <- expected {expected!r}"))
        if not ok:
            faults.append(f"{what} is {got!r}, not {expected!r}")
    if faults:
        sys.exit("; ".join(faults))
    print("the advert was watched to the end and the run resumed with its countdown")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "points":
        points(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 6 and sys.argv[1] == "play":
        play(*sys.argv[2:6])
    elif len(sys.argv) == 4 and sys.argv[1] == "verify":
        verify(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
