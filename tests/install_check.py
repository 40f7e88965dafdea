#!/usr/bin/env python3
"""The game installed as a desktop program, checked as a player's machine would see it.

usage: install_check.py CMAKE BUILD_DIR

Installs BUILD_DIR with `cmake --install` into a fresh prefix (removed afterwards) and, from /
with no TOLVEK_ASSETS: the game plays a song to its results with the autoplayer and its song
list lists the catalogue's songs; tolvek-import checks the installed songs; the launcher and the
AppStream file validate; the icons are PNGs of their sizes; a copy of the program away from its
files says so in one line and fails, and --assets or TOLVEK_ASSETS still lead it to them.
Exit 1 with one line a fault.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
faults = []


def check(ok, fault):
    if not ok:
        faults.append(fault)
    return ok


def run(args, env=None, timeout=600):
    return subprocess.run(args, cwd="/", env=env, capture_output=True, text=True,
                          timeout=timeout)


def report(game, args, env):
    r = run([game, "--headless", "--report", "json", *args], env)
    if not check(r.returncode == 0, f"{' '.join(args)}: exit {r.returncode}: {r.stderr[-300:]}"):
        return {}
    return json.loads(r.stdout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    width, height = struct.unpack(">II", head[16:24])
    return width, height, head[25]  # colour type 6: RGBA


def desktop_entry(path):
    entry = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    env = {k: v for k, v in os.environ.items() if k != "TOLVEK_ASSETS"}
    with tempfile.TemporaryDirectory(prefix="tolvek-install-") as work:
        prefix = os.path.join(work, "prefix")
        r = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True,
                           text=True)
        if r.returncode != 0:
            print(f"cmake --install failed: {r.stderr.strip()}")
            return 1
        game = os.path.join(prefix, "bin", "tolvek")
        importer = os.path.join(prefix, "bin", "tolvek-import")
        assets = os.path.join(prefix, "share", "tolvek")
        for program in (game, importer):
            check(os.access(program, os.X_OK), f"{program} is not installed as a program")

        # The assets: the catalogue's songs, the piano's 88 samples, the music; nothing of CMake's.
        with open(os.path.join(assets, "songs", "catalogue.json")) as f:
            keys = [song["key"] for song in json.load(f)["songs"]]
        for key in keys:
            check(os.path.isfile(os.path.join(assets, "songs", key + ".json")),
                  f"song {key} is not installed")
        missing = [n for n in range(21, 109)
                   if not os.path.isfile(os.path.join(assets, "Piano", f"{n}.flac"))]
        check(not missing, f"piano samples not installed: {missing}")
        check(os.path.isfile(os.path.join(assets, "Music", "background.flac")),
              "the background music is not installed")
        strays = [os.path.join(d, n) for d, _, names in os.walk(assets) for n in names
                  if n.endswith((".cmake", ".list")) or "CMakeFiles" in d]
        check(not strays, f"build files installed with the assets: {strays}")

        # The game from /, finding its assets from its own folder.
        played = report(game, ["--song", "twinkle", "--autoplay", "--seconds", "400"], env)
        if played:
            check(played.get("panels", {}).get("results") is True and
                  played.get("lastRun", {}).get("stars") == 3 and played.get("runsScored") == 1,
                  f"the installed game did not play twinkle to its results: score "
                  f"{played.get('score')}, last run {played.get('lastRun')}")
        listed = report(game, ["--scene", "1", "--seconds", "1"], env)
        if listed:
            rows = listed.get("songList", [])
            check([row["key"] for row in rows] == keys and all(row["shown"] for row in rows),
                  f"the installed song list shows {[r['key'] for r in rows if r['shown']]}, "
                  f"not the catalogue's {keys}")
        r = run([importer, "--check-all"], env)
        check(r.returncode == 0 and r.stdout.count(": ok,") == len(keys),
              f"tolvek-import --check-all of the installed songs: exit {r.returncode}: "
              f"{r.stderr[-300:]}")

        # A launcher the desktop takes, starting this install's program, with its icon.
        share = os.path.join(prefix, "share")
        launchers = os.listdir(os.path.join(share, "applications"))
        if check(len(launchers) == 1, f"expected one launcher, found {launchers}"):
            launcher = os.path.join(share, "applications", launchers[0])
            app_id = launchers[0][: -len(".desktop")]
            r = run(["desktop-file-validate", launcher])
            check(r.returncode == 0 and not r.stdout.strip(),
                  f"desktop-file-validate: {(r.stdout + r.stderr).strip()}")
            entry = desktop_entry(launcher)
            check(entry.get("Exec") == game, f"the launcher runs {entry.get('Exec')}, not {game}")
            check(entry.get("Icon") == app_id, f"the launcher's icon is {entry.get('Icon')}")
            metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")
            r = run(["appstreamcli", "validate", "--no-net", metainfo])
            check(r.returncode == 0, f"appstreamcli validate: {(r.stdout + r.stderr).strip()}")
            # The tree as a software centre reads it: the launcher the metadata names is there.
            r = run(["appstreamcli", "validate-tree", "--no-net", prefix])
            check(r.returncode == 0,
                  f"appstreamcli validate-tree: {(r.stdout + r.stderr).strip()}")
            for size in ICON_SIZES:
                icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps",
                                    app_id + ".png")
                found = png_size(icon) if os.path.isfile(icon) else None
                check(found == (size, size, 6), f"{icon}: {found}, not an RGBA PNG of {size}")

        # The program copied away from its files, and led back to them.
        copy = os.path.join(work, "copy", "bin", "tolvek")
        os.makedirs(os.path.dirname(copy))
        shutil.copy2(game, copy)
        r = run([copy, "--headless", "--song", "twinkle", "--seconds", "0.1"], env)
        lines = r.stderr.strip().splitlines()
        check(r.returncode != 0 and len(lines) == 1 and "--assets" in lines[0],
              f"a copy without its files: exit {r.returncode}, said {lines}")
        for how, args, with_env in (
                ("--assets", ["--assets", assets], env),
                ("TOLVEK_ASSETS", [], dict(env, TOLVEK_ASSETS=assets))):
            r = run([copy, "--headless", "--song", "twinkle", "--seconds", "0.5", *args],
                    with_env)
            check(r.returncode == 0, f"a copy given {how}: exit {r.returncode}: {r.stderr[-300:]}")
        # A link to the installed program (as /usr/games links are) still finds its files.
        link = os.path.join(work, "link", "tolvek")
        os.makedirs(os.path.dirname(link))
        os.symlink(game, link)
        r = run([link, "--headless", "--song", "twinkle", "--seconds", "0.5"], env)
        check(r.returncode == 0, f"a link to the program: exit {r.returncode}: {r.stderr[-300:]}")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
