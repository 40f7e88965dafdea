#!/usr/bin/env python3
"""Press to sound in a real window: the game under an X server, pressed by XTest at the moments a
perfect player presses twinkle's tiles, with SDL's disk audio driver writing the mix to a file.

Each key's sample is replaced by a 30 ms burst at a constant level (in a copy of the assets), so a
note's first sample reads exactly from the mix. strace stamps every write of the disk driver; the
figure is from the moment XTest sent the press to the write that carries the note's first sample.
That write also holds the driver's own 512-frame block (10.7 ms): the figure includes it.

Run from the build folder, under Xvfb (packages xvfb, xauth, strace):
  xvfb-run -a -s "-screen 0 1280x1024x24" python3 ../../bench/press_to_sound_window.py ./tolvek
"""
import bisect
import ctypes
import itertools
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave

WINDOW_H = 960  # the window's height at its default size, 540x960: half the headless screen
PRESSES = 40


def tone_assets(folder, work):
    assets = os.path.join(work, "assets")
    shutil.copytree(folder, assets)
    piano = os.path.join(assets, "Piano")
    for name in os.listdir(piano):
        os.remove(os.path.join(piano, name))
    for n in range(21, 109):
        with wave.open(os.path.join(piano, f"{n}.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(48000)
            w.writeframes(struct.pack("<h", 16000) * 1440)
    return assets


def player_presses(game, work):
    """Where and when (seconds since the scene opened) the autoplayer presses, first the start."""
    rec = os.path.join(work, "autoplay.rec")
    subprocess.run([game, "--headless", "--song", "twinkle", "--seed", "5", "--autoplay",
                    "--seconds", "30", "--record", rec], capture_output=True, check=True)
    downs = [line.split() for line in open(rec) if line.startswith("down ")]
    return [(float(x), float(y), float(t)) for _, _, x, y, t in downs[:PRESSES]]


def press(presses, clicks):
    wid = None
    for _ in range(100):
        r = subprocess.run(["xdotool", "search", "--name", "Tolvek"], capture_output=True,
                           text=True)
        if r.stdout.strip():
            wid = r.stdout.split()[0]
            break
        time.sleep(0.1)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True,
                              text=True).stdout
    ox, oy = map(int, re.search(r"Position: (\d+),(\d+)", geometry).groups())
    x11 = ctypes.CDLL("libX11.so.6")
    xtest = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
    time.sleep(4.0)  # the piano and the board load
    base = time.time()
    with open(clicks, "w") as out:
        for x, y, t in presses:
            due = base + t - presses[0][2]
            while time.time() < due - 0.03:
                time.sleep(0.001)
            # Recorded points are screen pixels from the bottom left, at twice the window's size.
            xtest.XTestFakeMotionEvent(dpy, 0, ox + int(x / 2), oy + int(WINDOW_H - y / 2), 0)
            x11.XSync(dpy, 0)
            while time.time() < due:
                pass
            sent = time.time()
            xtest.XTestFakeButtonEvent(dpy, 1, 1, 0)
            x11.XSync(dpy, 0)
            time.sleep(0.03)
            xtest.XTestFakeButtonEvent(dpy, 1, 0, 0)
            x11.XSync(dpy, 0)
            out.write(f"{sent:.6f}\n")


def latencies(audio, trace, clicks):
    import array
    samples = array.array("f")
    samples.frombytes(open(audio, "rb").read())
    left = samples[0::2]
    times, sizes, pending = [], [], {}
    fd = None  # the disk driver's file
    for line in open(trace):
        if fd is None:
            opened = re.search(r'openat\(.*"' + re.escape(audio) + r'".*= (\d+)$', line)
            if opened:
                fd = opened.group(1)
            continue
        m = re.match(r"(\d+)\s+(\d+\.\d+) (.*)", line)
        if not m:
            continue
        pid, t, rest = m.group(1), float(m.group(2)), m.group(3)
        done = rest.startswith("<... write resumed>") and pending.pop(pid, False)
        ours = rest.startswith(f"write({fd},")
        if ours and "unfinished" in rest:
            pending[pid] = True
        elif ours or done:
            times.append(t)
            sizes.append(int(rest.rsplit("= ", 1)[1]))
    ends = list(itertools.accumulate(size // 8 for size in sizes))
    sent = [float(line) for line in open(clicks)][1:]  # the start tile sounds nothing
    out = []
    for at in sent:
        k = bisect.bisect_right(times, at)  # the first write after the press
        frame = ends[k - 2] if k >= 2 else 0
        while frame < len(left) and not (abs(left[frame]) > 0.01 >= abs(left[frame - 1])):
            frame += 1
        w = bisect.bisect_right(ends, frame)
        if frame < len(left) and w >= k:
            out.append((times[w] - at) * 1000)
    return sorted(out)


def main():
    game = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "./tolvek")
    work = tempfile.mkdtemp(prefix="tolvek_press_")
    assets = tone_assets(os.path.join(os.path.dirname(game), "assets"), work)
    presses = player_presses(game, work)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_RENDER_DRIVER="software",
               SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"))
    trace = os.path.join(work, "strace.txt")
    run = subprocess.Popen(["strace", "-f", "-ttt", "-e", "trace=openat,write", "-o", trace, game,
                            "--assets", assets, "--song", "twinkle", "--seed", "5",
                            "--data-dir", os.path.join(work, "data"), "--frames", "1500"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clicks = os.path.join(work, "clicks.txt")
    press(presses, clicks)
    run.wait()
    lat = latencies(env["SDL_DISKAUDIOFILE"], trace, clicks)
    if not lat:
        sys.exit("no press was heard")
    p95 = lat[min(len(lat) - 1, round(0.95 * (len(lat) - 1)))]
    print(f"press to the disk write carrying its note: median {statistics.median(lat):.2f} ms, "
          f"95th percentile {p95:.2f} ms, worst {lat[-1]:.2f} ms ({len(lat)} presses)")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
