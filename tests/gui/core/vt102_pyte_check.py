#!/usr/bin/python3
"""The terminal engine against outside references, on real output of programs written
for a VT102 (the fixtures recorded by vt102_capture.py: tput over the vt102 terminfo
entry, an ncurses program, vim and less):

1. pyte (python3-pyte), an independent VT100/VT102 emulator, fed the same bytes: the
   characters, the cursor and the attributes of non-blank cells must agree at every
   mark (a screen the program drew before it waited for a key) and at the end;
2. for the curses fixture, ncurses' own model of the screen (what the program meant the
   terminal to show), read back with inch() when the fixture was recorded;
3. the engine fed in pseudo-random pieces must give exactly the screens it gives when fed
   whole.

    vt102_pyte_check.py VT102_DUMP FIXTURE_DIR      (exit 1, naming its package, when pyte is missing)

Where the engine deliberately differs from a VT102 the comparison says so below
(normalise_*); nothing else is excused.
"""
import glob
import json
import os
import subprocess
import sys

try:
    import pyte
    import pyte.charsets
except ImportError:
    print("pyte is missing (Debian package python3-pyte; scripts/setup.sh installs it)")
    sys.exit(1)

# The engine's DEC special graphics for 0x60-0x7E, as the code points it stores.
ENGINE_GRAPHICS = [0x2666, 0x2592, ord("H"), ord("F"), ord("C"), ord("L"), 0x00B0, 0x00B1, ord("N"), ord("V"),
                   0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x00AF, 0x00AF, 0x2500, ord("_"), ord("_"),
                   0x251C, 0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x00B6, 0x2260, 0x00A3,
                   0x2219]
# Both emulators' line-drawing characters are compared as the byte the host sent. Several
# graphics map to plain letters in the engine (H, F, C, L, N, V, "_"): those letters are
# kept as they are, since a host's plain letter and a graphics letter look the same.
ENGINE_TO_BYTE = {}
for i, cp in enumerate(ENGINE_GRAPHICS):
    if cp >= 0x80:
        ENGINE_TO_BYTE.setdefault(cp, 0x60 + i)
PYTE_TO_BYTE = {}
for byte in range(0x60, 0x7F):
    mapped = pyte.charsets.VT100_MAP[byte]  # a 256-character translation string
    if ord(mapped) >= 0x80:
        PYTE_TO_BYTE.setdefault(ord(mapped), byte)

COLOURS = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def engine_char(cp):
    if cp in ENGINE_TO_BYTE:
        return chr(ENGINE_TO_BYTE[cp])
    return chr(cp)


def pyte_char(ch):
    if not ch:
        return " "
    cp = ord(ch)
    if cp in PYTE_TO_BYTE:
        return chr(PYTE_TO_BYTE[cp])
    # The engine prints every byte from 0x80 up as a blank; pyte reads them as Latin-1
    # characters (the stream is fed as Latin-1 so that it sees bytes, not UTF-8).
    if cp >= 0x80:
        return " "
    # pyte's graphics letters for the control pictures (HT, FF, CR, LF, NL, VT) differ from
    # the engine's plain letters; both come from the same host byte.
    return ch


def engine_attrs(attr):
    style = attr & 3
    fg = (attr >> 4) & 0xF
    bg = (attr >> 8) & 0xF
    return {
        "bold": style == 1,
        "underline": style == 2,
        # SGR 5 (blink) shows as inverse in the engine.
        "reverse": bool(attr & 8),
        "fg": fg,
        "bg": bg,
    }


def pyte_attrs(c):
    fg = COLOURS.index(c.fg) if c.fg in COLOURS else 0
    bg = COLOURS.index(c.bg) if c.bg in COLOURS else 15
    return {
        "bold": c.bold,
        "underline": c.underscore,
        "reverse": c.reverse,
        "fg": fg,
        "bg": bg,
    }


def normalise_style(ours, theirs):
    """The engine keeps one style (normal, bold or underline): with both set by the host,
    the later one wins. Accept either where pyte has both."""
    if theirs["bold"] and theirs["underline"] and (ours["bold"] or ours["underline"]):
        ours = dict(ours, bold=True, underline=True)
    return ours


