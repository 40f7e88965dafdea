#!/usr/bin/env python3
"""Plays the board in a real Tolvek window as a person would, seeing only the rendered pixels.

Run by play_board.sh, which opens the window under Xvfb (with --record) and calls, in turn:

    play_board.py play WINDOW SHOT.png OUT_DIR TAPS CLICKS.json
        each look at the board is an F12 screenshot (the game's own PNG), each press a real
        xdotool click; writes the three pictures and the clicks made
    play_board.py verify GAME RUN.rec PROGRESS.db CLICKS.json
        replays the window's recording headless up to each click and reads the score before and
        after it; checks that every tile click scored, that the click on bare board scored nothing
        and opened the revive offer, and that the window's own store holds the same score

The store (progress.db) is held exclusively while the game runs, so it is read once the window
has closed; the replay reproduces the window run frame for frame, so it tells the score at any
moment of it.
"""
import json
import os
import sqlite3
import struct
import subprocess
import sys
import time
import zlib

BACKGROUND = (245, 245, 240)
HUD_BOTTOM = 200  # the score and the totals above this line; tiles are looked for below it


class Picture:
    """An 8-bit RGB PNG as the game writes it (one IDAT stream, filter 0 on every row)."""

    def __init__(self, path):
        data = open(path, "rb").read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        pos, idat, ended = 8, [], False
        while pos + 8 <= len(data):
            (n,) = struct.unpack(">I", data[pos:pos + 4])
            kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
            pos += 12 + n
            if kind == b"IHDR":
                self.w, self.h, depth, colour = struct.unpack(">IIBB", body[:10])
                if (depth, colour) != (8, 2):
                    raise ValueError("not 8-bit RGB")
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                ended = True
                break
        if not ended:
            raise ValueError("PNG not complete yet")
        self.raw = zlib.decompress(b"".join(idat))
        self.stride = self.w * 3 + 1
        if len(self.raw) != self.stride * self.h:
            raise ValueError("PNG has the wrong size")
        if any(self.raw[y * self.stride] != 0 for y in range(self.h)):
            raise ValueError("filtered rows are not read here")

    def px(self, x, y):
        o = y * self.stride + 1 + x * 3
        return self.raw[o], self.raw[o + 1], self.raw[o + 2]

    def save_small(self, path):
        """Writes the same picture deflated (the game stores it uncompressed)."""
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                    chunk(b"IDAT", zlib.compress(self.raw, 9)) + chunk(b"IEND", b""))


def is_dark(p):
    return max(p) < 90


def is_last_tile_red(p):
    """The song's last tile is drawn pure red."""
    r, g, b = p
    return r > 225 and g < 30 and b < 30


def is_tile(p):
    return is_dark(p) or is_last_tile_red(p)


def is_background(p):
    return all(abs(a - b) <= 8 for a, b in zip(p, BACKGROUND))


def is_start_blue(p):
    r, g, b = p
    return b > 200 and r < 120 and 100 < g < 180


class Board:
    def __init__(self, window, shot):
        self.window, self.shot = window, shot

    def look(self):
        """Takes an F12 screenshot; returns (time it shows, picture)."""
        before = os.stat(self.shot).st_mtime_ns if os.path.exists(self.shot) else 0
        asked = time.monotonic()
        subprocess.run(["xdotool", "key", "--window", self.window, "F12"], check=True)
        deadline = asked + 5
        while time.monotonic() < deadline:
            try:
                if os.stat(self.shot).st_mtime_ns != before:
                    seen = time.monotonic()
                    picture = Picture(self.shot)
                    # The frame after the key was drawn somewhere between asking and seeing.
                    return (asked + seen) / 2, picture
            except (OSError, ValueError, zlib.error):
                pass
            time.sleep(0.002)
        raise RuntimeError("no screenshot within 5 s (was the game given --screenshot?)")

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(int(x)), str(int(y)),
                        "click", "1"], check=True)


