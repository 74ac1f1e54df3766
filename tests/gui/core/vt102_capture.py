#!/usr/bin/python3
"""Records the fixtures of the terminal engine's reference check: real output of programs
written for a VT102, captured on a pseudo-terminal of 80x24 with TERM=vt102.

    tests/gui/core/vt102_capture.py tests/gui/core/vt102_fixtures

For each fixture NAME it writes NAME.bin (every byte the program wrote) and NAME.marks
(the byte offsets at which the program had drawn a screen and waited for a key: the
checker compares the screens there as well as at the end). The curses fixture also writes
NAME.curses.json: what ncurses itself believed the screen showed (characters and bold,
underline and reverse attributes), read back from its own screen model with inch().

The fixtures are committed; run this again only to record new ones (it needs tput, vim,
less and python3's curses module).
"""
import json
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

COLS, ROWS = 80, 24


def run(argv, keys=(), env_extra=None, settle=0.6):
    """Runs argv on a new pty; sends each key (bytes) after the output has settled; answers
    (output bytes, offsets at which each key was sent)."""
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="vt102", LINES=str(ROWS), COLUMNS=str(COLS), LC_ALL="C")
        env.pop("TERMCAP", None)
        if env_extra:
            env.update(env_extra)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    out = bytearray()
    marks = []

    def drain(timeout):
        end = time.time() + timeout
        while True:
            left = end - time.time()
            if left <= 0:
                return True
            r, _, _ = select.select([fd], [], [], min(left, settle))
            if not r:
                return True  # quiet for `settle` seconds
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            out.extend(data)
            end = time.time() + settle

    alive = drain(10)
    for k in keys:
        if not alive:
            break
        marks.append(len(out))
        os.write(fd, k)
        alive = drain(10)
    if alive:
        drain(3)
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return bytes(out), marks