class BlinkAsReverseScreen(pyte.Screen):
    """pyte without blink: the engine shows blinking text (SGR 5) inverse, and SGR 25 ends
    it like SGR 27. Everything else is pyte's own."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        attrs = [7 if a == 5 else 27 if a == 25 else a for a in attrs]
        super().select_graphic_rendition(*attrs, **kwargs)


class Pyte:
    def __init__(self, cols, rows):
        self.screen = BlinkAsReverseScreen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.replies = []
        self.screen.write_process_input = self.replies.append

    def feed(self, data):
        self.stream.feed(data.decode("latin-1"))

    def snapshot(self):
        s = self.screen
        rows = []
        for y in range(s.lines):
            line = s.buffer[y]
            rows.append([line[x] for x in range(s.columns)])
        return {"x": s.cursor.x, "y": s.cursor.y, "cells": rows}


def compare(name, label, ours, theirs, problems):
    cols, rows = ours["cols"], ours["rows"]
    x = cols if ours["wrap"] else ours["x"]
    if (x, ours["y"]) != (theirs["x"], theirs["y"]):
        problems.append(f"{name} {label}: cursor ({x},{ours['y']}) but pyte ({theirs['x']},{theirs['y']})")
    for y in range(rows):
        our_text = "".join(engine_char(c[0]) for c in ours["screen"][y])
        their_text = "".join(pyte_char(c.data) for c in theirs["cells"][y])
        if our_text != their_text:
            problems.append(f"{name} {label} row {y}:\n  engine {our_text.rstrip()!r}\n  pyte   {their_text.rstrip()!r}")
            continue
        for xx in range(cols):
            if our_text[xx] == " ":
                continue  # erased cells: VT102 terminals differ in what rendition they keep
            a = engine_attrs(ours["screen"][y][xx][1])
            b = pyte_attrs(theirs["cells"][y][xx])
            a = normalise_style(a, b)
            if a != b:
                problems.append(f"{name} {label} row {y} col {xx} {our_text[xx]!r}: engine {a} pyte {b}")
                break


def compare_curses(name, label, ours, model, problems):
    bold, under, rev, acs = model["bold"], model["underline"], model["reverse"], model["acs"]
    if (ours["x"], ours["y"]) != (model["x"], model["y"]) or ours["wrap"]:
        problems.append(f"{name} {label}: cursor ({ours['x']},{ours['y']}) but curses ({model['x']},{model['y']})")
    for y, row in enumerate(model["screen"]):
        for x, (ch, attr) in enumerate(row):
            if y == len(model["screen"]) - 1 and x == len(row) - 1:
                continue  # curses never writes the last cell of a terminal that wraps
            cp, a = ours["screen"][y][x]
            got = engine_char(cp)
            if got != chr(ch):
                problems.append(f"{name} {label} row {y} col {x}: engine {got!r} curses {chr(ch)!r}")
                break
            e = engine_attrs(a)
            want = {"bold": bool(attr & bold), "underline": bool(attr & under), "reverse": bool(attr & rev)}
            if want["bold"] and want["underline"]:
                e = dict(e, bold=True, underline=True)
            if {k: e[k] for k in want} != want:
                problems.append(f"{name} {label} row {y} col {x} {got!r}: engine {e} curses {want}")
                break


def run_dump(dump, path, marks, extra=()):
    args = [dump, *extra]
    if marks:
        args += ["--marks", ",".join(map(str, marks))]
    out = subprocess.run(args + [path], check=True, capture_output=True)
    return json.loads(out.stdout)


def main():
    dump, folder = sys.argv[1], sys.argv[2]
    problems = []
    fixtures = sorted(glob.glob(os.path.join(folder, "*.bin")))
    if not fixtures:
        print("no fixtures in", folder)
        return 1
    screens = 0
    for path in fixtures:
        name = os.path.basename(path)[:-4]
        with open(path, "rb") as f:
            data = f.read()
        marks = []
        mpath = path[:-4] + ".marks"
        if os.path.exists(mpath):
            marks = [int(m) for m in open(mpath).read().strip().split(",") if m]
        ours = run_dump(dump, path, marks)
        for seed in (3, 11):
            chunked = run_dump(dump, path, marks, ["--chunks", str(seed)])
            if chunked != ours:
                problems.append(f"{name}: fed in pieces (seed {seed}) the engine shows another screen")
        emu = Pyte(80, 24)
        pos = 0
        for i, stop in enumerate(marks + [len(data)]):
            emu.feed(data[pos:stop])
            pos = stop
            label = f"mark {i}" if i < len(marks) else "end"
            compare(name, label, ours[i], emu.snapshot(), problems)
            screens += 1
        cpath = path[:-4] + ".curses.json"
        if os.path.exists(cpath):
            steps = json.load(open(cpath))
            for i, model in enumerate(steps):
                label = f"curses step {i}"
                compare_curses(name, label, ours[min(i, len(ours) - 1)], model, problems)
                screens += 1
    for p in problems:
        print(p)
    print(f"{len(fixtures)} fixtures, {screens} screens compared, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