def column_centres(pic):
    return [pic.w * (2 * c + 1) // 8 for c in range(4)]


def find_start(pic):
    """The START tile's centre: the middle of the blue block."""
    xs, ys = [], []
    for y in range(0, pic.h, 4):
        for x in range(0, pic.w, 4):
            if is_start_blue(pic.px(x, y)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 100:
        return None
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def dark_tiles(pic):
    """Every dark tile (or the song's red last tile) below the head-up area whose bottom edge
    shows: (column, top, bottom) in pixels. A pixel counts when it is dark (or that red) at the
    column's centre and 40 px to either side, so
    text and the column lines never count. Dark runs less than 80 px apart are one tile, cut by
    a word drawn over it ("Nice!", 40 px of letters with its sparks above): two tiles of one
    column are a row (250 px) apart. A run that reaches the last 25 rows is left out: its bottom
    edge is off the picture or under the small text in the bottom corner."""
    tiles = []
    for col, cx in enumerate(column_centres(pic)):
        runs, top = [], None
        for y in range(HUD_BOTTOM, pic.h + 1):
            dark = y < pic.h and all(is_tile(pic.px(cx + dx, y)) for dx in (-40, 0, 40))
            if dark and top is None:
                top = y
            elif not dark and top is not None:
                if runs and top - runs[-1][1] < 80:
                    runs[-1][1] = y - 1
                else:
                    runs.append([top, y - 1])
                top = None
        tiles += [(col, t, b) for t, b in runs if b - t >= 20 and b < pic.h - 26]
    return tiles


def bare_board_shows(pic):
    """False once an overlay dims the whole board (as the revive offer's backdrop does)."""
    return any(is_background(pic.px(x, y)) for x in column_centres(pic)
               for y in range(HUD_BOTTOM, pic.h, 20))


def empty_spot(pic, shift):
    """A point of bare board, with bare board 150 px above and below it even after the board has
    moved down by `shift` pixels: a press there reaches no tile."""
    for col, cx in enumerate(column_centres(pic)):
        for y in range(pic.h - 200, HUD_BOTTOM + 150, -10):
            points = [(cx + dx, y - shift + dy) for dx in (-40, 0, 40) for dy in range(-150, 151, 5)]
            if any(not HUD_BOTTOM <= py < pic.h for _, py in points):
                continue
            bare = sum(is_background(pic.px(px, py)) for px, py in points)
            if bare >= 0.95 * len(points):  # the press effect's small specks aside
                return col, cx, y
    return None


class TileClicker:
    """Finds the dark tiles as they scroll, from look to look, and clicks each one once. A clicked
    long tile stays dark, so each clicked tile is followed from look to look."""

    def __init__(self, board):
        self.board = board
        self.speed = None  # pixels per second, from the bottom edges followed between two looks
        self.last = None   # (time, tiles) of the previous look
        self.pressed = []  # [column, bottom] of each clicked tile, as in the latest look

    def step(self, t, pic):
        """Reads one look (taken at time t) and clicks the lowest new tile, if one is due; returns
        the click made ({"x", "y", "column", ...}) or None."""
        tiles = dark_tiles(pic)
        if os.environ.get("PLAY_BOARD_LOOKS"):  # every look and what was found in it
            pic.save_small(os.path.join(os.environ["PLAY_BOARD_LOOKS"], f"look-{t:.3f}.png"))
            print(f"look at {t:.3f}: tiles {tiles}, clicked {self.pressed}")

        # Where a bottom edge of the previous look is now: near where the measured speed puts
        # it, or before the speed is known, the nearest edge below it.
        last, speed = self.last, self.speed
        expected = speed * (t - last[0]) if last and speed else None

        def follow(col, bottom):
            moves = [b - bottom for c, _, b in tiles if c == col and b >= bottom]
            if expected is not None:
                moves = [m for m in moves if abs(m - expected) < 100]
                return bottom + min(moves, key=lambda m: abs(m - expected)) if moves else None
            moves = [m for m in moves if m < 250]
            return bottom + min(moves) if moves else None
        if last:
            moved = [b - prev for col, _, prev in last[1] if (b := follow(col, prev)) is not None]
            moved = sorted(m for m in moved if m > 0)
            if moved:
                measured = moved[len(moved) // 2] / (t - last[0])
                self.speed = measured if speed is None else 0.5 * speed + 0.5 * measured
        self.last = (t, tiles)
        self.pressed = [[col, b] for col, bottom in self.pressed
                        if (b := follow(col, bottom)) is not None]
        if self.speed is None:
            return None
        # New tiles come in at the top: one that is already low was clicked or is lost anyway.
        fresh = [(col, top, bottom) for col, top, bottom in tiles if bottom < 560
                 and [col, bottom] not in self.pressed]
        if not fresh:
            return None

        # The lowest new tile, 90 px above where its bottom edge is when the click lands (this
        # look's age, plus about 30 ms for xdotool and the next frame). Only the bottom edge is
        # trusted: the seen top may be the head-up area's line or a spark of a celebration drawn
        # across the tile there, and a tile is at least a quarter of the board tall, so half of
        # that above its bottom edge is always on it.
        col, top, bottom = max(fresh, key=lambda tile: tile[2])
        lead = time.monotonic() - t + 0.03
        above = min(90, pic.h // 8)
        aim_y = int(bottom + self.speed * lead - above)
        if aim_y > pic.h - 60:
            return None
        x = column_centres(pic)[col]
        self.board.click(x, aim_y)
        self.pressed.append([col, bottom])
        return {"what": "tile", "x": x, "y": aim_y, "column": col, "seenTop": top,
                "seenBottom": bottom, "speed": round(self.speed), "lead": lead}


def play(window, shot, out_dir, taps, clicks_path):
    board = Board(window, shot)
    clicks = []

    # 1. The START tile, found from the pixels, clicked.
    _, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-start.png"))
    start = find_start(pic)
    if not start:
        sys.exit("no START tile on the screen")
    print(f"START tile found at {start}; clicking it")
    board.click(*start)
    clicks.append({"what": "start", "x": start[0], "y": start[1]})

    # 2. Dark tiles, found from the pixels as they scroll, each clicked once.
    clicker = TileClicker(board)
    deadline = time.monotonic() + 20
    while len(clicks) - 1 < taps:
        if time.monotonic() > deadline:
            sys.exit(f"only {len(clicks) - 1} of {taps} tiles found within 20 s")
        t, pic = board.look()
        if not bare_board_shows(pic):
            sys.exit(f"the board is covered (by the revive offer?) after {len(clicks) - 1} tile "
                     f"clicks: the last click, {clicks[-1]}, pressed no tile")
        click = clicker.step(t, pic)
        if click:
            lead = click.pop("lead")
            clicks.append(click)
            print(f"tile click {len(clicks) - 1}: column {click['column']} at ({click['x']}, "
                  f"{click['y']}); the tile's bottom edge was seen at y {click['seenBottom']} "
                  f"{int(lead * 1000)} ms before, moving {click['speed']} px/s")
    speed = clicker.speed

    # 3. The board after the scoring taps; then a click on bare board.
    t, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-tiles.png"))
    spot = empty_spot(pic, int(speed * (time.monotonic() - t + 0.05)))
    if not spot:
        sys.exit("no bare board to click on")
    col, x, y = spot
    print(f"clicking bare board in column {col} at ({x}, {y})")
    board.click(x, y)
    clicks.append({"what": "board", "x": x, "y": y, "column": col})

    # 4. The revive offer, once its animations (in real time) have run.
    time.sleep(2.5)
    _, pic = board.look()
    pic.save_small(os.path.join(out_dir, "window-revive.png"))
    with open(clicks_path, "w") as f:
        json.dump(clicks, f, indent=1)


def verify(game, recording, progress_db, clicks_path):
    clicks = json.load(open(clicks_path))
    # Each press's frame, as the end of that frame in the recording's time.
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

    # Scores between the presses: halfway between one press's frame and the next.
    cuts = [(a + b) / 2 for a, b in zip(downs, downs[1:])]
    scores = [0] + [report(c)["score"] for c in cuts]
    final = report()
    scores.append(final["score"])
    with sqlite3.connect(f"file:{progress_db}?mode=ro", uri=True) as c:
        row = c.execute("SELECT value FROM entries WHERE key = 'Score'").fetchone()
    stored = int(row[0]) if row else None

    faults = []
    for n, click in enumerate(clicks):
        before, after = scores[n], scores[n + 1]
        where = f"({click['x']}, {click['y']})"
        if click["what"] == "start":
            print(f"START at {where}: score {before} -> {after}")
        elif click["what"] == "tile":
            ok = after > before
            print(f"tile in column {click['column']} at {where}: score {before} -> {after}"
                  + ("" if ok else "  <- did not score"))
            if not ok:
                faults.append(f"the tile click at {where} did not score")
        else:
            print(f"bare board at {where}: score {before} -> {after}; revive offer shown: "
                  f"{final['panels']['reviveOffer']}, time scale {final['timeScale']}")
            if after != before:
                faults.append("the click on bare board changed the score")
            if not final["panels"]["reviveOffer"]:
                faults.append("the click on bare board did not open the revive offer")
    print(f"score in the window's store: {stored}; in the replay: {final['score']}")
    if stored != final["score"]:
        faults.append(f"the window's store holds {stored}, the replay {final['score']}")
    if faults:
        sys.exit("; ".join(faults))
    print("every tile click scored; the click on bare board opened the revive offer")


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "play":
        play(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6])
    elif len(sys.argv) == 6 and sys.argv[1] == "verify":
        verify(*sys.argv[2:6])
    else:
        sys.exit(__doc__)