def save(folder, name, data, marks):
    with open(os.path.join(folder, name + ".bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, name + ".marks"), "w") as f:
        f.write(",".join(str(m) for m in marks) + "\n")
    print(f"{name}: {len(data)} bytes, {len(marks)} marks")


# Every capability of the vt102 terminfo entry that moves, scrolls, inserts, deletes,
# erases, saves or changes attributes, driven through tput between plain text.
TPUT_SCRIPT = r"""
t() { tput "$@"; }
t enacs; t clear
printf 'vt102 capabilities'; t cup 1 0; printf 'tabs:'; t ht; printf 'a'; t ht; printf 'b'
t cup 2 0; t bold; printf bold; t sgr0; printf ' '; t smul; printf under; t sgr0; printf ' '
t rev; printf reverse; t sgr0; printf ' '; t smso; printf standout; t rmso; printf ' '
t blink; printf blink; t sgr0; printf ' '; t sgr 1 0 0 0 0 1; printf 'sgr-bold-standout'; t sgr0
t cup 3 0; t smacs; printf 'lqqqwqqqk'; t rmacs; printf ' graphics'
t cup 4 0; t smacs; printf 'x   x   x'; t rmacs
t cup 5 0; t smacs; printf 'tqqqnqqqu'; t rmacs
t cup 6 0; t smacs; printf 'mqqqvqqqj'; t rmacs; printf ' `afgjklmnopqrstuvwxyz{|}~'
t cup 8 0; printf 'insert here: 0123456789'; t cup 8 13; t smir; printf '[INS]'; t rmir
t cup 9 0; printf 'delete: 0123456789'; t cup 9 8; t dch1; t dch1; t dch 3
t cup 10 0; printf 'erase to end: XXXXXXXXXX'; t cup 10 14; t el
t cup 11 0; printf 'XXXXXXXXXX erase to start'; t cup 11 9; t el1
t cup 12 5; printf 'moves:'; t cub 3; printf 'B'; t cuf 10; printf 'F'; t cuu 1; printf 'U'; t cud 2; printf 'D'
t cub1; t cub1; printf 'b'; t cuf1; printf 'f'; t cuu1; printf 'u'; t cud1; printf 'd'
t cup 15 0; printf 'save'; t sc; t cup 20 70; printf 'away'; t rc; printf '+restored'
t home; t cuf 40; printf 'home+40'
for i in 0 1 2 3 4 5 6 7 8 9; do t cup $((16 + i % 6)) 40; printf 'region line %d' $i; done
t csr 16 21; t cup 21 0; t ind; t ind; printf 'scrolled up twice'; t cup 16 0; t ri; printf 'reverse index'
t cup 18 0; t il1; printf 'inserted line'; t cup 20 0; t dl1
t csr 0 23; t cup 22 0; printf 'bottom'; t cup 23 0; t ed
t cup 23 0; printf 'last line, ed above'
t cup 13 0; printf 'ed from here:'; t cup 14 0; t el
"""


# ncurses on a vt102: windows, boxes, attributes, scrolling regions, insert and delete of
# lines and characters; the screen is drawn in steps, each ending in a refresh and a key.
CURSES_PROGRAM = r"""
import curses, json, os, sys
out = sys.argv[1]
scr = curses.initscr()
curses.noecho(); curses.cbreak(); scr.keypad(True)

def snapshot():
    # inch() moves the cursor: read it first and put it back afterwards.
    cy, cx = scr.getyx()
    rows = []
    for y in range(curses.LINES):
        row = []
        for x in range(curses.COLS):
            if y == curses.LINES - 1 and x == curses.COLS - 1:
                row.append([32, 0]); continue
            c = scr.inch(y, x)
            a = c & (curses.A_BOLD | curses.A_UNDERLINE | curses.A_REVERSE | curses.A_ALTCHARSET)
            row.append([c & 0xff, a])
        rows.append(row)
    scr.move(cy, cx)
    return {"screen": rows, "x": cx, "y": cy,
            "bold": curses.A_BOLD, "underline": curses.A_UNDERLINE, "reverse": curses.A_REVERSE,
            "acs": curses.A_ALTCHARSET}

steps = []
def step():
    scr.refresh(); steps.append(snapshot()); scr.getch()

# 1: text with attributes, a box of line-drawing characters
scr.addstr(0, 0, "curses on a vt102")
scr.addstr(1, 2, "bold", curses.A_BOLD); scr.addstr(" ")
scr.addstr("underline", curses.A_UNDERLINE); scr.addstr(" ")
scr.addstr("reverse", curses.A_REVERSE); scr.addstr(" plain")
# a subwindow shares stdscr's cells, so that inch() on stdscr reads what it drew
win = scr.subwin(8, 30, 3, 5); win.box(); win.addstr(1, 2, "a window"); win.addstr(2, 2, "with a box", curses.A_BOLD)
win.hline(4, 1, curses.ACS_HLINE, 28); win.addch(4, 0, curses.ACS_LTEE); win.addch(4, 29, curses.ACS_RTEE)
win.addstr(5, 2, "".join(chr(c) for c in range(ord('A'), ord('Z') + 1)))
for i in range(12):
    scr.addstr(12 + i % 12, 40, "numbered line %02d" % i)
scr.move(2, 0)
step()
# 2: the region of rows 12-23 scrolls up three lines
scr.setscrreg(12, 23); scr.scrollok(True); scr.idlok(True)
scr.scroll(3)
scr.addstr(21, 40, "after scroll 1"); scr.addstr(22, 40, "after scroll 2")
step()
# 3: insert and delete lines
scr.move(14, 0); scr.insertln(); scr.addstr(14, 40, "inserted line")
scr.move(17, 0); scr.deleteln()
scr.move(15, 0); scr.insdelln(2)
step()
# 4: insert and delete characters in a long line
scr.addstr(0, 0, "0123456789" * 7)
scr.move(0, 10); scr.insstr("[ins]")
scr.move(0, 30); scr.delch(); scr.delch()
scr.move(1, 60)
step()
# 5: scroll the whole screen back down and clear parts
scr.setscrreg(0, curses.LINES - 1)
scr.scroll(-2)
scr.move(5, 10); scr.clrtoeol()
scr.move(20, 0); scr.clrtobot()
scr.addstr(19, 0, "end of test", curses.A_REVERSE | curses.A_BOLD)
scr.refresh()
steps.append(snapshot())
with open(out, "w") as f:
    json.dump(steps, f)
sys.stdout.flush()
os._exit(0)
"""


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "vt102_fixtures")
    only = set(sys.argv[2:])  # names of the fixtures to record again; all when none
    want = lambda name: not only or name in only
    os.makedirs(folder, exist_ok=True)
    tmp = tempfile.mkdtemp()

    if want("tput_vt102"):
        data, marks = run(["sh", "-c", TPUT_SCRIPT])
        save(folder, "tput_vt102", data, marks)
    if want("curses_vt102"):
        record_curses(folder, tmp)
    if want("vim_vt102") or want("less_vt102"):
        record_pagers(folder, tmp, want)


def record_curses(folder, tmp):
    prog = os.path.join(tmp, "curses_demo.py")
    with open(prog, "w") as f:
        f.write(CURSES_PROGRAM)
    model = os.path.join(tmp, "curses.json")
    data, marks = run(["/usr/bin/python3", prog, model], keys=[b"x"] * 4)
    save(folder, "curses_vt102", data, marks)
    with open(model) as f:
        steps = json.load(f)
    with open(os.path.join(folder, "curses_vt102.curses.json"), "w") as f:
        json.dump(steps, f, separators=(",", ":"))


def record_pagers(folder, tmp, want):
    text = os.path.join(tmp, "text.txt")
    with open(text, "w") as f:
        for i in range(1, 201):
            f.write("line %03d: %s\n" % (i, "the quick brown fox jumps over the lazy dog"[: 10 + i % 34]))
    vim = ["vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "--noplugin", "-c", "set nohlsearch", text]
    keys = [b"\x05\x05\x05", b"\x19\x19", b"10Gdd", b"Onew line above 10\x1b", b"5\x05", b"G", b"gg",
            b"\x06", b"\x02", b"3Gx", b"ihello \x1b", b"20Gd3d", b":q!\r"]
    if want("vim_vt102"):
        data, marks = run(vim, keys=keys)
        save(folder, "vim_vt102", data, marks)

    if want("less_vt102"):
        keys = [b" ", b"b", b"j", b"jjjj", b"k", b"kkk", b"G", b"g", b"/line 05\r", b"q"]
        data, marks = run(["less", "-X", text], keys=keys, env_extra={"LESS": "", "LESSHISTFILE": "-"})
        save(folder, "less_vt102", data, marks)


if __name__ == "__main__":
    main()
