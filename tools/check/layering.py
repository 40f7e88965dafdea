#!/usr/bin/env python3
"""Checks the layering of the source tree from its #include lines.

The game's folders may depend on each other only one way (the one loop allowed is the song start
sequence: song/ starts the game logic, which reads songs), the engine knows nothing above it, and
a few dependencies that would tie the run back together are named and refused.

usage: layering.py [ROOT]    exit 1 and one line a fault when the tree breaks a rule
"""
import collections
import os
import re
import sys

GAME = ["common", "song", "gameplay", "field", "sound", "progress", "fail", "meta", "ads",
        "effects", "scenes"]
# Folders that sit above the game or beside the engine: no game folder includes them.
ABOVE_GAME = ["desktop", "web", "app", "harness", "fakes", "tools", "tests", "bench"]
ALLOWED_LOOPS = {("gameplay", "song")}
NEVER = {
    ("common", f): "common is the bottom of the game" for f in GAME if f != "common"
}
NEVER.update({
    ("ads", "meta"): "adverts pay through the payee that asked",
    ("ads", "fail"): "adverts pay through the payee that asked",
    ("field", "fail"): "the board reports a miss; fail listens",
    ("field", "progress"): "the board reports presses; progress listens",
    ("field", "effects"): "the board knows no effects",
    ("song", "field"): "song data knows no board",
    ("gameplay", "progress"): "the rules know no HUD",
    ("gameplay", "field"): "the rules place tiles through their own interface",
    ("meta", "fail"): "the menu knows no run panels",
})

INCLUDE = re.compile(r'\s*#\s*include\s+"([^/"]+)/')


def edges_of(root):
    edges = collections.defaultdict(set)
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top.startswith((".", "build")):
            continue
        for folder, _, files in os.walk(path):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.join(folder, name)
                with open(source, errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and m.group(1) != top:
                            edges[(top, m.group(1))].add(os.path.relpath(source, root))
    return edges


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    edges = edges_of(root)
    faults = []

    def files(a, b):
        return " ".join(sorted(edges[(a, b)]))

    for (a, b) in sorted(edges):
        if a == "engine":
            faults.append(f"engine includes {b}/ (the engine knows nothing above it): {files(a, b)}")
        elif a in GAME and b in ABOVE_GAME:
            faults.append(f"{a}/ includes {b}/ (game code runs on the engine alone): {files(a, b)}")
        elif (a, b) in NEVER:
            faults.append(f"{a}/ includes {b}/ ({NEVER[(a, b)]}): {files(a, b)}")
        elif a in GAME and b in GAME and (b, a) in edges and a < b and (a, b) not in ALLOWED_LOOPS:
            faults.append(f"{a}/ and {b}/ include each other: {files(a, b)} | {files(b, a)}")
    for fault in faults:
        print(fault)
    print(f"layering: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
